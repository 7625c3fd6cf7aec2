// The designer's built-in screens: the panel files of this directory,
// embedded at build time by panel_embed, each as the string its name gives.
// They are code page 437, as a panel file without the byte-order mark is.

#include "designer/designer.h"

namespace designer {

// strafo's headers define `const char *NAME` in C++.
#pragma GCC diagnostic push
#ifdef __clang__
#pragma GCC diagnostic ignored "-Winvalid-source-encoding"  // CP437 box drawing
#endif
#include "background_dialog.h"
#include "blank_panel.h"
#include "desktop.h"
#include "field_dialog.h"
#include "help_window.h"
#include "move_prompt.h"
#include "quit_dialog.h"
#include "save_dialog.h"
#include "size_prompt.h"
#pragma GCC diagnostic pop

}  // namespace designer
