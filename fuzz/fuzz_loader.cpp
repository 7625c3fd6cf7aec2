// Fuzzes the loader alone: a definition as a string or as a file, alone or
// over another panel, checked for a sound field table and, over another
// panel, for giving back exactly the cells it covered. Nothing runs after the
// load, so each input costs little more than the load itself.
#include <algorithm>
#include <array>
#include <cstring>

#include "fuzz/fuzz_support.h"

namespace {

// The panel a fuzzed one is stacked over: its own cells, two fields.
const char base_panel[] = "size 1 1 20 70\nbackground 2\ntag $ p4\ntag # u name\n$Base #  $ .\n";

using screen = std::array<panel::video_cell, panel::screen_rows * panel::screen_cols>;

void check_table() {
  using namespace panel;
  const rect &a = lib.active.area;
  if (a.top < 0 || a.left < 0 || a.top >= a.bottom || a.left >= a.right || a.bottom >= screen_rows ||
      a.right >= screen_cols)
    __builtin_trap();
  if (lib.active.count < 0 || lib.active.count > max_fields) __builtin_trap();
  for (int k = 0; k < lib.active.count; ++k) {
    const field_entry &f = lib.active.table[k];
    if (f.row < a.top || f.row > a.bottom || f.col < a.left || f.col > a.right) __builtin_trap();
    if (get_code(f.row, f.col) != 0) __builtin_trap();  // a start cell
    if (k > 0) {
      const field_entry &prev = lib.active.table[k - 1];
      if (f.row < prev.row || (f.row == prev.row && f.col <= prev.col)) __builtin_trap();
    }
    if (std::memchr(f.name, '\0', sizeof f.name) == nullptr) __builtin_trap();
    for (const char *c = f.name; *c != '\0'; ++c)
      if (!((*c >= 'A' && *c <= 'Z') || (c > f.name && *c >= '0' && *c <= '9'))) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  fuzz::start();
  const bool as_file = (data[0] & 1) != 0;
  const bool stacked = (data[0] & 2) != 0;
  static screen before;
  if (stacked) {
    pan_activate(base_panel);
    std::copy_n(panel::video_base, before.size(), before.begin());
  }
  try {
    if (as_file) {
      pan_activate(fuzz::input_file().hold(data + 1, size - 1));
    } else {
      pan_activate(fuzz::definition_string(data + 1, size - 1).c_str());
    }
    check_table();
  } catch (const fuzz::library_error &) {
    // A definition the loader rejects: the expected outcome, not a fault.
  }
  if (stacked) {
    // Rejected or not, the fuzzed panel's frame goes and the base comes back.
    while (panel::lib.depth > 1) pan_destroy();
    if (panel::lib.depth != 1 || !std::equal(before.begin(), before.end(), panel::video_base))
      __builtin_trap();
  }
  fuzz::finish();
  return 0;
}
