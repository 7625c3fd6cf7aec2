// strafo, the header converter, run as the real program in a fresh directory
// per test: the header it writes, its messages and exit status, and headers
// that compile in C and C++ and give back the panel file.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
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

// Built from tests/strafo/embedded.pan by panel_embed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverlength-strings"
#ifdef __clang__
#pragma GCC diagnostic ignored "-Winvalid-source-encoding"
#endif
#include "embedded.h"
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;

const std::string mark_bytes = "\xEF\xBB\xBF";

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

// The definition line, const in C++, where a string literal is one.
std::string definition_line(const std::string &name) {
  return "#ifdef __cplusplus\nconst\n#endif\nchar *" + name + " =\n";
}

// A header as strafo must write it: the string lines hold the escaped text.
std::string header_text(const std::string &name, const std::vector<std::string> &lines) {
  std::string text = definition_line(name);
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
  // With `stdout_to`, standard output goes there instead and is not read back.
  run_result run(const std::vector<std::string> &args, const fs::path &stdout_to = {}) {
    const fs::path out = stdout_to.empty() ? root_ / "stdout" : stdout_to, err = root_ / "stderr";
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
      if (fsize_limit_ > 0) {
        // A full disk, as far as this program can tell.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{fsize_limit_, fsize_limit_};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
      }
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
    return {status, stdout_to.empty() ? read_file(out) : "", read_file(err)};
  }

  // Every file and directory under the work directory, relative to it.
  std::set<std::string> work_files() const {
    std::set<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(work_)) {
      names.insert(entry.path().lexically_relative(work_).string());
    }
    return names;
  }

  fs::path root_, work_;
  rlim_t fsize_limit_ = 0;  // bytes strafo may write into any file; 0: no limit
};

TEST_F(StrafoTest, QuitPromptGivesItsHeaderByteForByte) {
  const std::string pan = cp437(
      "size 22 28 24 51\n"
      "tag $\n"
      "tag % b\n"
      "$╔════════════════════╗\n"
      " ║%Exit to DOS? (Y/N)$║\n"
      " ╚════════════════════╝\n");
  const std::string expected = cp437(R"(#ifdef __cplusplus
const
#endif
char *quit =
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

const std::string x81(81, 'x');

std::string repeat(const std::string &s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

void PrintTo(const line_case &c, std::ostream *os) { *os << c.title; }

INSTANTIATE_TEST_SUITE_P(
    Strafo, LineTest,
    ::testing::Values(
        line_case{
            "quote_and_backslash", "say \"hi\" \\ C:\\\\dos\n", {R"(say \"hi\" \\ C:\\\\dos)"}},
        line_case{"lone_quote_and_lone_backslash", "\"\n\\\n", {R"(\")", R"(\\)"}},
        line_case{"trailing_blanks_go_leading_stay", "   a b   \n", {"   a b"}},
        line_case{"blank_and_blank_only_lines", "a\n\n     \nb\n", {"a", "", "", "b"}},
        // No compiler takes a raw control character in a string literal.
        line_case{"tabs_stay_controls_become_octal",
                  "\ta\t \n\x01\x1b\x7f\x1f"
                  "1\n",
                  {"\ta\t", R"(\001\033\177\0371)"}},
        line_case{"nul_byte_carried_as_octal", std::string("a\0b\n", 4), {R"(a\000b)"}},
        // Trigraphs: the second ? of each ?? is escaped, whatever follows.
        line_case{"trigraphs_cannot_form",
                  "?\?= ?\?/ ?\?' ?\?( ?\?) ?\?! ?\?< ?\?> ?\?- ?\?\?=? ?\n",
                  {R"(?\?= ?\?/ ?\?' ?\?( ?\?) ?\?! ?\?< ?\?> ?\?- ?\?\?=? ?)"}},
        line_case{"question_mark_pair_at_line_end", "a?\?\n?\?/\n", {R"(a?\?)", R"(?\?/)"}},
        line_case{"high_bytes_unchanged", "\x80\xB0\xDB\xFF\n", {"\x80\xB0\xDB\xFF"}},
        // The library reads a file's line in pieces of 81: so does the header.
        line_case{"long_line_in_pieces_of_81", x81 + x81 + "yz\n", {x81, x81, "yz"}},
        line_case{"line_of_81_then_its_line_end_alone", x81 + "\nb\n", {x81, "", "b"}},
        line_case{"line_of_80_fits_one_piece", std::string(80, 'x') + "\n", {std::string(80, 'x')}},
        line_case{"piece_ending_in_blanks_trimmed",
                  std::string(77, 'x') + "    yz\n",
                  {std::string(77, 'x'), "yz"}},
        // Escaping doubles all 81 characters of the piece: the longest string line.
        line_case{"piece_of_81_quotes", std::string(81, '"') + "\n", {repeat("\\\"", 81), ""}},
        line_case{"crlf_line_ends",
                  "size 1 2 3 4\r\ntag $ \r\n\r\n$a\r\n",
                  {"size 1 2 3 4", "tag $", "", "$a"}},
        // 80 characters, CR, LF: the CR is dropped before the 81 are counted.
        line_case{"crlf_after_80_characters",
                  std::string(80, 'x') + "\r\nb\r\n",
                  {std::string(80, 'x'), "b"}},
        line_case{"cr_not_before_lf_stays_as_octal",
                  "a\rb\r\nc\r \n\r\r\n",
                  {R"(a\015b)", R"(c\015)", R"(\015)"}},
        line_case{"last_line_without_line_end", "a\nlast", {"a", "last"}},
        line_case{"last_line_of_blanks_without_line_end", "a\n  ", {"a", ""}},
        line_case{"last_long_line_without_line_end", x81 + "yz", {x81, "yz"}},
        line_case{"cr_at_end_of_file_stays", "a\r", {R"(a\015)"}},
        // DOS text mode ends the file at a 1Ah, as the library reads it.
        line_case{"dos_end_of_file_mark_ends_the_file",
                  "a\nb\x1A"
                  "c\nd\n",
                  {"a", "b"}}),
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

TEST_F(StrafoTest, NameWithItsExtensionAsShellCompletionGivesIt) {
  write_file(work_ / "form.pan", "a\n");
  run_result r = run({"form.pan"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(read_file(work_ / "form.h"), header_text("form", {"a"}));
  EXPECT_FALSE(fs::exists(work_ / "form.pan.h"));

  // Where NAME.pan.pan exists, NAME.pan is the panel's own name, and no C
  // identifier, so it is refused rather than written as a header that
  // cannot compile.
  write_file(work_ / "form.pan.pan", "b\n");
  r = run({"form.pan"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Panel name form.pan is not a C identifier.\n"
            "Choose the variable's name with --name IDENT.\n");
  EXPECT_FALSE(fs::exists(work_ / "form.pan.h"));

  r = run({"none.pan"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Unable to open none.pan for input.\n");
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

// A first argument with a leading '-' is an option (panel names are C
// identifiers): it touches no file, even when a panel of that name exists.
TEST_F(StrafoTest, OptionsAnswerWithoutConverting) {
  for (std::string name : {"-x", "-", "--help", "--versions", "p"})
    write_file(work_ / (name + ".pan"), "a\n");
  const std::set<std::string> before = work_files();

  const run_result help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage:  strafo <panel file name>\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");

  const std::string version = "strafo " PANEL_VERSION "\n";
  struct option_case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  const option_case cases[] = {
      {{"--version"}, 0, version, ""}, {{"-V", "p"}, 0, version, ""},
      {{"-h"}, 0, help.out, ""},       {{"-x"}, 1, "", help.out},
      {{"-"}, 1, "", help.out},        {{"--versions", "p"}, 1, "", help.out},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args[0]);
    run_result r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(work_files(), before);
}

// An answer that cannot be written is a failure, not status 0.
TEST_F(StrafoTest, OptionAnswerThatCannotBeWrittenGivesStatus1) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char *option : {"--version", "--help"}) {
    SCOPED_TRACE(option);
    EXPECT_EQ(run({option}, "/dev/full").status, 1);
  }
}

// A disk that fills up while the header is written: the header is written
// beside the old one and renamed over it, so the old header stays whole and
// nothing half-written is left. Headers of sizes around the stream buffer's:
// a write lost at an earlier flush leaves nothing for the last one to fail
// on when the buffer was exactly full.
TEST_F(StrafoTest, AFullDiskKeepsTheOldHeaderWhole) {
  const size_t frame = (definition_line("p") + ";\n").size(), per_line = 5;
  const std::string old = "char *p =\n\"old\\n\"\n;\n";
  for (size_t size : {100, 4094, 4095, 4096, 4097, 4098, 8190, 8191, 8192, 8193, 8194}) {
    SCOPED_TRACE(size);
    // Lines of 70, the last one shorter: no line is split.
    const size_t body = size - frame, full = (body - per_line) / (70 + per_line);
    std::string pan;
    for (size_t i = 0; i < full; ++i) pan += std::string(70, 'a') + "\n";
    pan += std::string(body - full * (70 + per_line) - per_line, 'b') + "\n";
    write_file(work_ / "p.pan", pan);
    fs::remove(work_ / "p.h");
    ASSERT_EQ(run({"p"}).status, 0);
    ASSERT_EQ(fs::file_size(work_ / "p.h"), size);

    // Standard output is a file under the same limit: the message fits.
    write_file(work_ / "p.h", old);
    fsize_limit_ = size - 1;
    run_result r = run({"p"});
    fsize_limit_ = 0;
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Unable to write p.h.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(work_ / "p.h"), old);
    EXPECT_EQ(work_files(), (std::set<std::string>{"p.pan", "p.h"}));
  }
}

// Through a symbolic link the file it names is replaced and the link stays;
// on a full disk that file is left as it was, not half-written.
TEST_F(StrafoTest, AHeaderThatIsALinkReplacesItsTarget) {
  fs::create_directory(work_ / "inc");
  write_file(work_ / "inc" / "real.h", "old\n");
  fs::permissions(work_ / "inc" / "real.h", fs::perms(0640));
  fs::create_symlink("inc/real.h", work_ / "p.h");
  std::string pan;
  for (int i = 0; i < 100; ++i) pan += std::string(70, 'x') + "\n";
  write_file(work_ / "p.pan", pan);

  fsize_limit_ = 4096;
  run_result r = run({"p"});
  fsize_limit_ = 0;
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "Unable to write p.h.\n");
  EXPECT_EQ(read_file(work_ / "inc" / "real.h"), "old\n");
  EXPECT_TRUE(fs::is_symlink(work_ / "p.h"));
  EXPECT_EQ(work_files(), (std::set<std::string>{"p.pan", "p.h", "inc", "inc/real.h"}));

  r = run({"p"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::is_symlink(work_ / "p.h"));
  EXPECT_EQ(read_file(work_ / "inc" / "real.h"),
            header_text("p", std::vector<std::string>(100, std::string(70, 'x'))));
  EXPECT_EQ(fs::status(work_ / "inc" / "real.h").permissions(), fs::perms(0640));
}

// A header name that is no regular file: a FIFO would block strafo for ever
// and a device would swallow the header; neither is touched.
TEST_F(StrafoTest, AHeaderThatIsNoRegularFileIsRefused) {
  write_file(work_ / "p.pan", "a\n");
  ASSERT_EQ(mkfifo((work_ / "p.h").c_str(), 0600), 0);
  run_result r = run({"p"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Unable to open p.h for output: not a regular file.\n");
  EXPECT_TRUE(fs::is_fifo(work_ / "p.h"));
  fs::remove(work_ / "p.h");
  if (fs::exists("/dev/full")) {
    fs::create_symlink("/dev/full", work_ / "p.h");
    r = run({"p"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Unable to open p.h for output: not a regular file.\n");
    EXPECT_TRUE(fs::is_symlink(work_ / "p.h"));
  }
  EXPECT_EQ(work_files(), (std::set<std::string>{"p.pan", "p.h"}));
}

// No line gives no string: such a header would not compile, and the string
// would be taken for a file name.
TEST_F(StrafoTest, AnEmptyPanelIsRefused) {
  for (const std::string &pan : {std::string(), mark_bytes}) {
    write_file(work_ / "p.pan", pan);
    write_file(work_ / "p.h", "old\n");
    run_result r = run({"p"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Panel file p.pan is empty.\n");
    EXPECT_EQ(read_file(work_ / "p.h"), "old\n");
  }
}

// A directory opens for reading but every read fails: the loop must end, the
// message goes where the others go, and a header made before stays as it was.
TEST_F(StrafoTest, ReadErrorEndsWithStatus1AndLeavesTheHeader) {
  fs::create_directory(work_ / "p.pan");
  run_result r = run({"p"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("Unable to ", 0), 0U) << r.out;
  EXPECT_NE(r.out.find("p.pan"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(work_ / "p.h"));

  const std::string old = "char *p =\n\"old\\n\"\n;\n";
  write_file(work_ / "p.h", old);
  r = run({"p"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(work_ / "p.h"), old);
}

// A FIFO is no panel file: strafo neither waits for a writer nor writes a
// header, and says why.
TEST_F(StrafoTest, FifoIsRefusedAtOnceWithoutHeader) {
  ASSERT_EQ(mkfifo((work_ / "p.pan").c_str(), 0600), 0);
  run_result r = run({"p"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Unable to read p.pan: not a regular file.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(work_files(), std::set<std::string>{"p.pan"});
}

// The base name is the variable's name: only a C identifier that no
// compiler, standard header or pan.h takes gives a header that compiles.
// Anything else writes nothing, even where its panel file exists, and points
// to --name; printf directives in it are plain text, controls shown as '?'.
TEST_F(StrafoTest, ANameThatCannotCompileIsRefused) {
  struct refusal {
    std::string name, why;
  };
  const std::string no_identifier = "is not a C identifier", reserved = "is reserved in C and C++",
                    taken = "is taken in C or C++";
  const refusal refused[] = {{"my-form", no_identifier},
                             {"a;b", no_identifier},
                             {"a\033]2;x\007", no_identifier},
                             {"%s%n%x%s", no_identifier},
                             {"1x", no_identifier},
                             {"", no_identifier},
                             {"int", no_identifier},
                             {"class", no_identifier},
                             {"_Bool", no_identifier},
                             {"a b", no_identifier},
                             {"__LINE__", reserved},
                             {"_Pragma", reserved},
                             {"__x", reserved},
                             {"_X", reserved},
                             {"linux", taken},
                             {"unix", taken},
                             {"main", taken},
                             {"NULL", taken},
                             {"stdin", taken},
                             {"EOF", taken},
                             {"printf", taken},
                             {"exit", taken},
                             {"index", taken},
                             {"sqrtf", taken},
                             {"size_t", taken},
                             {"pan_init", "is taken by pan.h"}};
  for (const refusal &c : refused) {
    SCOPED_TRACE(c.name);
    write_file(work_ / (c.name + ".pan"), "x\n");
    const std::set<std::string> before = work_files();
    run_result r = run({c.name});
    std::string shown = c.name;
    for (char &ch : shown)
      if (ch == '\033' || ch == '\007') ch = '?';
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Panel name " + shown + " " + c.why +
                         ".\nChoose the variable's name with --name IDENT.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(work_files(), before);
  }
  // --name is checked alike and needs no way out.
  write_file(work_ / "new.pan", "x\n");
  run_result r = run({"--name", "main", "new"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Variable name main is taken in C or C++.\n");
  EXPECT_FALSE(fs::exists(work_ / "new.h"));
}

// --name chooses the variable for a panel whose name is none, such as
// new.pan; a directory part names where both files are, the base name the
// variable.
TEST_F(StrafoTest, NameOptionAndDirectoryPart) {
  fs::create_directories(work_ / "forms" / "sub");
  write_file(work_ / "new.pan", "n\n");
  write_file(work_ / "forms" / "sub" / "form.pan", "f\n");
  write_file(work_ / "forms" / "my-form.pan", "m\n");
  struct use {
    std::vector<std::string> args;
    std::string header, text;
  };
  const use uses[] = {
      {{"--name", "fresh", "new"}, "new.h", header_text("fresh", {"n"})},
      {{"--name=novel", "new.pan"}, "new.h", header_text("novel", {"n"})},
      {{"forms/sub/form"}, "forms/sub/form.h", header_text("form", {"f"})},
      {{"forms/sub/form.pan"}, "forms/sub/form.h", header_text("form", {"f"})},
      {{"--name", "my_form", "--", "forms/my-form"},
       "forms/my-form.h",
       header_text("my_form", {"m"})},
  };
  for (const use &u : uses) {
    SCOPED_TRACE(u.args.back());
    fs::remove(work_ / u.header);
    run_result r = run(u.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(read_file(work_ / u.header), u.text);
  }
  EXPECT_FALSE(fs::exists(work_ / "form.h"));
  // --name without a value is a mistake in the options.
  const run_result r = run({"--name"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--name IDENT"), std::string::npos) << r.err;
}

// Accepted names compile as C and as C++ in every mode with warnings as
// errors and pedantic errors, beside the headers pan.h includes and without
// any pragma: C++ gets a const pointer.
TEST_F(StrafoTest, AcceptedNamesCompileInEveryMode) {
  const std::string names[] = {"_x", "Form2", "integer", "n0", "quit", "linux_form"};
  std::string includes, uses;
  for (const std::string &name : names) {
    write_file(work_ / (name + ".pan"), "size 1 1 3 20\ntag $\n$Hello \"you\" ?\?!\n");
    ASSERT_EQ(run({name}).status, 0) << name;
    includes += "#include \"" + name + ".h\"\n";
    uses += "  n += strlen(" + name + ");\n";
  }
  const std::string program =
      "#include <stddef.h>\n#include <stdint.h>\n#include <stdio.h>\n"
      "#include <string.h>\n#include <stdlib.h>\n" +
      includes + "int main(void) {\n  size_t n = 0;\n" + uses + "  return n == 0;\n}\n";
  write_file(work_ / "main.c", program);
  write_file(work_ / "main.cpp", program);
  struct mode {
    const char *compiler, *std, *source;
  } modes[] = {{"gcc", "c89", "main.c"},         {"gcc", "c11", "main.c"},
               {"gcc", "gnu17", "main.c"},       {"clang", "gnu11", "main.c"},
               {"g++", "c++98", "main.cpp"},     {"g++", "c++11", "main.cpp"},
               {"g++", "c++17", "main.cpp"},     {"g++", "gnu++20", "main.cpp"},
               {"g++", "c++2b", "main.cpp"},     {"clang++", "c++98", "main.cpp"},
               {"clang++", "c++14", "main.cpp"}, {"clang++", "gnu++20", "main.cpp"}};
  for (const mode &m : modes) {
    SCOPED_TRACE(std::string(m.compiler) + " " + m.std);
    const std::string which = std::string("command -v ") + m.compiler + " > /dev/null 2>&1";
    if (std::system(which.c_str()) != 0) continue;
    const std::string compile = "cd '" + work_.string() + "' && " + m.compiler + " -std=" + m.std +
                                " -Wall -Wextra -Werror -pedantic-errors -o prog " + m.source +
                                " > compile.log 2>&1 && ./prog";
    EXPECT_EQ(std::system(compile.c_str()), 0) << read_file(work_ / "compile.log");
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

// ---- UTF-8 panels ----------------------------------------------------------------

const std::string mark = "\xEF\xBB\xBF";

TEST_F(StrafoTest, Utf8PanelKeepsItsMarkAndText) {
  write_file(work_ / "quit.pan", mark +
                                     "size 22 28 24 51\n"
                                     "tag $\n"
                                     "tag % b\n"
                                     "$╔════════════════════╗   \r\n"
                                     " ║%Zoë? \"Ja\" (Y/N)$║\n");
  run_result r = run({"quit"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(read_file(work_ / "quit.h"), R"(#ifdef __cplusplus
const
#endif
char *quit =
"\357\273\277"
"size 22 28 24 51\n"
"tag $\n"
"tag % b\n"
"$╔════════════════════╗\n"
" ║%Zoë? \"Ja\" (Y/N)$║\n"
;
)");
}

TEST_F(StrafoTest, Utf8PiecesCountCharactersAndNeverCutOne) {
  const std::string box81 = repeat("═", 81);
  struct {
    const char *what;
    std::string pan;  // after the mark
    std::vector<std::string> lines;
  } cases[] = {
      {"81 characters of 3 bytes, then the rest", box81 + "yz\n", {box81, "yz"}},
      {"80 characters fit one piece", repeat("é", 80) + "\n", {repeat("é", 80)}},
      {"a four-byte character at the edge",
       std::string(80, 'x') + "😀z\n",
       {std::string(80, 'x') + "😀", "z"}},
      // Not UTF-8 at all: still never more than 4 bytes a character, and
      // each byte that is no UTF-8 an escape, which clang takes.
      {"a run of continuation bytes",
       "\xE2" + std::string(400, '\x80') + "\n",
       {"\xE2\x80\x80" + repeat("\\200", 321), repeat("\\200", 77)}},
      {"broken sequences among valid ones",
       "a\xC3(\xED\xA0\x80\xF4\x90\x80\x80é\xC0\xAF\xF0\x9F\x98\n",
       {"a\\303(\\355\\240\\200\\364\\220\\200\\200é\\300\\257\\360\\237\\230"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    write_file(work_ / "p.pan", mark + c.pan);
    run_result r = run({"p"});
    EXPECT_EQ(r.status, 0);
    std::string expected = header_text("p", c.lines);
    expected.insert(expected.find(" =\n") + 3, "\"\\357\\273\\277\"\n");
    EXPECT_EQ(read_file(work_ / "p.h"), expected);
  }
  // Without the whole mark the file is code page 437, byte for byte.
  write_file(work_ / "p.pan", "\xEF\xBB" + x81 + "\n");
  ASSERT_EQ(run({"p"}).status, 0);
  EXPECT_EQ(read_file(work_ / "p.h"), header_text("p", {"\xEF\xBB" + x81.substr(2), "xx"}));
  // Unmarked UTF-8 is read by characters as the library reads it, and gets
  // no mark: the string is the file.
  write_file(work_ / "p.pan", box81 + "yz\n" + repeat("─", 80) + "\n");
  ASSERT_EQ(run({"p"}).status, 0);
  EXPECT_EQ(read_file(work_ / "p.h"), header_text("p", {box81, "yz", repeat("─", 80)}));
  // Code page 437 art is no UTF-8: byte for byte still.
  write_file(work_ / "p.pan", "\xC9" + std::string(82, '\xCD') + "\n");
  ASSERT_EQ(run({"p"}).status, 0);
  EXPECT_EQ(read_file(work_ / "p.h"),
            header_text("p", {"\xC9" + std::string(80, '\xCD'), std::string(2, '\xCD')}));
}

// A UTF-8 panel's header compiles with warnings as errors under gcc and
// clang, as C and as C++, with no pragma for the source encoding; the same
// panel in code page 437 is what clang refuses without one.
TEST_F(StrafoTest, Utf8HeaderCompilesEverywhereWithoutTheEncodingPragma) {
  const std::string pan = mark +
                          "size 5 5 9 60\n"
                          "tag $ 7\n"
                          "$╔═══╗ José ♦ ░▒▓█ \"q\" C:\\DIR\\ ?\?=\n";
  const std::string program =
      "#include <stdio.h>\n"
      "#pragma GCC diagnostic push\n"
      "#pragma GCC diagnostic ignored \"-Wwrite-strings\"\n"
      "#include \"form.h\"\n"
      "#pragma GCC diagnostic pop\n"
      "int main(void) {\n"
      "  fputs(form, stdout);\n"
      "  return 0;\n"
      "}\n";
  write_file(work_ / "main.c", program);
  write_file(work_ / "main.cpp", program);
  // Gives the compiler's status, the program having printed the string into
  // "shown" when it compiled.
  auto compile_and_show = [&](const char *compiler, const char *std, const char *source) {
    const std::string command = "cd '" + work_.string() + "' && " + compiler + " -std=" + std +
                                " -Wall -Wextra -Wpedantic -Wtrigraphs -Werror -o prog " + source +
                                " > compile.log 2>&1 && ./prog > shown";
    return std::system(command.c_str());
  };
  write_file(work_ / "form.pan", pan);
  ASSERT_EQ(run({"form"}).status, 0);
  struct {
    const char *compiler, *std, *source;
  } cases[] = {{"gcc", "c99", "main.c"},
               {"g++", "c++20", "main.cpp"},
               {"clang", "c99", "main.c"},
               {"clang++", "c++20", "main.cpp"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.compiler);
    // tools/deps.sh installs both compilers.
    ASSERT_EQ(std::system((std::string("command -v ") + c.compiler + " > /dev/null").c_str()), 0);
    ASSERT_EQ(compile_and_show(c.compiler, c.std, c.source), 0) << read_file(work_ / "compile.log");
    EXPECT_EQ(read_file(work_ / "shown"), pan);
  }
  write_file(work_ / "form.pan", cp437(pan.substr(3)));
  ASSERT_EQ(run({"form"}).status, 0);
  EXPECT_NE(compile_and_show("clang", "c99", "main.c"), 0);
  EXPECT_NE(read_file(work_ / "compile.log").find("invalid-source-encoding"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Strafo, CompileTest,
    ::testing::Values(compile_case{"c", STRAFO_C_COMPILE, "main.c", false},
                      compile_case{"cxx", STRAFO_CXX_COMPILE, "main.cpp", false},
                      compile_case{"c_big", STRAFO_C_COMPILE, "main.c", true},
                      compile_case{"cxx_big", STRAFO_CXX_COMPILE, "main.cpp", true}),
    [](const auto &p) { return std::string(p.param.title); });

// Panels that break a naive header: each file, and the string its header
// must give back (the file itself where no line is trimmed or split).
struct hostile_panel {
  std::string file;
  std::string string;
};

std::vector<hostile_panel> hostile_panels() {
  std::string high;
  for (int c = 0x80; c <= 0xFF; ++c)
    high += static_cast<char>(c) + std::string(c % 64 == 63 ? "\n" : "");
  std::string controls;
  // A 1Ah would end the file (dos_end_of_file_mark_ends_the_file).
  for (int c = 1; c < 0x20; ++c)
    if (c != '\n' && c != 0x1A) controls += static_cast<char>(c);
  controls +=
      "\x7F"
      "7\x01"
      "0\n";  // a digit after a control: no longer escape may form
  const std::string trigraphs =
      "?\?=?\?/?\?'?\?(?\?)?\?!?\?<?\?>?\?-\n"
      "?\?/\n"
      "??\?/x\n"
      "end?\?/\n"
      "?\n";
  const std::string piece = std::string(79, 'x') + "?\?";  // a read of 81 ends in ??
  return {
      {"a\rb\r\r\n\rstart\n$\r \r\n", "a\rb\r\n\rstart\n$\r\n"},
      {trigraphs, trigraphs},
      {"\"\\\"\\\\\n\\\n\"\n\\n\\t\\0\\x41\\101\n", "\"\\\"\\\\\n\\\n\"\n\\n\\t\\0\\x41\\101\n"},
      {"*/ /* // */\n/*\n", "*/ /* // */\n/*\n"},
      {high, high},
      {controls, controls},
      {piece + "/x\n", piece + "\n/x\n"},
  };
}

struct std_case {
  const char *compiler;
  const char *std;
  bool cxx;
};

void PrintTo(const std_case &c, std::ostream *os) { *os << c.compiler << " " << c.std; }

class HostileCompileTest : public StrafoTest, public ::testing::WithParamInterface<std_case> {};

// Every hostile panel's header compiles with warnings as errors under each
// compiler and -std mode, and its string holds exactly the panel.
TEST_P(HostileCompileTest, StringEqualsTheFile) {
  const std_case &c = GetParam();
  const std::string which = std::string("command -v ") + c.compiler + " > /dev/null 2>&1";
  if (std::system(which.c_str()) != 0) GTEST_SKIP() << c.compiler << " is not installed";
  const std::vector<hostile_panel> panels = hostile_panels();
  std::string includes, prints;
  for (size_t i = 0; i < panels.size(); ++i) {
    const std::string name = "p" + std::to_string(i);
    write_file(work_ / (name + ".pan"), panels[i].file);
    ASSERT_EQ(run({name}).status, 0);
    includes += "#include \"" + name + ".h\"\n";
    prints += "  fwrite(" + name + ", 1, strlen(" + name + ") + 1, stdout);\n";
  }
  const std::string source = c.cxx ? "main.cpp" : "main.c";
  write_file(work_ / source,
             "#include <stdio.h>\n"
             "#include <string.h>\n"
             "#pragma GCC diagnostic push\n"
             "#pragma GCC diagnostic ignored \"-Wwrite-strings\"\n"
             "#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n"
             "#ifdef __clang__\n"
             "#pragma GCC diagnostic ignored \"-Winvalid-source-encoding\"\n"
             "#endif\n" +
                 includes +
                 "#pragma GCC diagnostic pop\n"
                 "int main(void) {\n" +
                 prints +
                 "  return 0;\n"
                 "}\n");
  const std::string compile = "cd '" + work_.string() + "' && " + c.compiler + " -std=" + c.std +
                              " -Wall -Wextra -Wpedantic -Wtrigraphs -Werror -o prog " + source +
                              " > compile.log 2>&1 && ./prog > shown";
  ASSERT_EQ(std::system(compile.c_str()), 0) << compile << "\n" << read_file(work_ / "compile.log");
  const std::string shown = read_file(work_ / "shown");
  size_t at = 0;
  for (size_t i = 0; i < panels.size(); ++i) {
    SCOPED_TRACE("panel " + std::to_string(i));
    const size_t end = shown.find('\0', at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(shown.substr(at, end - at), panels[i].string);
    at = end + 1;
  }
  EXPECT_EQ(at, shown.size());
}

INSTANTIATE_TEST_SUITE_P(
    Strafo, HostileCompileTest,
    ::testing::Values(std_case{"gcc", "c99", false}, std_case{"gcc", "c11", false},
                      std_case{"gcc", "c17", false}, std_case{"gcc", "gnu11", false},
                      std_case{"clang", "c99", false}, std_case{"clang", "c11", false},
                      std_case{"clang", "c17", false}, std_case{"clang", "gnu11", false},
                      std_case{"g++", "c++11", true}, std_case{"g++", "c++14", true},
                      std_case{"g++", "c++17", true}, std_case{"g++", "c++20", true},
                      std_case{"clang++", "c++11", true}, std_case{"clang++", "c++14", true},
                      std_case{"clang++", "c++17", true}, std_case{"clang++", "c++20", true}),
    [](const auto &p) {
      std::string n = std::string(p.param.compiler) + "_" + p.param.std;
      for (char &ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
