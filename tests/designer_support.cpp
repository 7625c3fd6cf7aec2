// Answers for the designer's commands that wait for a key.
#include "tests/designer_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "designer/designer.h"
#include "panel/mem_display.h"
#include "tests/support.h"

namespace designer::test {

std::vector<uint16_t> replies;
std::vector<std::string> shots;
std::string (*shoot)() = [] { return panel::test::screen_text(); };

void answer_waiting_command() {
  shots.push_back(shoot());
  if (replies.empty()) {
    ADD_FAILURE() << "a key was read after the last reply";
    std::abort();
  }
  panel::mem::push_keys({replies.front()});
  replies.erase(replies.begin());
}

void reset_answers() {
  replies.clear();
  shots.clear();
  shoot = [] { return panel::test::screen_text(); };
  panel::mem::set_on_empty(answer_waiting_command);
}

void DesignerFileTest::start(const std::string &bytes) {
  env_.reset();
  panel::test::reset_library();
  panel::mem::set_on_empty(answer_waiting_command);
  dir_.write("work.pan", bytes);
  env_ = std::make_unique<panel::test::scoped_env>(dir_.path(), nullptr);
  ASSERT_EQ(start_up("work"), 0);
}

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
