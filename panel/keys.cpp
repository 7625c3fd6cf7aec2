// The key decoder: curses events and undecoded escape sequences become the
// BIOS key codes of an enhanced PC keyboard.
#include "panel/keys.h"

#include "panel/cp437.h"
#include "panel/pan.h"

namespace panel {

namespace {

constexpr uint16_t scan(int code) { return static_cast<uint16_t>(code << 8); }

// Function key n (1-12) in one of the four BIOS groups.
enum class fgroup { plain, shift, ctrl, alt };
uint16_t function_key(int n, fgroup g) {
  // F1-F10 are consecutive scan codes; F11 and F12 came later and sit apart.
  static constexpr int first[] = {0x3B, 0x54, 0x5E, 0x68};
  static constexpr int eleven[] = {0x85, 0x87, 0x89, 0x8B};
  auto i = static_cast<int>(g);
  return n <= 10 ? scan(first[i] + n - 1) : scan(eleven[i] + n - 11);
}

decoded_key key(uint16_t code) { return {decoded_key::kind::key, code}; }
constexpr decoded_key ignored{decoded_key::kind::ignored, 0};

decoded_key decode_code(int c, const key_codes &k) {
  if (c == k.resize) return {decoded_key::kind::resize, 0};
  int n = c - k.f0;
  if (n >= 1 && n <= 12) return key(function_key(n, fgroup::plain));
  if (n > 12 && n <= 64) {
    int s = n - k.shift_f1 + 1;
    if (s >= 1 && s <= 12) return key(function_key(s, fgroup::shift));
    // Ctrl and Alt function keys exist only where shifted keys follow F12.
    if (k.shift_f1 == 13 && n >= 25 && n <= 36) return key(function_key(n - 24, fgroup::ctrl));
    if (k.shift_f1 == 13 && n >= 49 && n <= 60) return key(function_key(n - 48, fgroup::alt));
    return ignored;
  }
  struct pair {
    int curses;
    uint16_t bios;
  };
  const pair table[] = {
      {k.up, PAN_KEY_UP},
      {k.down, PAN_KEY_DOWN},
      {k.left, PAN_KEY_LEFT},
      {k.right, PAN_KEY_RIGHT},
      {k.home, PAN_KEY_HOME},
      {k.end, PAN_KEY_END},
      {k.page_up, PAN_KEY_PGUP},
      {k.page_down, PAN_KEY_PGDN},
      {k.insert, PAN_KEY_INSERT},
      {k.del, PAN_KEY_DELETE},
      {k.shift_tab, PAN_KEY_SHIFT_TAB},
      {k.enter, PAN_KEY_KP_ENTER},
      {k.backspace, PAN_KEY_BACKSPACE},
      {k.a1, PAN_KEY_HOME},
      {k.a3, PAN_KEY_PGUP},
      {k.b2, scan(0x4C)},
      {k.c1, PAN_KEY_END},
      {k.c3, PAN_KEY_PGDN},
      {k.ctrl_end, PAN_KEY_CTRL_END},
      {k.ctrl_home, scan(0x77)},
      {k.ctrl_left, scan(0x73)},
      {k.ctrl_right, scan(0x74)},
      {k.ctrl_page_up, scan(0x84)},
      {k.ctrl_page_down, scan(0x76)},
  };
  // Codes a terminal lacks are 0, which curses never delivers as a key.
  for (const pair &p : table)
    if (p.curses != 0 && p.curses == c) return key(p.bios);
  return ignored;
}

decoded_key decode_char(uint32_t ch) {
  switch (ch) {
    case 0x00:
      return key(scan(0x03));  // Ctrl+@ is Ctrl+2 on the PC
    case 0x7F:
    case 0x08:
      return key(PAN_KEY_BACKSPACE);
    default:
      break;
  }
  if (ch < 0x80) return key(static_cast<uint16_t>(ch));
  int b = unicode_to_cp437(static_cast<char32_t>(ch));
  if (b <= 0) return key(key_no_cp437);
  return key(static_cast<uint16_t>(b));
}

bool is_char(const std::optional<key_event> &e) {
  return e && e->type == key_event::kind::character;
}

// Reads the rest of a CSI sequence (parameters and intermediates, 20h-3Fh)
// up to its final byte (40h-7Eh), so none of it is typed. Something that
// cannot belong to it is left in pushback.
void swallow_csi(const key_source &more, std::optional<key_event> &pushback, int timeout_ms) {
  for (;;) {
    std::optional<key_event> e = more(timeout_ms);
    if (!e) return;
    if (!is_char(e) || e->value < 0x20 || e->value > 0x7E) {
      pushback = e;
      return;
    }
    if (e->value >= 0x40) return;
  }
}

}  // namespace

uint16_t alt_key(uint32_t ch) {
  // The scan codes of the US layout, row by row; shifted characters share
  // their key's code, as on the PC.
  static constexpr struct {
    const char *keys;
    int first;
  } rows[] = {
      {"qwertyuiop[]", 0x10}, {"asdfghjkl;'`", 0x1E}, {"\\zxcvbnm,./", 0x2B},
      {"1234567890-=", 0x78}, {"QWERTYUIOP{}", 0x10}, {"ASDFGHJKL:\"~", 0x1E},
      {"|ZXCVBNM<>?", 0x2B},  {"!@#$%^&*()_+", 0x78},
  };
  if (ch == '\r') return scan(0x1C);
  if (ch == '\t') return scan(0xA5);
  if (ch == 0x7F || ch == 0x08) return scan(0x0E);
  for (const auto &r : rows)
    for (int i = 0; r.keys[i] != '\0'; ++i)
      if (static_cast<uint32_t>(static_cast<unsigned char>(r.keys[i])) == ch)
        return scan(r.first + i);
  return 0;
}

decoded_key decode_key(const key_event &first, const key_codes &codes, const key_source &more,
                       std::optional<key_event> &pushback, int seq_timeout_ms) {
  if (first.type == key_event::kind::code) return decode_code(static_cast<int>(first.value), codes);
  if (first.value != 0x1B) return decode_char(first.value);

  // A lone ESC is the Esc key; a byte already waiting behind it was sent
  // with it, which is how terminals send Alt and unknown sequences.
  std::optional<key_event> next = more(0);
  if (!next) return key(PAN_KEY_ESC);
  if (is_char(next) && (next->value == '[' || next->value == 'O')) {
    bool csi = next->value == '[';
    std::optional<key_event> body = more(seq_timeout_ms);
    if (!body || !is_char(body) || body->value < 0x20 || body->value > 0x7E) {
      // Nothing sequence-like follows: Alt+[ or Alt+O after all.
      pushback = body;
      return key(alt_key(next->value));
    }
    // SS3 takes one final byte; a CSI runs on to its final byte.
    if (csi && body->value < 0x40) swallow_csi(more, pushback, seq_timeout_ms);
    return ignored;
  }
  if (is_char(next)) {
    if (next->value == ' ') return key(' ');
    if (uint16_t a = alt_key(next->value); a != 0) return key(a);
  }
  // Not a combination the PC has: Esc, and the rest is the next key.
  pushback = next;
  return key(PAN_KEY_ESC);
}

}  // namespace panel
