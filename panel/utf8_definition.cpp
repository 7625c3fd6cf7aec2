// UTF-8 panel definitions: telling them from code page 437 ones (by the
// byte-order mark, or by being valid UTF-8 throughout), preparing them as a
// whole before the loader reads a line, and the conversions to and from
// code page 437 the designer and the tests use.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "panel/cp437.h"
#include "panel/internal.h"
#include "panel/unicode.h"

namespace panel {

namespace {

constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";

// The bytes before the first that is not ASCII, eight at a time.
std::size_t ascii_length(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    if ((word & 0x8080808080808080ULL) != 0) break;
  }
  while (i < text.size() && static_cast<uint8_t>(text[i]) < 0x80) ++i;
  return i;
}

// Error 20, naming where the offending character stands (1-based line and
// character, the mark not counted); from a file, the line it stands in
// follows the report.
[[noreturn]] void encoding_error(std::string_view line_text, int line, int character,
                                 const std::string &what) {
  char where[64];
  std::snprintf(where, sizeof where, "line %d, character %d: ", line, character);
  // The report prints this line as it stands (lib.reading_utf8 is not yet set),
  // so broken bytes and controls, C1 ones too, are made '?' here.
  std::string quoted;
  if (lib.loading.path != nullptr) {
    line_text = line_text.substr(0, line_text.find('\n'));
    if (!line_text.empty() && line_text.back() == '\r') line_text.remove_suffix(1);
    while (!line_text.empty()) {
      char32_t cp = 0;
      int length = decode_utf8_char(line_text, cp);
      if (length == 0 || cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        quoted += '?';
      else
        quoted.append(line_text.substr(0, static_cast<std::size_t>(length)));
      line_text.remove_prefix(static_cast<std::size_t>(length == 0 ? 1 : length));
    }
    lib.loading.line = line;
    lib.loading.text = quoted.c_str();
  }
  pan_error(err_encoding, 0, (where + what).c_str());
}

// Definition text read one UTF-8 character at a time, knowing the line and
// character reached, which error 20 names.
struct utf8_reader {
  std::string_view text;  // what is left
  std::string_view line_text;
  int line = 1;
  int character = 1;

  // The text after the mark, if it has one.
  explicit utf8_reader(std::string_view definition) : text(definition), line_text(definition) {
    if (text.substr(0, utf8_mark.size()) == utf8_mark) text.remove_prefix(utf8_mark.size());
    line_text = text;
  }
  bool done() const { return text.empty(); }
  // The character at the reading place and its length; error 20 for broken
  // UTF-8.
  int next(char32_t &cp) const {
    const int length = decode_utf8_char(text, cp);
    if (length == 0) {
      char what[48];
      std::snprintf(what, sizeof what, "invalid UTF-8 (byte 0x%02X)",
                    static_cast<unsigned>(static_cast<uint8_t>(text[0])));
      encoding_error(line_text, line, character, what);
    }
    return length;
  }
  // Error 20 for the character cp of length bytes there, which `why`.
  [[noreturn]] void refuse(char32_t cp, int length, const char *why) const {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X ", static_cast<unsigned>(cp));
    std::string what = code;
    // C1 controls would act on the terminal the report lands on.
    if (cp >= 0xA0)
      what += "\"" + std::string(text.substr(0, static_cast<std::size_t>(length))) + "\" ";
    encoding_error(line_text, line, character, what + why);
  }
  // Past n ASCII characters.
  void step_ascii(std::size_t n) {
    const std::string_view run = text.substr(0, n);
    const std::size_t end = run.rfind('\n');
    if (end == std::string_view::npos) {
      character += static_cast<int>(n);
    } else {
      line += static_cast<int>(std::count(run.begin(), run.end(), '\n'));
      character = static_cast<int>(n - end);
      line_text = text.substr(end + 1);
    }
    text.remove_prefix(n);
  }
  // Past the character cp of length bytes.
  void step(char32_t cp, int length) {
    text.remove_prefix(static_cast<std::size_t>(length));
    if (cp == '\n') {
      ++line;
      character = 1;
      line_text = text;
    } else {
      ++character;
    }
  }
};

}  // namespace

std::string definition_to_utf8(std::string_view cp437) {
  std::string out(utf8_mark);
  out.reserve(cp437.size() * 3 / 2 + utf8_mark.size());
  for (char c : cp437) {
    auto b = static_cast<uint8_t>(c);
    // Tabs and line ends keep their meaning; other controls show as glyphs.
    if (b == '\t' || b == '\n' || b == '\r' || b == 0)
      out += c;
    else
      append_utf8(out, cp437_unicode[b]);
  }
  return out;
}

bool is_utf8_definition(std::string_view text) {
  if (text.substr(0, utf8_mark.size()) == utf8_mark) return true;
  bool multibyte = false;
  char32_t last = 0;
  for (;;) {
    // Most of any definition is ASCII, which needs no decoding: only the
    // character before a multibyte one matters.
    const std::size_t ascii = ascii_length(text);
    if (ascii == text.size()) return multibyte;
    if (ascii > 0) {
      const auto b = static_cast<uint8_t>(text[ascii - 1]);
      last = b < 0x20 || b == 0x7F ? 0 : b;
      text.remove_prefix(ascii);
    }
    char32_t cp = 0;
    const int length = decode_utf8_char(text, cp);
    if (length == 0) return false;
    text.remove_prefix(static_cast<std::size_t>(length));
    multibyte = true;
    // Without the mark, text that would not load as UTF-8 (a mark after
    // nothing it composes with, a C1 control) is code page 437 art.
    if (char_width(cp) == 0) {
      last = last != 0 ? compose(last, cp) : 0;
      if (last == 0) return false;
    } else {
      last = cp;
    }
  }
}

std::string prepare_utf8_definition(std::string_view text) {
  utf8_reader in(text);
  std::string out;
  out.reserve(in.text.size());
  // The text goes across as it stands, a stretch at a time: only a mark
  // composed into the character before changes what went before. The
  // stretch not yet in out begins at copied.
  const char *copied = in.text.data();
  char32_t last = 0;
  // Where the last character begins in the text; null when it is one
  // composed, which ends out from composed_at on.
  const char *last_at = nullptr;
  std::size_t composed_at = 0;
  while (!in.done()) {
    // ASCII, most of any definition, goes across a run at a time.
    if (const std::size_t ascii = ascii_length(in.text); ascii > 0) {
      const auto b = static_cast<uint8_t>(in.text[ascii - 1]);
      last = b < 0x20 || b == 0x7F ? 0 : b;
      last_at = in.text.data() + ascii - 1;
      in.step_ascii(ascii);
      continue;
    }
    char32_t cp = 0;
    const int length = in.next(cp);
    const bool control = cp < 0x20 || cp == 0x7F;  // shown as code page 437 glyphs
    if (!control && char_width(cp) == 0) {
      const char32_t composed = last != 0 ? compose(last, cp) : 0;
      if (composed == 0) in.refuse(cp, length, "has no cell of its own");
      if (last_at != nullptr) {
        out.append(copied, static_cast<std::size_t>(last_at - copied));
        composed_at = out.size();
      }
      out.resize(composed_at);
      append_utf8(out, composed);
      last = composed;
      last_at = nullptr;
      // Composed into the character before, the mark is no character of its own.
      in.text.remove_prefix(static_cast<std::size_t>(length));
      copied = in.text.data();
      continue;
    }
    last_at = in.text.data();
    last = control ? 0 : cp;
    in.step(cp, length);
  }
  out.append(copied, static_cast<std::size_t>(in.text.data() - copied));
  return out;
}

}  // namespace panel
