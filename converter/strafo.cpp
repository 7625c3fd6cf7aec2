// strafo: turns the panel file NAME.pan into the header NAME.h beside it,
// which defines the same panel as one string ("char *NAME =", const in C++,
// one string line per panel line, ";"), ready for pan_activate. Stands
// alone: links nothing of the library.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "panel/info_option.h"
#include "panel/text.h"

namespace {

// The library reads a panel file's line in pieces of 81 characters: the
// string's lines are split where those pieces end, so the embedded panel is
// the file's.
constexpr std::size_t piece_size = 81;

std::string fn_pan;  // the directory, 60 characters of the name, ".pan"
std::string fn_h;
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

// The length of the valid UTF-8 character at p (at most n bytes there),
// 0 when the bytes there are none.
std::size_t valid_utf8_length(const char *p, std::size_t n) {
  char32_t cp = 0;
  return static_cast<std::size_t>(panel::decode_utf8_char(std::string_view(p, n), cp));
}

// The rest of the file once read whole, which source then reads from.
std::string whole_text;

// Whether the panel file, without the mark, is UTF-8 as the library reads
// one: valid UTF-8 throughout, with a character of more than one byte. The
// rest of the file is read whole; source goes on from where it was.
bool unmarked_utf8() {
  std::string text;
  while (held_count > 0) text += static_cast<char>(next_byte());
  for (int c; (c = std::getc(source)) != EOF;) text += static_cast<char>(c);
  if (std::ferror(source) != 0) return false;  // reported as any read error
  whole_text.swap(text);
  static char nothing[1];
  FILE *again = fmemopen(whole_text.empty() ? nothing : whole_text.data(), whole_text.size(), "r");
  if (again == nullptr) throw std::bad_alloc();
  std::fclose(source);
  source = again;
  const std::string_view check(whole_text.data(), whole_text.size());
  text = std::string(check.substr(0, check.find('\x1A')));
  bool multibyte = false;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = valid_utf8_length(text.data() + i, text.size() - i);
    if (n == 0) return false;
    multibyte = true;
    i += n;
  }
  return multibyte;
}

// c as a three-digit octal escape: no digit after it can extend it.
char *octal(char *dst, unsigned char c) {
  *dst++ = '\\';
  *dst++ = static_cast<char>('0' + (c >> 6));
  *dst++ = static_cast<char>('0' + ((c >> 3) & 7));
  *dst++ = static_cast<char>('0' + (c & 7));
  return dst;
}

// Copies the piece to `dst` as the inside of a C string literal that gives
// back exactly these bytes under every compiler and -std mode: a backslash
// before each backslash and double quote, control characters but tab as
// three-digit octal escapes (no digit after them can extend one), and the
// second ? of each ?? as \? (no trigraph can form). Everything else,
// the code page 437 bytes of frames among it, is copied as it is; in a
// UTF-8 panel, bytes that are no UTF-8 are octal escapes too.
void convert(const char *src, std::size_t n, char *dst, bool utf8) {
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(src[i]);
    if (utf8 && c >= 0x80) {
      // Valid UTF-8 stays readable; a broken byte is an escape, which every
      // compiler takes (the loader refuses such a panel as it does the file).
      const std::size_t length = valid_utf8_length(src + i, n - i);
      if (length == 0) {
        dst = octal(dst, c);
        continue;
      }
      for (std::size_t k = 0; k < length; ++k) *dst++ = src[i + k];
      i += length - 1;
    } else if (c == '\\' || c == '"' || (c == '?' && i > 0 && src[i - 1] == '?')) {
      *dst++ = '\\';
      *dst++ = static_cast<char>(c);
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      dst = octal(dst, c);
    } else {
      *dst++ = static_cast<char>(c);
    }
  }
  *dst = '\0';
}

constexpr char help_text[] =
    "Usage:  strafo <panel file name>\n"
    "        strafo --name IDENT <panel file name>\n"
    "Converts [DIR/]NAME.pan into the C header [DIR/]NAME.h beside it, which\n"
    "defines char *NAME (const char *NAME in C++) holding the panel definition\n"
    "as one string for pan_activate.\n"
    "      --name IDENT  the variable's name instead of NAME\n"
    "  -h, --help        print this help and exit\n"
    "  -V, --version     print the version and exit\n"
    "      --            ends the options\n";

bool in_words(const char *words, const std::string &name) {
  // Each word between blanks; an identifier holds none, so no part of one matches.
  return std::strstr(words, (" " + name + " ").c_str()) != nullptr;
}

// Why `name` cannot be the variable's name in a program that includes the
// header beside the library's pan.h (which includes <stdio.h>), in C or
// C++ under any -std mode; null when it can.
const char *name_problem(const std::string &name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return "is not a C identifier";
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return "is not a C identifier";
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
  if (in_words(keywords, name)) return "is not a C identifier";
  // Reserved to the implementation everywhere: __LINE__, _Pragma, __x, _X.
  if (name[0] == '_' && (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z')))
    return "is reserved in C and C++";
  // Macros the compilers predefine in GNU modes, and main.
  static const char predefined[] = " linux unix i386 main ";
  // The standard headers' macros, types and objects, and the functions GCC
  // knows as built-ins (declaring one as a string is an error with -Werror).
  static const char library[] =
      " NULL EOF BUFSIZ FILENAME_MAX FOPEN_MAX L_tmpnam TMP_MAX SEEK_SET SEEK_CUR SEEK_END"
      " _IOFBF _IOLBF _IONBF FILE fpos_t size_t ptrdiff_t max_align_t nullptr_t offsetof"
      " stdin stdout stderr errno assert EDOM ERANGE EILSEQ EXIT_SUCCESS EXIT_FAILURE RAND_MAX"
      " MB_CUR_MAX CHAR_BIT va_list va_start va_arg va_end va_copy setjmp longjmp jmp_buf"
      " sig_atomic_t SIG_DFL SIG_IGN SIG_ERR complex imaginary I noreturn"
      " int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t uint64_t intptr_t uintptr_t"
      " intmax_t uintmax_t"
      " remove rename tmpfile tmpnam fclose fflush fopen freopen setbuf setvbuf fprintf fscanf"
      " printf scanf snprintf sprintf sscanf vfprintf vfscanf vprintf vscanf vsnprintf vsprintf"
      " vsscanf fgetc fgets fputc fputs getc getchar gets putc putchar puts ungetc fread fwrite"
      " fgetpos fseek fsetpos ftell rewind clearerr feof ferror perror fileno popen pclose"
      " dprintf getline getdelim"
      " atof atoi atol atoll strtod strtof strtold strtol strtoll strtoul strtoull rand srand"
      " aligned_alloc calloc free malloc realloc abort atexit at_quick_exit exit _Exit getenv"
      " quick_exit system bsearch qsort abs labs llabs div ldiv lldiv mblen mbtowc wctomb"
      " mbstowcs wcstombs alloca"
      " memcpy memmove strcpy strncpy strcat strncat memcmp strcmp strcoll strncmp strxfrm memchr"
      " strchr strcspn strpbrk strrchr strspn strstr strtok memset strerror strlen strdup strndup"
      " strnlen stpcpy stpncpy strcasecmp strncasecmp mempcpy index rindex bcmp bcopy bzero ffs"
      " isalnum isalpha isblank iscntrl isdigit isgraph islower isprint ispunct isspace isupper"
      " isxdigit tolower toupper isascii toascii"
      " clock difftime mktime time asctime ctime gmtime localtime strftime"
      " signal raise"
      " HUGE_VAL INFINITY NAN isnan isinf isfinite signbit fpclassify isnormal j0 j1 jn y0 y1 yn"
      " gamma drem significand exp10 pow10 scalb ";
  if (in_words(predefined, name) || in_words(library, name)) return "is taken in C or C++";
  // The math functions, with their float and long double forms.
  static const char math[] =
      " acos asin atan atan2 cos sin tan acosh asinh atanh cosh sinh tanh exp exp2 expm1 frexp"
      " ilogb ldexp log log10 log1p log2 logb modf scalbn scalbln cbrt fabs hypot pow sqrt erf"
      " erfc lgamma tgamma ceil floor nearbyint rint lrint llrint round lround llround trunc fmod"
      " remainder remquo copysign nan nextafter nexttoward fdim fmax fmin fma sincos ";
  const char last = name.back();
  if (in_words(math, name) ||
      ((last == 'f' || last == 'l') && in_words(math, name.substr(0, name.size() - 1))))
    return "is taken in C or C++";
  // The library's own names.
  if (name.starts_with("pan_") || name.starts_with("PAN_")) return "is taken by pan.h";
  return nullptr;
}

// A name as it may be shown: control characters as '?', so that a hostile
// argument cannot reach the terminal as escape sequences.
std::string shown(const std::string &text) {
  std::string out = text;
  for (char &c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

// The header is written beside the file it replaces and renamed over it,
// so a disk that fills up leaves the old header whole; through a symbolic
// link, the file the link names is replaced and the link stays. Status 0
// when written, 1 when it cannot be started, -1 (255) when the writing
// failed.
int write_header(const char *name, const std::string &body) {
  std::string target = fn_h;
  mode_t mode = 0;
  bool exists = false;
  struct stat st {};
  if (lstat(fn_h.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      char *real = realpath(fn_h.c_str(), nullptr);
      if (real == nullptr) {
        std::printf("Unable to open %s for output.\n", shown(fn_h).c_str());
        return 1;
      }
      target = real;
      std::free(real);
      if (stat(target.c_str(), &st) != 0) st.st_mode = 0;
    }
    if (S_ISDIR(st.st_mode)) {
      std::printf("Unable to open %s for output.\n", shown(fn_h).c_str());
      return 1;
    }
    // A FIFO would block the open for ever, a device take anything.
    if (!S_ISREG(st.st_mode)) {
      std::printf("Unable to open %s for output: not a regular file.\n", shown(fn_h).c_str());
      return 1;
    }
    mode = st.st_mode & 07777;
    exists = true;
  }
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string temp = dir + "." + target.substr(dir.size()) + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    std::printf("Unable to open %s for output.\n", shown(fn_h).c_str());
    return 1;
  }
  if (!exists) {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  header = fdopen(fd, "w");
  if (header == nullptr) {
    close(fd);
    unlink(temp.c_str());
    std::printf("Unable to open %s for output.\n", shown(fn_h).c_str());
    return 1;
  }
  // A C++ translation unit takes a string literal only as const char *.
  std::fprintf(header, "#ifdef __cplusplus\nconst\n#endif\nchar *%s =\n", name);
  std::fwrite(body.data(), 1, body.size(), header);
  std::fprintf(header, ";\n");
  // A write lost at an earlier buffer flush shows in the error flag, one
  // lost at the final flush in fflush's result, one the disk could not keep
  // in fsync's.
  bool written = std::fflush(header) == 0 && std::ferror(header) == 0;
  written = fsync(fd) == 0 && written;
  written = std::fclose(header) == 0 && written;
  if (!written || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    std::printf("Unable to write %s.\n", shown(fn_h).c_str());
    return -1;  // 255 to the parent
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  // Options come first; "--" ends them. A panel name never starts with '-'.
  const char *variable = nullptr;
  int at = 1;
  while (at < argc && argv[at][0] == '-') {
    const std::string option = argv[at];
    if (option == "--") {
      ++at;
      break;
    }
    if (option == "--name" && at + 1 < argc) {
      variable = argv[at + 1];
      at += 2;
    } else if (option.starts_with("--name=")) {
      variable = argv[at] + 7;
      ++at;
    } else {
      return panel::answer_info_option(argv[at], help_text, "strafo " PANEL_VERSION "\n");
    }
  }
  if (at >= argc) {
    std::printf("Usage:  strafo <panel file name>\n");
    return 1;
  }
  // The argument is only ever a value of a format, never the format itself.
  std::string path = argv[at];
  // NAME.pan, as shell completion gives it, names NAME unless NAME.pan.pan exists.
  if (path.size() > 4 && path.ends_with(".pan") && access((path + ".pan").c_str(), F_OK) != 0)
    path.resize(path.size() - 4);
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = path.substr(dir.size());
  // The files are named from at most 60 characters of the base name, the
  // variable from all of it.
  fn_pan = dir + base.substr(0, 60) + ".pan";
  fn_h = dir + base.substr(0, 60) + ".h";
  const std::string name = variable != nullptr ? variable : base;
  if (const char *problem = name_problem(name)) {
    if (variable != nullptr) {
      std::printf("Variable name %s %s.\n", shown(name).c_str(), problem);
    } else {
      std::printf("Panel name %s %s.\n", shown(name).c_str(), problem);
      std::printf("Choose the variable's name with --name IDENT.\n");
    }
    return 1;
  }

  bool special = false;
  source = open_text(fn_pan.c_str(), special);
  if (source == nullptr) {
    std::printf("Unable to open %s for input.\n", shown(fn_pan).c_str());
    return 1;
  }
  if (special) {
    // A FIFO or a device is no panel file; nothing is read or written. Said
    // where strafo's other read errors are.
    std::printf("Unable to read %s: not a regular file.\n", shown(fn_pan).c_str());
    std::fclose(source);
    return 1;
  }
  // The whole file is read before the header is opened, so a file that
  // cannot be read leaves an existing header as it was. A last line without
  // a line end is converted like every other line.
  std::string body;
  std::size_t lines = 0;
  try {
    // A UTF-8 panel keeps its mark, so that the loader reads the string as
    // UTF-8; written as escapes, since an editor shows the mark as nothing.
    const bool marked = read_mark();
    if (marked) body += "\"\\357\\273\\277\"\n";
    // Unmarked UTF-8 is read by characters too, as the library reads it.
    const bool utf8 = marked || unmarked_utf8();
    for (std::size_t n; (n = read_piece(utf8)) > 0; ++lines) {
      // A line of blanks becomes the empty line.
      convert(buffer, panel::trimmed_length(buffer, n), line, utf8);
      body += '"';
      body += line;
      body += "\\n\"\n";
    }
  } catch (const std::bad_alloc &) {
    std::printf("Unable to read %s: %s.\n", shown(fn_pan).c_str(), std::strerror(ENOMEM));
    std::fclose(source);
    return 1;
  }
  if (std::ferror(source) != 0) {
    int err = errno;
    std::printf("Unable to read %s: %s.\n", shown(fn_pan).c_str(), std::strerror(err));
    std::fclose(source);
    return 1;
  }
  std::fclose(source);
  // No line gives no string at all: a header that cannot compile.
  if (lines == 0) {
    std::printf("Panel file %s is empty.\n", shown(fn_pan).c_str());
    return 1;
  }
  return write_header(name.c_str(), body);
}
