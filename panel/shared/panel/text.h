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
// every other byte passes. EOF at the end or on an error. Without end_mark
// a 1Ah is an ordinary byte: a converted UTF-8 file holds it for U+2192.
inline int text_mode_getc(std::FILE *f, bool end_mark = true) {
  int c = std::getc(f);
  if (c == dos_end_of_file && end_mark) {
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

}  // namespace panel
