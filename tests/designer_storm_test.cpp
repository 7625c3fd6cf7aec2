// Key storms through the designer: long deterministic random key sequences,
// dialogs, saves, moves and resizes included, checking after every key of
// the editing loop what must always hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "designer/designer.h"
#include "tests/designer_support.h"
#include "tests/support.h"

namespace {

// The storms' seed, tests/panels/seed_panel.pan, embedded by panel_embed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wwrite-strings"
#include "seed_panel.h"
#pragma GCC diagnostic pop

using namespace panel;
using namespace panel::test;
using namespace designer;

struct library_error {
  int number;
};
void throw_error(int number, int, const char *) { throw library_error{number}; }
struct storm_over {};

struct storm {
  std::mt19937 rng;
  int left;
  bool rect_may_change = true;
  int16_t rect[4] = {};
  int checks = 0;
  uint16_t last = 0;
  uint16_t next() {
    --left;
    // Now and then the quit question is answered yes, and the designer
    // starts again.
    if (last == PAN_KEY_ESC && rng() % 4 == 0) return last = 'y';
    uint16_t key;
    do {
      key = rng() % 2 == 0 ? every_key_code()[rng() % every_key_code().size()]
                           : static_cast<uint16_t>(1 + rng() % 255);
      // A slash would let a typed file name leave the test's directory.
    } while (key == '/');
    return last = key;
  }
};

storm *current = nullptr;

void check_editing_state(storm &s) {
  ++s.checks;
  if (s.rect_may_change) {
    s.rect[0] = lib.active.area.top;
    s.rect[1] = lib.active.area.left;
    s.rect[2] = lib.active.area.bottom;
    s.rect[3] = lib.active.area.right;
    s.rect_may_change = false;
  }
  ASSERT_NO_FATAL_FAILURE(check_field_table(s.rect, 0));
  designer::test::expect_markers_drawn();
  ASSERT_GE(state.edit_row, lib.active.area.top);
  ASSERT_LE(state.edit_row, lib.active.area.bottom);
  ASSERT_GE(state.edit_col, lib.active.area.left);
  ASSERT_LE(state.edit_col, lib.active.area.right);
  ASSERT_EQ(lib.cursor.row, state.edit_row);
  ASSERT_EQ(lib.cursor.col, state.edit_col);
}

// Before each key is read: at the editing loop's level (the edited panel
// over the desktop, markers shown: not inside a try-out) check the
// document, then hand over the next key.
void feed() {
  storm &s = *current;
  if (lib.depth == 2 && is_marked(lib.active.area.top, lib.active.area.left)) {
    check_editing_state(s);
    if (::testing::Test::HasFatalFailure()) throw storm_over{};
  }
  if (s.left <= 0) throw storm_over{};
  uint16_t key = s.next();
  if (lib.depth == 2 && (key == PAN_KEY_F2 || key == PAN_KEY_F9)) s.rect_may_change = true;
  mem::push_keys({key});
}

class DesignerStorm : public LibraryTest {
 protected:
  void TearDown() override {
    error_hook = nullptr;
    mem::set_on_empty(nullptr);
    env_.reset();
    LibraryTest::TearDown();
  }
  temp_dir dir_;
  std::unique_ptr<scoped_env> env_;
};

TEST_F(DesignerStorm, EditingLoopKeepsItsInvariants) {
  dir_.write("seed.pan", seed_panel);
  env_ = std::make_unique<scoped_env>(dir_.path(), nullptr);
  error_hook = throw_error;
  int quits = 0, aborts = 0, checks = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    storm s{std::mt19937(seed), 2500};
    current = &s;
    mem::set_on_empty(feed);
    while (s.left > 0) {
      // A storm may have saved over the seed panel, bad names and all.
      dir_.write("seed.pan", seed_panel);
      reset_library();
      state = editor_state{};
      mem::set_on_empty(feed);
      s.rect_may_change = true;
      try {
        ASSERT_EQ(start_up(seed % 2 == 0 ? "seed" : nullptr), 0);
        while (edit_step()) {
        }
        ++quits;
      } catch (const storm_over &) {
      } catch (const library_error &e) {
        // Only a save that finds no free tag symbol may stop the designer,
        // and a reload may refuse a field name typed into the dialog.
        ASSERT_TRUE(e.number == err_abort || e.number == err_bad_name)
            << "error " << e.number << ", seed " << seed << ", name [" << state.panel_name << "]";
        ++aborts;
      }
      ASSERT_FALSE(HasFatalFailure()) << "seed " << seed;
    }
    checks += s.checks;
  }
  // The storms reached the editing loop often and saw it end both ways.
  EXPECT_GT(checks, 10000);
  EXPECT_GT(quits, 0);
  RecordProperty("quits", quits);
  RecordProperty("aborts", aborts);
}

}  // namespace
