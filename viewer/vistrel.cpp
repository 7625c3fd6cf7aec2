// vistrel: shows a panel file, lets the user fill it in, and ends with the
// key that closed the panel as exit status, so shell scripts can use panels;
// on request it puts values in first and prints the fields afterwards, or
// writes the panel as text, ANSI or HTML without a terminal (--render).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "panel/pan.h"
#include "panel/posix_io.h"
#include "panel/start.h"
#include "viewer/options.h"
#include "viewer/dialog.h"
#include "viewer/values.h"

namespace {

// What shell completion gives, NAME.pan, names NAME unless NAME.pan.pan exists.
std::string panel_name(const char *arg) {
  const std::size_t n = std::strlen(arg);
  // Longer names are the library's error 17, reported with the name as given.
  if (n <= 4 || n > 76 || std::strcmp(arg + n - 4, ".pan") != 0) return arg;
  if (FILE *f = pan_open(arg)) {
    std::fclose(f);
    return arg;
  }
  std::string stem(arg, n - 4);
  if (FILE *f = pan_open(stem.c_str())) {
    std::fclose(f);
    return stem;
  }
  return arg;
}

// A refusal of vistrel's own, on standard error, after the terminal is given back.
int report_refusal(const std::string &message, const vistrel::settings &s) {
  std::fprintf(stderr, "vistrel: %s\n", message.c_str());
  return s.error_status();
}

// The refusal of a name --print would set unsafely, else of a --set value;
// empty when there is none. The values are put in.
std::string refusal(const vistrel::settings &s) {
  std::string refused;
  if (s.print && s.prefix.empty()) refused = vistrel::unsafe_name(vistrel::named_fields());
  if (refused.empty()) refused = vistrel::apply_sets(s.sets, s.cut);
  return refused;
}

// The panel loaded without a terminal and the --set values put in; false,
// the panel gone and the refusal reported, when a value is refused.
bool load_in_memory(const std::string &name, const vistrel::settings &s) {
  pan_no_terminal();
  pan_init();
  pan_activate(name.c_str());
  const std::string refused = refusal(s);
  if (refused.empty()) return true;
  pan_destroy();
  report_refusal(refused, s);
  return false;
}

// Every mistake that needs no terminal, found in memory first: the panel
// file, a refused name or value, a bad --check. Without a terminal (cron,
// CI) they are what gets reported, not the missing terminal.
bool passes_in_memory(const std::string &name, const vistrel::settings &s) {
  if (!load_in_memory(name, s)) return false;
  vistrel::apply_checks(s);
  pan_destroy();
  pan_use_terminal();
  return true;
}

// Nothing the panel is given can be refused once it is loaded: no --set
// value, no --check, no --print without --prefix (whose names may be
// unsafe). Only its file can then be wrong, and that is reported before the
// screen is touched.
bool nothing_to_refuse(const vistrel::settings &s) {
  return s.sets.empty() && !(s.print && s.prefix.empty()) && s.checks.empty() && !s.no_checks;
}

// --render: the panel after the --set values, on standard output.
int render(const std::string &name, const vistrel::settings &s) {
  if (!load_in_memory(name, s)) return s.error_status();
  pan_render(stdout, s.render, name.c_str());
  pan_destroy();
  if (std::ferror(stdout) != 0) {
    std::fprintf(stderr, "vistrel: cannot write the render: %s\n", std::strerror(errno));
    return s.error_status();
  }
  return 0;
}

// --validate: the checks on the --set values; their failures on standard error.
int validate(const std::string &name, const vistrel::settings &s) {
  if (!load_in_memory(name, s)) return s.error_status();
  vistrel::apply_checks(s);
  const std::string failures = vistrel::failed_check_lines();
  pan_destroy();
  std::fputs(failures.c_str(), stderr);
  return failures.empty() ? 0 : 1;
}

int usage_mistake(const std::string &message, const vistrel::settings &s) {
  std::fprintf(stderr, "vistrel: %s\n%s", message.c_str(), vistrel::usage_text);
  return s.error_status();
}

}  // namespace

int main(int argc, char **argv) {
  // A file opened on the number of a closed standard output would take the
  // values; held, that output fails as the closed one would.
  panel::hold_closed_standard_streams();
  // Values, --set texts and pick items are UTF-8, as the shell has them.
  pan_text_encoding(PAN_TEXT_UTF8);
  if (argc < 2) {
    std::fputs("Usage:  VISTREL <panel name>\a\n", stdout);
    return 1;
  }
  vistrel::settings s;
  std::string error;
  if (!vistrel::parse_options(argc, argv, s, error) || !vistrel::check_settings(s, error))
    return usage_mistake(error, s);
  // An answer that cannot be written is status 1, as in tarvex and strafo.
  if (s.help || s.version) {
    std::fputs(s.help ? vistrel::usage_text : "vistrel " PANEL_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (s.dialog != vistrel::dialog_kind::none) {
    // A list without items reads standard input; from a terminal that
    // would wait for lines no one meant to type.
    const bool list =
        s.dialog == vistrel::dialog_kind::pick || s.dialog == vistrel::dialog_kind::checklist;
    if (list && s.operands.empty() && isatty(STDIN_FILENO) != 0)
      return usage_mistake(std::string(vistrel::dialog_option(s.dialog)) +
                               " has no items: give them as arguments or as lines of standard input",
                           s);
    // A library error (no terminal, say) is an error like any other.
    pan_error_status(s.error_status());
    return vistrel::run_dialog(s);
  }

  pan_error_status(s.error_status());
  const std::string name = panel_name(s.operands[0]);
  if (s.render >= 0) return render(name, s);
  if (s.validate) return validate(name, s);
  // A panel with nothing to refuse goes straight onto a terminal that can
  // be used (a mistake in its file is reported before the screen is
  // touched); otherwise, or without a terminal, it passes in memory first.
  if (!nothing_to_refuse(s) || !panel::try_init(nullptr, 0)) {
    if (!passes_in_memory(name, s)) return s.error_status();
    pan_init();
  }
  if (s.line_editing) pan_line_editing(1);
  // In place while the panel runs.
  const std::vector<uint16_t> keys = vistrel::response_keys(s);
  if (!keys.empty()) pan_resp_keys(keys.data());
  pan_activate(name.c_str());
  // Passed in memory; checked again, as the file may have changed since.
  if (const std::string refused = refusal(s); !refused.empty()) {
    pan_destroy();
    return report_refusal(refused, s);
  }
  vistrel::apply_checks(s);
  const uint16_t key = pan_execute("", 1, 0);
  std::string output;
  if (s.print) output = vistrel::shell_assignments(vistrel::read_values(), key, s.prefix);
  if (s.json) output = vistrel::json_object(vistrel::read_values(), key, s.prefix);
  // The last panel gone, the terminal is given back, so the values reach
  // standard output (or a $(...) capture) off the panel's screen.
  pan_destroy();
  if (!output.empty() && (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() ||
                          std::fflush(stdout) != 0)) {
    std::fprintf(stderr, "vistrel: cannot write the values: %s\n", std::strerror(errno));
    return s.error_status();
  }
  if (!s.accept.empty())
    return std::find(s.accept.begin(), s.accept.end(), key) != s.accept.end() ? 0 : 1;
  // The parent sees the low 8 bits: 27 for Esc, 10 for Ctrl+Enter, 0 for
  // function and paging keys.
  return key & 0xFF;
}
