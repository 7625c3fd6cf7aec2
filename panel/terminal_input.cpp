// The terminal display's key input: the pad keys are read through, the key
// table curses decodes with, and the waits for a whole key (a lone ESC, a
// paste, a resize, a reported Ctrl+C or Ctrl+Z on the way).
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "panel/display.h"
#include "panel/internal.h"
#include "panel/keys.h"
#include "panel/render.h"
#include "panel/terminal_restore.h"
#include "panel/terminal_state.h"

// Last, and in this file and terminal.cpp only: curses and term.h define
// macros (clear_screen, lines, ...) that would mangle the library's own
// declarations.
#include <curses.h>
#include <term.h>

namespace panel {

namespace {

WINDOW *input_pad = nullptr;  // keys are read through a pad, which curses never refreshes

// A terminal writes a paste at once; a paste that went quiet this long
// without its end marker is over, so later keys are keys again.
constexpr int paste_gap_ms = 500;

// The code curses gives an extended key capability, adding the xterm form
// where the terminal lacks it; 0 when neither is known.
int extended_key(const char *cap, const char *xterm_form, int spare_code) {
  const char *s = tigetstr(cap);
  if (valid_cap(s)) {
    int code = key_defined(s);
    if (code > 0) return code;
  }
  int code = key_defined(xterm_form);
  if (code > 0) return code;
  return define_key(xterm_form, spare_code) == OK ? spare_code : 0;
}

void add_key(const char *seq, int code) {
  if (key_defined(seq) == 0) define_key(seq, code);
}

void set_up_keys() {
  key_codes &codes = display_state.codes;
  codes.f0 = KEY_F0;
  codes.up = KEY_UP;
  codes.down = KEY_DOWN;
  codes.left = KEY_LEFT;
  codes.right = KEY_RIGHT;
  codes.home = KEY_HOME;
  codes.end = KEY_END;
  codes.page_up = KEY_PPAGE;
  codes.page_down = KEY_NPAGE;
  codes.insert = KEY_IC;
  codes.del = KEY_DC;
  codes.shift_tab = KEY_BTAB;
  codes.enter = KEY_ENTER;
  codes.backspace = KEY_BACKSPACE;
  codes.resize = KEY_RESIZE;
  codes.a1 = KEY_A1;
  codes.a3 = KEY_A3;
  codes.b2 = KEY_B2;
  codes.c1 = KEY_C1;
  codes.c3 = KEY_C3;

  const char *kf13 = tigetstr("kf13");
  const char *term = std::getenv("TERM");
  bool linux_console = term != nullptr && std::strncmp(term, "linux", 5) == 0;
  if (!valid_cap(kf13)) {
    // screen and its kin lack the shifted keys; tmux and xterm send these.
    static const char *const shifted[12] = {"\033[1;2P",  "\033[1;2Q",  "\033[1;2R",  "\033[1;2S",
                                            "\033[15;2~", "\033[17;2~", "\033[18;2~", "\033[19;2~",
                                            "\033[20;2~", "\033[21;2~", "\033[23;2~", "\033[24;2~"};
    for (int i = 0; i < 12; ++i) add_key(shifted[i], KEY_F(13 + i));
    codes.shift_f1 = 13;
  } else {
    codes.shift_f1 = std::strstr(kf13, ";2") != nullptr || linux_console ? 13 : 11;
  }

  // Codes far above any curses gives to the terminal's own extended keys.
  int spare = KEY_MAX + 0x400;
  codes.ctrl_end = extended_key("kEND5", "\033[1;5F", spare++);
  codes.ctrl_home = extended_key("kHOM5", "\033[1;5H", spare++);
  codes.ctrl_left = extended_key("kLFT5", "\033[1;5D", spare++);
  codes.ctrl_right = extended_key("kRIT5", "\033[1;5C", spare++);
  codes.ctrl_page_up = extended_key("kPRV5", "\033[5;5~", spare++);
  codes.ctrl_page_down = extended_key("kNXT5", "\033[6;5~", spare++);

  // Mouse reports are the decoder's: curses would take their start for its
  // own mouse key and read them itself.
  keyok(KEY_MOUSE, FALSE);

  add_key("\033OM", KEY_ENTER);
  add_key("\033[1~", KEY_HOME);
  add_key("\033[4~", KEY_END);
  add_key("\033OH", KEY_HOME);
  add_key("\033OF", KEY_END);
  add_key("\033[H", KEY_HOME);
  add_key("\033[F", KEY_END);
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

// One event from curses, waiting up to timeout_ms for it.
std::optional<key_event> curses_event(int timeout_ms) {
  long long start = now_ms();
  wtimeout(input_pad, timeout_ms);
  wint_t ch = 0;
  int r = wget_wch(input_pad, &ch);
  if (r == OK || r == KEY_CODE_YES) {
    display_state.errors_in_a_row = 0;
    display_state.curses_input_clear = false;
    return r == OK ? char_event(static_cast<uint32_t>(ch)) : code_event(static_cast<int>(ch));
  }
  display_state.curses_input_clear = true;
  if (timeout_ms < 0 || timeout_ms >= 4)
    check_terminal_alive(timeout_ms < 0 || now_ms() - start < timeout_ms / 2);
  else
    check_terminal_alive(false);
  return std::nullopt;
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
    if (restore.continued != 0) break;
    // Curses turns a size change into KEY_RESIZE on its next read.
    event = curses_event(0);
    if (event) return false;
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
  if (!display_state.curses_input_clear) {
    std::optional<key_event> e = curses_event(0);
    if (e || timeout_ms == 0) return e;
  }
  std::optional<key_event> signalled;
  if (!wait_input(timeout_ms, signalled)) return signalled;
  // A single byte waiting is read here: a lone ESC is the Esc key as soon
  // as nothing follows it, not after the whole escape delay. Anything else
  // goes back to curses to decode.
  int pending = 0;
  if (ioctl(restore.tty_fd, FIONREAD, &pending) == 0 && pending == 1) {
    unsigned char b = 0;
    if (read(restore.tty_fd, &b, 1) == 1) {
      if (b == 0x1B) {
        pollfd p{restore.tty_fd, POLLIN, 0};
        if (poll(&p, 1, display_state.lone_esc_ms) == 0) {
          display_state.errors_in_a_row = 0;
          return char_event(0x1B);
        }
      }
      ungetch(b);
      std::optional<key_event> e = curses_event(display_state.esc_delay_ms);
      // Only a byte that starts no sequence leaves nothing read ahead.
      if (e && b < 0x80 && b != 0x1B) display_state.curses_input_clear = true;
      return e;
    }
  }
  return curses_event(display_state.esc_delay_ms);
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

bool open_input() {
  input_pad = newpad(1, 1);
  if (input_pad == nullptr) return false;
  keypad(input_pad, TRUE);
  const char *env_delay = std::getenv("ESCDELAY");
  bool delay_set = env_delay != nullptr && env_delay[0] != '\0';
  if (!delay_set) set_escdelay(25);
  display_state.esc_delay_ms = get_escdelay();
  // A delay the user chose is a slow link's: a lone ESC waits for it too.
  display_state.lone_esc_ms = delay_set ? display_state.esc_delay_ms : 5;
  set_up_keys();
  display_state.curses_input_clear = true;
  display_state.pushback.reset();
  display_state.ready_key.reset();
  display_state.mouse_waiting.reset();
  display_state.in_paste = false;
  return true;
}

void close_input() {
  if (input_pad != nullptr) delwin(input_pad);
  input_pad = nullptr;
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
