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

namespace {

char fn_pan[80];  // "%.60s.pan": 60 characters of the name, ".pan" and the terminator fit
char fn_h[80];
char buffer[86];  // one piece of a panel line
char line[256];   // the piece escaped
FILE *panel;
FILE *header;

// fgets keeps one character for the terminator: at most 84 characters per read.
constexpr int piece_size = 85;
// Escaping at most doubles a piece.
static_assert(sizeof buffer >= piece_size && sizeof line >= 2 * (piece_size - 1) + 1);

// Panel files are read in text mode: a CR directly before an LF is dropped
// (files from DOS end their lines with CR LF), every other byte passes. The
// translation sits under the stream, so the 84 characters of a read are
// counted after it, as a text-mode read counts them.
ssize_t text_read(void *cookie, char *out, size_t size) {
  FILE *raw = static_cast<FILE *>(cookie);
  if (std::ferror(raw) != 0) return -1;  // an error persists: never read on after it
  size_t n = 0;
  while (n < size) {
    int c = std::getc(raw);
    if (c == EOF) break;
    if (c == '\r') {
      int next = std::getc(raw);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, raw);
      }
    }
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

// The exit status after a conversion: 0, or -1 (255 to the parent) when the
// header could not be written in full, whether the failure came at the final
// flush of fclose or at an earlier buffer flush.
int close_header() {
  int result = std::ferror(header) != 0 ? EOF : 0;
  if (std::fclose(header) == EOF) result = EOF;
  return result;
}

// Removes the blanks and line feeds that end `s`, in place; tabs and every
// other character stay. A line of blanks becomes the empty line.
void trim(char *s) {
  for (size_t n = std::strlen(s); n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\n'); --n) {
    s[n - 1] = '\0';
  }
}

// Copies `src` to `dst` with a backslash before each backslash and double
// quote, so it reads back unchanged as a C string; nothing else is changed.
void convert(const char *src, char *dst) {
  for (; *src != '\0'; ++src) {
    if (*src == '\\' || *src == '"') *dst++ = '\\';
    *dst++ = *src;
  }
  *dst = '\0';
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::printf("Usage:  strafo <panel file name>\n");
    return 1;
  }
  // The argument is only ever a value of a format, never the format itself,
  // and it names the only file written.
  const char *name = argv[1];
  std::snprintf(fn_pan, sizeof fn_pan, "%.60s.pan", name);
  std::snprintf(fn_h, sizeof fn_h, "%.60s.h", name);

  bool special = false;
  panel = open_text(fn_pan, special);
  if (panel == nullptr) {
    std::printf("Unable to open %s for input.\n", fn_pan);
    return 1;
  }
  if (special) {
    // A FIFO or a device is no panel file; nothing is written.
    std::fprintf(stderr, "Unable to read %s: not a regular file.\n", fn_pan);
    std::fclose(panel);
    return 1;
  }
  header = std::fopen(fn_h, "w");
  if (header == nullptr) {
    std::printf("Unable to open %s for output.\n", fn_h);
    std::fclose(panel);
    return 1;
  }

  std::fprintf(header, "char *%s =\n", name);
  // A last line without a line end comes back from fgets with the end of the
  // file already met; it is converted like every other line.
  while (std::fgets(buffer, piece_size, panel) != nullptr) {
    trim(buffer);
    convert(buffer, line);
    std::fprintf(header, "\"%s\\n\"\n", line);
  }
  if (std::ferror(panel) != 0) {
    int err = errno;
    std::fprintf(stderr, "Unable to read %s: %s.\n", fn_pan, std::strerror(err));
    std::fclose(panel);
    std::fclose(header);
    // A header cut short would still compile and hide the lost lines.
    std::remove(fn_h);
    return 1;
  }
  std::fprintf(header, ";\n");

  std::fclose(panel);
  return close_header();
}
