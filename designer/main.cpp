// tarvex, the panel designer: paints a panel on the screen, tries it out,
// and saves it as a panel definition file. Usage: tarvex [--utf8] [panel name];
// -h/--help and -V/--version answer without taking the terminal.
#include "designer/designer.h"
#include "panel/info_option.h"
#include "panel/posix_io.h"

namespace {

constexpr char help_text[] =
    "Usage:  tarvex [--utf8] [--] [panel name]\n"
    "Designs the panel NAME.pan (current directory, then PANEL_PATH, then PATH)\n"
    "on the screen; without a name, or for a file that does not exist yet, a\n"
    "blank panel covering the whole screen (saved as NAME.pan).\n"
    "      --utf8     save in UTF-8 with the byte-order mark (a panel read\n"
    "                 from a UTF-8 file is saved so in any case)\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "      --         ends the options: a name may then start with '-'\n";

}  // namespace

int main(int argc, char **argv) {
  // A save opened on the number of a closed standard stream would take
  // whatever is written there.
  panel::hold_closed_standard_streams();
  bool option = false;
  const char *first = designer::read_command_line(argc, argv, &option);
  // Before "--", an argument starting with '-' is an option.
  if (option)
    return panel::answer_info_option(first, help_text, "tarvex " PANEL_VERSION "\n");
  // Returning from main lets the library restore the terminal at exit.
  if (designer::start_up(first) != 0) return 1;
  return designer::edit_loop();
}
