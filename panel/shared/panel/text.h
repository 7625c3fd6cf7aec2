// Small text helpers shared by the library, the programs and strafo: UTF-8
// encoding, name comparison, line-end trimming and the DOS text-mode byte.
// Header-only, so that strafo uses them without linking the library.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace panel {

// ASCII upper case, as names and attribute letters compare; code page 437's
// other letters stay as they are.
inline char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Field names compare without regard to ASCII case.
inline bool names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (to_upper(a[i]) != to_upper(b[i])) return false;
  return true;
}

// The same for two terminated names, walked once: the field lookups run it
// for every field of a panel, where measuring both names first costs more
// than the comparison.
inline bool names_equal(const char *a, const char *b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (to_upper(*a) != to_upper(*b)) return false;
  return *a == *b;
}

// The length of s[0, n) without the blanks and line feeds that end it; tabs
// and every other character stay.
inline std::size_t trimmed_length(const char *s, std::size_t n) {
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\n')) --n;
  return n;
}

// text without its trailing blanks (the padding of a field or dialog cell).
inline std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Writes code point cp as UTF-8 into out; returns the number of bytes (1-4).
inline int encode_utf8(char32_t cp, char out[4]) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// Appends one code point as UTF-8.
inline void append_utf8(std::string &out, char32_t cp) {
  char bytes[4];
  out.append(bytes, static_cast<std::size_t>(encode_utf8(cp, bytes)));
}

// The byte that ends a file read in DOS text mode (Ctrl+Z): it and
// everything after it are not part of the text.
constexpr int dos_end_of_file = 0x1A;

// The next byte of f as a DOS text-mode read gives it: a CR directly before
// an LF is dropped (files from DOS end their lines with CR LF), and a 1Ah
// ends the file (it stays unread, so every later read ends there too);
// every other byte passes. EOF at the end or on an error.
inline int text_mode_getc(std::FILE *f) {
  int c = std::getc(f);
  if (c == dos_end_of_file) {
    std::ungetc(c, f);
    return EOF;
  }
  if (c == '\r') {
    int next = std::getc(f);
    if (next == '\n')
      c = '\n';
    else if (next != EOF)
      std::ungetc(next, f);
  }
  return c;
}

// Decodes the UTF-8 character at the start of text into cp and returns its
// length in bytes (1-4); 0 when the bytes there are not valid UTF-8 (a stray
// or missing continuation byte, an overlong form, a surrogate, a value past
// U+10FFFF) or text is empty. Then broken, when given, is set to the bytes
// the broken piece spans: the longest start of a sequence that could still
// have become valid, at least 1 (0 for empty text), so that each broken
// piece counts as one character. The one decoder of the toolkit: header-only
// so that strafo has it without linking the library.
inline int decode_utf8_char(std::string_view text, char32_t &cp, std::size_t *broken = nullptr) {
  if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x80) {
    cp = static_cast<unsigned char>(text[0]);
    return 1;
  }
  std::size_t taken = text.empty() ? 0 : 1;
  auto fail = [&] {
    if (broken != nullptr) *broken = taken;
    return 0;
  };
  if (text.empty()) return fail();
  const auto b = static_cast<unsigned char>(text[0]);
  int extra;
  char32_t value;
  // The range allowed for the second byte: narrower after E0, ED, F0 and F4,
  // which rules out overlong forms, surrogates and values past U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1;
    value = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2;
    value = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3;
    value = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return fail();
  }
  for (int k = 1; k <= extra; ++k) {
    if (static_cast<std::size_t>(k) >= text.size()) return fail();
    const auto c = static_cast<unsigned char>(text[static_cast<std::size_t>(k)]);
    if (k == 1 ? c < lo || c > hi : (c & 0xC0) != 0x80) return fail();
    value = (value << 6) | (c & 0x3F);
    taken = static_cast<std::size_t>(k) + 1;
  }
  cp = value;
  return extra + 1;
}

// Each character of UTF-8 text in turn: its bytes, whether it is valid and
// its code point; a broken piece comes whole, as decode_utf8_char spans it.
template <typename Each>
void for_each_utf8_char(std::string_view text, Each each) {
  while (!text.empty()) {
    char32_t cp = 0;
    std::size_t broken = 1;
    const int length = decode_utf8_char(text, cp, &broken);
    const std::size_t n = length == 0 ? broken : static_cast<std::size_t>(length);
    each(text.substr(0, n), length != 0, cp);
    text.remove_prefix(n);
  }
}

// The characters of UTF-8 text, a broken piece counted as one.
inline std::size_t utf8_char_count(std::string_view text) {
  std::size_t n = 0;
  for_each_utf8_char(text, [&](std::string_view, bool, char32_t) { ++n; });
  return n;
}

}  // namespace panel
