// The key decoder: turns what the terminal display reads (characters, the
// codes of the terminal's key strings, escape sequences no key string
// covers) into BIOS key codes. Pure
// functions over plain ints, so it runs without a terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "panel/display.h"
#include "panel/pan.h"

namespace panel {

// The codes the terminal display gives the keys it knows by their strings
// (terminfo stays out of everything but the terminal display).
struct key_codes {
  int f0 = 0;  // KEY_F0: function key n is f0 + n
  int up = 0, down = 0, left = 0, right = 0;
  int home = 0, end = 0, page_up = 0, page_down = 0;
  int insert = 0, del = 0;
  int shift_tab = 0, enter = 0, backspace = 0, resize = 0;
  int a1 = 0, a3 = 0, b2 = 0, c1 = 0, c3 = 0;  // keypad corners and centre
  // The key number of Shift+F1: 13 where the shifted keys follow F12
  // (xterm, VTE, tmux, linux), 11 where Shift+F1 is F11 (rxvt, PuTTY).
  int shift_f1 = 13;
  // Ctrl+End and its kin are extended keys whose codes differ per terminal;
  // 0 when the terminal has none.
  int ctrl_end = 0, ctrl_home = 0, ctrl_left = 0, ctrl_right = 0;
  int ctrl_page_up = 0, ctrl_page_down = 0;
};

// One thing read from the terminal: a character, or a key string's code.
struct key_event {
  enum class kind : uint8_t { character, code } type;
  uint32_t value;
  bool operator==(const key_event &) const = default;
};

inline key_event char_event(uint32_t ch) { return {key_event::kind::character, ch}; }
inline key_event code_event(int code) {
  return {key_event::kind::code, static_cast<uint32_t>(code)};
}

// The next event, if one arrives within timeout_ms (0 only looks).
using key_source = std::function<std::optional<key_event>(int timeout_ms)>;

struct decoded_key {
  enum class kind : uint8_t {
    key,          // code holds a BIOS key code
    resize,       // the terminal changed size
    ignored,      // nothing the keyboard of a PC could have sent
    paste_start,  // bracketed paste begins: what follows is text
    paste_end,
    mouse,  // mouse holds the report
  } type;
  uint16_t code;
  mouse_report mouse{};
  bool operator==(const decoded_key &) const = default;
};

// What a typed character CP437 lacks becomes, and a key the PC keyboard has
// no code for (Shift+Up): a key without a character, refused with the click.
// Scan code FFh is the keyboard's overrun code, which no key sends, so no
// response list or editing action can mistake it for a real key; 0000h
// would end response lists.
constexpr uint16_t key_no_cp437 = 0xFF00;

// A line end inside pasted text: a key without a character that the input
// loop takes as a move to the next field, never as Enter or Ctrl+Enter.
constexpr uint16_t key_paste_line_end = PAN_KEY_PASTE_LINE_END;

// Never returned by pan_get_key: the display's sign that a mouse event is
// next in the input (display_take_mouse).
constexpr uint16_t key_mouse_event = 0xFD00;
// The display's sign that the terminal changed size and has been drawn
// again; pan_get_key gives it on as PAN_KEY_RESIZE when asked to.
constexpr uint16_t key_resize_event = 0xFDFF;

// Decodes the key that begins with first. Further events of the same key
// (the byte after ESC, the rest of a sequence) are taken from more, waiting
// at most seq_timeout_ms for each; an event read ahead that starts the next
// key is left in pushback. Inside a bracketed paste (in_paste) characters
// are text (pasted_key) and only the paste's end is a sequence.
decoded_key decode_key(const key_event &first, const key_codes &codes, const key_source &more,
                       std::optional<key_event> &pushback, int seq_timeout_ms = 25,
                       bool in_paste = false);

// The key code of a pasted character other than a line end: a Tab is a
// blank, other control characters and the glyphs whose byte is a key the
// loops act on (pc_key_glyph) are key_no_cp437, refused with the click.
uint16_t pasted_key(uint32_t ch);

// The key code of Alt with the given ASCII character, or 0 when the PC
// keyboard has no such combination.
uint16_t alt_key(uint32_t ch);

}  // namespace panel
