// The terminal's compiled terminfo entry, found and read as ncurses finds
// and reads it: one open, one read, no copies. Standard capabilities by
// their fixed place in the entry, extended ones by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace panel {

// The places of the standard capabilities the library uses (terminfo's
// short names; the long ones are curses' macros).
enum ti_flag : int {
  ti_am = 1,
  ti_xenl = 4,
  ti_gn = 6,
  ti_hc = 7,
  ti_xon = 20,
  ti_npc = 25,
  ti_bce = 28,
};
enum ti_number : int {
  ti_cols = 0,
  ti_lines = 2,
  ti_pb = 5,
  ti_colors = 13,
};
enum ti_string : int {
  ti_bel = 1,
  ti_cr = 2,
  ti_csr = 3,
  ti_clear = 5,
  ti_el = 6,
  ti_hpa = 8,
  ti_cup = 10,
  ti_cud1 = 11,
  ti_civis = 13,
  ti_cub1 = 14,
  ti_cnorm = 16,
  ti_cuf1 = 17,
  ti_cvvis = 20,
  ti_blink = 26,
  ti_bold = 27,
  ti_smcup = 28,
  ti_rev = 34,
  ti_smul = 36,
  ti_ech = 37,
  ti_sgr0 = 39,
  ti_rmcup = 40,
  ti_rmir = 42,
  ti_flash = 45,
  ti_kdch1 = 59,
  ti_kcud1 = 61,
  ti_kf0 = 65,
  ti_kf1 = 66,
  ti_kf10 = 67,
  ti_kf2 = 68,  // to kf9 at 75
  ti_khome = 76,
  ti_kich1 = 77,
  ti_kcub1 = 79,
  ti_knp = 81,
  ti_kpp = 82,
  ti_kcuf1 = 83,
  ti_kcuu1 = 87,
  ti_rmkx = 88,
  ti_smkx = 89,
  ti_pad = 104,
  ti_indn = 109,
  ti_cuf = 112,
  ti_rin = 113,
  ti_ka1 = 139,
  ti_ka3 = 140,
  ti_kb2 = 141,
  ti_kc1 = 142,
  ti_kc3 = 143,
  ti_kcbt = 148,
  ti_kend = 164,
  ti_kent = 165,
  ti_kf11 = 216,  // to kf63 at 268
  ti_kf13 = 218,
  ti_kmous = 355,
  ti_setaf = 359,
  ti_setab = 360,
  ti_kbs = 55,
};

// How many standard capabilities of each kind there are.
constexpr int ti_flag_count = 44, ti_number_count = 39, ti_string_count = 414;

// Whether the standard string at place i is a key's (its name starts with k).
bool ti_is_key(int i);

// One compiled entry, held in the file's own bytes. Absent and cancelled
// capabilities alike read as false, -1 and null.
class terminfo {
 public:
  // Larger entries are not made: ncurses reads no more than this.
  static constexpr std::size_t max_size = 32768;

  // The file's bytes, checked throughout: false (and an empty entry) for
  // anything that is not a whole, sound compiled entry.
  bool parse(const void *bytes, std::size_t size);
  bool parsed() const { return valid_; }
  // The file at path read (in one read) and parsed in place.
  bool read_file(const char *path);

  // The file's bytes as read, where every string returned lies.
  const char *bytes() const { return data_; }
  std::size_t size() const { return size_; }

  // The names line ("xterm-256color|xterm with 256 colors").
  std::string_view names() const;

  bool flag(int i) const;
  int number(int i) const;
  const char *string(int i) const;

  // Extended capabilities: by name, and in the entry's order.
  bool ext_flag(std::string_view name) const;
  int ext_number(std::string_view name) const;
  const char *ext_string(std::string_view name) const;
  enum kind { flag_kind, number_kind, string_kind };
  int ext_count(kind k) const;
  const char *ext_name(kind k, int i) const;
  int ext_number_at(int i) const;
  bool ext_flag_at(int i) const;
  const char *ext_string_at(int i) const;

 private:
  bool check();
  int raw_short(std::size_t at) const;
  int raw_number(std::size_t at) const;
  bool string_in(int offset, std::size_t table, std::size_t table_size) const;

  char data_[max_size + 1];  // one byte more: a longer file is seen as one
  std::size_t size_ = 0;
  bool valid_ = false;
  int number_width_ = 2;
  std::size_t names_size_ = 0;
  std::size_t flags_at_ = 0, numbers_at_ = 0, offsets_at_ = 0, table_at_ = 0, table_size_ = 0;
  int flag_count_ = 0, number_count_ = 0, string_count_ = 0;
  // The extended section, where there is one.
  std::size_t ext_flags_at_ = 0, ext_numbers_at_ = 0, ext_offsets_at_ = 0, ext_table_at_ = 0,
              ext_table_size_ = 0, ext_names_at_ = 0;
  int ext_flag_count_ = 0, ext_number_count_ = 0, ext_string_count_ = 0;
};

enum class terminfo_found { yes, no_entry, no_database };

// The entry of terminal type name, looked for where ncurses looks: $TERMINFO,
// $HOME/.terminfo, $TERMINFO_DIRS (an empty element is the system's default
// directory), then the system's directories; in each under the name's first
// letter, and where none has it so, under that letter in hex. A damaged file
// is passed over as ncurses passes it over. no_database when none of the
// directories is there. The path read is given in path where asked for.
terminfo_found find_terminfo(const char *name, terminfo &into, std::string *path = nullptr);

// cap with its padding ("$<5>", "$<2*/>") as tputs sends it for one line
// affected: pad characters for each delay the terminal needs at the given
// output speed (a termios speed), none where the entry has no pad character.
void append_padded(std::string &out, const char *cap, const terminfo &entry, unsigned speed);

}  // namespace panel
