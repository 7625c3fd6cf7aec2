// The terminfo reader against ncurses: every entry on this machine read both
// ways, damaged files refused, the directories searched in ncurses' order,
// and padding as ncurses' tputs pads.
#include "panel/terminfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Last: curses defines macros (lines, bell, ...) that would mangle what is above.
#include <curses.h>
#include <term.h>
#include <termcap.h>

namespace {

namespace fs = std::filesystem;
using panel::terminfo;

// Gives the caller a fresh entry on the heap, so a capability left from an earlier parse can't
// answer for the one under test.
std::unique_ptr<terminfo> new_entry() { return std::make_unique<terminfo>(); }

// An environment variable set for one scope, and put back after it.
class scoped_env {
 public:
  // A null value unsets the variable, so a test can also ask for "not in the environment". The
  // calls go to the real process environment, which ncurses reads as well.
  scoped_env(const char *name, const char *value) : name_(name) {
    const char *old = std::getenv(name);
    // Copied before the change: the pointer getenv gives may stop being good once setenv or
    // unsetenv has run.
    if (old != nullptr) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Scopes nest: an inner object puts back what the outer one had set, as locals are destroyed in
  // reverse order.
  ~scoped_env() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  // A copy would restore the variable a second time, at the wrong moment.
  scoped_env(const scoped_env &) = delete;
  scoped_env &operator=(const scoped_env &) = delete;

 private:
  // Just the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char *name_;
  // Empty when the variable was not set, which is not the same as set to "": the first is put back
  // by unsetenv, the second by setenv.
  std::optional<std::string> old_;
};

// A scratch directory of the test's own, removed with what it holds.
class scratch_dir {
 public:
  scratch_dir() {
    // mkdtemp writes the final name over the six X's in place, so it needs a writable buffer and
    // not a literal.
    std::string t = (fs::temp_directory_path() / "terminfo_test.XXXXXX").string();
    path_ = mkdtemp(t.data());
  }
  ~scratch_dir() {
    // The error_code form doesn't throw for a file it can't remove, which matters in a destructor.
    std::error_code e;
    fs::remove_all(path_, e);
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

// The system's entries, each as its directory and file name.
struct entry_file {
  // dir is the database root, without the one-letter directory below it; the tests build that part
  // again from the first character of name.
  std::string dir, name;
};
// A name found under two roots is listed once for each, since the files may differ. Links to files
// count as regular files here, so aliases are listed too.
std::vector<entry_file> system_entries() {
  std::vector<entry_file> found;
  for (const char *dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    // With an error code a missing root gives an empty iteration instead of an exception, so a
    // machine needs just some of the three.
    std::error_code e;
    for (const auto &sub : fs::directory_iterator(dir, e)) {
      if (!sub.is_directory()) continue;
      for (const auto &f : fs::directory_iterator(sub.path(), e))
        if (f.is_regular_file()) found.push_back({dir, f.path().filename().string()});
    }
  }
  return found;
}

// Every capability of every entry on this machine, standard ones by their
// place and extended ones by name, as ncurses' setupterm gives them.
TEST(Terminfo, EveryEntryReadsAsNcursesReadsIt) {
  const auto entries = system_entries();
  // Without this floor a machine with no database would pass having compared nothing.
  ASSERT_GT(entries.size(), 10u) << "no terminfo database to compare with";
  auto t = new_entry();
  int compared = 0, extended = 0;
  // Not a terminal, and no size in the environment: setupterm's lines and
  // cols are then the entry's, or its last resort of 24 x 80.
  const int not_a_tty = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(not_a_tty, 0);
  scoped_env no_lines("LINES", nullptr), no_columns("COLUMNS", nullptr);
  for (const auto &[dir, name] : entries) {
    SCOPED_TRACE(dir + " " + name);
    // ncurses looks in TERMINFO first: it reads the same file.
    scoped_env env("TERMINFO", dir.c_str());
    // With a place for the error, setupterm returns ERR; given null it would print a message and
    // end the whole test program.
    int err = 0;
    if (setupterm(name.c_str(), not_a_tty, &err) != OK) {
      // Refused by ncurses: refused here too, but for the generic and the
      // printing terminals, which setupterm reads and turns away.
      if (t->read_file((dir + "/" + name[0] + "/" + name).c_str())) {
        EXPECT_TRUE(t->flag(panel::ti_gn) || t->flag(panel::ti_hc));
      }
      continue;
    }
    ASSERT_TRUE(t->read_file((dir + "/" + name[0] + "/" + name).c_str()));
    const std::string names(t->names());
    // longname is the part after the last '|'. With no '|' at all rfind gives npos, npos + 1 wraps
    // to 0, and the whole string is compared.
    EXPECT_EQ(names.substr(names.rfind('|') + 1), longname());
    for (int i = 0; i < panel::ti_flag_count; ++i)
      EXPECT_EQ(t->flag(i) ? 1 : 0, tigetflag(boolnames[i])) << boolnames[i];
    for (int i = 0; i < panel::ti_number_count; ++i) {
      // The reader says -1 for an absent number, while setupterm has filled in a missing size.
      // Just lines and cols are adjusted, and just when absent; a size the entry does give must
      // match as it stands.
      int want = t->number(i);
      if (want < 0 && i == panel::ti_lines) want = 24;
      if (want < 0 && i == panel::ti_cols) want = 80;
      EXPECT_EQ(want, tigetnum(numnames[i])) << numnames[i];
    }
    for (int i = 0; i < panel::ti_string_count; ++i) {
      const char *want = tigetstr(strnames[i]);
      const char *got = t->string(i);
      // tigetstr has two failure values: null for a capability the entry lacks, and (char *)-1 for
      // a name that is no string capability. The second would mean the name table itself is wrong,
      // so it ends the test.
      ASSERT_NE(want, reinterpret_cast<char *>(-1)) << strnames[i];
      EXPECT_EQ(got == nullptr, want == nullptr) << strnames[i];
      if (got != nullptr && want != nullptr) {
        EXPECT_STREQ(got, want) << strnames[i];
      }
    }
    // The extended ones, as many and in ncurses' order.
    const TERMTYPE &tt = *reinterpret_cast<const TERMTYPE *>(cur_term);
    ASSERT_EQ(t->ext_count(terminfo::flag_kind), tt.ext_Booleans);
    ASSERT_EQ(t->ext_count(terminfo::number_kind), tt.ext_Numbers);
    ASSERT_EQ(t->ext_count(terminfo::string_kind), tt.ext_Strings);
    // ext_Names is one array for the three kinds, flags first, then numbers, then strings. n
    // therefore runs on through the three loops while i starts again: with 2 flags and 1 number,
    // the first string has i = 0 and n = 3.
    int n = 0;
    for (int i = 0; i < tt.ext_Booleans; ++i, ++n) {
      ASSERT_STREQ(t->ext_name(terminfo::flag_kind, i), tt.ext_Names[n]);
      EXPECT_EQ(t->ext_flag(tt.ext_Names[n]) ? 1 : 0, tigetflag(tt.ext_Names[n])) << tt.ext_Names[n];
    }
    for (int i = 0; i < tt.ext_Numbers; ++i, ++n) {
      ASSERT_STREQ(t->ext_name(terminfo::number_kind, i), tt.ext_Names[n]);
      EXPECT_EQ(t->ext_number(tt.ext_Names[n]), tigetnum(tt.ext_Names[n])) << tt.ext_Names[n];
    }
    for (int i = 0; i < tt.ext_Strings; ++i, ++n) {
      ASSERT_STREQ(t->ext_name(terminfo::string_kind, i), tt.ext_Names[n]);
      const char *want = tigetstr(tt.ext_Names[n]);
      const char *got = t->ext_string(tt.ext_Names[n]);
      // The reader has a single answer, null, for absent, cancelled and wrong kind, so both of the
      // failure values of tigetstr are matched to it.
      EXPECT_EQ(got == nullptr, want == nullptr || want == reinterpret_cast<char *>(-1))
          << tt.ext_Names[n];
      if (got != nullptr && want != nullptr && want != reinterpret_cast<char *>(-1)) {
        EXPECT_STREQ(got, want) << tt.ext_Names[n];
      }
    }
    extended += n;
    ++compared;
    // Each successful setupterm allocates a new terminal; it is freed here, after the last use of
    // tt and of the strings ncurses handed out.
    del_curterm(cur_term);
  }
  close(not_a_tty);
  EXPECT_GT(compared, 10);
  EXPECT_GT(extended, 0) << "no entry had extended capabilities";
}

// The places the library names are those of ncurses, and the keys are the
// strings whose names start with k.
TEST(Terminfo, PlacesAreNcursesOnes) {
  using namespace panel;
  // The constants are indexes into the standard capability order. A wrong one would still read a
  // valid place, just another capability's, so each is checked against the name ncurses has at
  // that index.
  const std::pair<int, const char *> flags[] = {{ti_am, "am"},   {ti_xenl, "xenl"}, {ti_gn, "gn"},
                                                {ti_hc, "hc"},   {ti_xon, "xon"},   {ti_npc, "npc"},
                                                {ti_bce, "bce"}};
  for (const auto &[i, name] : flags) EXPECT_STREQ(boolnames[i], name);
  const std::pair<int, const char *> numbers[] = {
      {ti_cols, "cols"}, {ti_lines, "lines"}, {ti_pb, "pb"}, {ti_colors, "colors"}};
  for (const auto &[i, name] : numbers) EXPECT_STREQ(numnames[i], name);
  const std::pair<int, const char *> strings[] = {
      {ti_bel, "bel"},     {ti_cr, "cr"},       {ti_csr, "csr"},     {ti_clear, "clear"},
      {ti_el, "el"},       {ti_hpa, "hpa"},     {ti_cup, "cup"},     {ti_cud1, "cud1"},
      {ti_civis, "civis"}, {ti_cub1, "cub1"},   {ti_cnorm, "cnorm"}, {ti_cuf1, "cuf1"},
      {ti_cvvis, "cvvis"}, {ti_blink, "blink"}, {ti_bold, "bold"},   {ti_smcup, "smcup"},
      {ti_rev, "rev"},     {ti_smul, "smul"},   {ti_ech, "ech"},     {ti_sgr0, "sgr0"},
      {ti_rmcup, "rmcup"}, {ti_rmir, "rmir"},   {ti_flash, "flash"}, {ti_kdch1, "kdch1"},
      {ti_kcud1, "kcud1"}, {ti_kf0, "kf0"},     {ti_kf1, "kf1"},     {ti_kf10, "kf10"},
      {ti_kf2, "kf2"},     {ti_kf2 + 7, "kf9"}, {ti_khome, "khome"}, {ti_kich1, "kich1"},
      {ti_kcub1, "kcub1"}, {ti_knp, "knp"},     {ti_kpp, "kpp"},     {ti_kcuf1, "kcuf1"},
      {ti_kcuu1, "kcuu1"}, {ti_rmkx, "rmkx"},   {ti_smkx, "smkx"},   {ti_pad, "pad"},
      {ti_indn, "indn"},   {ti_cuf, "cuf"},     {ti_rin, "rin"},     {ti_ka1, "ka1"},
      {ti_ka3, "ka3"},     {ti_kb2, "kb2"},     {ti_kc1, "kc1"},     {ti_kc3, "kc3"},
      {ti_kcbt, "kcbt"},   {ti_kend, "kend"},   {ti_kent, "kent"},   {ti_kf11, "kf11"},
      {ti_kf11 + 52, "kf63"}, {ti_kf13, "kf13"}, {ti_kmous, "kmous"}, {ti_setaf, "setaf"},
      {ti_setab, "setab"}, {ti_kbs, "kbs"}};
  for (const auto &[i, name] : strings) EXPECT_STREQ(strnames[i], name);
  // Runs over the whole string table, not just the constants above, so a key missing from the
  // range ti_is_key accepts shows up too.
  for (int i = 0; i < ti_string_count; ++i) EXPECT_EQ(ti_is_key(i), strnames[i][0] == 'k') << strnames[i];
}

// A compiled entry written as tic writes one, to be damaged.
struct built {
  // The places below are byte offsets into this vector. They let a test damage one chosen field
  // without working out the layout again.
  std::vector<unsigned char> bytes;
  // Taken before the padding byte that may come ahead of the extended header, so ext_header_at can
  // be one higher. In an entry without extensions the three ext_ places stay 0.
  std::size_t legacy_end = 0;     // where the extended section starts
  std::size_t offsets_at = 0;     // the standard string offsets
  std::size_t table_at = 0;       // the standard string table
  std::size_t ext_header_at = 0;  // the extended header
  std::size_t ext_offsets_at = 0, ext_table_at = 0;
};

// The capabilities of an entry to compile.
struct entry_values {
  bool wide = false;  // 32-bit numbers
  std::string names = "test|a test terminal";
  // A value's place in the vector is its capability index; places past the end are simply not in
  // the file.
  std::vector<signed char> flags = {0, 1, 0, 0, 1};
  // -1 is the file's mark for an absent number and -2 for a cancelled one; the reader is expected
  // to report both as -1.
  std::vector<int> numbers = {80, -1, 24, -2};
  std::vector<std::optional<std::string>> strings = {std::nullopt, "\a", "\r", std::nullopt,
                                                     std::nullopt, "\033[H\033[2J"};
  // Extended: flags, numbers and strings with their names.
  std::vector<std::pair<std::string, signed char>> ext_flags = {{"AX", 1}, {"XT", 0}};
  std::vector<std::pair<std::string, int>> ext_numbers = {{"U8", 1}};
  std::vector<std::pair<std::string, std::optional<std::string>>> ext_strings = {
      {"BE", "\033[?2004h"}, {"Cr", std::nullopt}, {"Ss", "\033[%p1%d q"}};
};

// Low byte first, as the format has it on any machine. A negative value keeps its two's complement
// form: -1 is written as ff ff.
void put16(std::vector<unsigned char> &b, int v) {
  b.push_back(static_cast<unsigned char>(v & 0xff));
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}
// The low half comes first, then the high half: 16777216 (0x01000000) becomes 00 00 00 01. A
// narrow entry drops the high half, so its numbers must fit in 16 bits.
void put_number(std::vector<unsigned char> &b, int v, bool wide) {
  put16(b, v);
  if (wide) put16(b, v >> 16);
}
// Numbers and the extended header start on an even offset; a zero byte is put in when names and
// flags, or a string table, end on an odd one.
void even(std::vector<unsigned char> &b) {
  if (b.size() % 2 != 0) b.push_back(0);
}

// Lays the entry out front to back, noting places as it goes. The default narrow one has a 12-byte
// header, 21 bytes of names, 5 flags (38, already even), 4 numbers (46 = offsets_at), 6 offsets
// (58 = table_at) and 12 bytes of strings (70 = legacy_end).
built build(const entry_values &s) {
  built r;
  auto &b = r.bytes;
  std::string table;
  std::vector<int> offsets;
  for (const auto &v : s.strings) {
    // The offset is the table size before the string is added. The defaults give -1, 0, 2, -1, -1,
    // 4: "\a" and "\r" take two bytes each with their NUL.
    offsets.push_back(v ? static_cast<int>(table.size()) : -1);
    if (v) table += *v + '\0';
  }
  // The magic number tells the reader how wide the numbers are: 01036 for 32 bits, 0432 for 16.
  put16(b, s.wide ? 01036 : 0432);
  // The size counts the closing NUL, which is pushed after the names below.
  put16(b, static_cast<int>(s.names.size() + 1));
  put16(b, static_cast<int>(s.flags.size()));
  put16(b, static_cast<int>(s.numbers.size()));
  put16(b, static_cast<int>(s.strings.size()));
  put16(b, static_cast<int>(table.size()));
  b.insert(b.end(), s.names.begin(), s.names.end());
  b.push_back(0);
  for (signed char f : s.flags) b.push_back(static_cast<unsigned char>(f));
  even(b);
  for (int n : s.numbers) put_number(b, n, s.wide);
  r.offsets_at = b.size();
  for (int o : offsets) put16(b, o);
  r.table_at = b.size();
  b.insert(b.end(), table.begin(), table.end());
  r.legacy_end = b.size();
  // A file may end after its standard part, so with nothing extended no extended header is
  // written, not even one full of zeros.
  if (s.ext_flags.empty() && s.ext_numbers.empty() && s.ext_strings.empty()) return r;
  even(b);
  std::string values, names;
  std::vector<int> value_offsets, name_offsets;
  for (const auto &[name, v] : s.ext_strings) {
    value_offsets.push_back(v ? static_cast<int>(values.size()) : -1);
    if (v) values += *v + '\0';
  }
  // Name offsets count from the start of the names, not of the whole extended table: the first
  // name has offset 0 although the values stand before it.
  auto name = [&](const std::string &n) {
    name_offsets.push_back(static_cast<int>(names.size()));
    names += n + '\0';
  };
  // Names go in by kind in the order of the counts in the header; that order is all that ties a
  // name to its value.
  for (const auto &f : s.ext_flags) name(f.first);
  for (const auto &n : s.ext_numbers) name(n.first);
  for (const auto &v : s.ext_strings) name(v.first);
  r.ext_header_at = b.size();
  put16(b, static_cast<int>(s.ext_flags.size()));
  put16(b, static_cast<int>(s.ext_numbers.size()));
  put16(b, static_cast<int>(s.ext_strings.size()));
  // This count covers both lists of offsets. The default entry has 3 values and 6 names, so 9; an
  // absent value still takes a place, as -1.
  put16(b, static_cast<int>(value_offsets.size() + name_offsets.size()));
  put16(b, static_cast<int>(values.size() + names.size()));
  for (const auto &f : s.ext_flags) b.push_back(static_cast<unsigned char>(f.second));
  even(b);
  for (const auto &n : s.ext_numbers) put_number(b, n.second, s.wide);
  r.ext_offsets_at = b.size();
  for (int o : value_offsets) put16(b, o);
  for (int o : name_offsets) put16(b, o);
  r.ext_table_at = b.size();
  // Values before names: the reader finds where the names start from where the values end, so the
  // two can't change places.
  b.insert(b.end(), values.begin(), values.end());
  b.insert(b.end(), names.begin(), names.end());
  return r;
}

bool parses(const std::vector<unsigned char> &b) { return new_entry()->parse(b.data(), b.size()); }

TEST(Terminfo, BuiltEntryReadsBack) {
  for (bool wide : {false, true}) {
    entry_values s;
    s.wide = wide;
    // 2 to the 24th doesn't fit in 16 bits, so this number reads back just when the wide form is
    // taken as 32 bits.
    if (wide) s.numbers.push_back(16777216);
    const built b = build(s);
    auto t = new_entry();
    ASSERT_TRUE(t->parse(b.bytes.data(), b.bytes.size())) << wide;
    EXPECT_EQ(t->names(), "test|a test terminal");
    EXPECT_TRUE(t->flag(1));
    EXPECT_TRUE(t->flag(4));
    EXPECT_FALSE(t->flag(0));
    EXPECT_FALSE(t->flag(20)) << "past the entry's flags";
    EXPECT_EQ(t->number(0), 80);
    EXPECT_EQ(t->number(1), -1) << "absent";
    EXPECT_EQ(t->number(3), -1) << "cancelled";
    EXPECT_EQ(t->number(30), -1) << "past the entry's numbers";
    if (wide) {
      EXPECT_EQ(t->number(4), 16777216);
    }
    EXPECT_STREQ(t->string(panel::ti_bel), "\a");
    EXPECT_STREQ(t->string(panel::ti_clear), "\033[H\033[2J");
    EXPECT_EQ(t->string(0), nullptr);
    EXPECT_EQ(t->string(panel::ti_cup), nullptr) << "past the entry's strings";
    EXPECT_TRUE(t->ext_flag("AX"));
    EXPECT_FALSE(t->ext_flag("XT"));
    EXPECT_FALSE(t->ext_flag("U8")) << "a number, not a flag";
    EXPECT_EQ(t->ext_number("U8"), 1);
    EXPECT_STREQ(t->ext_string("BE"), "\033[?2004h");
    EXPECT_STREQ(t->ext_string("Ss"), "\033[%p1%d q");
    EXPECT_EQ(t->ext_string("Cr"), nullptr);
    EXPECT_EQ(t->ext_string("kUP5"), nullptr);
  }
}

// Every length the file could be cut to: refused while the standard part is
// cut, read without extensions while only their header is, refused again
// while the rest of the extensions is.
TEST(Terminfo, EveryTruncationIsRefusedOrWhole) {
  // For this entry the standard part ends at 70, where the extended header also starts, and the
  // file at 139. So lengths 0 to 69 are refused, 70 to 79 read without extensions, 80 to 138 are
  // refused and 139 is whole.
  const built b = build(entry_values{});
  const std::size_t ext_start = b.ext_header_at;
  for (std::size_t n = 0; n <= b.bytes.size(); ++n) {
    auto t = new_entry();
    const bool ok = t->parse(b.bytes.data(), n);
    if (n < b.legacy_end)
      EXPECT_FALSE(ok) << n;
    else if (n < ext_start + 10)
      EXPECT_TRUE(ok && t->ext_count(terminfo::string_kind) == 0) << n;
    else if (n < b.bytes.size())
      EXPECT_FALSE(ok) << n;
    else
      EXPECT_TRUE(ok && t->ext_string("BE") != nullptr) << n;
  }
}

TEST(Terminfo, DamagedFilesAreRefused) {
  const built good = build(entry_values{});
  // Overwrites a 16-bit field in place. The length stays the same, so each case tests the one
  // field it names.
  auto set16 = [](std::vector<unsigned char> &b, std::size_t at, int v) {
    b[at] = static_cast<unsigned char>(v & 0xff);
    b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
  };
  const std::size_t ext = good.ext_header_at;
  const struct {
    const char *what;
    std::function<void(std::vector<unsigned char> &)> damage;
  } cases[] = {
      {"a wrong magic", [&](auto &b) { set16(b, 0, 0433); }},
      {"negative names size", [&](auto &b) { set16(b, 2, -1); }},
      {"names past the end", [&](auto &b) { set16(b, 2, 0x7fff); }},
      {"names without their NUL", [&](auto &b) { b[12 + 20] = 'x'; }},
      {"negative flag count", [&](auto &b) { set16(b, 4, -5); }},
      {"more flags than terminfo has", [&](auto &b) { set16(b, 4, 45); }},
      {"more numbers than terminfo has", [&](auto &b) { set16(b, 6, 40); }},
      {"a huge string count", [&](auto &b) { set16(b, 8, 0x7fff); }},
      {"negative table size", [&](auto &b) { set16(b, 10, -3); }},
      {"a table past the end", [&](auto &b) { set16(b, 10, 0x7000); }},
      {"a string offset past the table", [&](auto &b) { set16(b, good.offsets_at + 2, 200); }},
      {"a string offset at the table's end",
       [&](auto &b) { set16(b, good.offsets_at + 2, static_cast<int>(good.legacy_end - good.table_at)); }},
      {"a negative string offset", [&](auto &b) { set16(b, good.offsets_at + 2, -3); }},
      {"a string table without its NUL", [&](auto &b) { b[good.legacy_end - 1] = 'J'; }},
      {"negative extended counts", [&](auto &b) { set16(b, ext + 2, -1); }},
      {"huge extended counts", [&](auto &b) { set16(b, ext, 0x7fff); }},
      {"an extended table past the end", [&](auto &b) { set16(b, ext + 8, 0x7fff); }},
      {"an extended value past its table", [&](auto &b) { set16(b, good.ext_offsets_at, 0x1000); }},
      {"an extended name past its table",
       [&](auto &b) { set16(b, good.ext_offsets_at + 2 * 3, 0x1000); }},
      {"an extended name absent", [&](auto &b) { set16(b, good.ext_offsets_at + 2 * 3, -1); }},
      {"an extended table without its NUL", [&](auto &b) { b.back() = 'x'; }},
      {"an extended name empty", [&](auto &b) {
         // The first name ("AX") made empty.
         const std::size_t names_at = b.size() - std::string("AX\0XT\0U8\0BE\0Cr\0Ss\0", 18).size();
         // The six names of three bytes each are the last 18 bytes of the file. Putting a NUL over
         // the 'A' makes the first name end at once while the other offsets stay valid.
         b[names_at] = '\0';
       }},
  };
  // The undamaged entry must parse first, or the refusals below would prove nothing.
  ASSERT_TRUE(parses(good.bytes));
  for (const auto &c : cases) {
    auto b = good.bytes;
    c.damage(b);
    EXPECT_FALSE(parses(b)) << c.what;
  }
  // Longer than ncurses would read.
  std::vector<unsigned char> big = good.bytes;
  // The good entry stays whole at the front and zero bytes follow it, up to one byte over the
  // limit.
  big.resize(terminfo::max_size + 1);
  EXPECT_FALSE(parses(big));
}

// Where the search looks, in the order it looks, with a scratch entry that
// names the directory it was put in.
TEST(Terminfo, SearchOrder) {
  scratch_dir scratch;
  const std::string root = scratch.path();
  // Writes a small entry to root/dir/sub/name. The label becomes its last alias, so names() later
  // tells which of several files of the same name was read.
  auto put = [&](const std::string &dir, const std::string &sub, const std::string &name,
                 const std::string &label, bool damaged = false) {
    entry_values s;
    s.names = name + "|" + label;
    built b = build(s);
    // Twenty bytes are the 12-byte header and the first 8 of the names, so the file exists but
    // can't be parsed.
    if (damaged) b.bytes.resize(20);
    fs::create_directories(root + "/" + dir + "/" + sub);
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before anything searches for it.
    std::ofstream(root + "/" + dir + "/" + sub + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char *>(b.bytes.data()), static_cast<std::streamsize>(b.bytes.size()));
  };
  // ti-a: TERMINFO's, home, TERMINFO_DIRS's first element and last.
  put("a", "z", "zz-both", "a");
  put("b", "z", "zz-both", "b");
  put("home/.terminfo", "z", "zz-home", "home");
  put("b", "z", "zz-home", "b");
  put("c", "z", "zz-last", "c");
  put("b", "7a", "zz-hex", "b-hex");
  put("c", "z", "zz-hex", "c");
  put("c", "7a", "zz-hex-only", "c-hex");
  put("b", "z", "zz-forms", "b-letter");
  put("b", "7a", "zz-forms", "b-hex");
  put("a", "z", "zz-damaged", "a", true);
  put("b", "z", "zz-damaged", "b");
  put("a", "x", "xterm", "ours");
  scoped_env terminfo_env("TERMINFO", (root + "/a").c_str());
  scoped_env home("HOME", (root + "/home").c_str());
  // The empty element stands for the system's default directory.
  scoped_env dirs("TERMINFO_DIRS", (root + "/b::" + root + "/c").c_str());
  const struct {
    const char *name, *label;
  } cases[] = {
      // A letter directory anywhere wins over a hex one before it.
      {"zz-both", "a"},      {"zz-home", "home"},      {"zz-last", "c"}, {"zz-hex", "c"},
      {"zz-hex-only", "c-hex"}, {"zz-forms", "b-letter"}, {"zz-damaged", "b"}, {"xterm", "ours"},
  };
  // zz-hex is in b under 7a, the hex code of 'z', and in c under z, and c wins though b comes
  // first. zz-damaged is cut short in a, so the search must go on to b and not stop at the first
  // file it finds.
  for (const auto &c : cases) {
    auto t = new_entry();
    std::string path;
    ASSERT_EQ(panel::find_terminfo(c.name, *t, &path), panel::terminfo_found::yes) << c.name;
    EXPECT_EQ(t->names(), std::string(c.name) + "|" + c.label) << path;
  }
  auto t = new_entry();
  EXPECT_EQ(panel::find_terminfo("zz-nowhere", *t), panel::terminfo_found::no_entry);
  // A failed search must leave the entry unparsed, so a caller can't take its capabilities for
  // real ones.
  EXPECT_FALSE(t->parsed());
  // Pasted into dir/first letter/name, the last of these would be a/./../a/z/zz-both, a file that
  // does exist here. It must still be refused: a name is a name, not a path.
  for (const char *bad : {"", ".", "..", "z/zz-both", "../a/z/zz-both"})
    EXPECT_EQ(panel::find_terminfo(bad, *t), panel::terminfo_found::no_entry) << bad;
  // The system's entries are found after the user's directories.
  {
    // These hide the outer values until the block ends, so neither the scratch TERMINFO nor
    // TERMINFO_DIRS can supply the entry.
    scoped_env none("TERMINFO", nullptr);
    scoped_env no_dirs("TERMINFO_DIRS", nullptr);
    const auto entries = system_entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(panel::find_terminfo(entries.front().name.c_str(), *t), panel::terminfo_found::yes);
  }
}

// Padding as ncurses' tputs pads on a terminal with a screen: a delay needs
// the speed to reach pb, xon makes only mandatory ones count (the bell's
// too); pad characters are pad's, and npc sends none.
TEST(Terminfo, PaddingIsAsTputsPads) {
  scratch_dir scratch;
  const struct {
    const char *name;
    std::vector<std::pair<int, signed char>> flags;
    std::vector<std::pair<int, int>> numbers;
    std::optional<std::string> pad;
  } terminals[] = {
      {"pt-plain", {}, {}, std::nullopt},
      {"pt-xon", {{panel::ti_xon, 1}}, {}, std::nullopt},
      {"pt-pb", {}, {{panel::ti_pb, 19200}}, std::nullopt},
      {"pt-pb0", {}, {{panel::ti_pb, 0}}, std::nullopt},
      {"pt-pad", {}, {{panel::ti_pb, 1200}}, std::string("\177")},
      {"pt-npc", {{panel::ti_npc, 1}}, {}, std::nullopt},
  };
  for (const auto &term : terminals) {
    entry_values s;
    s.names = std::string(term.name) + "|padding test";
    // Flags and numbers are given their full standard length, all off or absent, so that any
    // capability index can be set directly.
    s.flags.assign(panel::ti_flag_count, 0);
    for (const auto &[i, v] : term.flags) s.flags[static_cast<std::size_t>(i)] = v;
    s.numbers.assign(panel::ti_number_count, -1);
    s.numbers[panel::ti_cols] = 80;
    s.numbers[panel::ti_lines] = 24;
    for (const auto &[i, v] : term.numbers) s.numbers[static_cast<std::size_t>(i)] = v;
    // Long enough for pad to be the last string. An absent pad means NUL is the pad character;
    // pt-pad uses "\177" instead, so the choice of character shows in the output.
    s.strings.assign(panel::ti_pad + 1, std::nullopt);
    s.strings[panel::ti_cup] = "\033[%i%p1%d;%p2%dH";
    s.strings[panel::ti_bel] = "\a$<20>";  // sent below as any string is
    s.strings[panel::ti_clear] = "\033[H\033[2J";
    s.strings[panel::ti_pad] = term.pad;
    const built b = build(s);
    fs::create_directories(scratch.path() + "/p");
    std::ofstream(scratch.path() + "/p/" + term.name, std::ios::binary)
        .write(reinterpret_cast<const char *>(b.bytes.data()), static_cast<std::streamsize>(b.bytes.size()));
  }
  scoped_env terminfo_env("TERMINFO", scratch.path().c_str());
  // Besides plain delays: '/' marks a mandatory one, '*' one that grows with the lines affected,
  // and there are fractions, a zero, two in a row, malformed or unclosed ones that must come out
  // as ncurses has them, and leading digits outside any "$<".
  const char *const caps[] = {"a$<5>b",  "a$<5/>b", "$<1.5>x",  "$<.5/>", "$<0>y",  "a$<5*>b",
                              "$<x>",    "$<5",     "$$<5>",    "a$",     "$<3>$<4/>z",
                              "$<12.34*/>e", "50x", "$<5x>w", "\a$<20>"};
  const speed_t speeds[] = {B0, B300, B1200, B9600, B19200, B38400, B115200};
  for (const auto &term : terminals) {
    FILE *out = std::fopen("/dev/null", "w");
    FILE *in = std::fopen("/dev/null", "r");
    // newterm loads the entry into the global state tputs works from, so it must come before the
    // tputs calls below and again for each terminal.
    SCREEN *screen = newterm(term.name, out, in);
    ASSERT_NE(screen, nullptr) << term.name;
    auto t = new_entry();
    ASSERT_EQ(panel::find_terminfo(term.name, *t), panel::terminfo_found::yes);
    for (speed_t speed : speeds) {
      // tputs takes the line speed from this global, as a termios code such as B9600 and not as
      // the number 9600. append_padded is handed the same code.
      ospeed = static_cast<short>(speed);
      for (const char *cap : caps) {
        // tputs takes a plain function pointer, so the lambda can't capture; it can reach this
        // string because it is static. Being static it also keeps its text between rounds, hence
        // the clear.
        static std::string sent;
        sent.clear();
        // One line affected, so "$<5*>" asks for the same delay as "$<5>"; append_padded has no
        // such count to be given.
        tputs(cap, 1, [](int c) {
          sent += static_cast<char>(c);
          return c;
        });
        std::string ours;
        panel::append_padded(ours, cap, *t, speed);
        EXPECT_EQ(ours, sent) << term.name << " " << cap << " at speed " << speed;
      }
    }
    // The order matters: endwin may still write to out, and delscreen lets go of a screen that
    // holds both streams, so they are closed last.
    endwin();
    delscreen(screen);
    std::fclose(out);
    std::fclose(in);
  }
}

}  // namespace
