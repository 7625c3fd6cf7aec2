// Screen, keyboard and error services: video memory and its cells, the
// cursor, reading keys with the idle function, sound, delays and the fatal
// error report. The library state lives here too.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "panel/cp437.h"
#include "panel/display.h"
#include "panel/internal.h"
#include "panel/keys.h"
#include "panel/start.h"

namespace panel {

namespace {
video_cell video_memory[screen_rows * screen_cols];
}

const char *const error_texts[] = {
    "",
    "Video must be in 80 column text mode",
    "First screen position must be a tag symbol",
    "Tag table is full",
    "Invalid panel variable name",
    "Invalid attribute character",
    "Panel file not found",
    "Out of memory",
    "Too many panel fields",
    "Invalid tag symbol",
    "Panel is not active",
    "Undefined field name",
    "Sound duration is too long",
    "Panel file is empty or invalid",
    "Invalid background attribute",
    "Invalid panel size",
    "Application abort",
    "Panel file name too long",
    "Null pointer argument",
    "pan_init has not been called",
    "Invalid or unmappable UTF-8 in a definition",
    "Check or skip line too long",
    "Invalid check rule",
    "Invalid number in a check rule",
    "Invalid pattern in a check rule",
    "Check rule names no field",
    "Invalid skip key",
};
const int error_count = static_cast<int>(std::size(error_texts));
static_assert(std::size(error_texts) == err_bad_skip_key + 1, "a text for the last error number");

video_cell *video_base = video_memory;
library_state lib;
void (*error_hook)(int number, int line, const char *detail) = nullptr;

static inline video_cell *cell(int row, int col) { return video_base + row * screen_cols + col; }

// Controls are kept as the glyphs the screen shows for them.
static inline char32_t stored(char32_t ch) {
  return ch < 0x20 || ch == 0x7F ? cp437_unicode[ch] : ch;
}

uint8_t cell_marks[screen_rows * screen_cols];

void set_marked(int row, int col, bool on) { cell_marks[row * screen_cols + col] = on ? 1 : 0; }
bool is_marked(int row, int col) { return cell_marks[row * screen_cols + col] != 0; }
char32_t shown_code(int row, int col) {
  return is_marked(row, col) ? cp437_code(marker_glyph) : get_code(row, col);
}

void put_code_cell(int row, int col, char32_t ch, uint8_t attr) {
  *cell(row, col) = {stored(ch), attr};
}
void put_code(int row, int col, char32_t ch) { cell(row, col)->ch = stored(ch); }
char32_t get_code(int row, int col) { return cell(row, col)->ch; }

void put_cell(int row, int col, uint8_t ch, uint8_t attr) {
  *cell(row, col) = {cp437_code(ch), attr};
}
void put_char(int row, int col, uint8_t ch) { cell(row, col)->ch = cp437_code(ch); }
uint8_t get_char(int row, int col) { return cp437_byte(cell(row, col)->ch); }
uint8_t get_attr(int row, int col) { return cell(row, col)->attr; }

void set_cursor(int row, int col) {
  if (row < 0 || col < 0) {
    // Parked just below the screen, which hides it.
    lib.cursor.row = screen_rows;
    lib.cursor.col = 0;
  } else {
    lib.cursor.row = static_cast<int16_t>(row);
    lib.cursor.col = static_cast<int16_t>(col);
  }
}

void set_cursor_shape(int shape) { lib.cursor.shape = static_cast<int16_t>(shape == 1 ? 1 : 0); }

void fill_window(int top, int left, int bottom, int right, uint8_t attr) {
  if (top > bottom || left > right) return;
  const std::size_t n = static_cast<std::size_t>(right - left + 1);
  // One row filled, the others copied from it: a whole-screen fill is part
  // of every panel's activation.
  video_cell *first = cell(top, left);
  std::fill_n(first, n, video_cell{U' ', attr});
  for (int r = top + 1; r <= bottom; ++r) std::memcpy(cell(r, left), first, n * sizeof *first);
  for (int r = top; r <= bottom; ++r) std::memset(cell_marks + r * screen_cols + left, 0, n);
}

shown_on_return::~shown_on_return() {
  if (--lib.screen_calls == 0 && lib.started) display_refresh();
}

void clear_screen() {
  fill_window(0, 0, screen_rows - 1, screen_cols - 1, 0x07);
  set_cursor(0, 0);
  set_cursor_shape(0);
}

namespace {

// Sleeps until the monotonic clock reaches start + hundredths.
void sleep_hundredths(const timespec &start, int hundredths) {
  timespec until = start;
  long long ns = static_cast<long long>(until.tv_nsec) + hundredths * 10'000'000LL;
  until.tv_sec += static_cast<time_t>(ns / 1'000'000'000LL);
  until.tv_nsec = static_cast<long>(ns % 1'000'000'000LL);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace

input_event get_input(const char *call) {
  // There would be no terminal to read from: the wait would never end.
  if (!lib.started) pan_error(err_not_started, 0, call);
  for (;;) {
    // Keys already waiting (a paste, key repeat) are taken first: the
    // screen is brought up to date once before a wait, not once a key.
    if (!display_key_ready(0)) display_refresh();
    // Read afresh every turn: the idle function may remove itself, install
    // another, or activate a panel (which clears it).
    for (void (*idle)() = lib.active.idle; idle != nullptr && !display_key_ready(0);
         idle = lib.active.idle) {
      idle();
      display_refresh();
      if (display_key_ready(10)) break;
    }
    input_event e{display_read_key(), false, {}};
    if (e.key == PAN_KEY_CHAR) {
      lib.key_char = display_key_char();
      if (!lib.text_utf8) {
        // Code page 437 text: the character's byte, or refused.
        const int b = unicode_to_cp437(lib.key_char);
        e.key = b > 0 && b != 0x08 && b != 0x09 && b != 0x0A && b != 0x0D && b != 0x1B
                    ? static_cast<uint16_t>(b)
                    : key_no_cp437;
      }
    }
    if (e.key == key_resize_event) {
      if (lib.resize_key) return {PAN_KEY_RESIZE, false, {}};
      continue;
    }
    if (e.key != key_mouse_event) return e;
    e.is_mouse = display_take_mouse(e.mouse);
    if (e.is_mouse) return e;
  }
}

bool try_init(char *failure, std::size_t size) {
  lib.resp_keys = default_resp_keys;
  // Nothing is shown yet: no cursor either, until a panel places it.
  if (!lib.started) set_cursor(-1, -1);
  display_caps caps{};
  if (!display_open(caps)) {
    if (size > 0) std::snprintf(failure, size, "%s", caps.failure);
    return false;
  }
  lib.started = true;
  lib.colour_adapter = caps.colour ? 1 : 0;
  return true;
}

}  // namespace panel

using namespace panel;

extern "C" {

void pan_init(void) {
  char failure[sizeof display_caps{}.failure];
  if (!try_init(failure, sizeof failure)) pan_error(err_video, 0, failure);
}

uint16_t pan_get_key(void) {
  for (;;) {
    input_event e = get_input();
    if (!e.is_mouse) return e.key;
  }
}

void pan_terminal_size(int *rows, int *cols) {
  require(rows, "pan_terminal_size: rows");
  require(cols, "pan_terminal_size: cols");
  if (!lib.started) pan_error(err_not_started, 0, "pan_terminal_size");
  display_size(*rows, *cols);
}

void pan_idle_func(void (*func)(void)) { lib.active.idle = func; }

void pan_text_encoding(int encoding) { lib.text_utf8 = encoding == PAN_TEXT_UTF8; }

uint32_t pan_key_char(void) { return lib.key_char; }

void pan_sound(int frequency, int hundredths) {
  // The speaker could not play below 19 Hz either; such a tone is silent
  // but still takes its time.
  if (frequency >= 19) display_bell();
  pan_delay(hundredths);
}

void pan_delay(int hundredths) {
  if (hundredths >= 6000) pan_error(err_duration, 0, "");
  if (lib.started) display_refresh();
  if (hundredths <= 0) return;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  sleep_hundredths(start, hundredths);
}

void pan_error(int number, int line, const char *detail) {
  if (error_hook != nullptr) error_hook(number, line, detail);
  static bool reporting = false;
  if (!reporting) {
    reporting = true;
    clear_screen();
    if (lib.started) {
      // A terminal that never showed a panel is left as it is: taking its
      // screen only to clear it would flash.
      if (display_shown()) display_refresh();
      display_close();
    }
  }
  const char *text = number >= 0 && number < error_count ? error_texts[number] : "Unknown error";
  // A terminal gets the bell and the CR after each line end; a file or a
  // pipe gets plain lines, as logs expect.
  const bool to_terminal = isatty(STDERR_FILENO) != 0;
  const char *const end = to_terminal ? "\n\r" : "\n";
  std::fprintf(stderr, "%sPAN%03d %s", to_terminal ? "\a" : "", number, text);
  if (line != 0)
    std::fprintf(stderr, " Line #%d%s", line, end);
  else
    std::fputs(end, stderr);
  // Text taken from a file is shown with its control characters as '?', so
  // a hostile file cannot send escape sequences to the terminal; text from a
  // UTF-8 definition is shown in UTF-8 again. Any other detail may quote a
  // name from the command line: shown with the same care.
  auto as_read = [](std::string_view cp437) {
    std::string safe;
    for (char ch : cp437) {
      auto c = static_cast<unsigned char>(ch);
      bool control = (c < 0x20 && c != '\n') || c == 0x7F;  // a detail may end its line
      safe += control ? '?' : ch;
    }
    return lib.reading_utf8 ? utf8_from_cp437(safe) : safe;
  };
  if (detail != nullptr && detail[0] != '\0')
    std::fprintf(stderr, "%s%s", as_read(detail).c_str(), end);
  if (lib.loading.path != nullptr) {
    // Where the mistake is.
    std::fprintf(stderr, "%s:%d: ", printable_text(lib.loading.path).c_str(), lib.loading.line);
    if (lib.loading.text == nullptr) {
      std::fputs("(end of file)", stderr);
    } else {
      std::string_view line_text = lib.loading.text;
      std::fputs(as_read(line_text.substr(0, line_text.find('\n'))).c_str(), stderr);
    }
    std::fputs(end, stderr);
  }
  std::fflush(stderr);
  std::exit(lib.error_status);
}

int pan_colour_display(void) { return lib.colour_adapter != 0 ? 1 : 0; }

void pan_error_status(int status) { lib.error_status = status >= 1 && status <= 255 ? status : 1; }

}  // extern "C"
