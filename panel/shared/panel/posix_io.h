// Small async-signal-safe POSIX helpers shared by the terminal display and
// the programs: writing a whole buffer, and ending a signal's handling with
// its default action. Header-only, so that code linked with either display
// uses them.
#pragma once

#include <fcntl.h>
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

// fd itself when it is above 2, else a close-on-exec copy above 2 (fd is
// closed): a descriptor that took the number of a closed standard stream
// would receive what the program writes there, or lose itself to a dup2.
inline int above_standard(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

inline int open_above_standard(const char *path, int flags) {
  return above_standard(open(path, flags));
}

// Puts /dev/null, opened the wrong way round, on each closed standard
// descriptor: no file opened later takes its number, and using it still
// fails (EBADF) as on the closed one.
inline void hold_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int null_fd = open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (null_fd < 0) return;
    if (null_fd != fd) {
      dup2(null_fd, fd);  // without close-on-exec: a child finds it as closed as we did
      close(null_fd);
    } else {
      fcntl(fd, F_SETFD, 0);
    }
  }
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
