// The key decoder: characters, key strings' codes and the escape sequences
// no key string covers become the BIOS key codes of an enhanced PC keyboard.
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
// A key the user pressed that the PC keyboard has no code for (Shift+Up,
// Alt+Left, Ctrl+Shift+F1): delivered, so that the loops click for it.
constexpr decoded_key no_pc_code{decoded_key::kind::key, key_no_cp437};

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
    return no_pc_code;
  }
  struct pair {
    int code;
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
  // Codes a terminal lacks are 0, which the display never gives a key.
  for (const pair &p : table)
    if (p.code != 0 && p.code == c) return key(p.bios);
  // Key string codes start above the bytes; 0 is the code of no key.
  return c > 0xFF ? no_pc_code : ignored;
}

// The bytes of the keys the loops act on (Backspace, Tab, Ctrl+Enter,
// Enter, Esc). A character whose CP437 glyph has one of these bytes is
// refused rather than taken for that key.
bool acting_byte(int b) { return b == 0x08 || b == 0x09 || b == 0x0A || b == 0x0D || b == 0x1B; }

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
  if (b <= 0 || acting_byte(b)) return key(key_no_cp437);
  return key(static_cast<uint16_t>(b));
}

bool is_char(const std::optional<key_event> &e) {
  return e && e->type == key_event::kind::character;
}

// The next event of a sequence, if it is a byte a sequence may hold
// (20h-7Eh); anything else is left in pushback.
std::optional<uint32_t> sequence_byte(const key_source &more, std::optional<key_event> &pushback,
                                      int timeout_ms) {
  std::optional<key_event> e = more(timeout_ms);
  if (!e) return std::nullopt;
  if (!is_char(e) || e->value < 0x20 || e->value > 0x7E) {
    pushback = e;
    return std::nullopt;
  }
  return e->value;
}

// A control sequence after ESC [: an optional private marker (< = > ?),
// numeric parameters (sub-parameters after ':' are skipped), intermediates
// and the final byte.
struct csi_sequence {
  char marker = 0;
  int params[8] = {};
  int count = 0;  // parameters given, also beyond the eight kept
  bool intermediate = false;
  bool broken = false;  // a marker where parameters belong
  char final = 0;
  int param(int i, int absent) const { return i < count && i < 8 ? params[i] : absent; }
};

// Reads the rest of a CSI sequence whose first byte is body, up to its
// final byte (40h-7Eh), so none of it is typed. False when it was cut
// short; something that cannot belong to it is left in pushback.
bool read_csi(uint32_t body, const key_source &more, std::optional<key_event> &pushback,
              int timeout_ms, csi_sequence &seq) {
  uint32_t c = body;
  if (c >= '<' && c <= '?') {
    seq.marker = static_cast<char>(c);
    std::optional<uint32_t> n = sequence_byte(more, pushback, timeout_ms);
    if (!n) return false;
    c = *n;
  }
  int index = 0;
  bool any = false, sub = false;
  for (;;) {
    if (c >= 0x40) {
      seq.final = static_cast<char>(c);
      seq.count = any ? index + 1 : 0;
      return true;
    }
    if (c >= '0' && c <= '9') {
      if (!sub && index < 8 && seq.params[index] < 100000)
        seq.params[index] = seq.params[index] * 10 + static_cast<int>(c - '0');
      any = true;
    } else if (c == ';') {
      ++index;
      sub = false;
      any = true;
    } else if (c == ':') {
      sub = true;
    } else if (c < 0x30) {
      seq.intermediate = true;
    } else {
      seq.broken = true;
    }
    std::optional<uint32_t> n = sequence_byte(more, pushback, timeout_ms);
    if (!n) return false;
    c = *n;
  }
}

// Modifiers as CSI parameters give them: 1 + Shift 1, Alt 2, Ctrl 4, ...
// Caps Lock and Num Lock (64, 128) play no part.
struct modifiers {
  bool shift, alt, ctrl, other;
};
modifiers modifiers_of(int param) {
  int m = (param > 0 ? param - 1 : 0) & ~(64 | 128);
  return {(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & ~7) != 0};
}

// Function key n (1-12) with modifiers, in the BIOS group that has them.
decoded_key modified_function_key(int n, modifiers m) {
  int held = (m.shift ? 1 : 0) + (m.alt ? 1 : 0) + (m.ctrl ? 1 : 0);
  if (m.other || held > 1) return no_pc_code;  // the PC has no such combination
  fgroup g = m.shift ? fgroup::shift : m.ctrl ? fgroup::ctrl : m.alt ? fgroup::alt : fgroup::plain;
  return key(function_key(n, g));
}

// A cursor or editing key with modifiers: plain, or the Ctrl forms the PC
// has codes for (ctrl_code 0 where it has none). Other combinations have no
// PC code, as when a key string names them.
decoded_key modified_cursor_key(uint16_t plain, uint16_t ctrl_code, modifiers m) {
  if (!m.shift && !m.alt && !m.ctrl && !m.other) return key(plain);
  if (m.ctrl && !m.shift && !m.alt && !m.other && ctrl_code != 0) return key(ctrl_code);
  return no_pc_code;
}

// CSI n ~ (with modifiers: CSI n ; m ~): editing and function keys.
decoded_key tilde_key(int n, modifiers m) {
  switch (n) {
    case 1:
    case 7:
      return modified_cursor_key(PAN_KEY_HOME, scan(0x77), m);
    case 2:
      return modified_cursor_key(PAN_KEY_INSERT, 0, m);
    case 3:
      return modified_cursor_key(PAN_KEY_DELETE, 0, m);
    case 4:
    case 8:
      return modified_cursor_key(PAN_KEY_END, PAN_KEY_CTRL_END, m);
    case 5:
      return modified_cursor_key(PAN_KEY_PGUP, scan(0x84), m);
    case 6:
      return modified_cursor_key(PAN_KEY_PGDN, scan(0x76), m);
    default:
      break;
  }
  if (n >= 11 && n <= 15) return modified_function_key(n - 10, m);
  if (n >= 17 && n <= 21) return modified_function_key(n - 11, m);
  if (n == 23 || n == 24) return modified_function_key(n - 12, m);
  return ignored;
}

// CSI 1 ; m X: cursor keys and F1-F4 with modifiers.
decoded_key letter_key(char final, modifiers m) {
  switch (final) {
    case 'A':
      return modified_cursor_key(PAN_KEY_UP, 0, m);
    case 'B':
      return modified_cursor_key(PAN_KEY_DOWN, 0, m);
    case 'C':
      return modified_cursor_key(PAN_KEY_RIGHT, scan(0x74), m);
    case 'D':
      return modified_cursor_key(PAN_KEY_LEFT, scan(0x73), m);
    case 'H':
      return modified_cursor_key(PAN_KEY_HOME, scan(0x77), m);
    case 'F':
      return modified_cursor_key(PAN_KEY_END, PAN_KEY_CTRL_END, m);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return modified_function_key(final - 'P' + 1, m);
    default:
      return ignored;
  }
}

// The kitty protocol's keypad keys (57399 KP_0 ... 57427 KP_BEGIN), as the
// PC keypad gives them.
decoded_key keypad_key(int code) {
  // KP_0 ... KP_SEPARATOR type these, with KP_ENTER in the CR's place.
  static constexpr char typed[] = "0123456789./*-+\r=,";
  static constexpr uint16_t moves[] = {PAN_KEY_LEFT,   PAN_KEY_RIGHT,  PAN_KEY_UP,   PAN_KEY_DOWN,
                                       PAN_KEY_PGUP,   PAN_KEY_PGDN,   PAN_KEY_HOME, PAN_KEY_END,
                                       PAN_KEY_INSERT, PAN_KEY_DELETE, scan(0x4C)};
  const int i = code - 57399;
  if (i >= 18) return key(moves[i - 18]);
  return key(typed[i] == '\r' ? PAN_KEY_KP_ENTER : static_cast<uint16_t>(typed[i]));
}

// A key the terminal reports by its character and modifiers: CSI code ; m u
// (kitty, tmux) and CSI 27 ; m ; code ~ (xterm's modifyOtherKeys). Each
// gives the code the key gives without such reporting; Ctrl+Enter, which
// otherwise arrives as a plain CR or not at all, gives 000Ah.
decoded_key reported_key(int code, modifiers m) {
  switch (code) {
    case '\r':
      return key(m.ctrl ? PAN_KEY_CTRL_ENTER : m.alt ? alt_key('\r') : PAN_KEY_ENTER);
    case '\t':
      return key(m.shift ? PAN_KEY_SHIFT_TAB : m.alt ? alt_key('\t') : PAN_KEY_TAB);
    case 0x1B:
      return key(PAN_KEY_ESC);
    case 0x08:
    case 0x7F:
      return key(m.alt ? alt_key(0x7F) : PAN_KEY_BACKSPACE);
    case ' ':
      return key(m.ctrl ? scan(0x03) : ' ');
    default:
      break;
  }
  if (code >= 57399 && code <= 57427) return keypad_key(code);
  // The protocol's other keys (modifiers alone, media keys) and controls.
  if (code < 0x20 || (code >= 0xE000 && code <= 0xF8FF) || code > 0x10FFFF) return ignored;
  if (code > 0x7E) return decode_char(static_cast<uint32_t>(code));
  auto c = static_cast<uint32_t>(code);
  if (m.shift && c >= 'a' && c <= 'z') c -= 0x20;
  if (m.alt) {
    if (uint16_t a = alt_key(c); a != 0) return key(a);
  }
  if (m.ctrl) {
    if ((c >= 'a' && c <= 'z') || (c >= '@' && c <= '_')) return decode_char(c & 0x1F);
    if (c == '2') return decode_char(0);
    if (c == '?') return key(PAN_KEY_BACKSPACE);
  }
  return key(static_cast<uint16_t>(c));
}

int16_t cell_coordinate(int one_based) {
  return static_cast<int16_t>(one_based > 32767 ? 32766 : one_based - 1);
}

// A mouse report; b is the button byte as SGR reports give it (legacy
// reports: less 32, with button 3 for a release of any button).
decoded_key mouse_key(int b, int x, int y, bool release, bool legacy) {
  if (x < 1 || y < 1) return ignored;
  // Motion and the extra buttons were never asked for.
  if ((b & (32 | 128)) != 0) return ignored;
  decoded_key d{decoded_key::kind::mouse, 0, {}};
  d.mouse.row = cell_coordinate(y);
  d.mouse.col = cell_coordinate(x);
  int button = b & 3;
  if ((b & 64) != 0) {
    // The wheel has no release; its sideways tilts have no PC key.
    if (release || button > 1) return ignored;
    d.mouse.type = button == 0 ? mouse_report::kind::wheel_up : mouse_report::kind::wheel_down;
    return d;
  }
  if (legacy && button == 3) {
    d.mouse.type = mouse_report::kind::release;
    return d;
  }
  if (button == 3) return ignored;
  d.mouse.type = release ? mouse_report::kind::release : mouse_report::kind::press;
  d.mouse.button = static_cast<uint8_t>(button);
  return d;
}

// A legacy mouse report: CSI M and three bytes, each 32 more than the
// button and the 1-based column and row.
decoded_key legacy_mouse(const key_source &more, std::optional<key_event> &pushback,
                         int timeout_ms) {
  int v[3];
  for (int &x : v) {
    std::optional<key_event> e = more(timeout_ms);
    if (!is_char(e) || e->value < 0x20) {
      pushback = e;
      return ignored;
    }
    x = static_cast<int>(e->value) - 32;
  }
  return mouse_key(v[0], v[1], v[2], false, true);
}

decoded_key decode_csi(const csi_sequence &seq, const key_source &more,
                       std::optional<key_event> &pushback, int timeout_ms, bool in_paste) {
  if (seq.intermediate || seq.broken) return ignored;
  if (seq.marker == 0 && seq.final == '~' && seq.count == 1 && seq.params[0] == 201)
    return {decoded_key::kind::paste_end, 0, {}};
  // Inside a paste nothing else is a key.
  if (in_paste) return ignored;
  if (seq.marker == '<') {
    if ((seq.final != 'M' && seq.final != 'm') || seq.count != 3) return ignored;
    return mouse_key(seq.params[0], seq.params[1], seq.params[2], seq.final == 'm', false);
  }
  if (seq.marker != 0) return ignored;  // answers to queries, never keys
  switch (seq.final) {
    case 'M':
      return seq.count == 0 ? legacy_mouse(more, pushback, timeout_ms) : ignored;
    case 'u':
      if (seq.count < 1 || seq.count > 3) return ignored;
      return reported_key(seq.params[0], modifiers_of(seq.param(1, 1)));
    case '~':
      if (seq.count == 1 && seq.params[0] == 200) return {decoded_key::kind::paste_start, 0, {}};
      if (seq.count == 3 && seq.params[0] == 27)
        return reported_key(seq.params[2], modifiers_of(seq.params[1]));
      if (seq.count < 1 || seq.count > 2) return ignored;
      return tilde_key(seq.params[0], modifiers_of(seq.param(1, 1)));
    default:
      // Without modifiers these forms are the key strings' to match.
      if (seq.count != 2 || seq.params[0] != 1) return ignored;
      return letter_key(seq.final, modifiers_of(seq.params[1]));
  }
}

// A character inside a paste; a CR and the LF behind it are one line end.
decoded_key decode_pasted(uint32_t ch, const key_source &more, std::optional<key_event> &pushback) {
  if (ch == '\r') {
    std::optional<key_event> next = more(0);
    if (!(is_char(next) && next->value == '\n')) pushback = next;
    return key(key_paste_line_end);
  }
  if (ch == '\n') return key(key_paste_line_end);
  return key(pasted_key(ch));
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

uint16_t pasted_key(uint32_t ch) {
  if (ch == '\t') return ' ';
  if (ch < 0x20 || ch == 0x7F) return key_no_cp437;
  return decode_char(ch).code;
}

decoded_key decode_key(const key_event &first, const key_codes &codes, const key_source &more,
                       std::optional<key_event> &pushback, int seq_timeout_ms, bool in_paste) {
  if (first.type == key_event::kind::code) {
    decoded_key d = decode_code(static_cast<int>(first.value), codes);
    // A sequence in pasted text that matched a key string is no key.
    return in_paste && d.type == decoded_key::kind::key ? ignored : d;
  }
  if (first.value != 0x1B)
    return in_paste ? decode_pasted(first.value, more, pushback) : decode_char(first.value);

  // A lone ESC is the Esc key; a byte already waiting behind it was sent
  // with it, which is how terminals send Alt and unknown sequences. In a
  // paste an ESC matters only as the start of the paste's end, which a long
  // paste written in pieces may bring a little later.
  std::optional<key_event> next = more(in_paste ? seq_timeout_ms : 0);
  if (in_paste && !(is_char(next) && next->value == '[')) {
    pushback = next;
    return key(key_no_cp437);
  }
  if (!next) return key(PAN_KEY_ESC);
  if (is_char(next) && (next->value == '[' || next->value == 'O')) {
    bool csi = next->value == '[';
    std::optional<key_event> body = more(seq_timeout_ms);
    if (!body || !is_char(body) || body->value < 0x20 || body->value > 0x7E) {
      // Nothing sequence-like follows: Alt+[ or Alt+O after all.
      pushback = body;
      return in_paste ? key(key_no_cp437) : key(alt_key(next->value));
    }
    // SS3 takes one final byte; a CSI runs on to its final byte.
    if (!csi) return ignored;
    csi_sequence seq;
    if (!read_csi(body->value, more, pushback, seq_timeout_ms, seq)) return ignored;
    return decode_csi(seq, more, pushback, seq_timeout_ms, in_paste);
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
