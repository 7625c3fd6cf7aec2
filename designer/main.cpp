// tarvex, the panel designer: paints a panel on the screen, tries it out,
// and saves it as a panel definition file. Usage: tarvex [panel name].
#include "designer/designer.h"

int main(int argc, char **argv) {
  // Returning from main lets the library restore the terminal at exit.
  if (designer::start_up(argc > 1 ? argv[1] : nullptr) != 0) return 1;
  return designer::edit_loop();
}
