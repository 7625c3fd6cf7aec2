// The terminal display's key input: bytes read from the terminal, the
// terminal's key strings (terminfo's, and the common forms it may lack)
// matched with the escape delay, UTF-8 decoded, and the waits for a whole
// key (a lone ESC, a paste, a resize, a reported Ctrl+C or Ctrl+Z on the way).
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "panel/display.h"
#include "panel/internal.h"
#include "panel/keys.h"
#include "panel/render.h"
#include "panel/terminal_restore.h"
#include "panel/terminal_state.h"
#include "panel/terminfo.h"
#include "panel/text.h"

namespace panel {

namespace {

// The codes key strings stand for, above every byte. Function key n is
// code_f0 + n.
enum : int {
  code_f0 = 0x200,
  code_up = 0x250,
  code_down,
  code_left,
  code_right,
  code_home,
  code_end,
  code_page_up,
  code_page_down,
  code_insert,
  code_del,
  code_shift_tab,
  code_enter,
  code_backspace,
  code_a1,
  code_a3,
  code_b2,
  code_c1,
  code_c3,
  code_ctrl_end,
  code_ctrl_home,
  code_ctrl_left,
  code_ctrl_right,
  code_ctrl_page_up,
  code_ctrl_page_down,
  code_resize,
  code_other,  // a key the terminal knows and the PC keyboard has no code for
};

struct key_string {
  std::string seq;
  int code;
};
// The terminal's key strings, matched in order: the first of two alike wins.
std::vector<key_string> key_strings;

// Bytes read from the terminal and not yet delivered.
struct input_bytes {
  unsigned char data[4096];
  std::size_t start = 0, end = 0;
  std::size_t size() const { return end - start; }
  std::string_view view() const {
    return {reinterpret_cast<const char *>(data + start), size()};
  }
  void take(std::size_t n) {
    start += n;
    if (start == end) start = end = 0;
  }
} input;

// A terminal writes a paste at once; a paste that went quiet this long
// without its end marker is over, so later keys are keys again.
constexpr int paste_gap_ms = 500;

// A key string the entry may hold already, matched after it.
void add_key(std::string_view seq, int code) {
  if (!seq.empty()) key_strings.push_back({std::string(seq), code});
}

// The code of an extended key capability, or of the xterm form where the
// terminal lacks it.
int extended_key(const char *cap, const char *xterm_form, int code) {
  const char *s = display_terminfo.ext_string(cap);
  if (valid_cap(s)) add_key(s, code);
  add_key(xterm_form, code);
  return code;
}

void set_up_keys() {
  key_strings.clear();
  key_codes &codes = display_state.codes;
  codes = key_codes{};
  codes.f0 = code_f0;
  codes.up = code_up;
  codes.down = code_down;
  codes.left = code_left;
  codes.right = code_right;
  codes.home = code_home;
  codes.end = code_end;
  codes.page_up = code_page_up;
  codes.page_down = code_page_down;
  codes.insert = code_insert;
  codes.del = code_del;
  codes.shift_tab = code_shift_tab;
  codes.enter = code_enter;
  codes.backspace = code_backspace;
  codes.resize = code_resize;
  codes.a1 = code_a1;
  codes.a3 = code_a3;
  codes.b2 = code_b2;
  codes.c1 = code_c1;
  codes.c3 = code_c3;

  // Straight from the entry's strings, by their fixed places in it. The keys
  // with codes first, so that they win over another key with the same string.
  std::array<int, ti_string_count> code_at;
  code_at.fill(code_other);
  const std::pair<ti_string, int> named[] = {
      {ti_kcuu1, code_up},        {ti_kcud1, code_down},      {ti_kcub1, code_left},
      {ti_kcuf1, code_right},     {ti_khome, code_home},      {ti_kend, code_end},
      {ti_kpp, code_page_up},     {ti_knp, code_page_down},   {ti_kich1, code_insert},
      {ti_kdch1, code_del},       {ti_kcbt, code_shift_tab},  {ti_kent, code_enter},
      {ti_kbs, code_backspace},   {ti_ka1, code_a1},          {ti_ka3, code_a3},
      {ti_kb2, code_b2},          {ti_kc1, code_c1},          {ti_kc3, code_c3},
      {ti_kf0, code_f0},          {ti_kf1, code_f0 + 1},      {ti_kf10, code_f0 + 10},
  };
  for (const auto &[cap, code] : named) code_at[static_cast<std::size_t>(cap)] = code;
  // F2 to F9, and F11 to F63, stand in a row.
  for (int n = 2; n <= 9; ++n) code_at[static_cast<std::size_t>(ti_kf2 + n - 2)] = code_f0 + n;
  for (int n = 11; n <= 63; ++n) code_at[static_cast<std::size_t>(ti_kf11 + n - 11)] = code_f0 + n;
  // Mouse reports are the decoder's, which reads them whole.
  code_at[ti_kmous] = 0;
  std::vector<key_string> others;
  key_strings.reserve(256);
  others.reserve(128);
  for (int i = 0; i < ti_string_count; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const char *value = display_terminfo.string(i);
    if (!ti_is_key(i) || code_at[at] == 0 || !valid_cap(value) || value[0] == '\0') continue;
    // The terminal's other keys are keys still, without a PC code.
    (code_at[at] == code_other ? others : key_strings).push_back({value, code_at[at]});
  }
  key_strings.insert(key_strings.end(), others.begin(), others.end());

  const char *kf13 = display_terminfo.string(ti_kf13);
  const char *term = std::getenv("TERM");
  bool linux_console = term != nullptr && std::strncmp(term, "linux", 5) == 0;
  if (!valid_cap(kf13)) {
    // screen and its kin lack the shifted keys; tmux and xterm send these.
    static const char *const shifted[12] = {"\033[1;2P",  "\033[1;2Q",  "\033[1;2R",  "\033[1;2S",
                                            "\033[15;2~", "\033[17;2~", "\033[18;2~", "\033[19;2~",
                                            "\033[20;2~", "\033[21;2~", "\033[23;2~", "\033[24;2~"};
    for (int i = 0; i < 12; ++i) add_key(shifted[i], code_f0 + 13 + i);
    codes.shift_f1 = 13;
  } else {
    codes.shift_f1 = std::strstr(kf13, ";2") != nullptr || linux_console ? 13 : 11;
  }

  codes.ctrl_end = extended_key("kEND5", "\033[1;5F", code_ctrl_end);
  codes.ctrl_home = extended_key("kHOM5", "\033[1;5H", code_ctrl_home);
  codes.ctrl_left = extended_key("kLFT5", "\033[1;5D", code_ctrl_left);
  codes.ctrl_right = extended_key("kRIT5", "\033[1;5C", code_ctrl_right);
  codes.ctrl_page_up = extended_key("kPRV5", "\033[5;5~", code_ctrl_page_up);
  codes.ctrl_page_down = extended_key("kNXT5", "\033[6;5~", code_ctrl_page_down);

  add_key("\033OM", code_enter);
  add_key("\033[1~", code_home);
  add_key("\033[4~", code_end);
  add_key("\033OH", code_home);
  add_key("\033OF", code_end);
  add_key("\033[H", code_home);
  add_key("\033[F", code_end);
}

// Exits when the terminal has gone, so key reading never spins on it. An
// error that came long before its time was up counts as a sign of that.
void check_terminal_alive(bool early) {
  pollfd p{restore.tty_fd, POLLIN, 0};
  int n = poll(&p, 1, 0);
  bool gone = n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  if (early) ++display_state.errors_in_a_row;
  if (gone || display_state.errors_in_a_row > 100) {
    restore_at_exit();
    std::exit(1);
  }
}

long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// What is left of a wait of timeout_ms that ends at deadline: -1 for a wait
// without end (timeout_ms negative), 0 once the deadline has passed.
int ms_left(int timeout_ms, long long deadline) {
  if (timeout_ms < 0) return -1;
  const long long left = deadline - now_ms();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The length of the UTF-8 character lead begins; 1 for a byte that begins
// none, which is delivered as itself.
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Reads what the terminal has sent, waiting up to timeout_ms for it (0 only
// looks); false when nothing came.
bool read_more(int timeout_ms) {
  if (input.end == sizeof input.data) {
    if (input.start == 0) return false;  // the program is this far behind: let it catch up
    std::memmove(input.data, input.data + input.start, input.size());
    input.end -= input.start;
    input.start = 0;
  }
  const long long deadline = now_ms() + (timeout_ms > 0 ? timeout_ms : 0);
  pollfd p{restore.tty_fd, POLLIN, 0};
  int n;
  // A signal (a new size) cuts no sequence short.
  while ((n = poll(&p, 1, ms_left(timeout_ms, deadline))) < 0 && errno == EINTR &&
         restore.continued == 0) {
  }
  if (n <= 0) return false;
  if ((p.revents & POLLIN) == 0) {
    check_terminal_alive(true);
    return false;
  }
  const ssize_t got =
      read(restore.tty_fd, input.data + input.end, sizeof input.data - input.end);
  if (got <= 0) {
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) check_terminal_alive(true);
    return false;
  }
  input.end += static_cast<std::size_t>(got);
  display_state.errors_in_a_row = 0;
  return true;
}

// The bytes that begin some key string.
bool key_start[256];

// The key strings are read when the first key is waited for, not when the
// terminal is opened: the first paint need not wait for them.
bool keys_known = false;
void know_keys() {
  if (keys_known) return;
  set_up_keys();
  std::memset(key_start, 0, sizeof key_start);
  for (const key_string &k : key_strings) key_start[static_cast<unsigned char>(k.seq[0])] = true;
  keys_known = true;
}

// The next event in the bytes read: a key string, or a character. A key
// string or a character cut short waits for the rest, the escape delay at
// most (a lone ESC only a moment: a terminal writes a key's bytes at once).
std::optional<key_event> take_event() {
  for (;;) {
    const std::string_view in = input.view();
    if (in.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(in[0]);
    bool partial = false;
    if (key_start[lead]) {
      for (const key_string &k : key_strings) {
        if (in.size() >= k.seq.size()) {
          if (in.compare(0, k.seq.size(), k.seq) == 0) {
            input.take(k.seq.size());
            return code_event(k.code);
          }
        } else if (k.seq.compare(0, in.size(), in) == 0) {
          partial = true;
        }
      }
    }
    const std::size_t length = utf8_length(lead);
    char32_t cp = 0;
    if (!partial && in.size() < length) {
      std::size_t valid = 0;
      decode_utf8_char(in, cp, &valid);
      partial = valid == in.size();
    }
    if (partial) {
      const int wait = in.size() == 1 && lead == 0x1B ? display_state.lone_esc_ms
                                                      : display_state.esc_delay_ms;
      if (read_more(wait)) continue;
    }
    if (length > 1) {
      const int n = decode_utf8_char(in, cp);
      if (n > 0) {
        input.take(static_cast<std::size_t>(n));
        return char_event(static_cast<uint32_t>(cp));
      }
    }
    input.take(1);
    return char_event(lead);
  }
}

// Waits up to timeout_ms (negative: for ever) for input on the terminal;
// an event only when a signal brought one (a new size, a resume).
bool wait_input(int timeout_ms, std::optional<key_event> &event) {
  long long deadline = now_ms() + (timeout_ms > 0 ? timeout_ms : 0);
  // A stop may also have come and gone before the wait (one the program
  // sent itself for a reported Ctrl+Z).
  while (restore.continued == 0) {
    int left = ms_left(timeout_ms, deadline);
    // A size change signalled outside the wait would interrupt no poll:
    // SIGWINCH stays blocked from the size check until ppoll lets it in.
    sigset_t winch, before;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    sigprocmask(SIG_BLOCK, &winch, &before);
    int rows = 0, cols = 0;
    display_size(rows, cols);
    if (rows != display_state.reported_rows || cols != display_state.reported_cols) {
      sigprocmask(SIG_SETMASK, &before, nullptr);
      event = code_event(display_state.codes.resize);
      return false;
    }
    pollfd p{restore.tty_fd, POLLIN, 0};
    timespec wait_for{left / 1000, (left % 1000) * 1000000L};
    int n = ppoll(&p, 1, left < 0 ? nullptr : &wait_for, &before);
    const int poll_errno = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = poll_errno;
    if (n > 0) {
      if ((p.revents & POLLIN) == 0) check_terminal_alive(true);
      return true;
    }
    if (n == 0) return false;
    if (errno != EINTR) {
      check_terminal_alive(true);
      return false;
    }
    // A new size is found when the loop looks again.
    if (restore.continued != 0) break;
  }
  // The repaint that follows the resize event takes the terminal again. The
  // time stopped is no quiet moment of a paste under way.
  display_state.paste_seen_ms = now_ms();
  event = code_event(display_state.codes.resize);
  return false;
}

std::optional<key_event> next_event(int timeout_ms) {
  if (display_state.pushback) {
    std::optional<key_event> e = display_state.pushback;
    display_state.pushback.reset();
    return e;
  }
  if (input.size() == 0) {
    std::optional<key_event> signalled;
    if (!wait_input(timeout_ms, signalled)) return signalled;
    read_more(0);
  }
  return take_event();
}

// Under the kitty protocol Ctrl+C, Ctrl+\ and Ctrl+Z arrive as reports,
// not as the bytes the tty turns into signals: send the signal as the tty
// would, to the foreground process group, so a calling script stops too.
bool signal_for_reported(uint16_t code) {
  static constexpr struct {
    int slot;
    int sig;
  } keyboard_signals[] = {{VINTR, SIGINT}, {VQUIT, SIGQUIT}, {VSUSP, SIGTSTP}};
  if ((display_state.program_modes.c_lflag & ISIG) == 0) return false;
  for (const auto &k : keyboard_signals) {
    const cc_t c = display_state.program_modes.c_cc[k.slot];
    if (c == _POSIX_VDISABLE || code != c) continue;
    const pid_t group = tcgetpgrp(restore.tty_fd);
    if (group > 0)
      kill(-group, k.sig);
    else
      raise(k.sig);
    return true;
  }
  return false;
}

// Waits up to timeout_ms (negative: for ever) for a whole key.
std::optional<uint16_t> wait_key(int timeout_ms) {
  know_keys();
  long long deadline = now_ms() + (timeout_ms > 0 ? timeout_ms : 0);
  const key_source more = [](int t) { return next_event(t); };
  for (;;) {
    int left = ms_left(timeout_ms, deadline);
    // A paste that has gone quiet is looked at again, so its end can pass.
    int wait = left;
    if (display_state.in_paste && (wait < 0 || wait > paste_gap_ms)) wait = paste_gap_ms;
    std::optional<key_event> e = next_event(wait);
    if (e) {
      if (display_state.in_paste) display_state.paste_seen_ms = now_ms();
      decoded_key d = decode_key(*e, display_state.codes, more, display_state.pushback,
                                 display_state.esc_delay_ms, display_state.in_paste);
      switch (d.type) {
        case decoded_key::kind::key:
          // The byte itself, or a reported Ctrl+C or Ctrl+\ (its sequence
          // starts with ESC); a typed character with that code page 437 byte (the heart
          // for 3) stays a character.
          for (int b : {display_state.interrupt_byte, display_state.quit_byte})
            if (b >= 0 && d.code == b && e->type == key_event::kind::character &&
                (e->value == static_cast<uint32_t>(b) || e->value == 0x1B))
              return lib.interrupt_key;
          if (!display_state.in_paste && e->type == key_event::kind::character &&
              e->value == 0x1B && d.code < 0x20 && signal_for_reported(d.code))
            break;  // a suspended program goes on waiting after fg
          // UTF-8 text takes any character as itself.
          if (lib.text_utf8 && e->type == key_event::kind::character && e->value >= 0x80) {
            display_state.key_char = static_cast<char32_t>(e->value);
            return PAN_KEY_CHAR;
          }
          return d.code;
        case decoded_key::kind::mouse:
          display_state.mouse_waiting = d.mouse;
          return key_mouse_event;
        case decoded_key::kind::resize:
          handle_resize();
          display_state.reported_rows = display_state.caps.rows;
          display_state.reported_cols = display_state.caps.cols;
          display_refresh();
          return key_resize_event;
        case decoded_key::kind::paste_start:
          display_state.in_paste = true;
          display_state.paste_seen_ms = now_ms();
          break;
        case decoded_key::kind::paste_end:
          display_state.in_paste = false;
          break;
        case decoded_key::kind::ignored:
          break;
      }
      continue;
    }
    if (display_state.in_paste && now_ms() - display_state.paste_seen_ms >= paste_gap_ms)
      display_state.in_paste = false;
    if (timeout_ms >= 0 && now_ms() >= deadline) return std::nullopt;
  }
}

// With no panel shown, a key is read with raw input (no echo, no line
// editing, Enter apart from Ctrl+J) derived from the tty's modes of the
// moment, so the program's own output settings stay; the modes come back
// after the read. Kept from a readiness check to the read that follows, so
// typing during an idle function's turns is never echoed.
void begin_raw_read() {
  if (restore.reading_raw != 0) return;
  termios before{};
  if (tcgetattr(restore.tty_fd, &before) != 0) return;
  termios raw_modes = before;
  raw_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
  raw_modes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
  raw_modes.c_cc[VMIN] = 1;
  raw_modes.c_cc[VTIME] = 0;
  if (display_state.interrupt_byte >= 0) raw_modes.c_cc[VINTR] = _POSIX_VDISABLE;
  restore.before_read = before;
  restore.read_modes = raw_modes;
  restore.reading_raw = 1;
  tcsetattr(restore.tty_fd, TCSANOW, &raw_modes);
}

void end_raw_read() {
  if (restore.reading_raw == 0) return;
  restore.reading_raw = 0;
  // TCSANOW: keys typed ahead stay for the program.
  tcsetattr(restore.tty_fd, TCSANOW, &restore.before_read);
}

}  // namespace

void open_input() {
  // A number; negative as 0; anything else a slow second, as other terminal
  // programs take it.
  const char *env_delay = std::getenv("ESCDELAY");
  const bool delay_set = env_delay != nullptr && env_delay[0] != '\0';
  display_state.esc_delay_ms = 25;
  if (delay_set) {
    char *end = nullptr;
    const long v = std::strtol(env_delay, &end, 10);
    display_state.esc_delay_ms = *end != '\0' ? 1000 : v < 0 ? 0 : v > 60000 ? 60000 : static_cast<int>(v);
  }
  // A delay the user chose is a slow link's: a lone ESC waits for it too.
  display_state.lone_esc_ms = delay_set ? display_state.esc_delay_ms : 5;
  keys_known = false;
  input.start = input.end = 0;
  display_state.pushback.reset();
  display_state.ready_key.reset();
  display_state.mouse_waiting.reset();
  display_state.in_paste = false;
}

void close_input() {
  keys_known = false;
  key_strings.clear();
  input.start = input.end = 0;
}

bool display_key_ready(int timeout_ms) {
  if (left_alone()) {
    if (display_state.ready_key) return true;
    begin_raw_read();
    display_state.ready_key = wait_key(timeout_ms);
    return display_state.ready_key.has_value();
  }
  ensure_taken();
  if (restore.active == 0) {
    if (no_terminal_chosen()) no_terminal_key();
    return false;
  }
  // Keys are read on the panel screen, taken by now if nothing was drawn yet.
  if (!display_state.out_prefix.empty()) display_refresh();
  if (display_state.ready_key) return true;
  display_state.ready_key = wait_key(timeout_ms);
  return display_state.ready_key.has_value();
}

uint16_t display_read_key() {
  if (left_alone()) {
    uint16_t k = 0;
    if (display_state.ready_key) {
      k = *display_state.ready_key;
      display_state.ready_key.reset();
    } else {
      begin_raw_read();
      k = *wait_key(-1);
    }
    end_raw_read();
    return k;
  }
  ensure_taken();
  if (restore.active != 0 && !display_state.out_prefix.empty()) display_refresh();
  if (display_state.ready_key) {
    uint16_t k = *display_state.ready_key;
    display_state.ready_key.reset();
    return k;
  }
  if (restore.active == 0) {
    if (no_terminal_chosen()) no_terminal_key();
    // No terminal to read from: waiting would never end.
    std::exit(1);
  }
  return *wait_key(-1);
}

char32_t display_key_char() { return display_state.key_char; }

// Reported at a terminal cell, given at the screen cell the view shows
// there; a click beside the screen is no click.
bool display_take_mouse(mouse_report &report) {
  if (!display_state.mouse_waiting) return false;
  report = *display_state.mouse_waiting;
  display_state.mouse_waiting.reset();
  const view_place &v = display_state.view;
  int row = 0, col = 0;
  if (screen_cell_at(v, report.row, report.col, row, col)) {
    report.row = static_cast<int16_t>(row);
    report.col = static_cast<int16_t>(col);
    return true;
  }
  if (report.type == mouse_report::kind::press || report.type == mouse_report::kind::release)
    return false;
  // The wheel acts wherever it turns.
  report.row = static_cast<int16_t>(report.row - v.top + v.first_row);
  report.col = static_cast<int16_t>(report.col - v.left + v.first_col);
  return true;
}

}  // namespace panel
