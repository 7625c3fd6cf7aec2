// The competitor's side of the library benchmarks: the 100-field panel of
// hundred.h built, posted, unposted and freed with ncurses' form library, on
// a terminal opened with newterm on /dev/null.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/hundred.h"

// Last: curses defines macros that would clash with the headers above.
#include <curses.h>
#include <form.h>

namespace {

struct field_layout {
  int row, col, width;
  std::string label;  // empty for an input field
};

// The fields of the definition: each tag symbol starts one, running to the
// next symbol on its row or to the row's end; '$' fields are labels.
std::vector<field_layout> layout(const std::string &def) {
  std::vector<field_layout> fields;
  std::size_t pos = 0;
  for (int skip = 0; skip < 2; ++skip) pos = def.find('\n', pos) + 1;
  for (int row = 0; pos < def.size(); ++row) {
    std::size_t end = def.find('\n', pos);
    std::string line = def.substr(pos, end - pos);
    pos = end + 1;
    for (std::size_t c = 0; c < line.size(); ++c) {
      if (line[c] != '$' && line[c] != '#') continue;
      std::size_t next = line.find_first_of("$#", c + 1);
      std::size_t stop = next == std::string::npos ? 80 : next;
      std::string text = line[c] == '$' ? line.substr(c + 1, stop - c - 1) : "";
      fields.push_back({row, static_cast<int>(c) + 1, static_cast<int>(stop - c - 1), text});
    }
  }
  return fields;
}

void BM_FormLibBuildPostFree100Fields(benchmark::State &state) {
  FILE *out = std::fopen("/dev/null", "w");
  FILE *in = std::fopen("/dev/null", "r");
  SCREEN *screen = out && in ? newterm("xterm-256color", out, in) : nullptr;
  if (screen == nullptr) {
    state.SkipWithError("newterm on /dev/null failed");
    return;
  }
  set_term(screen);
  const std::vector<field_layout> layouts = layout(hundred_fields());
  if (layouts.size() != 100) state.SkipWithError("the form does not have 100 fields");
  std::vector<FIELD *> fields(layouts.size() + 1, nullptr);
  for (auto _ : state) {
    for (std::size_t i = 0; i < layouts.size(); ++i) {
      const field_layout &s = layouts[i];
      fields[i] = new_field(1, s.width, s.row, s.col, 0, 0);
      if (!s.label.empty()) {
        set_field_buffer(fields[i], 0, s.label.c_str());
        field_opts_off(fields[i], O_ACTIVE);
      }
    }
    FORM *form = new_form(fields.data());
    set_form_win(form, stdscr);
    post_form(form);
    benchmark::DoNotOptimize(form);
    unpost_form(form);
    free_form(form);
    for (std::size_t i = 0; i < layouts.size(); ++i) free_field(fields[i]);
  }
  endwin();
  delscreen(screen);
  std::fclose(out);
  std::fclose(in);
}
BENCHMARK(BM_FormLibBuildPostFree100Fields);

}  // namespace
