// Shared helpers for the unit tests: a fixture that gives every test a fresh
// library on the in-memory display, screen dumps, and fatal-error capture.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "panel/internal.h"
#include "panel/mem_display.h"

namespace panel::test {

// Drops every panel and starts the library afresh (colour display).
void reset_library(bool colour = true);

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_library(); }
  void TearDown() override { reset_library(); }
};

// Rows of the screen as UTF-8, as the display draws them: the real glyphs,
// start cells blank or, where marked, the marker; trailing blanks kept.
std::string screen_row(int row);
// The rectangle's rows joined with '\n'.
std::string screen_text(int top, int left, int bottom, int right);
std::string screen_text();

// Every key code the library and the designer act on: the editing keys,
// the built-in response keys and two keys without a character.
const std::vector<uint16_t> &every_key_code();

// The definition text written readably in UTF-8, as CP437.
std::string def(const std::string &utf8);

struct fatal_result {
  int exit_code;  // -1 when the child did not exit normally
  std::string err;
  std::string out;
};
// Runs fn in a child process and collects how it ended.
fatal_result run_fatal(const std::function<void()> &fn);
// The report pan_error prints for number, line and detail.
std::string report(int number, int line, const std::string &detail);

// Cells of the active panel's rectangle that hold ch.
int cells_holding(uint8_t ch);
// The active panel's rectangle is rect (top, left, bottom, right) and its
// field table runs in screen order from the rectangle's first cell, one
// entry for each cell holding marker. Stops at the first fatal failure.
void check_field_table(const int16_t (&rect)[4], uint8_t marker);

// The bytes of a file; empty when it cannot be read.
std::string read_file(const std::string &path);

// A temporary directory, removed with its files when the object goes.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir &) = delete;
  temp_dir &operator=(const temp_dir &) = delete;
  const std::string &path() const { return path_; }
  // Writes a file (binary, exactly these bytes) and returns its path.
  std::string write(const std::string &name, const std::string &bytes) const;

 private:
  std::string path_;
};

// Changes the working directory, PATH and PANEL_PATH (unset unless given)
// for one scope.
class scoped_env {
 public:
  scoped_env(const std::string &cwd, const char *path_value, const char *panel_path = nullptr);
  ~scoped_env();
  scoped_env(const scoped_env &) = delete;
  scoped_env &operator=(const scoped_env &) = delete;

 private:
  std::string old_cwd_;
  std::string old_path_;
  bool had_path_;
  std::string old_panel_path_;
  bool had_panel_path_;
};

}  // namespace panel::test
