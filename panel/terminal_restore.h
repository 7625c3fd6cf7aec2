// The terminal display's way back: the state a signal handler may read to
// give the terminal back as it was found, the signal handlers, and standard
// error held aside while panels are shown. Curses-free and async-signal-safe.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>

#include "panel/posix_io.h"

namespace panel {

struct restore_state {
  int tty_fd = -1;
  termios saved_modes{};             // the tty modes as found
  volatile sig_atomic_t active = 0;  // the terminal is ours and needs restoring
  volatile sig_atomic_t shown = 0;   // the panel screen and modes were sent, and need undoing
  char reset_seq[512]{};             // sent on every way out (built by the display)
  std::size_t reset_len = 0;
  int held_stderr = -1;                 // where standard error goes while panels own the screen
  int real_stderr = -1;                 // the original standard error, while held
  volatile sig_atomic_t continued = 0;  // resumed after a stop: take the terminal again
  volatile sig_atomic_t suspended = 0;  // given back for a stop (Ctrl+Z)
  // A key read while no panel is shown runs with raw input for that read
  // alone: the tty's modes before it (given back after it and on every way
  // out) and the modes of the read (taken again after a stop).
  volatile sig_atomic_t reading_raw = 0;
  termios before_read{};
  termios read_modes{};
  bool tstp_was_default = false;
  bool winch_was_default = false;
};
extern restore_state restore;

// Waits at most about half a second for room, then gives up: the restore
// path must not hang on a terminal that has stopped reading.
void write_bounded(int fd, const char *p, std::size_t n);
void hold_stderr();
void release_stderr();
// The one restore: reset sequence, tty modes as found, standard error shown.
// Idempotent, so every way out can call it.
void restore_terminal();
// Installed when the terminal is taken. A signal the program ignores or
// handles itself stays its own.
void install_handlers();
// restore_terminal with every signal blocked, for atexit.
void restore_at_exit();

}  // namespace panel
