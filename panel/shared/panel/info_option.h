// The --help and --version answers of the programs that take no other
// options (tarvex, strafo). Header-only: strafo links nothing of the library.
#pragma once

#include <cstdio>
#include <cstring>

namespace panel {

// Answers -h/--help with the help and -V/--version with the version line on
// standard output; any other option gets the help on standard error and
// status 1. A failed write of the answer is status 1.
inline int answer_info_option(const char *option, const char *help_text, const char *version_line) {
  if (std::strcmp(option, "-h") == 0 || std::strcmp(option, "--help") == 0) {
    std::fputs(help_text, stdout);
  } else if (std::strcmp(option, "-V") == 0 || std::strcmp(option, "--version") == 0) {
    std::fputs(version_line, stdout);
  } else {
    std::fputs(help_text, stderr);
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace panel
