// The terminal display's set-up, modes and output: the controlling terminal
// opened with its terminfo entry and set to raw input, video memory and the
// hardware cursor mirrored to it by the paint encoder, the terminal given
// and taken.
// Keys are read in terminal_input.cpp, the way back is terminal_restore.cpp.
#include "panel/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "panel/checks.h"
#include "panel/display.h"
#include "panel/internal.h"
#include "panel/look.h"
#include "panel/paint.h"
#include "panel/render.h"
#include "panel/terminal_restore.h"
#include "panel/terminal_state.h"
#include "panel/terminfo.h"

// ncurses' (tinfo's), for the strings format_cap leaves: it needs no
// terminal set up. Declared here, as <term.h> declares it, so that header's
// macros stay out.
extern "C" char *tiparm(const char *, ...);

namespace panel {

namespace {

// Below this the panels' frames and prompts could not be read at all.
constexpr int least_rows = 5, least_cols = 20;

const char *cap_of(ti_string i) { return display_terminfo.string(i); }

void append_cap(std::string &out, const char *cap) {
  if (!valid_cap(cap)) return;
  // Without padding the string goes as it is.
  if (std::strstr(cap, "$<") == nullptr) {
    out += cap;
    return;
  }
  // At the speed the terminal was found at, as setupterm took it.
  append_padded(out, cap, display_terminfo, static_cast<unsigned>(cfgetospeed(&restore.saved_modes)));
}
void send_cap(const char *cap) {
  std::string s;
  append_cap(s, cap);
  write_all(restore.tty_fd, s.data(), s.size());
}

std::string numeric_cap(const char *cap, int n);
std::string numeric_cap(const char *cap, int row, int col);

// Precomputed so the restore path never formats anything. The modes go
// first: kitty keeps its key modes per screen, so they are undone on the
// panel screen before rmcup leaves it.
void build_reset_seq() {
  std::string s = display_state.modes_off;
  append_cap(s, cap_of(ti_sgr0));
  if (display_state.cursor_style != nullptr) s += numeric_cap(display_state.cursor_style, 0);
  append_cap(s, cap_of(ti_cnorm));
  // Without an alternate screen the panels are on the one screen: blanked
  // here as display_release blanks them, so a signal leaves none behind.
  if (!valid_cap(cap_of(ti_rmcup))) append_cap(s, cap_of(ti_clear));
  const char *cup = cap_of(ti_cup);
  if (valid_cap(cup)) s += numeric_cap(cup, display_state.caps.rows - 1, 0);
  append_cap(s, cap_of(ti_rmkx));
  append_cap(s, cap_of(ti_rmcup));
  restore.reset_len = s.size() < sizeof restore.reset_seq ? s.size() : sizeof restore.reset_seq;
  std::memcpy(restore.reset_seq, s.data(), restore.reset_len);
}

// What takes the terminal: the panel screen, the whole screen to scroll in
// (a region left behind by another program would hold the scrolled rows),
// insert mode off, keypad mode, and the program's modes.
std::string start_sequence() {
  std::string s;
  append_cap(s, cap_of(ti_smcup));
  const char *csr = cap_of(ti_csr);
  if (valid_cap(csr)) s += numeric_cap(csr, 0, display_state.caps.rows - 1);
  append_cap(s, cap_of(ti_rmir));
  append_cap(s, cap_of(ti_smkx));
  s += display_state.modes_on;
  return s;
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
  display_state.modes_on.clear();
  display_state.modes_off.clear();
  if (kitty) {
    display_state.modes_on += "\033[>1u";
    display_state.modes_off += "\033[<u";
  }
  if (xterm_keys) {
    display_state.modes_on += "\033[>4;1m";
    display_state.modes_off += "\033[>4m";
  }
  if (kitty || xterm_keys || valid_cap(display_terminfo.ext_string("BE"))) {
    display_state.modes_on += "\033[?2004h";
    display_state.modes_off += "\033[?2004l";
  }
  const char *mouse = std::getenv("PANEL_MOUSE");
  bool mouse_wanted = mouse == nullptr || std::strcmp(mouse, "0") != 0;
  if (mouse_wanted && (valid_cap(cap_of(ti_kmous)) || in_tmux || kitty)) {
    // Clicks and the wheel, reported in SGR form where the terminal can.
    display_state.modes_on += "\033[?1000h\033[?1006h";
    display_state.modes_off += "\033[?1006l\033[?1000l";
  }
}

// Whether the user's terminal takes UTF-8, as the locale the environment
// names says (LC_ALL, else LC_CTYPE, else LANG): its character set, read
// from the name. Nothing of the C library's locale is loaded or changed;
// the display decodes and encodes UTF-8 itself.
bool utf8_locale_named() {
  const char *name = nullptr;
  for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char *v = std::getenv(variable);
    if (v != nullptr && v[0] != '\0') {
      name = v;
      break;
    }
  }
  const char *dot = name != nullptr ? std::strchr(name, '.') : nullptr;
  if (dot == nullptr) return false;
  std::string set;
  for (const char *c = dot + 1; *c != '\0' && *c != '@'; ++c)
    if (*c != '-' && *c != '_') set += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
  return set == "utf8";
}

// A size from the environment where it gives one, else the entry's, else
// the last resort.
int size_named(const char *variable, int from_entry, int otherwise) {
  const char *v = std::getenv(variable);
  if (v != nullptr && v[0] != '\0') {
    char *end = nullptr;
    const long n = std::strtol(v, &end, 0);
    if (*end == '\0' && n > 0 && n <= 9999) return static_cast<int>(n);
  }
  return from_entry > 0 ? from_entry : otherwise;
}

std::string cap_text(const char *cap) {
  std::string s;
  append_cap(s, cap);
  return s;
}

std::string numeric_cap(const char *cap, int n) {
  std::string s;
  if (format_cap(cap, n, 0, s)) return s;
  return cap_text(tiparm(cap, n));
}
std::string numeric_cap(const char *cap, int row, int col) {
  std::string s;
  if (format_cap(cap, row, col, s)) return s;
  return cap_text(tiparm(cap, row, col));
}

// The strings the paint encoder sends, formatted once where they take no
// position.
void set_up_output(display_caps &dcaps) {
  display_state.caps = term_caps{};
  display_state.fg_ready = 0;
  display_state.bg_ready = 0;
  display_state.caps.sgr0 = cap_text(cap_of(ti_sgr0));
  display_state.caps.bold = cap_text(cap_of(ti_bold));
  display_state.caps.underline = cap_text(cap_of(ti_smul));
  display_state.caps.reverse = cap_text(cap_of(ti_rev));
  display_state.caps.blink = cap_text(cap_of(ti_blink));
  display_state.caps.clear = cap_text(cap_of(ti_clear));
  display_state.caps.cr = cap_text(cap_of(ti_cr));
  display_state.caps.cuf1 = cap_text(cap_of(ti_cuf1));
  display_state.caps.cub1 = cap_text(cap_of(ti_cub1));
  display_state.caps.cud1 = cap_text(cap_of(ti_cud1));
  // The encoder weighs a cup for every move it makes: looked up and taken
  // apart once.
  const char *cup = cap_of(ti_cup);
  const number_form cup_form = number_form::of(valid_cap(cup) ? cup : nullptr, 2);
  display_state.caps.cup_length = cup_form.length();
  display_state.caps.cup = [cup, form = cup_form](int row, int col) {
    return form.count != 0 ? form(row, col) : numeric_cap(cup, row, col);
  };
  display_state.hpa_text.reset(cap_of(ti_hpa));
  display_state.cuf_text.reset(cap_of(ti_cuf));
  display_state.ech_text.reset(cap_of(ti_ech));
  display_state.caps.el = cap_text(cap_of(ti_el));
  if (valid_cap(cap_of(ti_indn)) && valid_cap(cap_of(ti_rin))) {
    display_state.caps.scroll_up = [](int n) { return numeric_cap(cap_of(ti_indn), n); };
    display_state.caps.scroll_down = [](int n) { return numeric_cap(cap_of(ti_rin), n); };
  }
  display_state.caps.bce = display_terminfo.flag(ti_bce);
  if (term_is(std::getenv("TERM"), "tmux")) {
    // tmux erases in the current background and knows ECH, though its
    // entries, taken from screen's (where bce is optional), say neither.
    display_state.caps.bce = true;
    if (!valid_cap(display_state.ech_text.cap)) display_state.ech_text.reset("\033[%p1%dX");
  }
  if (valid_cap(display_state.hpa_text.cap))
    display_state.caps.hpa = [](int col) { return display_state.hpa_text(col); };
  if (valid_cap(display_state.cuf_text.cap))
    display_state.caps.cuf = [](int n) { return display_state.cuf_text(n); };
  if (valid_cap(display_state.ech_text.cap))
    display_state.caps.ech = [](int n) { return display_state.ech_text(n); };
  display_state.caps.hpa_length = display_state.hpa_text.form.length();
  display_state.caps.cuf_length = display_state.cuf_text.form.length();
  display_state.caps.ech_length = display_state.ech_text.form.length();
  display_state.caps.margins_wrap = display_terminfo.flag(ti_am);
  display_state.caps.wrap_waits = display_terminfo.flag(ti_xenl);
  display_size(display_state.caps.rows, display_state.caps.cols);
  display_state.reported_rows = display_state.caps.rows;
  display_state.reported_cols = display_state.caps.cols;

  const char *no_colour = std::getenv("NO_COLOR");
  const char *setaf = cap_of(ti_setaf);
  const char *setab = cap_of(ti_setab);
  int colours = display_terminfo.number(ti_colors);
  display_state.depth = colour_depth::mono;
  if ((no_colour == nullptr || no_colour[0] == '\0') && valid_cap(setaf) && valid_cap(setab))
    display_state.depth = colours >= 16  ? colour_depth::sixteen
                          : colours >= 8 ? colour_depth::eight
                                         : colour_depth::mono;
  dcaps.colour = display_state.depth != colour_depth::mono;
  if (display_state.depth == colour_depth::mono) return;
  display_state.setaf.reset(setaf);
  display_state.setab.reset(setab);
  display_state.fg_count = display_state.depth == colour_depth::sixteen ? 16 : 8;
}

// Each colour formatted the first time it is drawn: start-up would pay for
// all 24.
void format_colours(const pen &p) {
  if (display_state.depth == colour_depth::mono) return;
  if (p.fg >= 0) {
    const int i = p.fg & 15;
    if (i < display_state.fg_count && (display_state.fg_ready & (1u << i)) == 0) {
      display_state.caps.fg[static_cast<std::size_t>(i)] = display_state.setaf(i);
      display_state.fg_ready = static_cast<uint16_t>(display_state.fg_ready | (1u << i));
    }
  }
  if (p.bg >= 0) {
    const int i = p.bg & 7;
    if ((display_state.bg_ready & (1u << i)) == 0) {
      display_state.caps.bg[static_cast<std::size_t>(i)] = display_state.setab(i);
      display_state.bg_ready = static_cast<uint8_t>(display_state.bg_ready | (1u << i));
    }
  }
}

// Called for every cell converted: the colours are mostly formatted by then.
inline void ready_colours(const pen &p) {
  const bool fg_ready = p.fg < 0 || ((display_state.fg_ready >> (p.fg & 15)) & 1) != 0;
  const bool bg_ready = p.bg < 0 || ((display_state.bg_ready >> (p.bg & 7)) & 1) != 0;
  if (!fg_ready || !bg_ready) format_colours(p);
}

// Raw input as the panels need it: no echo, no line editing, Enter and
// Ctrl+J apart, Ctrl+S and Ctrl+Q characters, a bare line feed keeping the
// column; Ctrl+C, Ctrl+\ and Ctrl+Z keep their signals.
termios panel_modes(const termios &found) {
  termios m = found;
  m.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | BRKINT | PARMRK));
  m.c_oflag &= static_cast<tcflag_t>(~ONLCR);
  m.c_lflag &= static_cast<tcflag_t>(~(ICANON | IEXTEN | ECHO | ECHONL));
  m.c_lflag |= ISIG;
  m.c_cc[VMIN] = 1;
  m.c_cc[VTIME] = 0;
  return m;
}

void append_visibility(int visibility) {
  if (visibility == display_state.shown_visibility) return;
  const char *cap = visibility == 0 ? cap_of(ti_civis) : nullptr;
  if (visibility == 2) cap = cap_of(ti_cvvis);
  if (visibility != 0 && !valid_cap(cap)) cap = cap_of(ti_cnorm);
  append_cap(display_state.out_bytes, cap);
  display_state.shown_visibility = visibility;
}

// The one way the terminal is taken again, after display_release or a stop:
// the program's modes, the panel screen and keypad mode, and everything
// drawn again. Also right when the terminal is still ours but a stop from
// outside (SIGSTOP) let the shell reset its modes meanwhile.
void take_terminal() {
  restore.reading_raw = 0;  // the program's modes replace those of the read
  tcsetattr(restore.tty_fd, TCSANOW, &display_state.program_modes);
  display_state.out_prefix.clear();
  const std::string s = start_sequence();
  restore.shown = 1;
  write_all(restore.tty_fd, s.data(), s.size());
  // A paste under way stays one: the rest of it is still pasted text.
  if (restore.held_stderr < 0) hold_stderr();
  display_state.painted.valid = false;
  display_state.shown_valid = false;
  display_state.shown_visibility = -1;
  display_state.shown_style = -1;
  restore.active = 1;
}

// After display_release: taken again when next needed.
void resume() {
  if (!display_state.released) return;
  display_state.released = false;
  take_terminal();
}

// After a stop: taken again if it was ours when the stop came.
void catch_up() {
  if (restore.continued == 0) return;
  restore.continued = 0;
  if (display_state.released) return;  // taken again when next needed
  if (restore.suspended != 0 || restore.active != 0) {
    restore.suspended = 0;
    take_terminal();
  }
}

}  // namespace

terminal_state display_state;
terminfo display_terminfo;

// Every entry that draws or reads: the terminal is ours again if it should be.
void ensure_taken() {
  resume();
  catch_up();
}

// A new size: everything is drawn again, from a cleared screen, through a
// view placed afresh.
void handle_resize() {
  display_size(display_state.caps.rows, display_state.caps.cols);
  display_state.view = view_place{};
  display_state.caps.top = display_state.caps.left = 0;
  display_state.painted.valid = false;
  display_state.shown_valid = false;
  display_state.shown_visibility = -1;
  build_reset_seq();
}

void colour_cap::reset(const char *c) {
  cap = c;
  ranged = colour_form::of(c);
  plain = ranged.known ? number_form{} : number_form::of(c, 1);
}

std::string colour_cap::operator()(int n) const {
  if (ranged.known) return ranged(n);
  if (plain.count != 0) return plain(n);
  return numeric_cap(cap, n);
}

void cap_by_number::reset(const char *c) {
  cap = c;
  form = number_form::of(valid_cap(c) ? c : nullptr, 1);
  if (any_done) done.fill({});
  any_done = false;
}

std::string cap_by_number::operator()(int n) {
  if (n < 0 || n > screen_cols) return form.count != 0 ? form(n) : numeric_cap(cap, n);
  std::string &s = done[static_cast<std::size_t>(n)];
  if (s.empty()) {
    s = form.count != 0 ? form(n) : numeric_cap(cap, n);
    any_done = true;
  }
  return s;
}

bool display_open_on(const char *tty_path, display_caps &dcaps) {
  // Opened already (pan_init called again), perhaps given back meanwhile.
  if (restore.active != 0 || display_state.released) {
    ensure_taken();
    dcaps.colour = display_state.depth != colour_depth::mono;
    return true;
  }
  auto fail = [&](const std::string &why) {
    copy_bounded(dcaps.failure, sizeof dcaps.failure, why.c_str());
    return false;
  };
  // Before the terminal is set up: the descriptor and the entry to let go of.
  auto fail_closing = [&](const std::string &why) {
    close(restore.tty_fd);
    restore.tty_fd = -1;
    return fail(why);
  };
  const char *term_env = std::getenv("TERM");
  const std::string term = term_env != nullptr ? term_env : "";
  const std::string tty = tty_path;
  auto size_failure = [](int cols, int rows) {
    return "the terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
           "; at least " + std::to_string(least_cols) + " x " + std::to_string(least_rows) +
           " is needed";
  };
  display_state.utf8_locale = utf8_locale_named();
  // Opened again after display_close: the terminal of the last time is let go.
  if (restore.tty_fd >= 0) close(restore.tty_fd);
  restore.tty_fd = open_above_standard(tty_path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (restore.tty_fd < 0) return fail("no terminal: " + tty + " cannot be opened");
  if (tcgetattr(restore.tty_fd, &restore.saved_modes) != 0)
    return fail_closing("no terminal: " + tty + " is not a terminal");
  // Refuse a small terminal before its screen is touched.
  winsize ws{};
  const bool sized = ioctl(restore.tty_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0;
  if (sized && (ws.ws_col < least_cols || ws.ws_row < least_rows))
    return fail_closing(size_failure(ws.ws_col, ws.ws_row));
  if (term.empty()) return fail_closing("TERM is not set");
  switch (find_terminfo(term.c_str(), display_terminfo)) {
    case terminfo_found::yes: break;
    case terminfo_found::no_entry:
      return fail_closing("TERM=" + term + " is not a known terminal type");
    case terminfo_found::no_database:
      return fail_closing("TERM=" + term + ": no terminfo database");
  }
  // A generic type (dialup, network) names no terminal.
  if (display_terminfo.flag(ti_gn))
    return fail_closing("TERM=" + term + " is not a known terminal type");
  if (!valid_cap(cap_of(ti_cup)) || display_terminfo.flag(ti_hc))
    return fail_closing("TERM=" + term + " cannot move the cursor");
  // A terminal that cannot tell its size is as large as LINES and COLUMNS,
  // else its entry, else 80 x 24 say.
  int entry_rows = 0, entry_cols = 0;
  if (!sized) {
    entry_rows = size_named("LINES", display_terminfo.number(ti_lines), 24);
    entry_cols = size_named("COLUMNS", display_terminfo.number(ti_cols), 80);
    if (entry_rows < least_rows || entry_cols < least_cols)
      return fail_closing(size_failure(entry_cols, entry_rows));
  }

  install_handlers();
  static bool at_exit_installed = false;
  if (!at_exit_installed) at_exit_installed = std::atexit(restore_at_exit) == 0;

  termios modes = panel_modes(restore.saved_modes);
  // Ctrl+\ would end the program as surely as Ctrl+C: both become the key.
  if (lib.interrupt_key != 0) {
    if (restore.saved_modes.c_cc[VINTR] != _POSIX_VDISABLE) {
      display_state.interrupt_byte = restore.saved_modes.c_cc[VINTR];
      modes.c_cc[VINTR] = _POSIX_VDISABLE;
    }
    if (restore.saved_modes.c_cc[VQUIT] != _POSIX_VDISABLE) {
      display_state.quit_byte = restore.saved_modes.c_cc[VQUIT];
      modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    }
  }
  tcsetattr(restore.tty_fd, TCSANOW, &modes);
  display_state.program_modes = modes;
  open_input();
  const char *ss = display_terminfo.ext_string("Ss");
  display_state.cursor_style = valid_cap(ss) ? ss : nullptr;
  set_up_output(dcaps);
  if (!sized) {
    display_state.caps.rows = display_state.reported_rows = entry_rows;
    display_state.caps.cols = display_state.reported_cols = entry_cols;
  }
  choose_terminal_modes();

  // What the terminal shows is unknown: the first paint clears it. Reset in
  // place; a whole new state would be a screen's worth of stack.
  display_state.painted.valid = false;
  display_state.painted.current = pen{};
  display_state.painted.row = display_state.painted.col = -1;
  display_state.painted.wrap_pending = false;
  restore.continued = 0;
  restore.suspended = 0;
  display_state.shown_valid = false;
  const char *place = std::getenv("PANEL_PLACE");
  display_state.placement = place != nullptr && std::strcmp(place, "top-left") == 0
                                ? view_placement::top_left
                                : view_placement::centred;
  display_state.view = view_place{};
  display_state.shown_visibility = -1;
  display_state.shown_style = -1;
  build_reset_seq();
  // The terminal is taken in the first refresh's write, with the first
  // paint: until then it shows what it showed, and nothing needs undoing.
  display_state.out_prefix = start_sequence();
  restore.shown = 0;
  restore.active = 1;
  return true;
}

bool display_open(display_caps &dcaps) {
  // Chosen at run time; a terminal already taken stays in use.
  if (restore.active == 0 && !display_state.released && no_terminal_chosen())
    return open_without_terminal(dcaps);
  return display_open_on("/dev/tty", dcaps);
}

namespace {

// The view for the terminal's size, the active panel and what to keep in
// sight: the cursor, or where it is hidden a running list's bar. Gives the
// cell the terminal's cursor goes to (row -1 for none) and whether it shows.
view_place current_view(int &cursor_row, int &cursor_col, bool &cursor_shown) {
  view_request want;
  want.term_rows = display_state.caps.rows;
  want.term_cols = display_state.caps.cols;
  want.placement = display_state.placement;
  if (lib.depth > 0) {
    want.top = lib.active.area.top;
    want.left = lib.active.area.left;
    want.bottom = lib.active.area.bottom;
    want.right = lib.active.area.right;
  }
  cursor_shown = lib.cursor.row >= 0 && lib.cursor.row < screen_rows && lib.cursor.col >= 0 &&
                 lib.cursor.col < screen_cols;
  cursor_row = cursor_col = -1;
  if (cursor_shown) {
    cursor_row = lib.cursor.row;
    cursor_col = lib.cursor.col;
  } else if (lib.depth > 0 && lib.bar_panel == lib.active.id && lib.bar.row >= 0) {
    cursor_row = lib.bar.row;
    cursor_col = lib.bar.col;
  }
  want.focus_row = cursor_row;
  want.focus_col = cursor_col;
  // A refused key's reason, in sight with the cursor.
  if (rect m{}; lib.depth > 0 && check_message_area(m)) {
    want.hold_top = m.top;
    want.hold_left = m.left;
    want.hold_bottom = m.bottom;
    want.hold_right = m.right;
  }
  const view_place v = place_view(want, display_state.view);
  if (cursor_row >= v.first_row && cursor_row < v.first_row + v.rows && cursor_col >= v.first_col &&
      cursor_col < v.first_col + v.cols) {
    cursor_row -= v.first_row;
    cursor_col -= v.first_col;
  } else {
    cursor_row = -1;
    cursor_shown = false;
  }
  return v;
}

// Cells at[1] ... at[n - 1] made copies of at[0]: a long run in doubling
// copies, as a cell at a time costs more than the whole conversion of a row.
void fill_cells(screen_cell *at, int n) {
  if (n <= 16) {
    // A short run (a panel's margin, a field): the stores cost less than the
    // calls, the cell kept in a register (at[0] is reread after each store).
    const screen_cell first = at[0];
    for (int k = 1; k < n; ++k) at[k] = first;
    return;
  }
  for (int done = 1; done < n;) {
    const int k = std::min(done, n - done);
    std::memcpy(at + done, at, static_cast<std::size_t>(k) * sizeof *at);
    done += k;
  }
}

// The end of the run of cells alike video[c] byte for byte, before n (a
// false difference from the padding only shortens a run).
int run_end(const video_cell *video, int c, int n) {
  static_assert(sizeof(video_cell) == sizeof(uint64_t));
  uint64_t first, next;
  std::memcpy(&first, video + c, sizeof first);
  int end = c + 1;
  for (; end < n; ++end) {
    std::memcpy(&next, video + end, sizeof next);
    if (next != first) break;
  }
  return end;
}

}  // namespace

void display_refresh() {
  if (left_alone()) {
    catch_up();  // a stop during a key read: nothing to take, nothing to draw
    return;
  }
  ensure_taken();
  if (restore.active == 0) return;
  // A size change is seen here too, not only when the key loop reads it:
  // a busy program refreshes without reading keys.
  int term_rows = 0, term_cols = 0;
  display_size(term_rows, term_cols);
  if (term_rows != display_state.caps.rows || term_cols != display_state.caps.cols) handle_resize();
  int cursor_row = -1, cursor_col = -1;
  bool cursor_shown = false;
  const view_place v = current_view(cursor_row, cursor_col, cursor_shown);
  // Rows that only moved up or down are moved by the terminal itself.
  view_place same_but_rows = display_state.view;
  same_but_rows.first_row = v.first_row;
  const int scrolled_by = v == same_but_rows ? v.first_row - display_state.view.first_row : 0;
  if (v != display_state.view) {
    // A scroll changes what each terminal cell should show, and the encoder
    // redraws only the cells that differ; a new origin leaves cells outside
    // the area that only a clear blanks.
    if (v.top != display_state.view.top || v.left != display_state.view.left)
      display_state.painted.valid = false;
    display_state.view = v;
    display_state.caps.top = v.top;
    display_state.caps.left = v.left;
    display_state.shown_valid = false;
  }
  // Neighbouring cells mostly hold the same: the last one converted is
  // copied whole (not rebuilt field by field).
  video_cell last{};
  const screen_cell *last_cell = nullptr;  // in wanted, once one is converted
  bool last_to_fix = false;
  const bool cp437_only = !display_state.utf8_locale;
  auto convert = [&](const video_cell &cell, screen_cell *at) {
    if (last_cell != nullptr && cell == last) {
      *at = *last_cell;
    } else if (last_cell != nullptr && cell.attr == last.attr && cell.attr != 0) {
      // Text in one attribute: the look is the last one's, only the glyph
      // is new (attribute 0 is the one whose look depends on the glyph).
      *at = *last_cell;
      at->glyph = cell_glyph(cell.ch, cell.attr, display_state.depth);
      last_to_fix = needs_fixing(at->glyph, cp437_only);
      last = cell;
    } else {
      *at = shown_cell(cell.ch, cell.attr, display_state.depth);
      last_to_fix = needs_fixing(at->glyph, cp437_only);
      ready_colours(at->look);
      last = cell;
    }
    last_cell = at;
  };
  const bool every_cell = !display_state.shown_valid;
  // What is compared and kept in shown is the character as drawn, so a
  // masked cell's real character never reaches the terminal.
  static cell_mask masked;
  const bool masking = find_masked_cells(masked);
  static const uint8_t no_marks[screen_cols] = {};
  // The rows of wanted that changed, which alone are fixed for drawing again.
  bool row_changed[screen_rows] = {};
  bool cells_changed = false;
  for (int r = 0; r < v.rows; ++r) {
    const int sr = v.first_row + r;
    const std::size_t row_m = static_cast<std::size_t>(sr * screen_cols + v.first_col);
    const video_cell *video = video_base + row_m;
    video_cell *shown = display_state.shown + r * screen_cols;
    screen_cell *wanted = display_state.wanted.data() + r * screen_cols;
    const bool plain = !masking && std::memcmp(cell_marks + row_m, no_marks,
                                               static_cast<std::size_t>(v.cols)) == 0;
    // A row as it was costs one memcmp. A false difference (the cells'
    // padding) only costs the cell by cell test.
    if (!every_cell && plain &&
        std::memcmp(video, shown, static_cast<std::size_t>(v.cols) * sizeof(video_cell)) == 0)
      continue;
    bool changed = false, to_fix = false;
    // A row of one cell throughout, as a cleared screen has them, converted
    // once; a false difference here only costs the cell by cell way.
    if (every_cell && plain && v.cols > 1 &&
        std::memcmp(video + 1, video, static_cast<std::size_t>(v.cols - 1) * sizeof(video_cell)) ==
            0) {
      convert(video[0], wanted);
      fill_cells(wanted, v.cols);
      std::memcpy(shown, video, static_cast<std::size_t>(v.cols) * sizeof(video_cell));
      cells_changed = row_changed[r] = true;
      display_state.row_to_fix[r] = last_to_fix;
      continue;
    }
    // A whole row afresh: copied at once, each run of one cell converted once.
    if (every_cell && plain) {
      std::memcpy(shown, video, static_cast<std::size_t>(v.cols) * sizeof(video_cell));
      for (int c = 0; c < v.cols;) {
        convert(video[c], wanted + c);
        to_fix = to_fix || last_to_fix;
        const int end = run_end(video, c, v.cols);
        fill_cells(wanted + c, end - c);
        c = end;
      }
      cells_changed = row_changed[r] = true;
      display_state.row_to_fix[r] = to_fix;
      continue;
    }
    for (int c = 0; c < v.cols; ++c) {
      video_cell cell = video[c];
      if (!plain) {
        const std::size_t m = row_m + static_cast<std::size_t>(c);
        if (cell_marks[m] != 0)
          cell.ch = shown_code(sr, v.first_col + c);
        else if (masking && masked[m])
          cell.ch = masked_glyph;
      }
      if (!every_cell && shown[c] == cell) continue;
      changed = true;
      convert(cell, wanted + c);
      to_fix = to_fix || last_to_fix;
      shown[c] = cell;
    }
    if (!changed) continue;
    cells_changed = row_changed[r] = true;
    // Where only some cells changed the row keeps the others: its flag stays
    // set until the whole row is converted again.
    display_state.row_to_fix[r] = to_fix || (!every_cell && display_state.row_to_fix[r]);
  }
  display_state.shown_valid = true;

  display_state.out_bytes.clear();
  display_state.out_bytes.swap(display_state.out_prefix);
  const bool taking = !display_state.out_bytes.empty();  // the terminal taken in this write
  // A paint from scratch is a screenful: room for it once, not grown to it.
  if (!display_state.painted.valid) display_state.out_bytes.reserve(4096);
  if (taking) restore.shown = 1;
  if (scrolled_by != 0)
    scroll_area(display_state.caps, display_state.painted, display_state.wanted.data(), v.rows,
                v.cols, scrolled_by, display_state.out_bytes);
  if (!cursor_shown) append_visibility(0);
  if (!cells_changed && scrolled_by == 0 && display_state.painted.valid) {
    // Most refreshes (one on every public call's return) change no cell:
    // comparing the whole screen again would cost more than all the rest.
    move_cursor(display_state.caps, display_state.painted, cursor_row, cursor_col,
                display_state.out_bytes);
  } else {
    // Wide glyphs whole or not at all, and under a locale that is not UTF-8
    // only what the terminal can show; video memory keeps the characters.
    // Only changed rows are copied and fixed: the others are as the last
    // refresh left them (a new view or locale changes every row).
    // Where no row needs fixing wanted is drawn as it is (drawn left
    // behind, its rows copied when next needed).
    bool fixing = false;
    for (int r = 0; r < v.rows; ++r) fixing = fixing || display_state.row_to_fix[r];
    auto &drawn = display_state.drawn;
    for (int r = 0; r < v.rows; ++r) {
      if (!fixing) {
        display_state.drawn_behind[r] = display_state.drawn_behind[r] || row_changed[r];
        continue;
      }
      if (!row_changed[r] && !display_state.drawn_behind[r]) continue;
      display_state.drawn_behind[r] = false;
      const std::size_t first = static_cast<std::size_t>(r * screen_cols);
      std::memcpy(drawn.data() + first, display_state.wanted.data() + first,
                  static_cast<std::size_t>(v.cols) * sizeof(screen_cell));
      if (display_state.row_to_fix[r]) fix_wide_glyphs(drawn.data() + first, v.cols, cp437_only);
    }
    // A hidden cursor still goes to a list's bar, where screen readers look.
    paint(display_state.caps, display_state.painted,
          fixing ? drawn.data() : display_state.wanted.data(), v.rows, v.cols, cursor_row,
          cursor_col, display_state.out_bytes);
  }
  if (cursor_shown) {
    // Without a settable shape, "very visible" stands in for the insert
    // cursor's block.
    append_visibility(display_state.cursor_style == nullptr && lib.cursor.shape == 1 ? 2 : 1);
    if (display_state.cursor_style != nullptr) {
      // Underline for overtype, block for insert.
      int style = lib.cursor.shape == 1 ? 2 : 4;
      if (style != display_state.shown_style) {
        display_state.out_bytes += numeric_cap(display_state.cursor_style, style);
        display_state.shown_style = style;
      }
    }
  }
  // Nothing changed, nothing written.
  if (!display_state.out_bytes.empty())
    write_all(restore.tty_fd, display_state.out_bytes.data(), display_state.out_bytes.size());
  // Standard error is held while panels own the screen: from here, after
  // the write, which need not wait for it.
  if (taking && restore.held_stderr < 0) hold_stderr();
}

void display_bell() {
  // Left alone, the terminal rings on the program's own screen.
  if (!left_alone()) {
    ensure_taken();
    if (restore.active == 0) return;
  }
  const char *bel = cap_of(ti_bel);
  if (valid_cap(bel))
    send_cap(bel);
  else
    write_all(restore.tty_fd, "\a", 1);
}

void display_size(int &rows, int &cols) {
  rows = screen_rows;
  cols = screen_cols;
  if (restore.tty_fd < 0) return;  // rendering only
  winsize ws{};
  if (ioctl(restore.tty_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  } else {
    rows = display_state.caps.rows;
    cols = display_state.caps.cols;
  }
}

bool display_shown() { return restore.shown != 0; }

void display_release() {
  if (restore.active == 0) return;
  // Without an alternate screen the panels would stay on the one screen.
  if (!valid_cap(cap_of(ti_rmcup))) display_refresh();
  tcgetattr(restore.tty_fd, &display_state.program_modes);
  restore_at_exit();
  display_state.released = true;
}

void display_close() {
  display_state.released = false;
  if (restore.active == 0) return;
  restore_at_exit();
  // A stop or a new size after this is the program's own business.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  if (restore.tstp_was_default) sigaction(SIGTSTP, &dfl, nullptr);
  restore.suspended = 0;
  if (restore.winch_was_default) sigaction(SIGWINCH, &dfl, nullptr);
}

}  // namespace panel
