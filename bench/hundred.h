// The panel the library benchmarks share: 100 fields on the full screen,
// labels and 20-cell input fields alternating, as a definition string.
#pragma once

#include <string>

inline std::string hundred_fields() {
  std::string d = "tag $ p\ntag # r a b c d e f g h i j k l m n o p q r s t u v w x y\n";
  for (int row = 0; row < 25; ++row) {
    std::string line;
    for (int k = 0; k < 2; ++k)
      line += "$Label " + std::to_string(row) + ":#" + std::string(20, ' ');
    d += line.substr(0, 80) + "\n";
  }
  return d;
}
