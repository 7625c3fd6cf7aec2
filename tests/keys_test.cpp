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
  // The numbers only have to differ from one another and agree with the literals in the cases
  // below, such as code(259) for Up and code(410) for a resize. Changing one here means changing
  // every case that uses it.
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
  // This is a function key number, not a curses code. With 13, F(13) is expected as Shift+F1
  // (0x5400); with 11, the same F(13) is expected as Shift+F3 (0x5600).
  k.shift_f1 = shift_f1;
  k.ctrl_end = 530;
  return k;
}

// Repeats k.f0 from test_codes, so the two must stay equal: F(1) is 265 and F(60) is 324.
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
  // The cast keeps a byte of 0x80 or more from being sign-extended into a huge code where char is
  // signed. Each byte becomes one event, so this helper suits ASCII only; a character such as é
  // goes in whole as ch(0x00E9).
  for (char c : s) v.push_back(ch(static_cast<unsigned char>(c)));
  return v;
}
// Takes the first list by value so that it can be extended and returned while the caller's own
// list stays as it was.
std::vector<input> cat(std::vector<input> a, const std::vector<input> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Decodes everything queued, as the terminal display's read loop does:
// resizes show as 0xFFFF, ignored events leave nothing.
std::vector<uint16_t> decode_all(std::vector<input> in, const key_codes &k = test_codes()) {
  std::deque<input> q(in.begin(), in.end());
  // One slot for an event the decoder read while looking ahead but did not use. The source below
  // hands it out before the queue, which keeps the order: ESC followed by code(259) must give
  // 0x001B and then 0x4800, with the Up key not lost.
  std::optional<key_event> pushback;
  key_source more = [&](int timeout_ms) -> std::optional<key_event> {
    if (pushback) {
      auto e = pushback;
      pushback.reset();
      return e;
    }
    // A timeout of 0 or more is a look for the rest of a key, and a later keystroke must not
    // satisfy it; it stays queued. Only a negative timeout, the wait for a new key, takes it. So
    // ESC and a later 'a' come out as 0x001B and 0x0061 instead of Alt+a, 0x1E00.
    if (q.empty() || (!q.front().waiting && timeout_ms >= 0)) return std::nullopt;
    key_event e = q.front().event;
    q.pop_front();
    return e;
  };
  std::vector<uint16_t> keys;
  for (;;) {
    // With a negative timeout the source comes back empty only when both the pushback slot and the
    // queue are used up, so nothing put back by the last key is dropped when the loop ends.
    std::optional<key_event> first = more(-1);
    if (!first) break;
    decoded_key d = decode_key(*first, k, more, pushback);
    if (d.type == decoded_key::kind::key) keys.push_back(d.code);
    if (d.type == decoded_key::kind::resize) keys.push_back(0xFFFF);
  }
  return keys;
}

// One row of a table: the label printed on failure, the events fed in, and the complete list of
// codes expected. An empty list of keys says that the input must be consumed without a trace.
struct key_case {
  const char *what;
  std::vector<input> in;
  std::vector<uint16_t> keys;
};

// EXPECT rather than ASSERT, so one wrong row does not hide the rows after it. The label tells
// which row failed, as the whole table shares one source line.
void run_cases(const std::vector<key_case> &cases, const key_codes &k = test_codes()) {
  for (const auto &c : cases) EXPECT_EQ(decode_all(c.in, k), c.keys) << c.what;
}

// A character key carries its CP437 byte in the low half of the code, so U+2500 becomes 0x00C4 and
// U+00E9 becomes 0x0082. Codes with a low byte of 0 are keys without a character, which is how
// Ctrl+@ can be reported as 0x0300.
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
  // The low byte of 0 marks a key without a character. The whole code must still differ from 0,
  // because 0 is the terminator of a response key list such as the one given to pan_resp_keys.
  EXPECT_EQ(key_no_cp437 & 0xFF, 0);
  EXPECT_NE(key_no_cp437, 0);
}

// Some literals are split after the ESC because a hex escape takes every hex digit that follows:
// written in one piece, the 'a' or '1' would become part of the escape. 'q' and 'm' are no hex
// digits and need no split. Where no Alt form exists, both keys must come out in order.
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

// The extra 'x' or 'y' after a sequence shows where the decoder stopped: swallowing too much would
// lose it, too little would type part of the sequence. When a sequence is cut by é, the é is a key
// of its own and must survive as 0x0082.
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

// Curses numbers run on in groups of twelve here. F(25) is (25 - 1) / 12 = 2 groups past the plain
// keys, thus Ctrl+F1, and F(49) is four groups past, thus Alt+F1. The PC codes are not continuous:
// F10 is 0x4400 but F11 is 0x8500, so both sides of that gap are tested.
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
      {"Ctrl+Shift+F1 has no PC code", {code(F(37))}, {key_no_cp437}},
      {"Alt+F1", {code(F(49))}, {0x6800}},
      {"Alt+F12", {code(F(60))}, {0x8C00}},
  });
}

// Shifted keys are counted from 11 here: F(13) is 13 - 11 = 2 keys past Shift+F1, so Shift+F3, and
// F(22) is 11 past it, so Shift+F12. F(11) would be Shift+F1 by that count but must stay F11.
TEST(KeyDecoder, FunctionKeysWhereShiftF1IsF11) {
  run_cases(
      {
          {"F11 stays F11", {code(F(11))}, {0x8500}},
          {"F13 is Shift+F3", {code(F(13))}, {0x5600}},
          {"F22 is Shift+F12", {code(F(22))}, {0x8800}},
          {"F25 has no PC code", {code(F(25))}, {key_no_cp437}},
      },
      test_codes(11));
}

// Code 393 is absent from test_codes and must still give key_no_cp437, so that the press is not
// lost. The 'a' after the resize checks that a resize uses up one event and leaves the next key
// alone.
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
      {"a key curses knows and the PC lacks (Shift+Left)", {code(393)}, {key_no_cp437}},
      {"resize", {code(410), ch('a')}, {0xFFFF, 0x0061}},
  });
}

// The expected result is no key at all, which differs from an unknown but real code such as 393,
// where key_no_cp437 is reported.
TEST(KeyDecoder, KeysATerminalLacksNeverMatch) {
  // Their codes are 0, as is the code of nothing at all.
  EXPECT_EQ(decode_all({code(0)}), std::vector<uint16_t>{});
}

}  // namespace
}  // namespace panel

// ---- Reporting of modified keys, bracketed paste and the mouse ---------------

namespace panel {
namespace {

// Decodes everything queued as the terminal display does, with its paste
// state: every decoded thing but the ignored ones, in order.
std::vector<decoded_key> decode_stream(const std::string &utf8) {
  // Curses delivers whole characters.
  std::vector<input> in;
  // Turns UTF-8 into one event per character. The lead byte alone decides how many bytes are read,
  // so the text must be well formed.
  for (std::size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    // The mask strips the length marker from the lead byte. For é, C3 A9: extra is 1, the mask is
    // 1Fh, C3h leaves 3, and 3 << 6 | 29h gives E9h.
    uint32_t cp = extra == 0 ? b : b & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k)
      cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    in.push_back(ch(cp));
    i += static_cast<std::size_t>(extra) + 1;
  }
  std::deque<input> q(in.begin(), in.end());
  std::optional<key_event> pushback;
  // The timeout is ignored: all events count as already waiting, and the end of the string takes
  // the place of a pause. A sequence cut short by a later keystroke therefore has to be tested
  // with decode_all.
  key_source more = [&](int) -> std::optional<key_event> {
    if (pushback) {
      auto e = pushback;
      pushback.reset();
      return e;
    }
    if (q.empty()) return std::nullopt;
    key_event e = q.front().event;
    q.pop_front();
    return e;
  };
  std::vector<decoded_key> out;
  bool in_paste = false;
  while (std::optional<key_event> first = more(-1)) {
    // The paste state is kept by this loop and handed in with each call, so the decoder can tell
    // pasted text from typed keys only if the flag is up to date before the next event is decoded.
    decoded_key d = decode_key(*first, test_codes(), more, pushback, 25, in_paste);
    // Set as soon as the marker is decoded, since the very next event is already text. Without
    // this a pasted line feed would come out as 0x000A, Ctrl+Enter, instead of key_paste_line_end.
    if (d.type == decoded_key::kind::paste_start) in_paste = true;
    if (d.type == decoded_key::kind::paste_end) in_paste = false;
    if (d.type != decoded_key::kind::ignored) out.push_back(d);
  }
  return out;
}

decoded_key K(uint16_t code) { return {decoded_key::kind::key, code, {}}; }
const decoded_key paste_start{decoded_key::kind::paste_start, 0, {}};
const decoded_key paste_end{decoded_key::kind::paste_end, 0, {}};
// Rows and columns count from 0 here, while the terminal reports column first and both from 1: a
// report of 0;10;5 is expected as M(press, 4, 9).
decoded_key M(mouse_report::kind kind, int row, int col, int button = 0) {
  return {
      decoded_key::kind::mouse,
      0,
      {kind, static_cast<uint8_t>(button), static_cast<int16_t>(row), static_cast<int16_t>(col)}};
}
constexpr auto press = mouse_report::kind::press;
constexpr auto release = mouse_report::kind::release;
constexpr auto wheel_up = mouse_report::kind::wheel_up;
constexpr auto wheel_down = mouse_report::kind::wheel_down;

struct stream_case {
  const char *what;
  std::string bytes;
  std::vector<decoded_key> out;
};

void run_stream_cases(const std::vector<stream_case> &cases) {
  for (const auto &c : cases) {
    std::vector<decoded_key> got = decode_stream(c.bytes);
    EXPECT_EQ(got.size(), c.out.size()) << c.what;
    // Compares only as far as both lists reach. A difference in length has already been reported
    // above, and the items in common still show where the streams part.
    for (std::size_t i = 0; i < got.size() && i < c.out.size(); ++i)
      EXPECT_TRUE(got[i] == c.out[i])
          << c.what << ": item " << i << " is kind " << static_cast<int>(got[i].type) << " code "
          << std::hex << got[i].code;
  }
}

// The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Num Lock 128. So 5 is
// Ctrl, 6 is Ctrl+Shift, and 133 is 1 + 4 + 128, which must still count as Ctrl alone.
TEST(KeyReporting, CtrlEnterInBothFormsIsCtrlEnter) {
  run_stream_cases({
      {"kitty and tmux: CSI 13;5u", "\x1b[13;5u", {K(0x000A)}},
      {"xterm modifyOtherKeys: CSI 27;5;13~", "\x1b[27;5;13~", {K(0x000A)}},
      {"with Num Lock held (kitty's lock bit)", "\x1b[13;133u", {K(0x000A)}},
      {"with an event-type sub-parameter", "\x1b[13;5:1u", {K(0x000A)}},
      {"Ctrl+Shift+Enter", "\x1b[13;6u", {K(0x000A)}},
  });
}

// Every other key these forms report gives the code it gives without them.
TEST(KeyReporting, OtherReportedKeysGiveTodaysCodes) {
  // For Ctrl with a letter the expected code is the letter's low five bits: 97 & 1Fh is 1 and 106
  // & 1Fh is 10. Note the two roles of 27: alone before 'u' it is the Esc key, but as the first of
  // three parameters before '~' it introduces a modifyOtherKeys report, with the key in third
  // place.
  run_stream_cases({
      {"Enter", "\x1b[13u", {K(0x000D)}},
      {"Shift+Enter", "\x1b[13;2u", {K(0x000D)}},
      {"Alt+Enter", "\x1b[13;3u", {K(0x1C00)}},
      {"Tab", "\x1b[9u", {K(0x0009)}},
      {"Shift+Tab", "\x1b[9;2u", {K(0x0F00)}},
      {"Shift+Tab, modifyOtherKeys", "\x1b[27;2;9~", {K(0x0F00)}},
      {"Ctrl+Tab is Tab", "\x1b[9;5u", {K(0x0009)}},
      {"Esc, kitty", "\x1b[27u", {K(0x001B)}},
      {"Backspace", "\x1b[127u", {K(0x0008)}},
      {"Ctrl+Backspace, tmux", "\x1b[127;5u", {K(0x0008)}},
      {"Alt+Backspace", "\x1b[127;3u", {K(0x0E00)}},
      {"Ctrl+a", "\x1b[97;5u", {K(0x0001)}},
      {"Ctrl+a, modifyOtherKeys", "\x1b[27;5;97~", {K(0x0001)}},
      {"Ctrl+Shift+A, tmux", "\x1b[65;6u", {K(0x0001)}},
      {"Ctrl+J is Ctrl+Enter", "\x1b[106;5u", {K(0x000A)}},
      {"Ctrl+M is Enter", "\x1b[109;5u", {K(0x000D)}},
      {"Ctrl+H is Backspace", "\x1b[104;5u", {K(0x0008)}},
      {"Ctrl+[ is Esc", "\x1b[91;5u", {K(0x001B)}},
      {"Ctrl+Space is Ctrl+2", "\x1b[32;5u", {K(0x0300)}},
      {"Alt+a", "\x1b[97;3u", {K(0x1E00)}},
      {"Alt+Shift+a shares the key's code", "\x1b[97;4u", {K(0x1E00)}},
      {"Alt+a, modifyOtherKeys", "\x1b[27;3;97~", {K(0x1E00)}},
      {"Shift+a", "\x1b[97;2u", {K(0x0041)}},
      {"a character CP437 has", "\x1b[233u", {K(0x0082)}},
      {"Ctrl+1 is the digit", "\x1b[49;5u", {K(0x0031)}},
      {"kitty keypad Enter", "\x1b[57414u", {K(0xE00D)}},
      {"kitty keypad 0", "\x1b[57399u", {K(0x0030)}},
      {"kitty keypad Left", "\x1b[57417u", {K(0x4B00)}},
      {"kitty keypad Delete", "\x1b[57426u", {K(0x5300)}},
      {"kitty F3", "\x1b[13~", {K(0x3D00)}},
      {"Shift+F5", "\x1b[15;2~", {K(0x5800)}},
      {"Ctrl+F1", "\x1b[1;5P", {K(0x5E00)}},
      {"Alt+F12", "\x1b[24;3~", {K(0x8C00)}},
      {"Ctrl+End", "\x1b[1;5F", {K(0x7500)}},
      {"Ctrl+Left", "\x1b[1;5D", {K(0x7300)}},
      {"Ctrl+PgDn", "\x1b[6;5~", {K(0x7600)}},
      {"Delete", "\x1b[3~", {K(0x5300)}},
      // Pressed keys all the same: the loops click for them.
      {"Shift+Up has no PC code", "\x1b[1;2A", {K(key_no_cp437)}},
      {"Alt+Left has no PC code", "\x1b[1;3D", {K(key_no_cp437)}},
      {"Ctrl+Shift+F1 has no PC code", "\x1b[1;6P", {K(key_no_cp437)}},
      {"a modifier key alone", "\x1b[57441u", {}},
      {"an answer to a query", "\x1b[?1u", {}},
      {"too many parameters", "\x1b[27;5;13;1~", {}},
  });
}

TEST(KeyReporting, GlyphsOfActingKeysAreRefusedNotActedOn) {
  // ◘ ○ ◙ ♪ ← are the PC glyphs of Backspace, Tab, LF, CR and Esc.
  for (uint32_t glyph : {0x25D8u, 0x25CBu, 0x25D9u, 0x266Au, 0x2190u})
    EXPECT_EQ(decode_all({ch(glyph)}), std::vector<uint16_t>{key_no_cp437}) << glyph;
  // The glyphs of other control bytes are typed as before.
  EXPECT_EQ(decode_all({ch(0x263A)}), std::vector<uint16_t>{0x0001});
  EXPECT_EQ(decode_all({ch(0x2666)}), std::vector<uint16_t>{0x0004});
}

TEST(KeyReporting, BracketedPasteIsText) {
  // Pasted line ends have a code of their own, so a loop can tell them from a pressed Enter
  // (0x000D) or Ctrl+Enter (0x000A). The CR LF row also needs a look past the CR, and the lone CR
  // row checks that the 'b' found by such a look is kept.
  const decoded_key line_end = K(key_paste_line_end);
  run_stream_cases({
      {"lines",
       "\x1b[200~ab\ncd\x1b[201~x",
       {paste_start, K('a'), K('b'), line_end, K('c'), K('d'), paste_end, K('x')}},
      {"CR LF is one line end, CR alone one more",
       "\x1b[200~a\r\nb\rc\x1b[201~",
       {paste_start, K('a'), line_end, K('b'), line_end, K('c'), paste_end}},
      {"a Tab is a blank", "\x1b[200~\t\x1b[201~", {paste_start, K(' '), paste_end}},
      {"a pasted \u2190 is refused",
       "\x1b[200~\xe2\x86\x90\x1b[201~",
       {paste_start, K(key_no_cp437), paste_end}},
      {"control characters are refused",
       "\x1b[200~\x01\x7f\x08\x1b[201~",
       {paste_start, K(key_no_cp437), K(key_no_cp437), K(key_no_cp437), paste_end}},
      {"a lone ESC is refused, not Esc",
       "\x1b[200~\x1bq\x1b[201~",
       {paste_start, K(key_no_cp437), K('q'), paste_end}},
      {"sequences in the text are no keys",
       "\x1b[200~\x1b[13;5u\x1b[A\x1b[<0;1;1M\x1b[200~\x1b[201~",
       {paste_start, paste_end}},
      {"after the paste, CR is Enter again",
       "\x1b[200~\r\x1b[201~\r",
       {paste_start, line_end, paste_end, K(0x000D)}},
  });
}

TEST(KeyReporting, CursesKeysInsideAPasteAreNoKeysButResizeStays) {
  std::deque<key_event> q = {code_event(259), code_event(410), char_event('a')};
  std::optional<key_event> pushback;
  // Calls the decoder directly with the paste flag fixed to true. The source does not consult
  // pushback, which is enough for two curses codes and a final plain letter.
  key_source more = [&](int) -> std::optional<key_event> {
    if (q.empty()) return std::nullopt;
    key_event e = q.front();
    q.pop_front();
    return e;
  };
  std::vector<decoded_key::kind> kinds;
  while (auto first = more(-1))
    kinds.push_back(decode_key(*first, test_codes(), more, pushback, 25, true).type);
  EXPECT_EQ(kinds,
            (std::vector<decoded_key::kind>{decoded_key::kind::ignored, decoded_key::kind::resize,
                                            decoded_key::kind::key}));
}

// SGR reports give button, column, row; 'M' is a press and 'm' a release. Bits 4 and 16 are held
// modifiers and must not change the button; 32 is motion, 64 and 65 the wheel. The legacy form
// adds 32 to each value: in #"# they are 3, 2 and 3, a release at column 2, row 3, thus M(release,
// 2, 1). Positions beyond the screen are passed on unclipped.
TEST(KeyReporting, MouseReports) {
  run_stream_cases({
      {"press and release, SGR", "\x1b[<0;10;5M\x1b[<0;10;5m", {M(press, 4, 9), M(release, 4, 9)}},
      {"a double click is two clicks",
       "\x1b[<0;3;2M\x1b[<0;3;2m\x1b[<0;3;2M\x1b[<0;3;2m",
       {M(press, 1, 2), M(release, 1, 2), M(press, 1, 2), M(release, 1, 2)}},
      {"right button", "\x1b[<2;1;1M", {M(press, 0, 0, 2)}},
      {"with Shift or Ctrl held", "\x1b[<4;7;7M\x1b[<16;7;7M", {M(press, 6, 6), M(press, 6, 6)}},
      {"wheel", "\x1b[<64;3;4M\x1b[<65;3;4M", {M(wheel_up, 3, 2), M(wheel_down, 3, 2)}},
      {"out of the panel area", "\x1b[<0;200;100M", {M(press, 99, 199)}},
      {"legacy press and release", "\x1b[M !!\x1b[M#\"#", {M(press, 0, 0), M(release, 2, 1)}},
      {"then a key", "\x1b[<0;1;1Mx", {M(press, 0, 0), K('x')}},
      {"motion", "\x1b[<32;5;5M", {}},
      {"sideways wheel", "\x1b[<66;5;5M", {}},
      {"two parameters", "\x1b[<0;5M", {}},
      {"column 0", "\x1b[<0;0;5M", {}},
      {"wrong final byte", "\x1b[<0;5;5X", {}},
      {"cut short by a character", "\x1b[<0;5\xc3\xa9", {K(0x0082)}},
      {"legacy cut short", "\x1b[M !", {}},
  });
}

}  // namespace
}  // namespace panel
