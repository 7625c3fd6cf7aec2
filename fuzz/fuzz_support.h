// Shared by the fuzz targets: fatal library errors become an exception the
// target catches (an expected outcome for bad input), and the library is put
// back to its start state after every input.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "panel/internal.h"
#include "panel/mem_display.h"

namespace fuzz {

struct library_error {
  int number;
};

inline void throw_error(int number, int, const char *) { throw library_error{number}; }

// The queue ran dry: end whatever loop is reading with Esc, which every
// response list the targets install holds.
inline void push_esc() { panel::mem::push_keys({PAN_KEY_ESC}); }

inline void start() {
  static bool once = false;
  if (!once) {
    once = true;
    panel::mem::reset();
    pan_init();
    panel::error_hook = throw_error;
  }
  panel::mem::clear_keys();
  panel::mem::set_on_empty(push_esc);
  pan_resp_keys(nullptr);
}

// Removes every panel; safe after an error inside pan_activate at depth 1.
inline void finish() {
  while (panel::lib.depth > 0) pan_destroy();
  pan_resp_keys(nullptr);
  pan_idle_func(nullptr);
}

// A panel file the loader opens by name whose bytes live in memory: a
// memfd, reached through a symlink NAME.pan -> /proc/self/fd/N made once in
// a scratch directory. Rewriting it per input costs two system calls and no
// disk write, where a real file under /tmp went through ext4's writeback on
// every truncate.
class memory_file {
 public:
  memory_file() {
    const char *tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                       "/panel-fuzz-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir_ = tmpl;
    fd_ = memfd_create("panel-fuzz-input", MFD_CLOEXEC);
    if (fd_ < 0) std::abort();
    name_ = dir_ + "/input";
    const std::string target = "/proc/self/fd/" + std::to_string(fd_);
    if (symlink(target.c_str(), (name_ + ".pan").c_str()) != 0) std::abort();
  }
  ~memory_file() {
    unlink((name_ + ".pan").c_str());
    rmdir(dir_.c_str());
    close(fd_);
  }
  memory_file(const memory_file &) = delete;
  memory_file &operator=(const memory_file &) = delete;

  // Makes the file hold exactly these bytes; returns the name for
  // pan_activate (without ".pan").
  const char *hold(const uint8_t *data, size_t size) {
    if (ftruncate(fd_, 0) != 0) std::abort();
    if (size > 0 && pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    return name_.c_str();
  }

 private:
  std::string dir_, name_;
  int fd_ = -1;
};

// The one memory file of a target, removed when the fuzzer exits.
inline memory_file &input_file() {
  static memory_file file;
  return file;
}

// A definition as a string: only a string with a line feed is one, so the
// input can never name a file to open.
inline std::string definition_string(const uint8_t *data, size_t size) {
  std::string def(reinterpret_cast<const char *>(data), size);
  def = def.substr(0, def.find('\0'));
  if (def.find('\n') == std::string::npos) def += '\n';
  return def;
}

// Two bytes per key, high byte first.
inline std::vector<uint16_t> keys_from(const uint8_t *data, size_t size) {
  std::vector<uint16_t> keys;
  for (size_t i = 0; i + 1 < size; i += 2)
    keys.push_back(static_cast<uint16_t>(data[i] << 8 | data[i + 1]));
  return keys;
}

}  // namespace fuzz
