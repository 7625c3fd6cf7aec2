// Shared by the designer's unit tests: answering the commands that wait for
// a key. While a command waits and no key is queued, the state is recorded
// with `shoot`, then the next of `replies` is queued.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/support.h"

namespace designer::test {

extern std::vector<uint16_t> replies;
extern std::vector<std::string> shots;
// What each recording takes; the whole screen unless a test says otherwise.
extern std::string (*shoot)();

// The edited panel's start cells as the designer keeps them: each table
// entry's cell holds character 0 and is drawn as the marker, and no other
// cell of the panel is either.
void expect_markers_drawn();

// The in-memory display's handler for a key read with none queued.
void answer_waiting_command();
// No replies, no shots, whole-screen recordings, the handler installed.
void reset_answers();
// The designer's state as at start-up, and the answers reset.
void reset_designer();

// A fixture that starts the designer as the program does, on work.pan in a
// temporary directory made the working one.
class DesignerFileTest : public panel::test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    reset_designer();
  }
  void TearDown() override {
    env_.reset();
    LibraryTest::TearDown();
  }

  // The designer started on work.pan holding these bytes.
  void start(const std::string &bytes);
  // Keys through the editing loop, with replies for the commands that wait.
  void run(std::initializer_list<uint16_t> keys, std::vector<uint16_t> answers = {});
  // The bytes of a file of the directory.
  std::string file(const std::string &name) const;

  panel::test::temp_dir dir_;
  std::unique_ptr<panel::test::scoped_env> env_;
};

}  // namespace designer::test
