// Shared by the designer's unit tests: answering the commands that wait for
// a key. While a command waits and no key is queued, the state is recorded
// with `shoot`, then the next of `replies` is queued.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace designer::test {

extern std::vector<uint16_t> replies;
extern std::vector<std::string> shots;
// What each recording takes; the whole screen unless a test says otherwise.
extern std::string (*shoot)();

// The in-memory display's handler for a key read with none queued.
void answer_waiting_command();
// No replies, no shots, whole-screen recordings, the handler installed.
void reset_answers();

}  // namespace designer::test
