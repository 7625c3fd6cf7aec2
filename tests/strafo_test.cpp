// strafo, the header converter, run as the real program in a fresh directory
// per test: the header it writes, its messages and exit status, and headers
// that compile in C and C++ and give back the panel file.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

// Built from tests/strafo/embedded.pan by panel_embed. C++ rejects a string
// literal held by `char *`; the including program allows it for this header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wwrite-strings"
#pragma GCC diagnostic ignored "-Woverlength-strings"
#ifdef __clang__
#pragma GCC diagnostic ignored "-Winvalid-source-encoding"
#endif
#include "embedded.h"
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The box-drawing characters of the samples, written readably here, as the
// single code page 437 bytes a panel file holds.
std::string cp437(std::string text) {
  static const std::pair<const char *, char> box[] = {{"╔", '\xC9'}, {"═", '\xCD'}, {"╗", '\xBB'},
                                                      {"║", '\xBA'}, {"╚", '\xC8'}, {"╝", '\xBC'}};
  for (const auto &[utf8, byte] : box) {
    for (size_t at; (at = text.find(utf8)) != std::string::npos;) {
      text.replace(at, std::strlen(utf8), 1, byte);
    }
  }
  return text;
}

// A header as strafo must write it: the string lines hold the escaped text.
std::string header_text(const std::string &name, const std::vector<std::string> &lines) {
  std::string text = "char *" + name + " =\n";
  for (const auto &l : lines) text += "\"" + l + "\\n\"\n";
  return text + ";\n";
}

struct run_result {
  int status;  // exit status, or -1 when the program did not exit by itself
  std::string out;
  std::string err;
};

class StrafoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "strafo_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    work_ = root_ / "work";
    fs::create_directory(work_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs strafo in the work directory with exactly `args`; its output goes to
  // files outside it, so the work directory shows only what strafo wrote.
  run_result run(const std::vector<std::string> &args) {
    const fs::path out = root_ / "stdout", err = root_ / "stderr";
    std::vector<char *> argv{const_cast<char *>(STRAFO_PATH)};
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (o < 0 || e < 0 || chdir(work_.c_str()) != 0) _exit(126);
      dup2(o, 1);
      dup2(e, 2);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int wstatus = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &wstatus, 0);
        ADD_FAILURE() << "strafo did not end";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return {status, read_file(out), read_file(err)};
  }

  // Every file and directory under the work directory, relative to it.
  std::set<std::string> work_files() const {
    std::set<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(work_)) {
      names.insert(fs::relative(entry.path(), work_).string());
    }
    return names;
  }

  fs::path root_, work_;
};

TEST_F(StrafoTest, QuitPromptGivesItsHeaderByteForByte) {
  const std::string pan = cp437(
      "size 22 28 24 51\n"
      "tag $\n"
      "tag % b\n"
      "$╔════════════════════╗\n"
      " ║%Exit to DOS? (Y/N)$║\n"
      " ╚════════════════════╝\n");
  const std::string expected = cp437(R"(char *quit =
"size 22 28 24 51\n"
"tag $\n"
"tag % b\n"
"$╔════════════════════╗\n"
" ║%Exit to DOS? (Y/N)$║\n"
" ╚════════════════════╝\n"
;
)");
  ASSERT_EQ(cp437("╔═╗║╚╝"), "\xC9\xCD\xBB\xBA\xC8\xBC");
  write_file(work_ / "quit.pan", pan);

  run_result r = run({"quit"});

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(work_ / "quit.h"), expected);
  EXPECT_EQ(read_file(work_ / "quit.pan"), pan) << "the panel file is left as it was";
}

struct line_case {
  const char *title;
  std::string pan;                 // the panel file's bytes
  std::vector<std::string> lines;  // the string lines' text between the quotes
};

class LineTest : public StrafoTest, public ::testing::WithParamInterface<line_case> {};

TEST_P(LineTest, GivesStringLines) {
  write_file(work_ / "p.pan", GetParam().pan);
  run_result r = run({"p"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(read_file(work_ / "p.h"), header_text("p", GetParam().lines));
}

const std::string x84(84, 'x');

std::string repeat(const std::string &s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

void PrintTo(const line_case &c, std::ostream *os) { *os << c.title; }

INSTANTIATE_TEST_SUITE_P(
    Strafo, LineTest,
    ::testing::Values(
        line_case{"empty_file", "", {}},
        line_case{
            "quote_and_backslash", "say \"hi\" \\ C:\\\\dos\n", {R"(say \"hi\" \\ C:\\\\dos)"}},
        line_case{"lone_quote_and_lone_backslash", "\"\n\\\n", {R"(\")", R"(\\)"}},
        line_case{"trailing_blanks_go_leading_stay", "   a b   \n", {"   a b"}},
        line_case{"blank_and_blank_only_lines", "a\n\n     \nb\n", {"a", "", "", "b"}},
        line_case{"tabs_and_controls_stay", "\ta\t \n\x01\x1b\x7f\n", {"\ta\t", "\x01\x1b\x7f"}},
        line_case{"high_bytes_unchanged", "\x80\xB0\xDB\xFF\n", {"\x80\xB0\xDB\xFF"}},
        line_case{"long_line_in_pieces_of_84", x84 + x84 + "yz\n", {x84, x84, "yz"}},
        line_case{"line_of_84_then_its_line_end_alone", x84 + "\nb\n", {x84, "", "b"}},
        line_case{"line_of_83_fits_one_piece", std::string(83, 'x') + "\n", {std::string(83, 'x')}},
        line_case{"piece_ending_in_blanks_trimmed",
                  std::string(80, 'x') + "    yz\n",
                  {std::string(80, 'x'), "yz"}},
        // Escaping doubles all 84 characters of the piece: the longest string line.
        line_case{"piece_of_84_quotes", std::string(84, '"') + "\n", {repeat("\\\"", 84), ""}},
        line_case{"crlf_line_ends",
                  "size 1 2 3 4\r\ntag $ \r\n\r\n$a\r\n",
                  {"size 1 2 3 4", "tag $", "", "$a"}},
        // 83 characters, CR, LF: the CR is dropped before the 84 are counted.
        line_case{"crlf_after_83_characters",
                  std::string(83, 'x') + "\r\nb\r\n",
                  {std::string(83, 'x'), "b"}},
        line_case{"cr_not_before_lf_stays", "a\rb\r\nc\r \n\r\r\n", {"a\rb", "c\r", "\r"}},
        line_case{"last_line_without_line_end", "a\nlast", {"a", "last"}},
        line_case{"last_line_of_blanks_without_line_end", "a\n  ", {"a", ""}},
        line_case{"last_long_line_without_line_end", x84 + "yz", {x84, "yz"}},
        line_case{"cr_at_end_of_file_stays", "a\r", {"a\r"}}),
    [](const auto &p) { return std::string(p.param.title); });

TEST_F(StrafoTest, SeventyCharacterNameCutToSixtyForFilesOnly) {
  const std::string name = std::string(60, 'n') + "0123456789";
  const std::string cut = name.substr(0, 60);
  write_file(work_ / (cut + ".pan"), "x\n");

  run_result r = run({name});

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(work_ / (cut + ".h")), header_text(name, {"x"}));
  EXPECT_EQ(work_files(), (std::set<std::string>{cut + ".pan", cut + ".h"}));
}

TEST_F(StrafoTest, MissingPanelFileWritesNoHeader) {
  run_result r = run({"nope"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Unable to open nope.pan for input.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(work_files().empty());

  const std::string long_name(70, 'q');
  r = run({long_name});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Unable to open " + std::string(60, 'q') + ".pan for input.\n");
  EXPECT_TRUE(work_files().empty());
}

TEST_F(StrafoTest, ExistingHeaderIsReplaced) {
  write_file(work_ / "p.pan", "new\n");
  write_file(work_ / "p.h", std::string(5000, '#') + "\nold header\n");
  run_result r = run({"p"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(work_ / "p.h"), header_text("p", {"new"}));
}

TEST_F(StrafoTest, HeaderThatCannotBeCreated) {
  write_file(work_ / "p.pan", "a\n");
  fs::create_directory(work_ / "p.h");
  run_result r = run({"p"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Unable to open p.h for output.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::is_directory(work_ / "p.h"));
  EXPECT_TRUE(fs::is_empty(work_ / "p.h"));
}

TEST_F(StrafoTest, UsageWithoutArgumentAndLaterArgumentsIgnored) {
  run_result r = run({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Usage:  strafo <panel file name>\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(work_files().empty());

  write_file(work_ / "p.pan", "a\n");
  write_file(work_ / "q.pan", "b\n");
  r = run({"p", "q", "extra"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(work_files(), (std::set<std::string>{"p.pan", "p.h", "q.pan"}));
  EXPECT_EQ(read_file(work_ / "p.h"), header_text("p", {"a"}));
}

// The header is a symbolic link to a device that takes no data. Headers of
// sizes around the stream buffer's: a write lost at an earlier flush leaves
// nothing for fclose to fail on when the buffer was exactly full.
TEST_F(StrafoTest, FailedHeaderWriteGivesStatus255) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const size_t frame = std::string("char *p =\n;\n").size(), per_line = 5;
  for (size_t size : {40, 4094, 4095, 4096, 4097, 4098, 8190, 8191, 8192, 8193, 8194}) {
    SCOPED_TRACE(size);
    const size_t body = size - frame, full = (body - per_line) / (79 + per_line);
    std::string pan;
    for (size_t i = 0; i < full; ++i) pan += std::string(79, 'a') + "\n";
    pan += std::string(body - full * (79 + per_line) - per_line, 'b') + "\n";
    write_file(work_ / "p.pan", pan);
    fs::remove(work_ / "p.h");
    run({"p"});
    ASSERT_EQ(fs::file_size(work_ / "p.h"), size);

    fs::remove(work_ / "p.h");
    fs::create_symlink("/dev/full", work_ / "p.h");
    run_result r = run({"p"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
  }
}

// A directory opens for reading but every read fails: the loop must end.
TEST_F(StrafoTest, ReadErrorEndsWithStatus1AndNoHeader) {
  fs::create_directory(work_ / "p.pan");
  run_result r = run({"p"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Unable to read p.pan"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(work_ / "p.h"));
}

// A FIFO is no panel file: strafo neither waits for a writer nor writes a
// header, and says why.
TEST_F(StrafoTest, FifoIsRefusedAtOnceWithoutHeader) {
  ASSERT_EQ(mkfifo((work_ / "p.pan").c_str(), 0600), 0);
  run_result r = run({"p"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Unable to read p.pan: not a regular file.\n");
  EXPECT_EQ(work_files(), std::set<std::string>{"p.pan"});
}

// Whatever the argument holds, it is the variable name, written as it is, and
// it names the only file written; printf directives in it are plain text.
TEST_F(StrafoTest, ArgumentIsUsedWholeAndWritesOnlyItsHeader) {
  fs::create_directory(work_ / "sub");
  for (std::string name : {"sub/quit", "a;b", "a\nb", "%s%n%x%s", "x = 0; char *y"}) {
    SCOPED_TRACE(name);
    std::set<std::string> before = work_files();
    write_file(work_ / (name + ".pan"), "\"%s\"\n");
    run_result r = run({name});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(read_file(work_ / (name + ".h")), header_text(name, {R"(\"%s\")"}));
    before.insert({name + ".pan", name + ".h"});
    EXPECT_EQ(work_files(), before);
  }
}

// panel_embed built embedded.h from the panel file: the string holds the
// file's bytes, each line followed by an LF.
TEST(StrafoEmbed, EmbeddedStringEqualsPanelFile) {
  const std::string pan = read_file(STRAFO_EMBEDDED_PAN);
  ASSERT_NE(pan.find('\t'), std::string::npos);
  ASSERT_NE(pan.find("\"C:\\PANELS\\\""), std::string::npos);
  ASSERT_NE(pan.find('\xC9'), std::string::npos);
  EXPECT_EQ(std::string(embedded), pan);
}

struct compile_case {
  const char *title;
  const char *command;  // compiler and the project's flags
  const char *source;   // file name, which picks the language
  bool big;             // longer than the 4095 characters C99 promises a string
};

void PrintTo(const compile_case &c, std::ostream *os) { *os << c.title; }

class CompileTest : public StrafoTest, public ::testing::WithParamInterface<compile_case> {};

// The generated header compiles with -Werror in a program that wraps its
// include, and the program prints exactly the panel file back.
TEST_P(CompileTest, HeaderCompilesAndHoldsThePanel) {
  std::string pan = cp437(
      "size 5 5 9 60\n"
      "tag $ 7\n"
      "tag % b names\n"
      "$╔═══╗ \"quoted\" C:\\DIR\\ \\\\ \\n\t%tab\n"
      "\n");
  if (GetParam().big) {
    for (int i = 0; i < 60; ++i) pan += std::string(80, static_cast<char>('A' + i % 26)) + "\n";
  }
  write_file(work_ / "form.pan", pan);
  ASSERT_EQ(run({"form"}).status, 0);
  write_file(work_ / GetParam().source,
             "#include <stdio.h>\n"
             "#pragma GCC diagnostic push\n"
             "#pragma GCC diagnostic ignored \"-Wwrite-strings\"\n"
             "#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n"
             "#ifdef __clang__\n"
             "#pragma GCC diagnostic ignored \"-Winvalid-source-encoding\"\n"
             "#endif\n"
             "#include \"form.h\"\n"
             "#pragma GCC diagnostic pop\n"
             "int main(void) {\n"
             "  fputs(form, stdout);\n"
             "  return 0;\n"
             "}\n");
  const std::string dir = work_.string();
  std::string compile = "cd '" + dir + "' && " + GetParam().command + " -o prog " +
                        GetParam().source + " > compile.log 2>&1";
  ASSERT_EQ(std::system(compile.c_str()), 0) << compile << "\n" << read_file(work_ / "compile.log");
  std::string show = "cd '" + dir + "' && ./prog > shown";
  ASSERT_EQ(std::system(show.c_str()), 0);
  EXPECT_EQ(read_file(work_ / "shown"), pan);
}

INSTANTIATE_TEST_SUITE_P(
    Strafo, CompileTest,
    ::testing::Values(compile_case{"c", STRAFO_C_COMPILE, "main.c", false},
                      compile_case{"cxx", STRAFO_CXX_COMPILE, "main.cpp", false},
                      compile_case{"c_big", STRAFO_C_COMPILE, "main.c", true},
                      compile_case{"cxx_big", STRAFO_CXX_COMPILE, "main.cpp", true}),
    [](const auto &p) { return std::string(p.param.title); });

}  // namespace
