// Fuzzes key handling: a key sequence through the input loop on fixed panels
// and through the list selection loop, under several response lists.
#include <string>

#include "fuzz/fuzz_support.h"

namespace {

const char *const panels[] = {
    // Labels and input fields, fields over row ends, a field without cells.
    "size 2 3 8 40\ntag $ p\ntag # u a b\ntag ! pr4\n$Name:#       $ x#\n$#!ab\n #\n",
    // Full screen, one field.
    "tag $\n$\n",
    // Every field protected.
    "size 5 5 7 9\ntag $ p\n$abc\n",
    // The smallest panel, input field last.
    "size 23 78 24 79\ntag $\ntag # u\n$#\n",
};

const uint16_t enter_esc[] = {PAN_KEY_ENTER, PAN_KEY_ESC, 0};
const uint16_t tab_esc_q[] = {PAN_KEY_TAB, PAN_KEY_ESC, 'q', 0};

void check_invariants() {
  using namespace panel;
  // The engine keeps the cursor inside the screen or parked below it.
  if (lib.cursor.row > screen_rows || lib.cursor.col >= screen_cols || lib.cursor.row < 0 ||
      lib.cursor.col < 0)
    __builtin_trap();
  if (get_char(lib.active.area.top, lib.active.area.left) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  fuzz::start();
  const int which = data[0] % 6;
  const int lists = data[1] % 3;
  if (lists == 1) pan_resp_keys(enter_esc);
  if (lists == 2) pan_resp_keys(tab_esc_q);
  auto keys = fuzz::keys_from(data + 2, size - 2);
  try {
    if (which < 4) {
      pan_activate(panels[which]);
      panel::mem::push_keys(keys);
      // Each response key ends one run; go on until the keys are used up.
      while (panel::mem::keys_left() > 0) {
        pan_execute("", 1, 0);
        check_invariants();
      }
    } else {
      pan_list *list = pan_linit();
      list->border = static_cast<int16_t>(which - 3);  // 1 or 2
      list->row = 3;
      list->col = 10;
      list->height = static_cast<int16_t>(1 + data[1] % 8);
      list->width = 12;
      int items = data[1] % 13;
      static const char *const texts[] = {"one",   "two",   "three", "four", "five",   "six",
                                          "seven", "eight", "nine",  "ten",  "eleven", "twelve"};
      for (int i = 0; i < items; ++i) pan_ladd(list, texts[i], nullptr);
      pan_lact(list);
      panel::mem::push_keys(keys);
      while (panel::mem::keys_left() > 0) pan_lexec(list);
      pan_lfree(list, 0, 0);
    }
  } catch (const fuzz::library_error &) {
    // Every panel and list here is valid: no error is expected.
    __builtin_trap();
  }
  fuzz::finish();
  return 0;
}
