// Answers for the designer's commands that wait for a key.
#include "tests/designer_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "designer/designer.h"
#include "panel/mem_display.h"
#include "tests/support.h"

namespace designer::test {

// Handed out front first, one each time the key queue runs dry.
std::vector<uint16_t> replies;
std::vector<std::string> shots;
std::string (*shoot)() = [] { return panel::test::screen_text(); };

// Runs as the on-empty hook. The screen is captured before the reply is queued, so each shot shows
// what that reply answered.
void answer_waiting_command() {
  shots.push_back(shoot());
  if (replies.empty()) {
    ADD_FAILURE() << "a key was read after the last reply";
    // ADD_FAILURE only records the failure; going on would call front() on an empty vector.
    std::abort();
  }
  panel::mem::push_keys({replies.front()});
  replies.erase(replies.begin());
}

void expect_markers_drawn() {
  using namespace panel;
  int zeros = 0, marked = 0;
  for (int r = lib.active.area.top; r <= lib.active.area.bottom; ++r)
    for (int c = lib.active.area.left; c <= lib.active.area.right; ++c) {
      zeros += get_char(r, c) == 0;
      marked += is_marked(r, c);
    }
  // The totals catch what the loop below cannot: with three entries, a fourth zero cell fails here
  // though every entry passes there.
  EXPECT_EQ(zeros, lib.active.count);
  EXPECT_EQ(marked, lib.active.count);
  for (int k = 0; k < lib.active.count; ++k) {
    const field_entry &f = lib.active.table[k];
    EXPECT_EQ(get_char(f.row, f.col), 0) << "entry " << k;
    EXPECT_TRUE(is_marked(f.row, f.col)) << "entry " << k;
    EXPECT_EQ(shown_char(f.row, f.col), field_marker) << "entry " << k;
  }
}

void reset_answers() {
  replies.clear();
  shots.clear();
  shoot = [] { return panel::test::screen_text(); };
  panel::mem::set_on_empty(answer_waiting_command);
}

void reset_designer() {
  state = editor_state{};
  reset_answers();
}

void DesignerFileTest::start(const std::string &bytes) {
  // Destroys the old scoped_env first, since make_unique would otherwise build the new one while
  // the old still exists.
  env_.reset();
  panel::test::reset_library();
  panel::mem::set_on_empty(answer_waiting_command);
  dir_.write("work.pan", bytes);
  env_ = std::make_unique<panel::test::scoped_env>(dir_.path(), nullptr);
  ASSERT_EQ(start_up("work"), 0);
}

// Keys drive edit_step until the queue is empty; a command that reads beyond them draws on answers
// through the hook. No key may end the editing loop, not even the last, and unused answers fail
// the test.
void DesignerFileTest::run(std::initializer_list<uint16_t> keys, std::vector<uint16_t> answers) {
  replies = std::move(answers);
  panel::mem::push_keys(keys);
  while (panel::mem::keys_left() > 0) ASSERT_TRUE(edit_step());
  EXPECT_TRUE(replies.empty()) << "replies left over";
}

std::string DesignerFileTest::file(const std::string &name) const {
  return panel::test::read_file(dir_.path() + "/" + name);
}

}  // namespace designer::test
