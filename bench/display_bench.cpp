// Output of the terminal display: the bytes it sends for a full paint, for
// every cell changed, for one changed cell and for nothing changed, counted
// on the master side of a pseudo-terminal; and a long paste into a form,
// typed through that terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "panel/cp437.h"
#include "panel/internal.h"
#include "panel/pan.h"
#include "panel/posix_io.h"
#include "panel/terminal.h"

namespace {

int master_fd = -1;
int slave_fd = -1;

// The terminal side is read all the time, so a big paint never fills the
// pty and blocks the display. A 0xFF byte written after the display's
// output marks its end: UTF-8 and escape sequences never hold one, and the
// pty keeps the order of writes.
constexpr unsigned char mark = 0xFF;
std::mutex lock;
std::condition_variable marked;
long long marks_seen = 0;
long long bytes_before_mark = 0;

void read_terminal() {
  unsigned char buf[8192];
  long long n = 0;
  for (;;) {
    ssize_t r = read(master_fd, buf, sizeof buf);
    if (r <= 0) return;
    for (ssize_t i = 0; i < r; ++i) {
      if (buf[i] != mark) {
        ++n;
        continue;
      }
      std::lock_guard<std::mutex> g(lock);
      bytes_before_mark = n;
      ++marks_seen;
      n = 0;
      marked.notify_one();
    }
  }
}

// Bytes the terminal received since the last call.
long long drain() {
  std::unique_lock<std::mutex> g(lock);
  long long target = marks_seen + 1;
  if (write(slave_fd, &mark, 1) != 1) std::abort();
  marked.wait(g, [&] { return marks_seen >= target; });
  return bytes_before_mark;
}

// A designer-like screen: a double frame, a title, labels and input fields
// in several colours.
void paint_panel() {
  panel::fill_window(0, 0, 24, 79, 0x17);
  for (int c = 0; c < 80; ++c) {
    uint8_t h = static_cast<uint8_t>(c == 0 ? 0xC9 : c == 79 ? 0xBB : 0xCD);
    uint8_t b = static_cast<uint8_t>(c == 0 ? 0xC8 : c == 79 ? 0xBC : 0xCD);
    panel::put_cell(0, c, h, 0x1F);
    panel::put_cell(24, c, b, 0x1F);
  }
  for (int r = 1; r < 24; ++r) {
    panel::put_cell(r, 0, 0xBA, 0x1F);
    panel::put_cell(r, 79, 0xBA, 0x1F);
  }
  const char *title = " Customer record ";
  for (int i = 0; title[i] != '\0'; ++i)
    panel::put_cell(0, 31 + i, static_cast<uint8_t>(title[i]), 0x1E);
  for (int r = 2; r < 23; r += 2) {
    std::string label = "Field " + std::to_string(r / 2) + ":";
    for (std::size_t i = 0; i < label.size(); ++i)
      panel::put_cell(r, 3 + static_cast<int>(i), static_cast<uint8_t>(label[i]), 0x17);
    for (int c = 14; c < 70; ++c)
      panel::put_cell(r, c, static_cast<uint8_t>(c < 30 ? 'a' + (c + r) % 26 : ' '), 0x70);
  }
}

// Every cell different from the last pattern, in character and attribute.
void paint_pattern(int phase) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      panel::put_cell(r, c, static_cast<uint8_t>('A' + (r + c + phase) % 26),
                      static_cast<uint8_t>(((r * 80 + c) % 7 + 1 + phase * 0x10) & 0x7F));
}

void count_bytes(benchmark::State &state, long long bytes) {
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_FullPaintOverCleared(benchmark::State &state) {
  long long bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    panel::clear_screen();
    panel::set_cursor(-1, -1);
    panel::display_refresh();
    drain();
    state.ResumeTiming();
    paint_panel();
    panel::display_refresh();
    bytes += drain();
  }
  count_bytes(state, bytes);
}
BENCHMARK(BM_FullPaintOverCleared);

void BM_EveryCellChanged(benchmark::State &state) {
  long long bytes = 0;
  int phase = 0;
  for (auto _ : state) {
    paint_pattern(phase ^= 1);
    panel::display_refresh();
    bytes += drain();
  }
  count_bytes(state, bytes);
}
BENCHMARK(BM_EveryCellChanged);

void BM_OneCellChanged(benchmark::State &state) {
  paint_panel();
  panel::display_refresh();
  drain();
  long long bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    panel::put_char(12, 40, (flip = !flip) ? 'x' : 'y');
    panel::display_refresh();
    bytes += drain();
  }
  count_bytes(state, bytes);
}
BENCHMARK(BM_OneCellChanged);

void BM_NothingChanged(benchmark::State &state) {
  paint_panel();
  panel::display_refresh();
  drain();
  long long bytes = 0;
  for (auto _ : state) {
    panel::display_refresh();
    bytes += drain();
  }
  count_bytes(state, bytes);
}
BENCHMARK(BM_NothingChanged);

// A bracketed paste of lines of 60 characters into a form of two fields,
// then Esc; the figure is the paste's bytes taken a second.
void BM_PasteIntoAForm(benchmark::State &state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::string keys = "\x1b[200~";
  for (std::size_t i = 0; i < size; ++i)
    keys += i % 61 == 60 ? '\n' : static_cast<char>('a' + i % 26);
  keys += "\x1b[201~\x1b";
  pan_init();
  for (auto _ : state) {
    pan_activate(
        "size 5 10 8 50\ntag $ p\ntag # r name\ntag % r note\n"
        "$Name:#                   $\n Note:%                   $\n");
    // Written from beside, as a terminal would: the pty holds only a little.
    std::thread typist([&] { panel::write_all(master_fd, keys.data(), keys.size()); });
    if (pan_execute("", 1, 0) != PAN_KEY_ESC) std::abort();
    typist.join();
    pan_destroy();
    drain();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_PasteIntoAForm)->Arg(100000)->Unit(benchmark::kMillisecond);

bool open_pty() {
  master_fd = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_fd < 0 || grantpt(master_fd) != 0 || unlockpt(master_fd) != 0) return false;
  const char *name = ptsname(master_fd);
  if (name == nullptr) return false;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  ioctl(master_fd, TIOCSWINSZ, &ws);
  static std::string path = name;
  slave_fd = open(path.c_str(), O_WRONLY | O_NOCTTY);
  if (slave_fd < 0) return false;
  // The terminal the figures are for, whatever this one is.
  const char *term = std::getenv("PANEL_BENCH_TERM");
  setenv("TERM", term != nullptr ? term : "xterm-256color", 1);
  unsetenv("NO_COLOR");
  std::thread(read_terminal).detach();
  panel::display_caps caps{};
  if (!panel::display_open_on(path.c_str(), caps)) return false;
  panel::lib.cursor = {25, 0, 0};
  drain();
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (!open_pty()) {
    std::fprintf(stderr, "display_bench: cannot open the display on a pseudo-terminal\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  panel::display_close();
  benchmark::Shutdown();
  return 0;
}
