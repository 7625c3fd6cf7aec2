// tarvex, the panel designer: paints a panel on the screen, tries it out,
// and saves it as a panel definition file. Usage: tarvex [--utf8] [panel name];
// -h/--help and -V/--version answer without taking the terminal.
#include <cstdio>
#include <cstring>

#include "designer/designer.h"

namespace {

constexpr char help_text[] =
    "Usage:  tarvex [--utf8] [panel name]\n"
    "Designs the panel NAME.pan (current directory, then PATH) on the screen;\n"
    "without a name, a blank panel covering the whole screen.\n"
    "      --utf8     save in UTF-8 with the byte-order mark (a panel read\n"
    "                 from a UTF-8 file is saved so in any case)\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n";

// Answers --help and --version on standard output; any other option gets the
// help on standard error and status 1. A failed write of the answer is status 1.
int answer_option(const char *option) {
  if (std::strcmp(option, "-h") == 0 || std::strcmp(option, "--help") == 0) {
    std::fputs(help_text, stdout);
  } else if (std::strcmp(option, "-V") == 0 || std::strcmp(option, "--version") == 0) {
    std::fputs("tarvex " PANEL_VERSION "\n", stdout);
  } else {
    std::fputs(help_text, stderr);
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  const char *first = designer::read_command_line(argc, argv);
  // A panel name never starts with '-', so such an argument is an option.
  if (first != nullptr && first[0] == '-') return answer_option(first);
  // Returning from main lets the library restore the terminal at exit.
  if (designer::start_up(first) != 0) return 1;
  return designer::edit_loop();
}
