// The terminal display's state, shared by its two terminfo-including files
// (terminal.cpp: set-up, modes and output; terminal_input.cpp: keys), as
// one record. Terminfo-free: only the two files' own types.
#pragma once

#include <termios.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "panel/display.h"
#include "panel/internal.h"
#include "panel/keys.h"
#include "panel/look.h"
#include "panel/paint.h"
#include "panel/terminfo.h"
#include "panel/view.h"

namespace panel {

constexpr int screen_cells = screen_rows * screen_cols;

// A terminfo string taking one number (a column, a count), each value
// formatted once: the encoder asks for the same few again and again while it
// weighs its moves.
struct cap_by_number {
  const char *cap = nullptr;
  number_form form;  // of cap, when it has the plainest form
  std::array<std::string, screen_cols + 1> done{};
  bool any_done = false;  // a start-up resets them all, none asked for yet
  void reset(const char *c);
  std::string operator()(int n);
};

// setaf or setab, taken apart once where it has one of the common forms:
// the general formatter costs a thousand instructions or so a colour, and
// start-up formats every colour the first panel shows.
struct colour_cap {
  const char *cap = nullptr;
  colour_form ranged;  // the 256-colour entries' form
  number_form plain;   // the 8-colour entries' form
  void reset(const char *c);
  std::string operator()(int n) const;
};

struct terminal_state {
  // Set-up and modes.
  colour_depth depth = colour_depth::mono;
  const char *cursor_style = nullptr;  // the Ss capability, when the terminal has it
  // setaf and setab, formatted into caps.fg and caps.bg the first time a
  // colour is drawn (most forms use a few of the 24); a set bit is formatted.
  colour_cap setaf, setab;
  int fg_count = 0;
  uint16_t fg_ready = 0;
  uint8_t bg_ready = 0;
  // Modes asked for beyond the panel screen and keypad mode (modified-key
  // reporting, bracketed paste, the mouse): sent whenever the terminal is taken, and undone by
  // the reset sequence on every way out.
  std::string modes_on;
  std::string modes_off;
  // Given back while no panel is shown; taken again when next needed.
  bool released = false;
  termios program_modes{};
  // The byte that was the interrupt character, delivered as lib.interrupt_key.
  int interrupt_byte = -1;
  int quit_byte = -1;  // likewise the quit character (Ctrl+\)

  // Key input.
  key_codes codes;
  int esc_delay_ms = 25;
  // How long a lone ESC waits for a sequence behind it. A terminal writes a
  // key's sequence at once, so a few milliseconds cover a split write.
  int lone_esc_ms = 5;
  std::optional<key_event> pushback;
  std::optional<uint16_t> ready_key;
  std::optional<mouse_report> mouse_waiting;  // behind a key_mouse_event in ready_key or just read
  bool in_paste = false;
  long long paste_seen_ms = 0;  // when the paste last brought something
  int errors_in_a_row = 0;
  // The size the program last heard of as a resize event: a size change
  // that a refresh found first still reaches the key loop.
  int reported_rows = 0, reported_cols = 0;

  // Output.
  term_caps caps;
  paint_state painted;
  unset_screen wanted;
  // Video memory as last turned into wanted (by cell of the view), so
  // unchanged cells cost nothing.
  video_cell shown[screen_cells];
  // wanted made safe to draw (fix_wide_glyphs), as the encoder gets it where
  // a row needs fixing.
  unset_screen drawn;
  // Rows of wanted that may hold what fix_wide_glyphs changes (needs_fixing).
  bool row_to_fix[screen_rows] = {};
  // Rows of drawn not copied from wanted since they changed: a refresh that
  // fixes no row paints wanted itself.
  bool drawn_behind[screen_rows] = {};
  char32_t key_char = 0;  // of the PAN_KEY_CHAR key decoded last
  bool utf8_locale = true;  // the user's locale writes UTF-8
  bool shown_valid = false;
  // The part of the screen the terminal shows (PANEL_PLACE chooses how a
  // larger terminal shows it).
  view_placement placement = view_placement::centred;
  view_place view;
  int shown_visibility = -1;  // 0 hidden, 1 normal, 2 very visible, as last sent
  int shown_style = -1;       // Ss value last sent
  std::string out_bytes;      // one refresh's output, sent in one write
  std::string out_prefix;     // sent ahead of the next refresh's output, in its write
  cap_by_number hpa_text, cuf_text, ech_text;
};
extern terminal_state display_state;

// The terminal was given back and no panel is shown: it stays the
// program's (normal screen, the program's modes) for bells, delays and key
// reads, until a panel is shown again.
inline bool left_alone() { return display_state.released && lib.depth == 0; }

// The terminal's terminfo entry, read when the display opens.
extern terminfo display_terminfo;

// A terminfo string that is there (tigetstr gives -1 for a non-string).
inline bool valid_cap(const char *s) { return s != nullptr && s != reinterpret_cast<char *>(-1); }

// terminal.cpp: a new size (everything drawn again); the terminal ours again
// if it should be, on every entry that draws or reads.
void handle_resize();
void ensure_taken();

// terminal_input.cpp: the terminal's key strings read and input state
// reset; both let go of.
void open_input();
void close_input();

}  // namespace panel
