// Fuzzes the terminfo reader: any bytes as a compiled entry. A file it takes
// must give only strings that lie, with their ends, inside the file, and
// pad them without running past them.
#include <cstdint>
#include <cstring>
#include <string>
#include <termios.h>

#include "panel/terminfo.h"

namespace {

void check_inside(const panel::terminfo &t, const char *s) {
  if (s == nullptr) return;
  const char *end = t.bytes() + t.size();
  if (s < t.bytes() || s >= end || std::memchr(s, '\0', static_cast<std::size_t>(end - s)) == nullptr)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static panel::terminfo t;
  if (!t.parse(data, size)) return 0;
  check_inside(t, t.names().data());
  std::string out;
  for (int i = 0; i < panel::ti_flag_count + 2; ++i) (void)t.flag(i);
  for (int i = 0; i < panel::ti_number_count + 2; ++i) (void)t.number(i);
  for (int i = 0; i < panel::ti_string_count + 2; ++i) {
    const char *s = t.string(i);
    check_inside(t, s);
    out.clear();
    panel::append_padded(out, s, t, B38400);
  }
  using k = panel::terminfo;
  for (k::kind kind : {k::flag_kind, k::number_kind, k::string_kind}) {
    for (int i = 0; i < t.ext_count(kind); ++i) {
      const char *name = t.ext_name(kind, i);
      check_inside(t, name);
      if (name == nullptr || name[0] == '\0') __builtin_trap();
      check_inside(t, t.ext_string(name));
      (void)t.ext_flag(name);
      (void)t.ext_number(name);
    }
  }
  for (int i = 0; i < t.ext_count(k::string_kind) + 1; ++i) check_inside(t, t.ext_string_at(i));
  return 0;
}
