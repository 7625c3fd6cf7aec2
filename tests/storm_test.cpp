// Key storms: long deterministic random key sequences into the input loop and
// the list loop, checking after every key what must always hold.
#include <random>
#include <string>
#include <vector>

#include "tests/support.h"

namespace panel {
namespace {

using test::def;

struct storm {
  std::mt19937 rng;
  int left;
  uint16_t next() {
    --left;
    // Half editing and response keys, half characters (control ones too).
    if (rng() % 2 == 0) return test::every_key_code()[rng() % test::every_key_code().size()];
    return static_cast<uint16_t>(1 + rng() % 255);
  }
};

storm *current = nullptr;
int16_t rect[4];
int checked = 0;

void check_invariants() {
  ++checked;
  ASSERT_NO_FATAL_FAILURE(test::check_field_table(rect, 0));
  for (int k = 0; k < lib.active.count; ++k)
    ASSERT_EQ(get_char(lib.active.table[k].row, lib.active.table[k].col), 0);
  bool hidden = lib.cursor.row == 25 && lib.cursor.col == 0;
  ASSERT_TRUE(hidden || (lib.cursor.row >= 0 && lib.cursor.row < 25 && lib.cursor.col >= 0 &&
                         lib.cursor.col < 80));
}

// Before each key is read: check, then hand over the next key of the storm
// (Esc once it is spent, which every list used here ends on).
void feed() {
  check_invariants();
  mem::push_keys({current->left > 0 ? current->next() : static_cast<uint16_t>(PAN_KEY_ESC)});
}

const char *const panels[] = {
    "size 2 3 8 40\ntag $ p\ntag # u a b\ntag ! pr4\n$Name:#       $ x#\n$#!ab\n #\n",
    "tag $\n$\n",
    "size 5 5 7 9\ntag $ p\n$abc\n",
    "size 23 78 24 79\ntag $\ntag # u\n$#\n",
    "size 0 0 24 79\ntag $ p\ntag # r\n$ab#cdefgh$ij#\n\n#\n",
};

class StormTest : public test::LibraryTest {};

TEST_F(StormTest, InputLoopKeepsItsInvariants) {
  static const uint16_t own[] = {PAN_KEY_ENTER, PAN_KEY_ESC, 'q', 0};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const char *d = panels[seed % std::size(panels)];
    pan_activate(def(d).c_str());
    rect[0] = lib.active.area.top;
    rect[1] = lib.active.area.left;
    rect[2] = lib.active.area.bottom;
    rect[3] = lib.active.area.right;
    pan_resp_keys(seed % 3 == 0 ? own : nullptr);
    storm s{std::mt19937(seed), 3000};
    current = &s;
    checked = 0;
    mem::set_on_empty(feed);
    while (s.left > 0 && !HasFatalFailure()) pan_execute("", 1, 0);
    mem::set_on_empty(nullptr);
    ASSERT_FALSE(HasFatalFailure()) << "seed " << seed;
    EXPECT_GE(checked, 3000) << "seed " << seed;
    EXPECT_EQ(lib.insert_mode, 0);
    pan_destroy();
  }
}

TEST_F(StormTest, ListLoopStaysOnItsRows) {
  static const uint16_t enter_esc[] = {PAN_KEY_ENTER, PAN_KEY_ESC, 0};
  static const char *const texts[] = {"one", "two", "three", "four", "five", "six", "seven"};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    pan_activate(def("tag $\n$\n").c_str());
    pan_list *list = pan_linit();
    list->border = static_cast<int16_t>(1 + seed % 2);
    list->row = 4;
    list->col = 20;
    list->height = static_cast<int16_t>(1 + seed % 5);
    int items = static_cast<int>(seed % 8);
    for (int i = 0; i < items; ++i) pan_ladd(list, texts[i], nullptr);
    pan_lact(list);
    rect[0] = lib.active.area.top;
    rect[1] = lib.active.area.left;
    rect[2] = lib.active.area.bottom;
    rect[3] = lib.active.area.right;
    pan_resp_keys(seed % 2 == 0 ? enter_esc : nullptr);
    storm s{std::mt19937(seed), 2000};
    current = &s;
    mem::set_on_empty(feed);
    while (s.left > 0 && !HasFatalFailure()) {
      pan_lexec(list);
      // The choice is one of the list's items, or none in an empty list.
      bool found = list->current == nullptr && items == 0;
      for (pan_list_item *p = list->head; p != nullptr; p = p->next) found |= p == list->current;
      ASSERT_TRUE(found) << "seed " << seed;
    }
    mem::set_on_empty(nullptr);
    pan_resp_keys(nullptr);
    pan_destroy();
    pan_destroy();
    pan_lfree(list, 0, 0);
  }
}

}  // namespace
}  // namespace panel
