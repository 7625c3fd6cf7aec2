// Shows a panel file and waits for Esc: the smallest program on the library.
#include <cstdio>

#include "panel/pan.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::printf("Usage:  showpanel <panel name>\n");
    return 1;
  }
  pan_init();
  pan_activate(argv[1]);
  while (pan_get_key() != PAN_KEY_ESC) {
  }
  pan_destroy();
  return 0;
}
