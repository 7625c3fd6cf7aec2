// vistrel: shows a panel file, lets the user fill it in, and ends with the
// key that closed the panel as exit status, so shell scripts can use panels.
#include <cstdio>

#include "panel/pan.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fputs("Usage:  VISTREL <panel name>\a\n", stdout);
    return 1;
  }
  pan_init();
  pan_activate(argv[1]);
  uint16_t key = pan_execute("", 1, 0);
  pan_destroy();
  // The parent sees the low 8 bits: 27 for Esc, 10 for Ctrl+Enter, 0 for
  // function and paging keys.
  return key & 0xFF;
}
