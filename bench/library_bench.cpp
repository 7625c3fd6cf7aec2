// Library speed on the in-memory display: loading and removing a panel, and
// keys handled per second by the input loop. formlib_bench.cpp holds the
// same work on ncurses' form library.
#include <benchmark/benchmark.h>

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
    benchmark::DoNotOptimize(panel::field_count);
    pan_destroy();
  }
}
BENCHMARK(BM_ActivateDestroy100Fields);

void BM_KeysThroughExecute500Fields(benchmark::State &state) {
  panel::mem::reset();
  pan_init();
  const std::string def = five_hundred_fields();
  pan_activate(def.c_str());
  if (panel::field_count != 500) state.SkipWithError("panel does not have 500 fields");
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

}  // namespace

BENCHMARK_MAIN();
