// Library speed on the in-memory display: loading and removing a panel, and
// keys handled per second by the input loop.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "panel/internal.h"
#include "tests/mem_display.h"

namespace {

// A full-screen panel with 100 fields: labels and input fields alternating.
std::string hundred_fields() {
  std::string d = "tag $ p\ntag # r a b c d e f g h i j k l m n o p q r s t u v w x y\n";
  for (int row = 0; row < 25; ++row) {
    std::string line;
    for (int k = 0; k < 2; ++k) line += "$Label " + std::to_string(row) + ":#" + std::string(20, ' ');
    d += line.substr(0, 80) + "\n";
  }
  return d;
}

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
  const uint16_t mix[] = {'a', 'b', PAN_KEY_TAB, 'c', PAN_KEY_DELETE, PAN_KEY_RIGHT, PAN_KEY_INSERT,
                          'd', PAN_KEY_INSERT, PAN_KEY_SHIFT_TAB, PAN_KEY_DOWN, PAN_KEY_END,
                          PAN_KEY_ENTER, 'e', PAN_KEY_CTRL_END, PAN_KEY_HOME};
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
