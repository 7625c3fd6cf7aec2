// The one way a built-in dialog runs over the edited panel: activated,
// filled, run turn by turn until a key ends it, read while it stands, and
// destroyed on the way out.
#include "designer/designer.h"

namespace designer {

uint16_t run_dialog(const char *definition, const dialog_steps &steps) {
  pan_activate(definition);
  if (steps.fill) steps.fill();
  for (;;) {
    const uint16_t key = steps.turn ? steps.turn() : pan_execute("", 1, 0);
    if (!steps.read || steps.read(key)) {
      pan_destroy();
      return key;
    }
  }
}

}  // namespace designer
