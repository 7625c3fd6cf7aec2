// Compiled terminfo entries: found, read and checked without ncurses'
// setupterm, which copies the whole entry into allocated tables and probes
// every directory first. The format is ncurses' (term(5)): a header of six
// little-endian shorts, the names, the booleans, the numbers (16-bit, or
// 32-bit under the second magic), the string offsets and their table; then,
// optionally, the extended section with its own counts, values and names.
#include "panel/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace panel {

namespace {

constexpr int magic_16 = 0432, magic_32 = 01036;

// The directories this system's ncurses searches after the user's (as
// `infocmp -D` lists them); its default, which an empty element of
// TERMINFO_DIRS stands for, is the first.
constexpr const char *system_dirs[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// The standard key strings' places, as runs [from, to).
constexpr int key_runs[][2] = {{55, 88}, {139, 144}, {148, 149}, {158, 215}, {216, 269}, {355, 356}};

}  // namespace

bool ti_is_key(int i) {
  for (const auto &run : key_runs)
    if (i >= run[0] && i < run[1]) return true;
  return false;
}

int terminfo::raw_short(std::size_t at) const {
  const auto *b = reinterpret_cast<const unsigned char *>(data_ + at);
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

int terminfo::raw_number(std::size_t at) const {
  if (number_width_ == 2) return raw_short(at);
  const auto *b = reinterpret_cast<const unsigned char *>(data_ + at);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// An offset into a table: absent or cancelled (negative -1 and -2), or a
// string that ends inside the table. A table that ends in a NUL holds an end
// for every string in it.
bool terminfo::string_in(int offset, std::size_t table, std::size_t table_size) const {
  if (offset == -1 || offset == -2) return true;
  if (offset < 0 || static_cast<std::size_t>(offset) >= table_size) return false;
  if (data_[table + table_size - 1] == '\0') return true;
  return std::memchr(data_ + table + offset, '\0', table_size - static_cast<std::size_t>(offset)) !=
         nullptr;
}

bool terminfo::parse(const void *bytes, std::size_t size) {
  valid_ = false;
  size_ = 0;
  if (size > max_size) return false;
  if (size > 0) std::memcpy(data_, bytes, size);
  size_ = size;
  valid_ = check();
  if (!valid_) size_ = 0;
  return valid_;
}

// Every count, size and offset checked against the file before anything is
// read through it.
bool terminfo::check() {
  ext_flag_count_ = ext_number_count_ = ext_string_count_ = 0;
  if (size_ < 12) return false;
  const int magic = raw_short(0);
  if (magic != magic_16 && magic != magic_32) return false;
  number_width_ = magic == magic_32 ? 4 : 2;
  const int names = raw_short(2), flags = raw_short(4), numbers = raw_short(6),
            strings = raw_short(8), table = raw_short(10);
  if (names <= 0 || flags < 0 || numbers < 0 || strings < 0 || table < 0 ||
      flags > ti_flag_count || numbers > ti_number_count || strings > ti_string_count)
    return false;
  std::size_t at = 12;
  auto take = [&](std::size_t n) {
    if (n > size_ - at) return false;
    at += n;
    return true;
  };
  auto even = [&] {
    if (at % 2 != 0 && at < size_) ++at;
  };
  names_size_ = static_cast<std::size_t>(names);
  if (!take(names_size_) || data_[at - 1] != '\0') return false;
  flags_at_ = at;
  if (!take(static_cast<std::size_t>(flags))) return false;
  even();
  numbers_at_ = at;
  if (!take(static_cast<std::size_t>(numbers) * static_cast<std::size_t>(number_width_)))
    return false;
  offsets_at_ = at;
  if (!take(static_cast<std::size_t>(strings) * 2)) return false;
  table_at_ = at;
  table_size_ = static_cast<std::size_t>(table);
  if (!take(table_size_)) return false;
  flag_count_ = flags;
  number_count_ = numbers;
  string_count_ = strings;
  for (int i = 0; i < strings; ++i)
    if (!string_in(raw_short(offsets_at_ + 2 * static_cast<std::size_t>(i)), table_at_, table_size_))
      return false;

  // The extended section: present where its header follows and says
  // anything (ncurses' reading of it).
  even();
  if (size_ - at < 10) return true;
  const int ext[5] = {raw_short(at), raw_short(at + 2), raw_short(at + 4), raw_short(at + 6),
                      raw_short(at + 8)};
  if (ext[0] <= 0 && ext[1] <= 0 && ext[2] <= 0 && ext[3] <= 0 && ext[4] <= 0) return true;
  for (int v : ext)
    if (v < 0) return false;
  at += 10;
  const int eflags = ext[0], enumbers = ext[1], estrings = ext[2], etable = ext[4];
  ext_flags_at_ = at;
  if (!take(static_cast<std::size_t>(eflags))) return false;
  even();
  ext_numbers_at_ = at;
  if (!take(static_cast<std::size_t>(enumbers) * static_cast<std::size_t>(number_width_)))
    return false;
  ext_offsets_at_ = at;
  // The values' offsets, then one name's for every extended capability.
  const std::size_t offsets = static_cast<std::size_t>(estrings) +
                              static_cast<std::size_t>(eflags + enumbers + estrings);
  if (!take(offsets * 2)) return false;
  ext_table_at_ = at;
  ext_table_size_ = static_cast<std::size_t>(etable);
  if (!take(ext_table_size_)) return false;
  // The names follow the values in the table.
  std::size_t values_end = 0;
  for (int i = 0; i < estrings; ++i) {
    const int o = raw_short(ext_offsets_at_ + 2 * static_cast<std::size_t>(i));
    if (!string_in(o, ext_table_at_, ext_table_size_)) return false;
    if (o >= 0) values_end += std::strlen(data_ + ext_table_at_ + o) + 1;
  }
  if (values_end > ext_table_size_) return false;
  ext_names_at_ = ext_table_at_ + values_end;
  const std::size_t names_size = ext_table_size_ - values_end;
  const int name_count = eflags + enumbers + estrings;
  for (int i = 0; i < name_count; ++i) {
    const int o = raw_short(ext_offsets_at_ + 2 * static_cast<std::size_t>(estrings + i));
    // Every capability has a name.
    if (o < 0 || !string_in(o, ext_names_at_, names_size) || data_[ext_names_at_ + o] == '\0')
      return false;
  }
  ext_flag_count_ = eflags;
  ext_number_count_ = enumbers;
  ext_string_count_ = estrings;
  return true;
}

std::string_view terminfo::names() const {
  if (!valid_) return {};
  return {data_ + 12, std::strlen(data_ + 12)};
}

bool terminfo::flag(int i) const {
  return valid_ && i >= 0 && i < flag_count_ && data_[flags_at_ + static_cast<std::size_t>(i)] == 1;
}

int terminfo::number(int i) const {
  if (!valid_ || i < 0 || i >= number_count_) return -1;
  const int n = raw_number(numbers_at_ + static_cast<std::size_t>(i * number_width_));
  return n >= 0 ? n : -1;
}

const char *terminfo::string(int i) const {
  if (!valid_ || i < 0 || i >= string_count_) return nullptr;
  const int o = raw_short(offsets_at_ + 2 * static_cast<std::size_t>(i));
  return o >= 0 ? data_ + table_at_ + o : nullptr;
}

int terminfo::ext_count(kind k) const {
  if (!valid_) return 0;
  return k == flag_kind ? ext_flag_count_ : k == number_kind ? ext_number_count_ : ext_string_count_;
}

const char *terminfo::ext_name(kind k, int i) const {
  if (i < 0 || i >= ext_count(k)) return nullptr;
  const int before = k == flag_kind ? 0 : k == number_kind ? ext_flag_count_ : ext_flag_count_ + ext_number_count_;
  const std::size_t slot = static_cast<std::size_t>(ext_string_count_ + before + i);
  return data_ + ext_names_at_ + raw_short(ext_offsets_at_ + 2 * slot);
}

bool terminfo::ext_flag_at(int i) const {
  return i >= 0 && i < ext_count(flag_kind) && data_[ext_flags_at_ + static_cast<std::size_t>(i)] == 1;
}

int terminfo::ext_number_at(int i) const {
  if (i < 0 || i >= ext_count(number_kind)) return -1;
  const int n = raw_number(ext_numbers_at_ + static_cast<std::size_t>(i * number_width_));
  return n >= 0 ? n : -1;
}

const char *terminfo::ext_string_at(int i) const {
  if (i < 0 || i >= ext_count(string_kind)) return nullptr;
  const int o = raw_short(ext_offsets_at_ + 2 * static_cast<std::size_t>(i));
  return o >= 0 ? data_ + ext_table_at_ + o : nullptr;
}

namespace {
int find_ext(const terminfo &t, terminfo::kind k, std::string_view name) {
  for (int i = 0; i < t.ext_count(k); ++i)
    if (name == t.ext_name(k, i)) return i;
  return -1;
}
}  // namespace

bool terminfo::ext_flag(std::string_view name) const {
  return ext_flag_at(find_ext(*this, flag_kind, name));
}
int terminfo::ext_number(std::string_view name) const {
  return ext_number_at(find_ext(*this, number_kind, name));
}
const char *terminfo::ext_string(std::string_view name) const {
  return ext_string_at(find_ext(*this, string_kind, name));
}

// One read: ncurses reads no more either, and a longer file fails the check.
// A FIFO or a device never blocks the open.
bool terminfo::read_file(const char *path) {
  valid_ = false;
  size_ = 0;
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  ssize_t n;
  do n = read(fd, data_, sizeof data_);
  while (n < 0 && errno == EINTR);
  close(fd);
  if (n <= 0 || static_cast<std::size_t>(n) > max_size) return false;
  size_ = static_cast<std::size_t>(n);
  valid_ = check();
  if (!valid_) size_ = 0;
  return valid_;
}

terminfo_found find_terminfo(const char *name, terminfo &into, std::string *path) {
  into.parse(nullptr, 0);
  // ncurses refuses these names before it looks anywhere.
  if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0 ||
      std::strcmp(name, "..") == 0 || std::strchr(name, '/') != nullptr ||
      std::strlen(name) > 512)
    return terminfo_found::no_entry;
  // Where the program runs with other rights than its user's, the user's
  // directories are not trusted (secure_getenv costs no system call).
  const char *env_dir = secure_getenv("TERMINFO");
  const char *home = secure_getenv("HOME");
  const char *env_dirs = secure_getenv("TERMINFO_DIRS");
  const char first = name[0];
  static const char hex[] = "0123456789abcdef";
  const char hex_dir[3] = {hex[(static_cast<unsigned char>(first) >> 4) & 15],
                           hex[static_cast<unsigned char>(first) & 15], '\0'};
  std::string file;
  auto try_dir = [&](std::string_view dir, bool hex_form) {
    file.assign(dir);
    file += '/';
    if (hex_form)
      file += hex_dir;
    else
      file += first;
    file += '/';
    file += name;
    if (!into.read_file(file.c_str())) return false;
    if (path != nullptr) *path = file;
    return true;
  };
  // The directories in ncurses' order, each visited by f until it says done.
  auto each_dir = [&](auto &&f) {
    if (env_dir != nullptr && env_dir[0] != '\0' && f(std::string_view(env_dir))) return true;
    if (home != nullptr && f(std::string(home) + "/.terminfo")) return true;
    if (env_dirs != nullptr && env_dirs[0] != '\0') {
      std::string_view list = env_dirs;
      for (;;) {
        const std::size_t colon = list.find(':');
        const std::string_view dir = list.substr(0, colon);
        if (f(dir.empty() ? std::string_view(system_dirs[0]) : dir)) return true;
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
      }
    }
    for (const char *dir : system_dirs)
      if (f(std::string_view(dir))) return true;
    return false;
  };
  // ncurses here keeps entries under the letter, and only a database made
  // on a file system that ignores case under its hex digits: those are
  // looked at where no directory has the entry under its letter, so the
  // entry ncurses would read is the one read, at no cost of more probes.
  for (bool hex_form : {false, true})
    if (each_dir([&](std::string_view dir) { return try_dir(dir, hex_form); }))
      return terminfo_found::yes;
  into.parse(nullptr, 0);
  // Not found: ncurses says "no database" only where no directory is there.
  const bool some_dir = each_dir([](std::string_view dir) {
    struct stat st {};
    return stat(std::string(dir).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  });
  return some_dir ? terminfo_found::no_entry : terminfo_found::no_database;
}

namespace {

// A termios speed in bits per second.
long speed_bps(unsigned speed) {
  static const struct {
    speed_t code;
    long bps;
  } speeds[] = {
      {B0, 0},           {B50, 50},           {B75, 75},           {B110, 110},
      {B134, 134},       {B150, 150},         {B200, 200},         {B300, 300},
      {B600, 600},       {B1200, 1200},       {B1800, 1800},       {B2400, 2400},
      {B4800, 4800},     {B9600, 9600},       {B19200, 19200},     {B38400, 38400},
      {B57600, 57600},   {B115200, 115200},   {B230400, 230400},   {B460800, 460800},
      {B500000, 500000}, {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000},
      {B1152000, 1152000}, {B1500000, 1500000}, {B2000000, 2000000}, {B2500000, 2500000},
      {B3000000, 3000000}, {B3500000, 3500000}, {B4000000, 4000000},
  };
  for (const auto &s : speeds)
    if (s.code == speed) return s.bps;
  return 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void append_padded(std::string &out, const char *cap, const terminfo &entry, unsigned speed) {
  if (cap == nullptr) return;
  const long bps = speed_bps(speed);
  const int pb = entry.number(ti_pb);
  // An absent pb pads at every speed, a pb of 0 at none.
  const bool normal = !entry.flag(ti_xon) && pb != 0 && bps >= pb;
  const char *pad = entry.string(ti_pad);
  const char pad_char = pad != nullptr ? pad[0] : '\0';
  const bool can_pad = !entry.flag(ti_npc);
  for (const char *s = cap; *s != '\0'; ++s) {
    if (s[0] != '$') {
      out += *s;
      continue;
    }
    // A '$' that starts no delay goes out with the character after it.
    if (s[1] != '<') {
      out += *s;
      if (s[1] == '\0') break;
      out += *++s;
      continue;
    }
    // Not a delay: "$<" stays as it is.
    if ((!is_digit(s[2]) && s[2] != '.') || std::strchr(s + 2, '>') == nullptr) {
      out += "$<";
      ++s;
      continue;
    }
    s += 2;
    long tenths = 0;
    // A damaged entry's delay is held to what a real terminal could ask.
    constexpr long most_tenths = 100000;
    for (; is_digit(*s); ++s) tenths = std::min(tenths * 10 + (*s - '0'), most_tenths);
    tenths *= 10;
    if (*s == '.') {
      ++s;
      if (is_digit(*s)) tenths += *s++ - '0';
      while (is_digit(*s)) ++s;
    }
    tenths = std::min(tenths, most_tenths);
    bool mandatory = false;
    for (; *s == '*' || *s == '/'; ++s)
      if (*s == '/') mandatory = true;  // '*' is per line affected: one here
    if (tenths > 0 && (normal || mandatory) && can_pad)
      out.append(static_cast<std::size_t>(tenths / 10 * bps / 9000), pad_char);
    // What ends the delay (its '>') is passed over with it.
    if (*s == '\0') break;
  }
}

}  // namespace panel
