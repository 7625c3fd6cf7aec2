// The common setaf and setab forms, formatted without running the string.
#include <charconv>
#include <cstring>

#include "panel/paint.h"

namespace panel {

colour_form colour_form::of(const char *cap) {
  colour_form f;
  if (cap == nullptr) return f;
  const char *p = cap;
  // Text up to the next % (none left for the tail), then want there.
  auto text_then = [&](std::string_view &into, std::string_view want) {
    const char *start = p;
    while (*p != '\0' && *p != '%' && *p != '$') ++p;
    into = std::string_view(start, static_cast<std::size_t>(p - start));
    if (want.empty()) return *p == '\0';
    if (std::strncmp(p, want.data(), want.size()) != 0) return false;
    p += want.size();
    return true;
  };
  f.known = text_then(f.head, "%?%p1%{8}%<%t") && text_then(f.low, "%p1%d%e%p1%{16}%<%t") &&
            text_then(f.bright, "%p1%{8}%-%d%e") && text_then(f.high, "%p1%d%;") &&
            text_then(f.tail, "");
  return f;
}

std::string colour_form::operator()(int n) const {
  const std::string_view text = n < 8 ? low : n < 16 ? bright : high;
  char digits[16];
  const char *end = std::to_chars(digits, digits + sizeof digits, n >= 8 && n < 16 ? n - 8 : n).ptr;
  std::string out;
  out.reserve(head.size() + text.size() + static_cast<std::size_t>(end - digits) + tail.size());
  out += head;
  out += text;
  out.append(digits, static_cast<std::size_t>(end - digits));
  out += tail;
  return out;
}

}  // namespace panel
