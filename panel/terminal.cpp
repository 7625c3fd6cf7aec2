// The terminal display: video memory and the hardware cursor mirrored to the
// controlling terminal (curses for terminfo, tty modes and keys; the paint
// encoder for output), and the terminal given back clean on every way out.
#include "panel/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "panel/display.h"
#include "panel/internal.h"
#include "panel/keys.h"
#include "panel/look.h"
#include "panel/paint.h"
#include "panel/render.h"
#include "panel/terminal_restore.h"

// Last: curses and term.h define macros (clear_screen, lines, ...) that
// would mangle the library's own declarations.
#include <curses.h>
#include <term.h>

namespace panel {

namespace {

constexpr int cells = screen_rows * screen_cols;
constexpr const char *size_message = " Panels need a terminal of at least 80 x 25 ";

FILE *tty_file = nullptr;
SCREEN *screen = nullptr;
WINDOW *input_pad = nullptr;  // keys are read through a pad, which curses never refreshes
colour_depth depth = colour_depth::mono;
key_codes codes;
const char *cursor_style = nullptr;  // the Ss capability, when the terminal has it
int esc_delay_ms = 25;
// How long a lone ESC waits for a sequence behind it. A terminal writes a
// key's sequence at once, so a few milliseconds cover a split write.
int lone_esc_ms = 5;

std::optional<key_event> pushback;
std::optional<uint16_t> ready_key;
std::optional<mouse_report> mouse_waiting;  // behind a key_mouse_event in ready_key or just read

// Modes asked for on top of curses' own (modified-key reporting, bracketed
// paste, the mouse): sent whenever the terminal is taken, and undone by
// the reset sequence on every way out.
std::string modes_on;
std::string modes_off;
bool in_paste = false;
long long paste_seen_ms = 0;  // when the paste last brought something
// A terminal writes a paste at once; a paste that went quiet this long
// without its end marker is over, so later keys are keys again.
constexpr int paste_gap_ms = 500;
int errors_in_a_row = 0;
// Curses may hold input it read ahead while matching a sequence; until it
// reports nothing left, it is asked before the terminal is waited on.
bool curses_input_clear = true;

term_caps caps;
paint_state painted;
std::array<screen_cell, cells> wanted;
// Video memory as last turned into wanted, so unchanged cells cost nothing.
uint8_t shown[cells * 2];
bool shown_valid = false;
bool too_small = false;
int shown_visibility = -1;  // 0 hidden, 1 normal, 2 very visible, as last sent
int shown_style = -1;       // Ss value last sent
std::string out_bytes;      // one refresh's output, sent in one write

// Given back while no panel is shown; taken again when next needed.
bool released = false;
termios program_modes{};
// The byte that was the interrupt character, delivered as lib.interrupt_key.
int interrupt_byte = -1;

bool valid_cap(const char *s) { return s != nullptr && s != reinterpret_cast<char *>(-1); }

// tputs hands over one byte at a time; padding is honoured this way.
std::string *tputs_target = nullptr;
int collect_byte(int c) {
  tputs_target->push_back(static_cast<char>(c));
  return c;
}
void append_cap(std::string &out, const char *cap) {
  if (!valid_cap(cap)) return;
  tputs_target = &out;
  tputs(cap, 1, collect_byte);
  tputs_target = nullptr;
}
void send_cap(const char *cap) {
  std::string s;
  append_cap(s, cap);
  write_all(restore.tty_fd, s.data(), s.size());
}

// Precomputed so the restore path never formats anything. The modes go
// first: kitty keeps its key modes per screen, so they are undone on the
// panel screen before rmcup leaves it.
void build_reset_seq() {
  std::string s = modes_off;
  append_cap(s, tigetstr("sgr0"));
  if (cursor_style != nullptr) append_cap(s, tiparm(cursor_style, 0));
  append_cap(s, tigetstr("cnorm"));
  const char *cup = tigetstr("cup");
  if (valid_cap(cup)) append_cap(s, tiparm(cup, LINES - 1, 0));
  append_cap(s, tigetstr("rmkx"));
  append_cap(s, tigetstr("rmcup"));
  restore.reset_len = s.size() < sizeof restore.reset_seq ? s.size() : sizeof restore.reset_seq;
  std::memcpy(restore.reset_seq, s.data(), restore.reset_len);
}

bool term_is(const char *term, const char *prefix) {
  return term != nullptr && std::strncmp(term, prefix, std::strlen(prefix)) == 0;
}

// Decides the modes from TERM and terminfo. Modified-key reporting: the
// kitty protocol's "disambiguate" level where the terminal is one that
// speaks it, xterm's modifyOtherKeys where it is xterm or reached through
// tmux (tmux 3.3 passes Ctrl+Enter on only after being asked for that and
// ignores the kitty request), nothing elsewhere (the Linux console, screen,
// rxvt). Bracketed paste wherever terminfo or the terminal family knows
// it; the mouse where terminfo has a mouse key (kmous), unless PANEL_MOUSE
// is 0.
void choose_terminal_modes() {
  const char *term = std::getenv("TERM");
  bool in_tmux = std::getenv("TMUX") != nullptr;
  bool kitty = false;
  for (const char *t : {"xterm-kitty", "kitty", "foot", "wezterm", "xterm-ghostty", "ghostty"})
    kitty = kitty || term_is(term, t);
  bool xterm_keys = !kitty && (term_is(term, "xterm") || term_is(term, "tmux") || in_tmux);
  modes_on.clear();
  modes_off.clear();
  if (kitty) {
    modes_on += "\033[>1u";
    modes_off += "\033[<u";
  }
  if (xterm_keys) {
    modes_on += "\033[>4;1m";
    modes_off += "\033[>4m";
  }
  if (kitty || xterm_keys || valid_cap(tigetstr("BE"))) {
    modes_on += "\033[?2004h";
    modes_off += "\033[?2004l";
  }
  const char *mouse = std::getenv("PANEL_MOUSE");
  bool mouse_wanted = mouse == nullptr || std::strcmp(mouse, "0") != 0;
  if (mouse_wanted && (valid_cap(tigetstr("kmous")) || in_tmux || kitty)) {
    // Clicks and the wheel, reported in SGR form where the terminal can.
    modes_on += "\033[?1000h\033[?1006h";
    modes_off += "\033[?1006l\033[?1000l";
  }
}

void enable_terminal_modes() { write_all(restore.tty_fd, modes_on.data(), modes_on.size()); }

bool utf8_codeset() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// Wide input stalls and non-ASCII cells draw blank without a UTF-8 codeset.
// Only the character type is taken from the environment: number formats of
// the program stay as they were.
void set_locale() {
  std::setlocale(LC_CTYPE, "");
  if (utf8_codeset()) return;
  for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (std::setlocale(LC_CTYPE, name) != nullptr && utf8_codeset()) return;
}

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

std::string cap_text(const char *cap) {
  std::string s;
  append_cap(s, cap);
  return s;
}

// A string taking one number (a column, a count), each formatted once: the
// encoder asks for the same few again and again while it weighs its moves.
struct cap_by_number {
  const char *cap = nullptr;
  std::array<std::string, screen_cols + 1> done{};
  void reset(const char *c) {
    cap = c;
    done.fill({});
  }
  std::string operator()(int n) {
    if (n < 0 || n > screen_cols) return cap_text(tiparm(cap, n));
    std::string &s = done[static_cast<std::size_t>(n)];
    if (s.empty()) s = cap_text(tiparm(cap, n));
    return s;
  }
};
cap_by_number hpa_text, cuf_text, ech_text;

// The strings the paint encoder sends, formatted once where they take no
// position.
void set_up_output(display_caps &dcaps) {
  caps = term_caps{};
  caps.sgr0 = cap_text(tigetstr("sgr0"));
  caps.bold = cap_text(tigetstr("bold"));
  caps.underline = cap_text(tigetstr("smul"));
  caps.reverse = cap_text(tigetstr("rev"));
  caps.blink = cap_text(tigetstr("blink"));
  caps.clear = cap_text(tigetstr("clear"));
  caps.cr = cap_text(tigetstr("cr"));
  caps.cuf1 = cap_text(tigetstr("cuf1"));
  caps.cub1 = cap_text(tigetstr("cub1"));
  caps.cud1 = cap_text(tigetstr("cud1"));
  caps.cup = [](int row, int col) { return cap_text(tiparm(tigetstr("cup"), row, col)); };
  hpa_text.reset(tigetstr("hpa"));
  cuf_text.reset(tigetstr("cuf"));
  ech_text.reset(tigetstr("ech"));
  caps.el = cap_text(tigetstr("el"));
  caps.bce = tigetflag("bce") > 0;
  const char *term_name = std::getenv("TERM");
  if (term_name != nullptr && std::strncmp(term_name, "tmux", 4) == 0) {
    // tmux erases in the current background and knows ECH, though its
    // entries, taken from screen's (where bce is optional), say neither.
    caps.bce = true;
    if (!valid_cap(ech_text.cap)) ech_text.reset("\033[%p1%dX");
  }
  if (valid_cap(hpa_text.cap)) caps.hpa = [](int col) { return hpa_text(col); };
  if (valid_cap(cuf_text.cap)) caps.cuf = [](int n) { return cuf_text(n); };
  if (valid_cap(ech_text.cap)) caps.ech = [](int n) { return ech_text(n); };
  caps.margins_wrap = tigetflag("am") > 0;
  caps.wrap_waits = tigetflag("xenl") > 0;
  caps.rows = LINES;
  caps.cols = COLS;

  const char *no_colour = std::getenv("NO_COLOR");
  const char *setaf = tigetstr("setaf");
  const char *setab = tigetstr("setab");
  int colours = tigetnum("colors");
  depth = colour_depth::mono;
  if ((no_colour == nullptr || no_colour[0] == '\0') && valid_cap(setaf) && valid_cap(setab))
    depth = colours >= 16  ? colour_depth::sixteen
            : colours >= 8 ? colour_depth::eight
                           : colour_depth::mono;
  dcaps.colour = depth != colour_depth::mono;
  if (depth == colour_depth::mono) return;
  int fgs = depth == colour_depth::sixteen ? 16 : 8;
  for (int i = 0; i < fgs; ++i) caps.fg[static_cast<std::size_t>(i)] = cap_text(tiparm(setaf, i));
  for (int i = 0; i < 8; ++i) caps.bg[static_cast<std::size_t>(i)] = cap_text(tiparm(setab, i));
}

void drop_curses() {
  if (input_pad != nullptr) delwin(input_pad);
  input_pad = nullptr;
  if (screen != nullptr) {
    endwin();
    delscreen(screen);
    screen = nullptr;
  }
  if (restore.tty_fd >= 0) tcsetattr(restore.tty_fd, TCSANOW, &restore.saved_modes);
  if (tty_file != nullptr) std::fclose(tty_file);
  tty_file = nullptr;
  restore.tty_fd = -1;
}

// The notice on the last row of a terminal too small for the panels.
void want_size_message(int row, int cols) {
  pen reversed;
  reversed.reverse = true;
  std::size_t len = std::strlen(size_message);
  for (int c = 0; c < cols; ++c) {
    std::size_t i = static_cast<std::size_t>(c);
    wanted[static_cast<std::size_t>(row * screen_cols + c)] = {
        i < len ? static_cast<char32_t>(size_message[i]) : U' ', reversed};
  }
}

// A new size: everything is drawn again, from a cleared screen.
void handle_resize() {
  too_small = LINES < screen_rows || COLS < screen_cols;
  caps.rows = LINES;
  caps.cols = COLS;
  painted.valid = false;
  shown_valid = false;
  shown_visibility = -1;
  build_reset_seq();
}

void append_visibility(int visibility) {
  if (visibility == shown_visibility) return;
  const char *cap = visibility == 0 ? tigetstr("civis") : nullptr;
  if (visibility == 2) cap = tigetstr("cvvis");
  if (visibility != 0 && !valid_cap(cap)) cap = tigetstr("cnorm");
  append_cap(out_bytes, cap);
  shown_visibility = visibility;
}

// Exits when the terminal has gone, so key reading never spins on it. An
// error that came long before its time was up counts as a sign of that.
void check_terminal_alive(bool early) {
  pollfd p{restore.tty_fd, POLLIN, 0};
  int n = poll(&p, 1, 0);
  bool gone = n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  if (early) ++errors_in_a_row;
  if (gone || errors_in_a_row > 100) {
    restore_at_exit();
    std::exit(1);
  }
}

long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// One event from curses, waiting up to timeout_ms for it.
std::optional<key_event> curses_event(int timeout_ms) {
  long long start = now_ms();
  wtimeout(input_pad, timeout_ms);
  wint_t ch = 0;
  int r = wget_wch(input_pad, &ch);
  if (r == OK || r == KEY_CODE_YES) {
    errors_in_a_row = 0;
    curses_input_clear = false;
    return r == OK ? char_event(static_cast<uint32_t>(ch)) : code_event(static_cast<int>(ch));
  }
  curses_input_clear = true;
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
    int left = timeout_ms < 0 ? -1 : static_cast<int>(deadline - now_ms());
    if (timeout_ms >= 0 && left < 0) left = 0;
    pollfd p{restore.tty_fd, POLLIN, 0};
    int n = poll(&p, 1, left);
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
  // The repaint that follows the resize event takes the terminal again.
  event = code_event(codes.resize);
  return false;
}

std::optional<key_event> next_event(int timeout_ms) {
  if (pushback) {
    std::optional<key_event> e = pushback;
    pushback.reset();
    return e;
  }
  if (!curses_input_clear) {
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
        if (poll(&p, 1, lone_esc_ms) == 0) {
          errors_in_a_row = 0;
          return char_event(0x1B);
        }
      }
      ungetch(b);
      std::optional<key_event> e = curses_event(esc_delay_ms);
      // Only a byte that starts no sequence leaves nothing read ahead.
      if (e && b < 0x80 && b != 0x1B) curses_input_clear = true;
      return e;
    }
  }
  return curses_event(esc_delay_ms);
}

// Under the kitty protocol Ctrl+C, Ctrl+\ and Ctrl+Z arrive as reports,
// not as the bytes the tty turns into signals: send the signal as the tty
// would, to the foreground process group, so a calling script stops too.
bool signal_for_reported(uint16_t code) {
  static constexpr struct {
    int slot;
    int sig;
  } keyboard_signals[] = {{VINTR, SIGINT}, {VQUIT, SIGQUIT}, {VSUSP, SIGTSTP}};
  if ((program_modes.c_lflag & ISIG) == 0) return false;
  for (const auto &k : keyboard_signals) {
    const cc_t c = program_modes.c_cc[k.slot];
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
    int left = timeout_ms < 0 ? -1 : static_cast<int>(deadline - now_ms());
    if (timeout_ms >= 0 && left < 0) left = 0;
    // A paste that has gone quiet is looked at again, so its end can pass.
    int wait = left;
    if (in_paste && (wait < 0 || wait > paste_gap_ms)) wait = paste_gap_ms;
    std::optional<key_event> e = next_event(wait);
    if (e) {
      if (in_paste) paste_seen_ms = now_ms();
      decoded_key d = decode_key(*e, codes, more, pushback, esc_delay_ms, in_paste);
      switch (d.type) {
        case decoded_key::kind::key:
          // The byte itself, or a reported Ctrl+C (its sequence starts with
          // ESC); a typed character with that code page 437 byte (the heart
          // for 3) stays a character.
          if (interrupt_byte >= 0 && d.code == interrupt_byte &&
              e->type == key_event::kind::character &&
              (e->value == static_cast<uint32_t>(interrupt_byte) || e->value == 0x1B))
            return lib.interrupt_key;
          if (!in_paste && e->type == key_event::kind::character && e->value == 0x1B &&
              d.code < 0x20 && signal_for_reported(d.code))
            break;  // a suspended program goes on waiting after fg
          return d.code;
        case decoded_key::kind::mouse:
          mouse_waiting = d.mouse;
          return key_mouse_event;
        case decoded_key::kind::resize:
          handle_resize();
          display_refresh();
          break;
        case decoded_key::kind::paste_start:
          in_paste = true;
          paste_seen_ms = now_ms();
          break;
        case decoded_key::kind::paste_end:
          in_paste = false;
          break;
        case decoded_key::kind::ignored:
          break;
      }
      continue;
    }
    if (in_paste && now_ms() - paste_seen_ms >= paste_gap_ms) in_paste = false;
    if (timeout_ms >= 0 && now_ms() >= deadline) return std::nullopt;
  }
}

// The one way the terminal is taken again, after display_release or a stop:
// the program's modes, the panel screen and keypad mode, and everything
// drawn again. Also right when the terminal is still ours but a stop from
// outside (SIGSTOP) let the shell reset its modes meanwhile.
void take_terminal() {
  tcsetattr(restore.tty_fd, TCSANOW, &program_modes);
  std::string s;
  append_cap(s, tigetstr("smcup"));
  append_cap(s, tigetstr("smkx"));
  s += modes_on;
  write_all(restore.tty_fd, s.data(), s.size());
  in_paste = false;
  if (restore.held_stderr < 0) hold_stderr();
  painted.valid = false;
  shown_valid = false;
  shown_visibility = -1;
  shown_style = -1;
  restore.active = 1;
}

// After display_release: taken again when next needed.
void resume() {
  if (!released) return;
  released = false;
  take_terminal();
}

// After a stop: taken again if it was ours when the stop came.
void catch_up() {
  if (restore.continued == 0) return;
  restore.continued = 0;
  if (released) return;  // taken again when next needed
  if (restore.suspended != 0 || restore.active != 0) {
    restore.suspended = 0;
    take_terminal();
  }
}

// Every entry that draws or reads: the terminal is ours again if it should be.
void ensure_taken() {
  resume();
  catch_up();
}

}  // namespace

bool display_open_on(const char *tty_path, display_caps &dcaps) {
  // Opened already (pan_init called again), perhaps given back meanwhile.
  if (restore.active != 0 || released) {
    ensure_taken();
    dcaps.colour = depth != colour_depth::mono;
    return true;
  }
  auto fail = [&](const std::string &why) {
    copy_bounded(dcaps.failure, sizeof dcaps.failure, why.c_str());
    return false;
  };
  const char *term_env = std::getenv("TERM");
  const std::string term = term_env != nullptr ? term_env : "";
  const std::string tty = tty_path;
  auto size_failure = [](int cols, int rows) {
    return "the terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
           "; 80 x 25 is needed";
  };
  set_locale();
  restore.tty_fd = open(tty_path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (restore.tty_fd < 0) return fail("no terminal: " + tty + " cannot be opened");
  if (tcgetattr(restore.tty_fd, &restore.saved_modes) != 0) {
    close(restore.tty_fd);
    restore.tty_fd = -1;
    return fail("no terminal: " + tty + " is not a terminal");
  }
  // Refuse a small terminal before its screen is touched.
  winsize ws{};
  if (ioctl(restore.tty_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 &&
      (ws.ws_col < screen_cols || ws.ws_row < screen_rows)) {
    close(restore.tty_fd);
    restore.tty_fd = -1;
    return fail(size_failure(ws.ws_col, ws.ws_row));
  }
  // The size the terminal reports now, not what LINES and COLUMNS said.
  use_tioctl(TRUE);
  // An unknown TERM is found out here: a newterm that fails on it leaves
  // memory behind that nothing can free.
  int found = 0;
  if (setupterm(nullptr, restore.tty_fd, &found) != OK) {
    close(restore.tty_fd);
    restore.tty_fd = -1;
    if (term.empty()) return fail("TERM is not set");
    if (found == 0) return fail("TERM=" + term + " is not a known terminal type");
    return fail("TERM=" + term + ": no terminfo database");
  }
  const bool addressable = valid_cap(tigetstr("cup"));
  del_curterm(cur_term);
  if (!addressable) {
    close(restore.tty_fd);
    restore.tty_fd = -1;
    return fail("TERM=" + term + " cannot move the cursor");
  }
  tty_file = fdopen(restore.tty_fd, "r+");
  if (tty_file == nullptr) {
    close(restore.tty_fd);
    restore.tty_fd = -1;
    return fail("no terminal: " + tty + " cannot be opened");
  }

  install_handlers();
  static bool at_exit_installed = false;
  if (!at_exit_installed) at_exit_installed = std::atexit(restore_at_exit) == 0;

  screen = newterm(nullptr, tty_file, tty_file);
  if (screen == nullptr) {
    drop_curses();
    return fail("TERM=" + term + " cannot be set up");
  }
  set_term(screen);
  if (LINES < screen_rows || COLS < screen_cols) {
    const std::string why = size_failure(COLS, LINES);
    drop_curses();
    return fail(why);
  }
  // Raw input, but Ctrl+C, Ctrl+\ and Ctrl+Z keep their signals; Ctrl+S
  // and Ctrl+Q stay characters (raw switched flow control off).
  raw();
  cbreak();
  noecho();
  nonl();  // Enter and Ctrl+J stay apart
  if (lib.interrupt_key != 0 && restore.saved_modes.c_cc[VINTR] != _POSIX_VDISABLE) {
    termios modes{};
    tcgetattr(restore.tty_fd, &modes);
    interrupt_byte = restore.saved_modes.c_cc[VINTR];
    modes.c_cc[VINTR] = _POSIX_VDISABLE;
    tcsetattr(restore.tty_fd, TCSANOW, &modes);
    def_prog_mode();  // curses keeps these modes as the program's
  }
  tcgetattr(restore.tty_fd, &program_modes);
  input_pad = newpad(1, 1);
  if (input_pad == nullptr) {
    drop_curses();
    return fail("the terminal cannot be set up: out of memory");
  }
  keypad(input_pad, TRUE);
  const char *env_delay = std::getenv("ESCDELAY");
  bool delay_set = env_delay != nullptr && env_delay[0] != '\0';
  if (!delay_set) set_escdelay(25);
  esc_delay_ms = get_escdelay();
  // A delay the user chose is a slow link's: a lone ESC waits for it too.
  lone_esc_ms = delay_set ? esc_delay_ms : 5;
  const char *ss = tigetstr("Ss");
  cursor_style = valid_cap(ss) ? ss : nullptr;
  set_up_keys();
  set_up_output(dcaps);
  choose_terminal_modes();

  hold_stderr();
  painted = paint_state{};
  curses_input_clear = true;
  restore.continued = 0;
  restore.suspended = 0;
  shown_valid = false;
  too_small = false;
  shown_visibility = -1;
  shown_style = -1;
  pushback.reset();
  ready_key.reset();
  mouse_waiting.reset();
  in_paste = false;
  build_reset_seq();
  restore.active = 1;
  enable_terminal_modes();
  display_refresh();
  return true;
}

bool display_open(display_caps &dcaps) {
  // Chosen at run time; a terminal already taken stays in use.
  if (restore.active == 0 && !released && no_terminal_chosen()) return open_without_terminal(dcaps);
  return display_open_on("/dev/tty", dcaps);
}

void display_refresh() {
  ensure_taken();
  if (restore.active == 0) return;
  int rows = screen_rows < LINES ? screen_rows : LINES;
  int cols = screen_cols < COLS ? screen_cols : COLS;
  // A terminal too small keeps its last row of the panel area for the notice.
  int cell_rows = too_small ? rows - 1 : rows;
  // Neighbouring cells mostly hold the same: the last one converted is kept.
  int last_ch = -1, last_attr = -1;
  screen_cell last_cell;
  for (int r = 0; r < cell_rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      std::size_t i = static_cast<std::size_t>(r * screen_cols + c);
      uint8_t ch = video_base[i * 2];
      uint8_t attr = video_base[i * 2 + 1];
      if (shown_valid && shown[i * 2] == ch && shown[i * 2 + 1] == attr) continue;
      if (ch != last_ch || attr != last_attr) {
        last_cell = shown_cell(ch, attr, depth);
        last_ch = ch;
        last_attr = attr;
      }
      wanted[i] = last_cell;
      shown[i * 2] = ch;
      shown[i * 2 + 1] = attr;
    }
  }
  // The notice's row holds no cells of video memory: they are taken again.
  shown_valid = !too_small;
  if (too_small) want_size_message(rows - 1, cols);

  bool visible = lib.cursor.row >= 0 && lib.cursor.row < cell_rows && lib.cursor.col >= 0 &&
                 lib.cursor.col < cols;
  out_bytes.clear();
  if (!visible) append_visibility(0);
  paint(caps, painted, wanted.data(), rows, cols, visible ? lib.cursor.row : -1, lib.cursor.col,
        out_bytes);
  if (visible) {
    // Without a settable shape, "very visible" stands in for the insert
    // cursor's block.
    append_visibility(cursor_style == nullptr && lib.cursor.shape == 1 ? 2 : 1);
    if (cursor_style != nullptr) {
      // Underline for overtype, block for insert.
      int style = lib.cursor.shape == 1 ? 2 : 4;
      if (style != shown_style) {
        append_cap(out_bytes, tiparm(cursor_style, style));
        shown_style = style;
      }
    }
  }
  write_all(restore.tty_fd, out_bytes.data(), out_bytes.size());
}

bool display_key_ready(int timeout_ms) {
  ensure_taken();
  if (restore.active == 0) {
    if (no_terminal_chosen()) no_terminal_key();
    return false;
  }
  if (ready_key) return true;
  ready_key = wait_key(timeout_ms);
  return ready_key.has_value();
}

uint16_t display_read_key() {
  ensure_taken();
  if (ready_key) {
    uint16_t k = *ready_key;
    ready_key.reset();
    return k;
  }
  if (restore.active == 0) {
    if (no_terminal_chosen()) no_terminal_key();
    // No terminal to read from: waiting would never end.
    std::exit(1);
  }
  return *wait_key(-1);
}

bool display_take_mouse(mouse_report &report) {
  if (!mouse_waiting) return false;
  report = *mouse_waiting;
  mouse_waiting.reset();
  return true;
}

void display_bell() {
  ensure_taken();
  if (restore.active == 0) return;
  const char *bel = tigetstr("bel");
  if (valid_cap(bel))
    send_cap(bel);
  else
    write_all(restore.tty_fd, "\a", 1);
}

void display_release() {
  if (restore.active == 0) return;
  tcgetattr(restore.tty_fd, &program_modes);
  restore_at_exit();
  released = true;
}

void display_close() {
  released = false;
  if (restore.active == 0) return;
  restore_at_exit();
  // Curses' own handlers would redraw its screen on a later resume.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  if (restore.tstp_was_default) sigaction(SIGTSTP, &dfl, nullptr);
  restore.suspended = 0;
  if (restore.winch_was_default) sigaction(SIGWINCH, &dfl, nullptr);
}

}  // namespace panel
