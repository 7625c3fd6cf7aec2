// pan_init for a program that has mistakes of its own to report before the
// library's: the display opened, or the reason it cannot be, without ending
// the program.
#pragma once

#include <cstddef>

namespace panel {

// What pan_init does; false, with the cause (error 1's detail line) in
// failure, where pan_init would end the program with error 1. A size of 0
// asks for no cause (failure may then be null).
bool try_init(char *failure, std::size_t size);

}  // namespace panel
