// The key decoder: curses events and escape sequences to BIOS key codes.
#include "panel/keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace panel {
namespace {

// Curses-like codes; the decoder must use whatever it is given.
key_codes test_codes(int shift_f1 = 13) {
  key_codes k;
  k.f0 = 264;
  k.down = 258;
  k.up = 259;
  k.left = 260;
  k.right = 261;
  k.home = 262;
  k.backspace = 263;
  k.del = 330;
  k.insert = 331;
  k.page_down = 338;
  k.page_up = 339;
  k.enter = 343;
  k.a1 = 348;
  k.a3 = 349;
  k.b2 = 350;
  k.c1 = 351;
  k.c3 = 352;
  k.shift_tab = 353;
  k.end = 360;
  k.resize = 410;
  k.shift_f1 = shift_f1;
  k.ctrl_end = 530;
  return k;
}

constexpr int F(int n) { return 264 + n; }

// An input event, and whether it was already waiting when the decoder
// looked (false: it came later than any wait for the rest of a key, as a
// keystroke of its own).
struct input {
  key_event event;
  bool waiting = true;
};
input ch(uint32_t c, bool waiting = true) { return {char_event(c), waiting}; }
input code(int c) { return {code_event(c), true}; }
std::vector<input> text(const std::string &s) {
  std::vector<input> v;
  for (char c : s) v.push_back(ch(static_cast<unsigned char>(c)));
  return v;
}
std::vector<input> cat(std::vector<input> a, const std::vector<input> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Decodes everything queued, as the terminal display's read loop does:
// resizes show as 0xFFFF, ignored events leave nothing.
std::vector<uint16_t> decode_all(std::vector<input> in, const key_codes &k = test_codes()) {
  std::deque<input> q(in.begin(), in.end());
  std::optional<key_event> pushback;
  key_source more = [&](int timeout_ms) -> std::optional<key_event> {
    if (pushback) {
      auto e = pushback;
      pushback.reset();
      return e;
    }
    if (q.empty() || (!q.front().waiting && timeout_ms >= 0)) return std::nullopt;
    key_event e = q.front().event;
    q.pop_front();
    return e;
  };
  std::vector<uint16_t> keys;
  for (;;) {
    std::optional<key_event> first = more(-1);
    if (!first) break;
    decoded_key d = decode_key(*first, k, more, pushback);
    if (d.type == decoded_key::kind::key) keys.push_back(d.code);
    if (d.type == decoded_key::kind::resize) keys.push_back(0xFFFF);
  }
  return keys;
}

struct key_case {
  const char *what;
  std::vector<input> in;
  std::vector<uint16_t> keys;
};

void run_cases(const std::vector<key_case> &cases, const key_codes &k = test_codes()) {
  for (const auto &c : cases) EXPECT_EQ(decode_all(c.in, k), c.keys) << c.what;
}

TEST(KeyDecoder, Characters) {
  run_cases({
      {"letter", {ch('a')}, {0x0061}},
      {"capital", {ch('Q')}, {0x0051}},
      {"Ctrl+A", {ch(0x01)}, {0x0001}},
      {"Ctrl+C arrives as a character", {ch(0x03)}, {0x0003}},
      {"Tab", {ch('\t')}, {0x0009}},
      {"Enter", {ch('\r')}, {0x000D}},
      {"Ctrl+J is Ctrl+Enter", {ch('\n')}, {0x000A}},
      {"DEL is Backspace", {ch(0x7F)}, {0x0008}},
      {"Ctrl+H is Backspace", {ch(0x08)}, {0x0008}},
      {"Ctrl+@ is Ctrl+2's scan code, never 0", {ch(0x00)}, {0x0300}},
      {"box drawing", {ch(0x2500)}, {0x00C4}},
      {"double frame corner", {ch(0x2554)}, {0x00C9}},
      {"accented letter", {ch(0x00E9)}, {0x0082}},
      {"no-break space", {ch(0x00A0)}, {0x00FF}},
      {"PC glyph of byte 1", {ch(0x263A)}, {0x0001}},
      {"not in CP437", {ch(0x20AC)}, {key_no_cp437}},
      {"C1 control", {ch(0x0085)}, {key_no_cp437}},
  });
}

TEST(KeyDecoder, CharacterCp437LacksIsAKeyWithoutCharacterThatEndsNoList) {
  EXPECT_EQ(key_no_cp437 & 0xFF, 0);
  EXPECT_NE(key_no_cp437, 0);
}

TEST(KeyDecoder, EscapeAndAlt) {
  run_cases({
      {"Esc alone", {ch(0x1B)}, {0x001B}},
      {"Esc, then a later key", {ch(0x1B), ch('a', false)}, {0x001B, 0x0061}},
      {"Alt+a",
       text("\x1b"
            "a"),
       {0x1E00}},
      {"Alt+q", text("\x1bq"), {0x1000}},
      {"Alt+Shift+Q shares the key's code", text("\x1bQ"), {0x1000}},
      {"Alt+m", text("\x1bm"), {0x3200}},
      {"Alt+1",
       text("\x1b"
            "1"),
       {0x7800}},
      {"Alt+0",
       text("\x1b"
            "0"),
       {0x8100}},
      {"Alt+=", text("\x1b="), {0x8300}},
      {"Alt+/", text("\x1b/"), {0x3500}},
      {"Alt+Enter", text("\x1b\r"), {0x1C00}},
      {"Alt+Backspace", text("\x1b\x7f"), {0x0E00}},
      {"Alt+Space is a space", text("\x1b "), {0x0020}},
      {"Esc Esc is two Escs", text("\x1b\x1b"), {0x001B, 0x001B}},
      {"Esc before a character with no Alt form", {ch(0x1B), ch(0x00E9)}, {0x001B, 0x0082}},
      {"Esc before a decoded key", {ch(0x1B), code(259)}, {0x001B, 0x4800}},
      {"Esc before a control character", text("\x1b\x01"), {0x001B, 0x0001}},
  });
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedNeverTyped) {
  run_cases({
      {"CSI with parameters", cat(text("\x1b[99;9~"), text("x")), {0x0078}},
      {"bracketed paste start", text("\x1b[200~"), {}},
      {"CSI with an intermediate", text("\x1b[2 q"), {}},
      {"CSI without parameters", text("\x1b[Z"), {}},
      {"SS3 takes one final byte", cat(text("\x1bOx"), text("y")), {0x0079}},
      {"ESC [ alone is Alt+[", text("\x1b["), {0x1A00}},
      {"ESC O alone is Alt+O", text("\x1bO"), {0x1800}},
      {"ESC [ before a decoded key", {ch(0x1B), ch('['), code(259)}, {0x1A00, 0x4800}},
      {"a sequence cut by a non-ASCII character", cat(text("\x1b[1;"), {ch(0x00E9)}), {0x0082}},
      {"a sequence cut short", cat(text("\x1b[1;5"), {ch('a', false)}), {0x0061}},
  });
}

TEST(KeyDecoder, FunctionKeysWhereShiftedKeysFollowF12) {
  run_cases({
      {"F1", {code(F(1))}, {0x3B00}},
      {"F10", {code(F(10))}, {0x4400}},
      {"F11", {code(F(11))}, {0x8500}},
      {"F12", {code(F(12))}, {0x8600}},
      {"Shift+F1", {code(F(13))}, {0x5400}},
      {"Shift+F10", {code(F(22))}, {0x5D00}},
      {"Shift+F11", {code(F(23))}, {0x8700}},
      {"Shift+F12", {code(F(24))}, {0x8800}},
      {"Ctrl+F1", {code(F(25))}, {0x5E00}},
      {"Ctrl+F12", {code(F(36))}, {0x8A00}},
      {"Ctrl+Shift+F1 has no PC code", {code(F(37))}, {}},
      {"Alt+F1", {code(F(49))}, {0x6800}},
      {"Alt+F12", {code(F(60))}, {0x8C00}},
  });
}

TEST(KeyDecoder, FunctionKeysWhereShiftF1IsF11) {
  run_cases(
      {
          {"F11 stays F11", {code(F(11))}, {0x8500}},
          {"F13 is Shift+F3", {code(F(13))}, {0x5600}},
          {"F22 is Shift+F12", {code(F(22))}, {0x8800}},
          {"F25 has no PC code", {code(F(25))}, {}},
      },
      test_codes(11));
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  run_cases({
      {"Up", {code(259)}, {0x4800}},
      {"Down", {code(258)}, {0x5000}},
      {"Left", {code(260)}, {0x4B00}},
      {"Right", {code(261)}, {0x4D00}},
      {"Home", {code(262)}, {0x4700}},
      {"End", {code(360)}, {0x4F00}},
      {"PgUp", {code(339)}, {0x4900}},
      {"PgDn", {code(338)}, {0x5100}},
      {"Insert", {code(331)}, {0x5200}},
      {"Delete", {code(330)}, {0x5300}},
      {"Shift+Tab", {code(353)}, {0x0F00}},
      {"keypad Enter", {code(343)}, {0xE00D}},
      {"KEY_BACKSPACE", {code(263)}, {0x0008}},
      {"Ctrl+End at the terminal's own code", {code(530)}, {0x7500}},
      {"keypad corner Home", {code(348)}, {0x4700}},
      {"keypad centre", {code(350)}, {0x4C00}},
      {"keypad corner PgDn", {code(352)}, {0x5100}},
      {"a code nobody asked for", {code(999)}, {}},
      {"resize", {code(410), ch('a')}, {0xFFFF, 0x0061}},
  });
}

TEST(KeyDecoder, KeysATerminalLacksNeverMatch) {
  // Their codes are 0, as is the code of nothing at all.
  EXPECT_EQ(decode_all({code(0)}), std::vector<uint16_t>{});
}

}  // namespace
}  // namespace panel
