// strafo: turns the panel file NAME.pan into the header NAME.h, which defines
// the same panel as one string ("char *NAME =", one string line per panel
// line, ";"), ready for pan_activate. Stands alone: links nothing of the library.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "panel/info_option.h"
#include "panel/text.h"

namespace {

// At most 84 characters per read, as a text-mode fgets of 85 would give.
constexpr std::size_t piece_size = 84;

char fn_pan[80];  // "%.60s.pan": 60 characters of the name, ".pan" and the terminator fit
char fn_h[80];
char buffer[4 * piece_size];  // one piece of a panel line: UTF-8 takes up to 4 bytes a character
char line[4 * sizeof buffer + 1];  // the piece escaped
FILE *source;                      // the panel file
FILE *header;

// An octal escape is four characters for one.
static_assert(sizeof line >= 4 * sizeof buffer + 1);

// A panel file that begins with the UTF-8 byte-order mark is UTF-8.
constexpr char utf8_mark[] = "\xEF\xBB\xBF";

// Panel files are read in text mode (text_mode_getc). The translation sits
// under the stream, so the 84 characters of a read are counted after it, as
// a text-mode read counts them.
ssize_t text_read(void *cookie, char *out, size_t size) {
  FILE *raw = static_cast<FILE *>(cookie);
  if (std::ferror(raw) != 0) return -1;  // an error persists: never read on after it
  size_t n = 0;
  while (n < size) {
    const int c = panel::text_mode_getc(raw);
    if (c == EOF) break;
    out[n++] = static_cast<char>(c);
  }
  if (n == 0 && std::ferror(raw) != 0) return -1;
  return static_cast<ssize_t>(n);
}

int text_close(void *cookie) { return std::fclose(static_cast<FILE *>(cookie)); }

// Opens `name` for reading in text mode; null when it cannot be opened.
// Opening never blocks: a FIFO would wait for a writer. `special` is set
// for a FIFO, socket or device (a directory fails at its first read).
FILE *open_text(const char *name, bool &special) {
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  special = fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE *raw = fdopen(fd, "r");
  if (raw == nullptr) {
    close(fd);
    return nullptr;
  }
  cookie_io_functions_t io{};
  io.read = text_read;
  io.close = text_close;
  FILE *stream = fopencookie(raw, "r", io);
  if (stream == nullptr) std::fclose(raw);
  return stream;
}

// Bytes read ahead of the pieces: those the look for the mark took when
// there was none, or the one that began a piece's 85th character.
int held[3];
int held_count = 0;

int next_byte() {
  if (held_count > 0) {
    const int c = held[0];
    --held_count;
    for (int i = 0; i < held_count; ++i) held[i] = held[i + 1];
    return c;
  }
  return std::getc(source);
}

void hold(int c) {
  for (int i = held_count; i > 0; --i) held[i] = held[i - 1];
  held[0] = c;
  ++held_count;
}

// Whether the panel file begins with the mark, which is taken off then.
bool read_mark() {
  int n = 0;
  while (n < 3) {
    const int c = std::getc(source);
    if (c == EOF) break;
    held[n++] = c;
    if (static_cast<char>(c) != utf8_mark[n - 1]) break;
  }
  held_count = n;
  if (n == 3 && static_cast<char>(held[2]) == utf8_mark[2]) {
    held_count = 0;
    return true;
  }
  return false;
}

// Reads the next piece into buffer: up to and including a line feed, or 84
// characters, or what is left. Its length, 0 at the end of the file. Counted,
// not terminated, so a NUL byte in a line is carried like any other. In code
// page 437 a character is a byte; in UTF-8 it is a lead byte and the
// continuation bytes after it (at most 4 bytes in all), so a piece never
// cuts a character.
std::size_t read_piece(bool utf8) {
  std::size_t n = 0;
  std::size_t chars = 0;
  int bytes_in_char = 0;
  for (;;) {
    const int c = next_byte();
    if (c == EOF) break;
    const bool continues = utf8 && (c & 0xC0) == 0x80 && bytes_in_char > 0 && bytes_in_char < 4;
    if (continues) {
      ++bytes_in_char;
    } else {
      if (chars == piece_size) {
        hold(c);
        break;
      }
      ++chars;
      bytes_in_char = 1;
    }
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return n;
}

// Copies the piece to `dst` as the inside of a C string literal that gives
// back exactly these bytes under every compiler and -std mode: a backslash
// before each backslash and double quote, control characters but tab as
// three-digit octal escapes (no digit after them can extend one), and the
// second ? of each ?? as \? (no trigraph can form). Everything else,
// the code page 437 bytes of frames among it, is copied as it is.
void convert(const char *src, std::size_t n, char *dst) {
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(src[i]);
    if (c == '\\' || c == '"' || (c == '?' && i > 0 && src[i - 1] == '?')) {
      *dst++ = '\\';
      *dst++ = static_cast<char>(c);
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      *dst++ = '\\';
      *dst++ = static_cast<char>('0' + (c >> 6));
      *dst++ = static_cast<char>('0' + ((c >> 3) & 7));
      *dst++ = static_cast<char>('0' + (c & 7));
    } else {
      *dst++ = static_cast<char>(c);
    }
  }
  *dst = '\0';
}

constexpr char help_text[] =
    "Usage:  strafo <panel file name>\n"
    "Converts NAME.pan into the C header NAME.h, which defines char *NAME\n"
    "holding the panel definition as one string for pan_activate.\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n";

// The variable the header defines needs a name a compiler takes: an
// identifier, and no keyword of C or C++.
bool c_identifier(const char *name) {
  // Each word between blanks; an identifier holds none, so no part of one matches.
  static const char keywords[] =
      " alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t"
      " char16_t char32_t class compl concept const consteval constexpr constinit const_cast"
      " continue co_await co_return co_yield decltype default delete do double dynamic_cast else"
      " enum explicit export extern false float for friend goto if inline int long mutable"
      " namespace new noexcept not not_eq nullptr operator or or_eq private protected public"
      " register reinterpret_cast requires restrict return short signed sizeof static"
      " static_assert static_cast struct switch template this thread_local throw true try typedef"
      " typeid typename typeof typeof_unqual union unsigned using virtual void volatile wchar_t"
      " while xor xor_eq _Alignas _Alignof _Atomic _BitInt _Bool _Complex _Decimal128 _Decimal32"
      " _Decimal64 _Generic _Imaginary _Noreturn _Static_assert _Thread_local ";
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name[0])) return false;
  for (const char *p = name + 1; *p != '\0'; ++p)
    if (!letter(*p) && !(*p >= '0' && *p <= '9')) return false;
  const std::string word = " " + std::string(name) + " ";
  return std::strstr(keywords, word.c_str()) == nullptr;
}

// The header could not be written in full: a header cut short would still
// compile and hide the lost lines, so a plain file of that name goes. What a
// link points at is not ours to remove.
int header_failed() {
  std::printf("Unable to write %s.\n", fn_h);
  struct stat st {};
  if (lstat(fn_h, &st) == 0 && S_ISREG(st.st_mode)) std::remove(fn_h);
  return -1;  // 255 to the parent
}

}  // namespace

int main(int argc, char **argv) {
  // Panel names are C identifiers, so a first argument with a leading '-' is
  // an option, never a panel.
  if (argc > 1 && argv[1][0] == '-')
    return panel::answer_info_option(argv[1], help_text, "strafo " PANEL_VERSION "\n");
  if (argc < 2) {
    std::printf("Usage:  strafo <panel file name>\n");
    return 1;
  }
  // The argument is only ever a value of a format, never the format itself,
  // and it names the only file written.
  std::string stem = argv[1];
  std::snprintf(fn_pan, sizeof fn_pan, "%.60s.pan", stem.c_str());
  // NAME.pan, as shell completion gives it, names NAME unless NAME.pan.pan exists.
  if (stem.size() > 4 && stem.ends_with(".pan") && access(fn_pan, F_OK) != 0) {
    stem.resize(stem.size() - 4);
    std::snprintf(fn_pan, sizeof fn_pan, "%.60s.pan", stem.c_str());
  }
  const char *name = stem.c_str();
  std::snprintf(fn_h, sizeof fn_h, "%.60s.h", name);
  if (!c_identifier(name)) {
    std::printf("Panel name %s is not a C identifier.\n", name);
    return 1;
  }

  bool special = false;
  source = open_text(fn_pan, special);
  if (source == nullptr) {
    std::printf("Unable to open %s for input.\n", fn_pan);
    return 1;
  }
  if (special) {
    // A FIFO or a device is no panel file; nothing is read or written. Said
    // where strafo's other read errors are.
    std::printf("Unable to read %s: not a regular file.\n", fn_pan);
    std::fclose(source);
    return 1;
  }
  // The whole file is read before the header is opened, so a file that
  // cannot be read leaves an existing header as it was. A last line without
  // a line end is converted like every other line.
  std::string body;
  try {
    // A UTF-8 panel keeps its mark, so that the loader reads the string as
    // UTF-8; written as escapes, since an editor shows the mark as nothing.
    const bool utf8 = read_mark();
    if (utf8) body += "\"\\357\\273\\277\"\n";
    for (std::size_t n; (n = read_piece(utf8)) > 0;) {
      // A line of blanks becomes the empty line.
      convert(buffer, panel::trimmed_length(buffer, n), line);
      body += '"';
      body += line;
      body += "\\n\"\n";
    }
  } catch (const std::bad_alloc &) {
    std::printf("Unable to read %s: %s.\n", fn_pan, std::strerror(ENOMEM));
    std::fclose(source);
    return 1;
  }
  if (std::ferror(source) != 0) {
    int err = errno;
    std::printf("Unable to read %s: %s.\n", fn_pan, std::strerror(err));
    std::fclose(source);
    return 1;
  }
  std::fclose(source);

  header = std::fopen(fn_h, "w");
  if (header == nullptr) {
    std::printf("Unable to open %s for output.\n", fn_h);
    return 1;
  }
  std::fprintf(header, "char *%s =\n", name);
  std::fwrite(body.data(), 1, body.size(), header);
  std::fprintf(header, ";\n");
  // A write lost at an earlier buffer flush shows in the error flag, one
  // lost at the final flush in fclose's result.
  const bool written = std::ferror(header) == 0;
  if (std::fclose(header) != 0 || !written) return header_failed();
  return 0;
}
