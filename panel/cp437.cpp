// CP437 tables and UTF-8 conversion.
#include "panel/cp437.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "panel/internal.h"

namespace panel {

// constexpr, so that the reverse tables below are made by the compiler.
constexpr char32_t cp437_unicode[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

namespace {

// (code point, byte) pairs for the bytes above 7Fh and the PC glyphs,
// sorted by code point for a binary search.
using reverse_entries = std::array<std::pair<char32_t, uint8_t>, 161>;
// Bytes 20h-7Eh are left out because unicode_to_cp437 answers everything below U+0080 before it
// searches here. Byte 82h, for example, gives the pair (U+00E9, 82h). The search depends on the
// sort, since the byte order of the table is not code point order.
constexpr reverse_entries reverse = [] {
  reverse_entries entries{};
  std::size_t n = 0;
  for (int b = 1; b < 32; ++b) entries[n++] = {cp437_unicode[b], static_cast<uint8_t>(b)};
  entries[n++] = {cp437_unicode[0x7F], 0x7F};
  for (int b = 0x80; b < 256; ++b) entries[n++] = {cp437_unicode[b], static_cast<uint8_t>(b)};
  std::sort(entries.begin(), entries.end());
  return entries;
}();

// U+2500-U+25FF (box drawing, blocks, shapes: most of a panel's art) by
// direct look-up: the byte, 0 for none (no byte of these is 0).
constexpr char32_t box_first = 0x2500;
// U+2500 lands at index 0 with byte C4h. Bytes below 20h whose glyphs are shapes come in as well:
// U+25BA at index BAh holds 10h.
constexpr std::array<uint8_t, 256> box_bytes = [] {
  std::array<uint8_t, 256> bytes{};
  for (const auto &[cp, b] : reverse)
    if (cp >= box_first && cp < box_first + 256 && bytes[cp - box_first] == 0)
      bytes[cp - box_first] = b;
  return bytes;
}();

}  // namespace

// The result is 0-255, or -1 when code page 437 lacks the character, so callers must test the sign
// before narrowing it to a byte. Controls below U+0080 come back as themselves; U+2302 gives 7Fh
// too.
int unicode_to_cp437(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  // The subtraction is unsigned, so a code point below U+2500 wraps to a huge value and one
  // comparison tests both ends of the range.
  if (cp - box_first < 256) {
    const uint8_t b = box_bytes[cp - box_first];
    return b != 0 ? b : -1;
  }
  // Pairs compare by code point first, and byte 0 sorts before any real byte, so the search stops
  // at the entry for cp if there is one. Past the largest code point it returns end, hence the
  // test before the dereference.
  auto it = std::lower_bound(reverse.begin(), reverse.end(), std::pair<char32_t, uint8_t>{cp, 0});
  if (it != reverse.end() && it->first == cp) return it->second;
  return -1;
}

// A '?' result is ambiguous; use unicode_to_cp437 where a missing character must be told from a
// real question mark.
uint8_t cp437_byte(char32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  int b = unicode_to_cp437(cp);
  return b < 0 ? static_cast<uint8_t>('?') : static_cast<uint8_t>(b);
}

std::string cp437_from_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for_each_utf8_char(utf8, [&](std::string_view, bool valid, char32_t cp) {
    // cp is looked up only when valid; a broken sequence and an unmappable character both end as
    // '?'.
    const int ch = valid ? unicode_to_cp437(cp) : -1;
    out += ch < 0 ? '?' : static_cast<char>(ch);
  });
  return out;
}

std::string utf8_from_cp437(std::string_view cp437, bool glyphs) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (char c : cp437) {
    // char may be signed, and byte 82h would then be a negative index into the table.
    auto b = static_cast<uint8_t>(c);
    // Without glyphs, control bytes pass through unchanged, so 0Ah stays a line break; U+25D9
    // would be its table entry.
    if (glyphs)
      append_utf8(out, cp437_glyph(b));
    else if (b < 0x20 || b == 0x7F)
      out += c;
    else
      append_utf8(out, cp437_unicode[b]);
  }
  return out;
}

std::string printable_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for_each_utf8_char(text, [&](std::string_view bytes, bool valid, char32_t cp) {
    // Newline is the one control kept; tab, 7Fh and the C1 range U+0080-U+009F become '?'.
    const bool control = (cp < 0x20 && cp != '\n') || (cp >= 0x7F && cp < 0xA0);
    if (!valid || control)
      out += '?';
    else
      out.append(bytes);
  });
  return out;
}

}  // namespace panel

extern "C" {

// Returns the full length in bytes without the terminator, so size 0 merely measures, and a result
// of size or more means the text was cut. Control bytes become their glyphs here.
size_t pan_cp437_to_utf8(const char *text, char *buffer, size_t size) {
  if (size > 0) panel::require(buffer, "pan_cp437_to_utf8: buffer");
  if (text == nullptr) text = "";
  std::size_t needed = 0, written = 0;
  bool fits = size > 0;
  for (const char *p = text; *p != '\0'; ++p) {
    char bytes[4];
    const auto n = static_cast<std::size_t>(
        panel::encode_utf8(panel::cp437_unicode[static_cast<uint8_t>(*p)], bytes));
    // Whole sequences only, and none after the first that did not fit.
    if (fits && written + n < size) {
      std::memcpy(buffer + written, bytes, n);
      written += n;
    } else {
      // With size 4, the bytes 'A', C4h, 'B' leave just "A": the three-byte line character does
      // not fit beside the terminator, and 'B' must not close the gap. The result is still 5.
      fits = false;
    }
    needed += n;
  }
  // written stays below size, because each copy required written + n < size.
  if (size > 0) buffer[written] = '\0';
  return needed;
}

size_t pan_utf8_to_cp437(const char *text, char *buffer, size_t size) {
  if (size > 0) panel::require(buffer, "pan_utf8_to_cp437: buffer");
  if (text == nullptr) text = "";
  std::size_t needed = 0;
  panel::for_each_utf8_char(text, [&](std::string_view, bool valid, char32_t cp) {
    const int ch = valid ? panel::unicode_to_cp437(cp) : -1;
    // The last place is kept for the terminator, and with size 0 the test never holds, so buffer
    // is not touched. needed counts on regardless: five characters into size 3 store two and
    // return 5.
    if (needed + 1 < size) buffer[needed] = ch < 0 ? '?' : static_cast<char>(ch);
    ++needed;
  });
  if (size > 0) buffer[needed < size ? needed : size - 1] = '\0';
  return needed;
}

}  // extern "C"
