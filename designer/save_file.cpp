// The durable file write of a save: the definition goes into a temporary
// file beside the target, synced and renamed over it (the directory synced
// too), or into the target itself where no temporary can stand in for it;
// a save killed half-way leaves no temporary behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "designer/save.h"
#include "panel/posix_io.h"

using namespace panel;

namespace designer::saving {

namespace {

// The file written: state.panel_file with its symbolic links followed, so a save
// through a link reaches the linked file and leaves the link in place.
char write_path[PATH_MAX] = "";
mode_t target_mode = 0;

// Normally the definition goes into a temporary file beside the target,
// renamed over it once complete. Its name is kept where a signal handler
// may read it: a save killed half-way removes it on the way out.
char temp_path[PATH_MAX + 8] = "";
volatile sig_atomic_t temp_live = 0;

constexpr int guarded_signals[] = {SIGTERM, SIGHUP,  SIGINT, SIGQUIT,
                                   SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
struct sigaction previous_actions[sizeof guarded_signals / sizeof guarded_signals[0]];

// Removes the temporary file, then hands the signal on to whoever had it
// before (the library restores the terminal and re-raises); a default
// action is re-raised here.
void on_guarded_signal(int sig, siginfo_t *info, void *context) {
  if (temp_live != 0) unlink(temp_path);
  temp_live = 0;
  for (std::size_t i = 0; i < sizeof guarded_signals / sizeof guarded_signals[0]; ++i) {
    if (guarded_signals[i] != sig) continue;
    const struct sigaction &prev = previous_actions[i];
    if ((prev.sa_flags & SA_SIGINFO) != 0 && prev.sa_sigaction != nullptr) {
      prev.sa_sigaction(sig, info, context);
      return;
    }
    if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
      prev.sa_handler(sig);
      return;
    }
  }
  raise_with_default_action(sig);
}

// Installed at the first save, after the library has put in its own
// handlers, which are then chained to. A signal the program ignores stays
// ignored.
void guard_temp_file() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (std::size_t i = 0; i < sizeof guarded_signals / sizeof guarded_signals[0]; ++i) {
    struct sigaction &prev = previous_actions[i];
    if (sigaction(guarded_signals[i], nullptr, &prev) != 0) continue;
    if ((prev.sa_flags & SA_SIGINFO) == 0 && prev.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_sigaction = on_guarded_signal;
    sa.sa_flags = SA_SIGINFO;
    sigfillset(&sa.sa_mask);
    sigaction(guarded_signals[i], &sa, nullptr);
  }
}

void remove_temp() {
  if (temp_live != 0) unlink(temp_path);
  temp_live = 0;
}

// Follows the symbolic links of name into out; false on a loop or a name
// too long.
bool follow_links(const char *name, char *out, std::size_t size) {
  if (std::snprintf(out, size, "%s", name) >= static_cast<int>(size)) return false;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    const ssize_t n = readlink(out, link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    if (link[0] == '/') {
      if (std::snprintf(out, size, "%s", link) >= static_cast<int>(size)) return false;
      continue;
    }
    // A relative link is relative to the directory that holds it.
    const char *slash = std::strrchr(out, '/');
    const std::size_t dir = slash == nullptr ? 0 : static_cast<std::size_t>(slash - out) + 1;
    if (dir + static_cast<std::size_t>(n) >= size) return false;
    std::memmove(out + dir, link, static_cast<std::size_t>(n) + 1);
  }
  return false;
}

// Makes a rename durable: the directory entry is synced as well.
void sync_directory(const char *path) {
  char dir[PATH_MAX];
  const char *slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::strcpy(dir, ".");
  } else {
    const std::size_t n = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    std::memcpy(dir, path, n);
    dir[n] = '\0';
  }
  const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool open_target(save_target &t) {
  // A control character typed into the name (Ctrl+J, say) would make the
  // reload after a move take the name for a whole definition.
  for (const char *p = state.panel_name; *p != '\0'; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return false;
  if (!follow_links(state.panel_file, write_path, sizeof write_path)) return false;
  // Nonblocking, so that a FIFO of that name cannot hang the designer.
  const int existing = open(write_path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (existing >= 0) {
    if (fstat(existing, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(existing);
      return false;
    }
    target_mode = st.st_mode & 07777;
  } else {
    if (errno != ENOENT) return false;
    const mode_t mask = umask(0);
    umask(mask);
    target_mode = 0666 & ~mask;
  }

  // Other names of a hard-linked file must see the new text too.
  if (existing < 0 || st.st_nlink == 1) {
    guard_temp_file();
    int fd = -1;
    if (std::snprintf(temp_path, sizeof temp_path, "%s.XXXXXX", write_path) <
        static_cast<int>(sizeof temp_path)) {
      // A signal between the file's creation and temp_live would leave it
      // behind: the guarded signals wait until the handler knows of it.
      sigset_t hold, old;
      sigemptyset(&hold);
      for (int sig : guarded_signals) sigaddset(&hold, sig);
      sigprocmask(SIG_BLOCK, &hold, &old);
      fd = mkstemp(temp_path);
      if (fd >= 0) temp_live = 1;
      sigprocmask(SIG_SETMASK, &old, nullptr);
    }
    struct stat made {};
    // The renamed file must keep the old one's owner and group.
    const bool owner_kept =
        fd >= 0 &&
        (existing < 0 ||
         (fstat(fd, &made) == 0 && made.st_uid == st.st_uid && made.st_gid == st.st_gid) ||
         fchown(fd, st.st_uid, st.st_gid) == 0);
    if (owner_kept) {
      if (existing >= 0) close(existing);
      t.fd = fd;
      t.in_place = false;
      return true;
    }
    if (fd >= 0) close(fd);
    remove_temp();
  }
  if (existing < 0) return false;
  fcntl(existing, F_SETFL, fcntl(existing, F_GETFL) & ~O_NONBLOCK);
  t.fd = existing;
  t.in_place = true;
  return true;
}

void close_target(save_target &t) {
  if (t.fd >= 0) close(t.fd);
  t.fd = -1;
  remove_temp();
}

bool write_target(save_target &t) {
  const int fd = t.fd;
  t.fd = -1;
  if (t.in_place) {
    // Termination signals wait until the file is whole again; SIGKILL and
    // a crash cannot be held off.
    sigset_t hold, old;
    sigemptyset(&hold);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&hold, sig);
    sigprocmask(SIG_BLOCK, &hold, &old);
    // Room for the whole new text first: a disk that fills up half-way
    // through the write would leave the old text overwritten and the new
    // one cut. Reserving never changes the bytes already there.
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (ok && posix_fallocate(fd, 0, static_cast<off_t>(definition.size())) != 0) {
      ftruncate(fd, st.st_size);  // a reservation that failed part-way may have grown it
      ok = false;
    }
    ok = ok && write_all(fd, definition.data(), definition.size());
    ok = ok && ftruncate(fd, static_cast<off_t>(definition.size())) == 0;
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return ok;
  }
  bool ok = write_all(fd, definition.data(), definition.size());
  ok = ok && fchmod(fd, target_mode) == 0;
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temp_path, write_path) == 0;
  if (!ok) {
    remove_temp();
    return false;
  }
  temp_live = 0;
  sync_directory(write_path);
  return true;
}

}  // namespace designer::saving
