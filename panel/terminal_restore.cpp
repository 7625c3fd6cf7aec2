// The terminal display's way back (terminal_restore.h): the signal handlers
// that restore the terminal on every way out or stop, and standard error
// held aside while panels are shown. Nothing here includes terminfo.
#include "panel/terminal_restore.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace panel {

restore_state restore;

namespace {

// Every signal whose default action ends the process; the real-time ones
// are added when handlers are installed.
constexpr int fatal_signals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGSEGV, SIGABRT,
                                 SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP,   SIGSYS,  SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU,
                                 SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};

void on_fatal_signal(int sig) {
  restore_terminal();
  raise_with_default_action(sig);
}

// Ctrl+Z: the terminal given back, then stopped by the default action; on
// continuing, the main loop takes the terminal again and repaints.
void on_stop_signal(int sig) {
  const bool ours = restore.active != 0;
  const bool reading_raw = restore.reading_raw != 0;
  restore_terminal();
  struct sigaction dfl {};
  struct sigaction mine {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &set, nullptr);
  sigaction(sig, &mine, nullptr);
  if (ours) restore.suspended = 1;
  if (reading_raw) {
    // The read goes on after fg, as it began.
    tcgetattr(restore.tty_fd, &restore.before_read);
    tcsetattr(restore.tty_fd, TCSANOW, &restore.read_modes);
    restore.reading_raw = 1;
  }
  restore.continued = 1;
}

bool is_default(const struct sigaction &sa) {
  return (sa.sa_flags & SA_SIGINFO) == 0 && sa.sa_handler == SIG_DFL;
}

// Installs handler and reads the old action in one call, putting the old one
// back (a second call) only where the program had its own. Called with every
// signal blocked, so none arrives while the handler stands in for another.
bool install_over_default(int sig, const struct sigaction &sa) {
  struct sigaction old {};
  if (sigaction(sig, &sa, &old) != 0) return false;
  if (is_default(old)) return true;
  sigaction(sig, &old, nullptr);
  return false;
}

}  // namespace

void write_bounded(int fd, const char *p, std::size_t n) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  for (int waits = 0; n > 0 && waits < 10;) {
    ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN) break;
    pollfd pf{fd, POLLOUT, 0};
    poll(&pf, 1, 50);
    ++waits;
  }
  fcntl(fd, F_SETFL, flags);
}

// Standard error written to the screen would tear the panels apart, so it
// is kept aside while the panels own the terminal and shown afterwards.
void hold_stderr() {
  if (isatty(STDERR_FILENO) == 0) return;
  int fd = above_standard(memfd_create("panel-stderr", MFD_CLOEXEC));
  if (fd < 0) return;
  restore.real_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (restore.real_stderr < 0 || dup2(fd, STDERR_FILENO) < 0) {
    close(fd);
    if (restore.real_stderr >= 0) close(restore.real_stderr);
    restore.real_stderr = -1;
    return;
  }
  restore.held_stderr = fd;
}

// Async-signal-safe: only dup2, lseek, read, write and close.
void release_stderr() {
  if (restore.held_stderr < 0) return;
  dup2(restore.real_stderr, STDERR_FILENO);
  close(restore.real_stderr);
  restore.real_stderr = -1;
  char buf[1024];
  lseek(restore.held_stderr, 0, SEEK_SET);
  ssize_t n;
  while ((n = read(restore.held_stderr, buf, sizeof buf)) > 0)
    write_all(STDERR_FILENO, buf, static_cast<std::size_t>(n));
  close(restore.held_stderr);
  restore.held_stderr = -1;
}

// The one restore: attributes, cursor shown with the terminal's own shape,
// keypad off, main screen back, tty modes as found. Async-signal-safe, and
// idempotent so every way out can call it.
void restore_terminal() {
  if (restore.reading_raw != 0) {
    restore.reading_raw = 0;
    tcsetattr(restore.tty_fd, TCSANOW, &restore.before_read);
  }
  if (restore.active == 0) return;
  restore.active = 0;
  if (restore.shown != 0) write_bounded(restore.tty_fd, restore.reset_seq, restore.reset_len);
  restore.shown = 0;
  // Not TCSADRAIN: output the terminal never takes would block it for ever.
  tcsetattr(restore.tty_fd, TCSANOW, &restore.saved_modes);
  release_stderr();
}

// A signal the program ignores or handles itself stays its own.
void install_handlers() {
  sigset_t all, old_mask;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old_mask);
  struct sigaction fatal {};
  fatal.sa_handler = on_fatal_signal;
  sigfillset(&fatal.sa_mask);
  for (int sig : fatal_signals) install_over_default(sig, fatal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install_over_default(sig, fatal);
  // A new size wakes the key wait, which draws the screen again; the
  // program's reads carry on.
  struct sigaction winch {};
  winch.sa_handler = [](int) {};
  winch.sa_flags = SA_RESTART;
  sigemptyset(&winch.sa_mask);
  restore.winch_was_default = install_over_default(SIGWINCH, winch);
  struct sigaction stop {};
  stop.sa_handler = on_stop_signal;
  sigfillset(&stop.sa_mask);
  sigdelset(&stop.sa_mask, SIGCONT);
  restore.tstp_was_default = install_over_default(SIGTSTP, stop);
  struct sigaction cont {};
  cont.sa_handler = [](int) { restore.continued = 1; };
  sigemptyset(&cont.sa_mask);
  install_over_default(SIGCONT, cont);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

void restore_at_exit() {
  // A signal in the middle would find the terminal half restored.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  restore_terminal();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace panel
