// Small async-signal-safe POSIX helpers shared by the terminal display and
// the programs: writing a whole buffer, and ending a signal's handling with
// its default action. Header-only, so that code linked with either display
// uses them.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace panel {

// Writes all n bytes of p to fd, retrying after EINTR; false when a write
// fails or takes nothing.
inline bool write_all(int fd, const char *p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// From a handler of sig: the default action put back and sig raised again,
// unblocked, so that it ends the process as it would have without the
// handler.
inline void raise_with_default_action(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

}  // namespace panel
