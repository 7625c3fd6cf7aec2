// Answers for the designer's commands that wait for a key.
#include "tests/designer_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace designer::test
