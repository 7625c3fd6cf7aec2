// Cells, cursor, keys with the idle function, sound, delay and the report.
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "tests/support.h"

namespace panel {
namespace {

using test::report;
using test::run_fatal;

class ScreenTest : public test::LibraryTest {};

TEST_F(ScreenTest, CellsKeepCharacterAndAttributeApart) {
  put_cell(24, 79, 'x', 0x1E);
  put_char(24, 79, 'y');
  EXPECT_EQ(get_char(24, 79), 'y');
  EXPECT_EQ(get_attr(24, 79), 0x1E);
  EXPECT_EQ(video_base[24 * 80 + 79].ch, U'y');
  EXPECT_EQ(video_base[24 * 80 + 79].attr, 0x1E);
}

TEST_F(ScreenTest, NegativeRowOrColumnHidesCursorBelowScreen) {
  for (auto [r, c] : {std::pair{-1, 5}, std::pair{3, -1}}) {
    set_cursor(7, 7);
    set_cursor(r, c);
    EXPECT_EQ(lib.cursor.row, 25);
    EXPECT_EQ(lib.cursor.col, 0);
  }
  set_cursor(3, 4);
  EXPECT_EQ(lib.cursor.row, 3);
  EXPECT_EQ(lib.cursor.col, 4);
}

TEST_F(ScreenTest, ClearScreenBlanksHomesAndResetsShape) {
  fill_window(2, 3, 4, 5, 0x4F);
  put_char(3, 4, 'Q');
  set_cursor_shape(1);
  set_cursor(9, 9);
  EXPECT_EQ(get_attr(2, 3), 0x4F);
  EXPECT_EQ(get_char(2, 2), ' ');
  clear_screen();
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      ASSERT_EQ(get_char(r, c), ' ');
      ASSERT_EQ(get_attr(r, c), 0x07);
    }
  EXPECT_EQ(lib.cursor.row, 0);
  EXPECT_EQ(lib.cursor.col, 0);
  EXPECT_EQ(lib.cursor.shape, 0);
}

// What a call painted is shown when it returns, once: by the outermost
// call only (pan_lact's own pan_activate and pan_put_field, pan_lexec's
// rewritten rows), and not at all by a call that changes nothing.
TEST_F(ScreenTest, EveryCallThatChangesTheScreenShowsItOnReturn) {
  const char *const form = "size 2 2 4 30\ntag $ p\ntag # u name\n$Name:#          $\n";
  static pan_list *list = nullptr;
  struct {
    const char *call;
    void (*run)();
    int refreshes;
  } cases[] = {
      {"pan_activate", [] { pan_activate("size 10 10 12 20\ntag $\n$over\n"); }, 1},
      {"pan_put_field", [] { pan_put_field("name", 1, "Ada"); }, 1},
      {"pan_field_attr", [] { pan_field_attr("name", 1, "r"); }, 1},
      {"pan_get_field",
       [] {
         char buf[40];
         pan_get_field("name", 1, buf);
       },
       0},
      {"pan_destroy over a panel",
       [] {
         pan_activate("size 10 10 12 20\ntag $\n$over\n");
         mem::reset_refreshes();
         pan_destroy();
       },
       1},
      {"pan_destroy of the last", [] { pan_destroy(); }, 1},
      // The keys are waiting already, so no wait shows the screen: the
      // return does, once, with the cursor hidden.
      {"pan_execute",
       [] {
         mem::push_keys({'x', PAN_KEY_ESC});
         pan_execute("", 1, 0);
       },
       1},
      {"pan_lact", [] { pan_lact(list); }, 1},
      {"pan_lexec",
       [] {
         pan_lact(list);
         mem::reset_refreshes();
         mem::push_keys({PAN_KEY_DOWN, PAN_KEY_ESC});
         pan_lexec(list);
       },
       1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.call);
    test::reset_library();
    list = pan_linit();
    for (const char *t : {"one", "two", "three", "four"}) pan_ladd(list, t, nullptr);
    pan_activate(form);
    mem::reset_refreshes();
    c.run();
    EXPECT_EQ(mem::refreshes(), c.refreshes);
    pan_lfree(list, 0, 0);
  }
}

TEST_F(ScreenTest, InitInstallsBuiltInResponseKeysAndColour) {
  lib.resp_keys = nullptr;
  pan_init();
  EXPECT_EQ(lib.resp_keys, default_resp_keys);
  EXPECT_EQ(lib.colour_adapter, 1);
  test::reset_library(false);
  EXPECT_EQ(lib.colour_adapter, 0);
}

TEST_F(ScreenTest, TerminalSizeIsTheDisplays) {
  int rows = 0, cols = 0;
  pan_terminal_size(&rows, &cols);
  EXPECT_EQ(rows, 25);
  EXPECT_EQ(cols, 80);
  mem::set_size(24, 132);
  pan_terminal_size(&rows, &cols);
  EXPECT_EQ(rows, 24);
  EXPECT_EQ(cols, 132);
}

TEST_F(ScreenTest, InitWithoutUsableTerminalIsError1) {
  mem::set_available(false);
  auto r = run_fatal([] { pan_init(); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "PAN001 Video must be in 80 column text mode\n");
}

int idle_calls = 0;
void idle_pushing_key() {
  if (++idle_calls == 3) mem::push_keys({'k'});
}

TEST_F(ScreenTest, IdleFunctionRunsOnlyWhileNoKeyWaits) {
  idle_calls = 0;
  pan_idle_func(idle_pushing_key);
  EXPECT_EQ(pan_get_key(), 'k');
  EXPECT_EQ(idle_calls, 3);
  mem::push_keys({0x3B00});
  EXPECT_EQ(pan_get_key(), 0x3B00);
  EXPECT_EQ(idle_calls, 3);
  pan_idle_func(nullptr);
  EXPECT_EQ(lib.active.idle, nullptr);
}

TEST_F(ScreenTest, PanGetKeyNeverGivesMouseEvents) {
  mem::push_click(3, 4);
  mem::push_mouse(mouse_report::kind::wheel_down, 3, 4);
  mem::push_keys({'a'});
  mem::push_click(0, 0);
  mem::push_keys({PAN_KEY_F1});
  EXPECT_EQ(pan_get_key(), 'a');
  EXPECT_EQ(pan_get_key(), PAN_KEY_F1);
  EXPECT_EQ(mem::keys_left(), 0u);
  // The loops see them, in order with the keys.
  mem::push_keys({'b'});
  mem::push_click(3, 4);
  EXPECT_EQ(get_input().key, 'b');
  input_event e = get_input();
  EXPECT_TRUE(e.is_mouse);
  EXPECT_TRUE(e.mouse == (mouse_report{mouse_report::kind::press, 0, 3, 4}));
}

TEST_F(ScreenTest, SoundRingsOnceForPlayableFrequenciesOnly) {
  struct {
    int frequency;
    int bells;
  } cases[] = {{100, 1}, {19, 1}, {18, 0}, {0, 0}, {-440, 0}};
  for (auto c : cases) {
    mem::reset_bells();
    pan_sound(c.frequency, 0);
    EXPECT_EQ(mem::bells(), c.bells) << c.frequency;
  }
}

TEST_F(ScreenTest, SilentSoundStillWaitsItsDuration) {
  auto start = std::chrono::steady_clock::now();
  pan_sound(5, 3);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(30));
  EXPECT_EQ(mem::bells(), 0);
}

TEST_F(ScreenTest, DelayOf6000OrMoreIsError12) {
  for (auto fn :
       {+[] { pan_delay(6000); }, +[] { pan_sound(440, 6000); }, +[] { pan_delay(70000); }}) {
    auto r = run_fatal(fn);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, report(12, 0, ""));
  }
  pan_delay(0);
  pan_delay(-5);
}

// The designer's save error as it was first reported: 598 is no line of a
// panel file but the line of the saver's source that raised it, passed to
// pan_error as a program may pass any number. (tarvex now says it in its
// save dialog instead; the report keeps the form.)
constexpr int unique_symbol_error_line = 598;

TEST_F(ScreenTest, ErrorReportIsByteForByte) {
  auto r = run_fatal([] {
    pan_error(err_abort, unique_symbol_error_line, "Unable to find a unique tag symbol.");
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "PAN016 Application abort Line #598\nUnable to find a unique tag symbol.\n");
  EXPECT_EQ(r.out, "");

  r = run_fatal([] { pan_error(6, 0, ""); });
  EXPECT_EQ(r.err, "PAN006 Panel file not found\n");

  r = run_fatal([] { pan_error(99, 0, "x"); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err.substr(0, 7), "PAN099 ");
}

// On a terminal the report keeps the bell and the CR after each line end.
TEST_F(ScreenTest, ErrorReportOnATerminalRingsAndEndsLinesWithCr) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios modes{};
  ASSERT_EQ(tcgetattr(slave, &modes), 0);
  cfmakeraw(&modes);  // the bytes as written, no LF to CR LF
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &modes), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(slave, 2);
    close(master);
    pan_error(err_abort, 7, "stop");
  }
  close(slave);
  std::string got;
  char buffer[256];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(got, "\aPAN016 Application abort Line #7\n\rstop\n\r");
}

TEST_F(ScreenTest, ErrorStatusIsTheOneChosen) {
  for (int chosen : {255, 2, 0, 256, -1}) {
    auto r = run_fatal([&] {
      pan_error_status(chosen);
      pan_error(err_abort, 0, "");
    });
    EXPECT_EQ(r.exit_code, chosen >= 1 && chosen <= 255 ? chosen : 1) << chosen;
    EXPECT_EQ(r.err, "PAN016 Application abort\n") << chosen;
  }
}

TEST_F(ScreenTest, ErrorClearsScreenAndRestoresDisplayFirst) {
  auto r = run_fatal([] {
    put_cell(5, 5, 'x', 0x4F);
    std::atexit([] {
      // Runs inside the child after the report: the screen must be blank.
      bool blank = get_char(5, 5) == ' ' && get_attr(5, 5) == 0x07 && mem::closed();
      std::fputs(blank ? "clean" : "dirty", stdout);
    });
    pan_error(7, 0, "");
  });
  EXPECT_EQ(r.out, "clean");
}

}  // namespace
}  // namespace panel
