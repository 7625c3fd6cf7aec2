// Misuse of the library's calls: null pointers, calls before pan_init, odd
// subscripts, and idle functions that change the idle function or the panel
// stack under a running loop. Each ends with a numbered report, never a crash.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support.h"

namespace panel {
namespace {

using test::def;
using test::report;
using test::run_fatal;

const char *const one_field = "size 2 2 4 30\ntag $ p\ntag # u name\n$Name:#          $\n";

pan_list *list_of(int n) {
  pan_list *l = pan_linit();
  for (int i = 0; i < n; ++i) pan_ladd(l, "x", nullptr);
  return l;
}

// An idle function that removes the panel on its first call, then queues a
// key the loop acts on: a character for pan_execute, which types it into
// the field table it holds, Down for pan_lexec, which repaints its rows.
uint16_t key_after_destroy = 'a';
void destroy_once() {
  static bool done = false;
  if (!done) {
    done = true;
    pan_destroy();
    return;
  }
  mem::push_keys({key_after_destroy});
}

struct misuse_case {
  const char *label;
  void (*call)();
  int number;
  const char *detail;
};

[[maybe_unused]] void PrintTo(const misuse_case &c, std::ostream *os) { *os << c.label; }

class Misuse : public ::testing::TestWithParam<misuse_case> {};

TEST_P(Misuse, EndsWithNumberedReportAndTerminalRestored) {
  const misuse_case &c = GetParam();
  test::reset_library();
  auto r = run_fatal([&] {
    std::atexit([] {
      // Runs after the report: the display must have been given back, or
      // never taken.
      std::fputs(mem::closed() || !lib.started ? "restored" : "left raw", stdout);
    });
    c.call();
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, report(c.number, 0, c.detail));
  EXPECT_EQ(r.out, "restored");
  test::reset_library();
}

INSTANTIATE_TEST_SUITE_P(
    Table, Misuse,
    ::testing::Values(
        misuse_case{"ActivateNull", [] { pan_activate(nullptr); }, 18, "pan_activate: definition"},
        misuse_case{"OpenNull", [] { pan_open(nullptr); }, 18, "pan_open: name"},
        misuse_case{"GetsNullBuffer", [] { pan_gets(nullptr, "a\nb\n"); }, 18, "pan_gets: buffer"},
        misuse_case{"GetFieldNullName",
                    [] {
                      char buf[40];
                      pan_activate(one_field);
                      pan_get_field(nullptr, 1, buf);
                    },
                    18, "pan_get_field: name"},
        misuse_case{"GetFieldNullBuffer",
                    [] {
                      pan_activate(one_field);
                      pan_get_field("name", 1, nullptr);
                    },
                    18, "pan_get_field: buffer"},
        misuse_case{"PutFieldNullName",
                    [] {
                      pan_activate(one_field);
                      pan_put_field(nullptr, 1, "x");
                    },
                    18, "pan_put_field: name"},
        misuse_case{"PutFieldNullText",
                    [] {
                      pan_activate(one_field);
                      pan_put_field("name", 1, nullptr);
                    },
                    18, "pan_put_field: text"},
        misuse_case{"FieldAttrNullName",
                    [] {
                      pan_activate(one_field);
                      pan_field_attr(nullptr, 1, "r");
                    },
                    18, "pan_field_attr: name"},
        misuse_case{"FieldAttrNullLetters",
                    [] {
                      pan_activate(one_field);
                      pan_field_attr("name", 1, nullptr);
                    },
                    18, "pan_field_attr: letters"},
        misuse_case{"LaddNull", [] { pan_ladd(nullptr, "x", nullptr); }, 18, "pan_ladd: list"},
        misuse_case{"LfreeNull", [] { pan_lfree(nullptr, 1, 1); }, 18, "pan_lfree: list"},
        misuse_case{"LactNull", [] { pan_lact(nullptr); }, 18, "pan_lact: list"},
        misuse_case{"LexecNull",
                    [] {
                      pan_lact(list_of(3));
                      pan_lexec(nullptr);
                    },
                    18, "pan_lexec: list"},
        // A subscript that counting down from would overflow names no field.
        misuse_case{"SubscriptIntMin",
                    [] {
                      char buf[40];
                      pan_activate(one_field);
                      pan_get_field("name", INT_MIN, buf);
                    },
                    11, "name"},
        misuse_case{"GetKeyBeforeInit",
                    [] {
                      lib.started = false;
                      pan_get_key();
                    },
                    19, "pan_get_key"},
        misuse_case{"TerminalSizeBeforeInit",
                    [] {
                      lib.started = false;
                      int rows = 0, cols = 0;
                      pan_terminal_size(&rows, &cols);
                    },
                    19, "pan_terminal_size"},
        misuse_case{"TerminalSizeNullColumns",
                    [] {
                      int rows = 0;
                      pan_terminal_size(&rows, nullptr);
                    },
                    18, "pan_terminal_size: cols"},
        // Error 19 names the call the program made.
        misuse_case{"ActivateBeforeInit",
                    [] {
                      lib.started = false;
                      pan_activate(one_field);
                    },
                    19, "pan_activate"},
        misuse_case{"LactBeforeInit",
                    [] {
                      lib.started = false;
                      pan_lact(list_of(3));
                    },
                    19, "pan_lact"},
        misuse_case{"ExecuteBeforeInit",
                    [] {
                      pan_activate(one_field);
                      lib.started = false;
                      pan_execute("", 1, 0);
                    },
                    19, "pan_execute"},
        misuse_case{"LexecBeforeInit",
                    [] {
                      pan_list *l = list_of(3);
                      pan_lact(l);
                      lib.started = false;
                      pan_lexec(l);
                    },
                    19, "pan_lexec"},
        misuse_case{"ExecuteNullName",
                    [] {
                      pan_activate(one_field);
                      pan_execute(nullptr, 1, 0);
                    },
                    18, "pan_execute: name"},
        misuse_case{"RenderNullOut",
                    [] {
                      pan_activate(one_field);
                      pan_render(nullptr, PAN_RENDER_TEXT, "t");
                    },
                    18, "pan_render: out"},
        misuse_case{"Cp437ToUtf8NullBuffer", [] { pan_cp437_to_utf8("abc", nullptr, 4); }, 18,
                    "pan_cp437_to_utf8: buffer"},
        misuse_case{"Utf8ToCp437NullBuffer", [] { pan_utf8_to_cp437("abc", nullptr, 1); }, 18,
                    "pan_utf8_to_cp437: buffer"},
        // A list record the library did not make (or has freed) has no item
        // blocks behind it to use.
        misuse_case{"LaddOnCallersRecord",
                    [] {
                      pan_list mine{};
                      pan_ladd(&mine, "x", nullptr);
                    },
                    18, "pan_ladd: list not made by pan_linit"},
        misuse_case{"LactOnCallersCopy",
                    [] {
                      pan_list copy = *list_of(3);
                      pan_lact(&copy);
                    },
                    18, "pan_lact: list not made by pan_linit"},
        misuse_case{"LexecOnCallersRecord",
                    [] {
                      pan_lact(list_of(3));
                      pan_list mine{};
                      pan_lexec(&mine);
                    },
                    18, "pan_lexec: list not made by pan_linit"},
        misuse_case{"LfreeTwice",
                    [] {
                      pan_list *l = list_of(3);
                      pan_list *other = list_of(2);
                      pan_lfree(l, 0, 0);
                      pan_lfree(other, 0, 0);
                      pan_lfree(l, 0, 0);
                    },
                    18, "pan_lfree: list not made by pan_linit"},
        misuse_case{"ExecuteWhosePanelTheIdleFunctionDestroys",
                    [] {
                      pan_activate(one_field);
                      pan_idle_func(destroy_once);
                      pan_execute("", 1, 0);
                    },
                    10, "pan_execute"},
        misuse_case{"ExecuteWhosePanelTheIdleFunctionReplaces",
                    [] {
                      pan_activate(one_field);
                      pan_idle_func([] {
                        pan_destroy();
                        pan_activate(one_field);
                        pan_idle_func(nullptr);
                      });
                      mem::set_on_empty([] { mem::push_keys({'a'}); });
                      pan_execute("", 1, 0);
                    },
                    10, "pan_execute"},
        misuse_case{"LexecWhoseListTheIdleFunctionDestroys",
                    [] {
                      pan_activate(one_field);
                      pan_list *l = list_of(5);
                      pan_lact(l);
                      pan_idle_func(destroy_once);
                      key_after_destroy = PAN_KEY_DOWN;
                      // The covered panel has no idle function: keys come.
                      mem::set_on_empty([] { mem::push_keys({PAN_KEY_DOWN}); });
                      pan_lexec(l);
                    },
                    10, "pan_lexec"}),
    [](const auto &p) { return std::string(p.param.label); });

int idle_turns = 0;

class IdleTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    test::LibraryTest::SetUp();
    idle_turns = 0;
    // The loop has left the idle function behind and waits for a key.
    mem::set_on_empty([] { mem::push_keys({'k'}); });
  }
};

// The idle function is read afresh every turn: one that removes itself,
// hands over to another or activates a panel (which clears it) is never
// called through a stale or null pointer.
TEST_F(IdleTest, IdleFunctionMayChangeTheIdleFunctionOrTheStack) {
  struct {
    const char *label;
    void (*idle)();
    int turns;  // idle calls before the key
  } cases[] = {
      {"removes itself",
       [] {
         ++idle_turns;
         pan_idle_func(nullptr);
       },
       1},
      {"hands over",
       [] {
         ++idle_turns;
         pan_idle_func([] {
           ++idle_turns;
           pan_idle_func(nullptr);
         });
       },
       2},
      {"activates a panel",
       [] {
         ++idle_turns;
         pan_activate(one_field);
       },
       1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    test::reset_library();
    mem::set_on_empty([] { mem::push_keys({'k'}); });
    idle_turns = 0;
    pan_activate(one_field);
    pan_idle_func(c.idle);
    EXPECT_EQ(pan_get_key(), 'k');
    EXPECT_EQ(idle_turns, c.turns);
  }
}

// A pop-up opened and closed by the idle function leaves the running panel
// as it was: pan_execute carries on.
TEST_F(IdleTest, PopUpFromTheIdleFunctionLeavesExecuteRunning) {
  pan_activate(one_field);
  pan_idle_func([] {
    if (++idle_turns > 1) {
      mem::push_keys({'A', PAN_KEY_ESC});
      return;
    }
    pan_activate("size 10 10 12 20\ntag $\n$busy\n");
    pan_destroy();
  });
  EXPECT_EQ(pan_execute("", 1, 0), PAN_KEY_ESC);
  char buf[40];
  pan_get_field("name", 1, buf);
  EXPECT_STREQ(buf, "A         ");
}

// An idle function that opens a panel over the running one and leaves it
// there: the loop goes on over the covering panel, its keys acting on that
// panel's fields, and ends with the response key pressed there.
TEST_F(IdleTest, PopUpLeftOpenByTheIdleFunctionTakesTheKeys) {
  pan_activate(one_field);
  pan_idle_func([] {
    pan_activate("size 10 10 12 40\ntag $ p\ntag # u reply\n$Reply:#        $\n");
    // The cursor stands where it stood in the form, on the pop-up's
    // protected text: the character is refused, Tab goes to its field.
    mem::push_keys({'z', PAN_KEY_TAB, 'o', 'k', PAN_KEY_ESC});
  });
  mem::reset_bells();
  EXPECT_EQ(pan_execute("", 1, 0), PAN_KEY_ESC);
  EXPECT_EQ(mem::bells(), 1);
  EXPECT_STREQ(pan_field_name, "REPLY");
  EXPECT_EQ(pan_row, 10);
  EXPECT_EQ(pan_col, 20);
  char buf[40];
  pan_get_field("reply", 1, buf);
  EXPECT_STREQ(buf, "ok      ");
  pan_destroy();
  pan_get_field("name", 1, buf);
  EXPECT_STREQ(buf, "          ");
}

}  // namespace
}  // namespace panel
