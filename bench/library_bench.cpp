// Library speed on the in-memory display: loading and removing a panel,
// keys handled per second by the input loop, and pick lists of up to a
// million items (adding, their memory, activating, paging keys).
// formlib_bench.cpp holds the same form work on ncurses' form library.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/hundred.h"
#include "panel/internal.h"
#include "panel/mem_display.h"

namespace {

// 500 fields: 25 rows of 20 four-cell fields, every other one an input field.
std::string five_hundred_fields() {
  std::string d = "tag $ p\ntag # u\n";
  for (int row = 0; row < 25; ++row) {
    std::string line;
    for (int k = 0; k < 10; ++k) line += "$lbl#   ";
    d += line + "\n";
  }
  return d;
}

void BM_ActivateDestroy100Fields(benchmark::State &state) {
  panel::mem::reset();
  pan_init();
  const std::string def = hundred_fields();
  for (auto _ : state) {
    pan_activate(def.c_str());
    benchmark::DoNotOptimize(panel::lib.active.count);
    pan_destroy();
  }
}
BENCHMARK(BM_ActivateDestroy100Fields);

// The form vistrel's start-up is timed on (bench/form8.pan, code page 437
// box drawing, 17 start cells), loaded from its file as vistrel loads it,
// and the same form saved in UTF-8; arg 1 is the UTF-8 one. The files live
// in a scratch directory of their own, removed afterwards.
void BM_ActivateDestroyForm8File(benchmark::State &state) {
  std::ifstream in(BENCH_FORM8, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.empty()) return state.SkipWithError("cannot read " BENCH_FORM8);
  if (state.range(0) == 1) text = panel::definition_to_utf8(text);
  std::string dir = (std::filesystem::temp_directory_path() / "panel-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return state.SkipWithError("cannot make a scratch directory");
  const std::string file = dir + "/form8.pan";
  std::ofstream(file, std::ios::binary) << text;
  const std::string name = dir + "/form8";
  panel::mem::reset();
  pan_init();
  for (auto _ : state) {
    pan_activate(name.c_str());
    benchmark::DoNotOptimize(panel::lib.active.count);
    pan_destroy();
  }
  std::remove(file.c_str());
  rmdir(dir.c_str());
}
BENCHMARK(BM_ActivateDestroyForm8File)->Arg(0)->Arg(1);

void BM_KeysThroughExecute500Fields(benchmark::State &state) {
  panel::mem::reset();
  pan_init();
  const std::string def = five_hundred_fields();
  pan_activate(def.c_str());
  if (panel::lib.active.count != 500) state.SkipWithError("panel does not have 500 fields");
  // Typing, moving between fields, editing: a mix of what users press.
  std::vector<uint16_t> keys;
  const uint16_t mix[] = {'a',
                          'b',
                          PAN_KEY_TAB,
                          'c',
                          PAN_KEY_DELETE,
                          PAN_KEY_RIGHT,
                          PAN_KEY_INSERT,
                          'd',
                          PAN_KEY_INSERT,
                          PAN_KEY_SHIFT_TAB,
                          PAN_KEY_DOWN,
                          PAN_KEY_END,
                          PAN_KEY_ENTER,
                          'e',
                          PAN_KEY_CTRL_END,
                          PAN_KEY_HOME};
  constexpr int batch = 16 * 4096;
  for (int i = 0; i < batch; ++i) keys.push_back(mix[i % 16]);
  keys.push_back(PAN_KEY_ESC);
  for (auto _ : state) {
    state.PauseTiming();
    panel::mem::push_keys(keys);
    state.ResumeTiming();
    benchmark::DoNotOptimize(pan_execute("", 1, 0));
  }
  state.SetItemsProcessed(state.iterations() * (batch + 1));
  pan_destroy();
}
BENCHMARK(BM_KeysThroughExecute500Fields)->Unit(benchmark::kMillisecond);

// Heap bytes in use, mapped blocks included.
double heap_in_use() {
  struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

// pan_ladd of n items and pan_lfree; bytes per item is what the list
// itself takes for each (the texts are the caller's).
void BM_ListAdd(benchmark::State &state) {
  const auto n = static_cast<int>(state.range(0));
  double bytes = 0;
  for (auto _ : state) {
    double before = heap_in_use();
    pan_list *list = pan_linit();
    for (int i = 0; i < n; ++i) pan_ladd(list, "item number 123456", nullptr);
    state.PauseTiming();
    bytes = (heap_in_use() - before) / n;
    state.ResumeTiming();
    pan_lfree(list, 0, 0);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["bytes_per_item"] = bytes;
}
BENCHMARK(BM_ListAdd)->Arg(100)->Arg(1000000)->Unit(benchmark::kMillisecond);

const uint16_t esc_only[] = {PAN_KEY_ESC, 0};

pan_list *filled_list(int n) {
  pan_list *list = pan_linit();
  list->border = 1;
  list->width = 30;
  list->height = 20;
  for (int i = 0; i < n; ++i) pan_ladd(list, "item number 123456", nullptr);
  return list;
}

// From the last item added to the first screen: pan_lact and the first
// pass of pan_lexec over the rows.
void BM_ListFirstScreen(benchmark::State &state) {
  panel::mem::reset();
  pan_init();
  pan_resp_keys(esc_only);
  pan_list *list = filled_list(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    panel::mem::push_keys({PAN_KEY_ESC});
    pan_lact(list);
    benchmark::DoNotOptimize(pan_lexec(list));
    state.PauseTiming();
    pan_destroy();
    list->height = 20;
    state.ResumeTiming();
  }
  pan_lfree(list, 0, 0);
  pan_resp_keys(nullptr);
}
BENCHMARK(BM_ListFirstScreen)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// End, Home, PgDn, PgUp and Down on a list of n items: the time per key
// must not grow with n.
void BM_ListKeys(benchmark::State &state) {
  panel::mem::reset();
  pan_init();
  pan_resp_keys(esc_only);
  pan_list *list = filled_list(static_cast<int>(state.range(0)));
  pan_lact(list);
  const uint16_t mix[] = {PAN_KEY_END, PAN_KEY_PGUP, PAN_KEY_HOME, PAN_KEY_PGDN, PAN_KEY_DOWN};
  constexpr int batch = 5 * 2000;
  std::vector<uint16_t> keys;
  for (int i = 0; i < batch; ++i) keys.push_back(mix[i % 5]);
  keys.push_back(PAN_KEY_ESC);
  for (auto _ : state) {
    state.PauseTiming();
    panel::mem::push_keys(keys);
    state.ResumeTiming();
    benchmark::DoNotOptimize(pan_lexec(list));
  }
  state.SetItemsProcessed(state.iterations() * (batch + 1));
  pan_destroy();
  pan_lfree(list, 0, 0);
  pan_resp_keys(nullptr);
}
BENCHMARK(BM_ListKeys)->Arg(100)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
