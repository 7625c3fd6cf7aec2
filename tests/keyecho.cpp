// keyecho: the end-to-end tests' probe of the terminal display. Shows a
// small framed panel in several colours, then writes the code of every key
// on row 20 until the exit key arrives. Insert shows the cursor there and
// toggles its shape.
//
//   keyecho [--exit HEX] [--fatal HEX] [--stdout] [--pidfile PATH] [--own SIGNAL]
//
// --fatal ends the program through pan_error when that key arrives;
// --stdout prints a line per key (and one before and after) to standard
// output, which must be all that reaches it; --own installs the program's
// own handler for a signal before pan_init, counted on row 21.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "panel/cp437.h"
#include "panel/internal.h"
#include "panel/pan.h"

namespace {

const char *const panel_text =
    "size 1 10 4 49\n"
    "background 1\n"
    "tag $ HP\n"
    "tag % 6HP\n"
    "tag & 2RP\n"
    "tag ! 4_P\n"
    "tag # 2BP\n"
    "$╔═════════════════════════════════════╗\n"
    " ║%Key echo&colours$                   ║\n"
    " ║ ─│┼ ░▒▓ █ é ß !under#blink$         ║\n"
    " ╚═════════════════════════════════════╝\n";

constexpr int echo_row = 20;
constexpr int own_row = 21;

volatile sig_atomic_t own_count = 0;

void show(int count, uint16_t key) {
  char line[panel::screen_cols + 1];
  std::snprintf(line, sizeof line, "KEY n=%d code=%04X", count, key);
  panel::fill_window(echo_row, 0, echo_row, panel::screen_cols - 1, 0x07);
  for (int c = 0; line[c] != '\0'; ++c)
    panel::put_cell(echo_row, c, static_cast<uint8_t>(line[c]), 0x07);
}

uint16_t hex_arg(const char *s) { return static_cast<uint16_t>(std::strtoul(s, nullptr, 16)); }

}  // namespace

int main(int argc, char **argv) {
  uint16_t exit_key = PAN_KEY_F10;
  int fatal_key = -1;
  bool to_stdout = false;
  const char *pidfile = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--exit" && i + 1 < argc) {
      exit_key = hex_arg(argv[++i]);
    } else if (a == "--fatal" && i + 1 < argc) {
      fatal_key = hex_arg(argv[++i]);
    } else if (a == "--stdout") {
      to_stdout = true;
    } else if (a == "--pidfile" && i + 1 < argc) {
      pidfile = argv[++i];
    } else if (a == "--own" && i + 1 < argc) {
      struct sigaction sa {};
      sa.sa_handler = [](int) { own_count = own_count + 1; };
      sigemptyset(&sa.sa_mask);
      sigaction(std::atoi(argv[++i]), &sa, nullptr);
    } else {
      std::fprintf(stderr, "keyecho: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (pidfile != nullptr) {
    FILE *f = std::fopen(pidfile, "w");
    if (f != nullptr) {
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
  }
  if (to_stdout) std::printf("keyecho start\n");

  pan_init();
  std::string def = panel::cp437_from_utf8(panel_text);
  pan_activate(def.c_str());
  show(0, 0);
  for (int count = 1;; ++count) {
    uint16_t key = pan_get_key();
    show(count, key);
    if (own_count > 0) {
      const char own[] = "OWN HANDLER RAN";
      for (int c = 0; own[c] != '\0'; ++c)
        panel::put_cell(own_row, c, static_cast<uint8_t>(own[c]), 0x07);
    }
    // Insert shows the cursor on the echo row and toggles its shape.
    if (key == PAN_KEY_INSERT) {
      panel::set_cursor_shape(panel::lib.cursor.shape == 0 ? 1 : 0);
      panel::set_cursor(echo_row, 30);
    }
    if (to_stdout) {
      std::printf("key %04X\n", key);
      std::fflush(stdout);
    }
    if (key == fatal_key) pan_error(panel::err_abort, 42, "keyecho was told to stop");
    if (key == exit_key) break;
  }
  pan_destroy();
  if (to_stdout) std::printf("keyecho end\n");
  return 0;
}
