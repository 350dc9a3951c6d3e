// The talvorin-puzzles tool run as a program: refusing bad lists with one
// message per bad line and no output, the exact bytes of a good list, the
// embedded source, dump and build undoing each other, dump flagging records
// build cannot make, check's count of puzzles and its problems, the usage
// rules, and the shipped puzzle list itself.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/program_run.h"

namespace talvorin::testing {
namespace {

using namespace std::string_literals;

// Runs the tool with `arguments`, its output captured in files of `folder`.
RunResult RunTool(const TemporaryFolder& folder, const std::vector<std::string>& arguments) {
  return RunProgram(folder, TALVORIN_PUZZLES_TOOL, arguments);
}

// Every name in a directory, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  // The order in which directory_iterator gives entries is unspecified, so the names are sorted
  // below to let tests compare them with a fixed vector. Subfolders are named but not entered.
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The line numbers of the "LIST:LINE: reason" messages in `err`.
std::vector<int> ReportedLines(const std::string& err, const std::string& list) {
  std::vector<int> lines;
  std::istringstream messages(err);
  std::string message;
  // The colon belongs to the prefix, so what follows is either a line number, as in "LIST:3:
  // reason", or the text of a message about the list as a whole.
  std::string prefix = list + ":";
  while (std::getline(messages, message)) {
    if (!message.starts_with(prefix)) continue;
    std::string rest = message.substr(prefix.size());
    // A message with no number after the list's name is skipped here. The check also protects
    // std::stoi below, which throws when it finds no digits.
    if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest[0]))) continue;
    // std::stoi stops at the first character that is not a digit, so "12: no tab" gives 12.
    lines.push_back(std::stoi(rest));
  }
  return lines;
}

// The bytes that the "\xNN" escapes of an embedded source spell.
std::string EscapedBytes(const std::string& source) {
  std::string bytes;
  // Each step moves 4 characters on, past the backslash, the x and two hex digits. The digits "DB"
  // become 219 and then one char. Each "\x" needs a hex digit after it, or std::stoi throws. The
  // search covers the whole source text, so an escape outside the string literal would be counted
  // as well.
  for (std::size_t at = source.find("\\x"); at != std::string::npos;
       at = source.find("\\x", at + 4)) {
    bytes += static_cast<char>(std::stoi(source.substr(at + 2, 2), nullptr, 16));
  }
  return bytes;
}

// A folder with the list (when given) and an empty "out" folder for output.
class PuzzleToolTest : public ::testing::Test {
 protected:
  // The output folder starts empty and holds nothing but what the tool writes, because lists and
  // input files go in the folder above it. That is what lets a test prove that a failed run left
  // nothing behind.
  void SetUp() override { std::filesystem::create_directory(OutFolder()); }
  // The name is fixed, so a second call replaces the first list, and a path returned earlier then
  // leads to the new text.
  std::string WriteList(const std::string& text) const {
    folder_.WriteFile("puzzles.txt", text);
    return ListPath();
  }
  std::string ListPath() const { return (folder_.Path() / "puzzles.txt").string(); }
  std::filesystem::path OutFolder() const { return folder_.Path() / "out"; }
  std::string OutPath(const std::string& name = "qelvtar.rnd") const {
    return (OutFolder() / name).string();
  }
  RunResult Run(const std::vector<std::string>& arguments) const {
    return RunTool(folder_, arguments);
  }

  // GoogleTest makes a new fixture object for each test and each table row, so no files are shared
  // between them. Loops inside one test do share this folder and must leave it as the next turn
  // expects.
  TemporaryFolder folder_;
};

// One list that build must refuse. An empty `lines` means the message is about the whole list and
// carries no line number, as when there are no puzzles at all.
struct BadListCase {
  const char* name;
  std::string list;
  std::vector<int> lines;  // the lines reported, in order
  std::string reason;      // part of the message
};

// Test names, not raw bytes, in the test list.
void PrintTo(const BadListCase& row, std::ostream* out) {
  *out << row.name;
}

class BadListTest : public PuzzleToolTest, public ::testing::WithParamInterface<BadListCase> {};

// The line numbers must match exactly and in order, so both a missed line and one reported twice
// fail. The reason is only searched for in the error text, which leaves the rest of the wording
// free and lets one row look for the closing total, "3 bad lines".
TEST_P(BadListTest, ReportsEveryBadLineAndWritesNothing) {
  const BadListCase& row = GetParam();
  std::string list = WriteList(row.list);
  RunResult result = Run({"build", list, "-o", OutPath()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReportedLines(result.err, list), row.lines) << result.err;
  EXPECT_NE(result.err.find(row.reason), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(NamesIn(OutFolder()).empty()) << "neither the file nor a temporary one";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BadListTest,
    ::testing::Values(
        BadListCase{"NoTab", "PLANET Mars or Venus\n", {1}, "no tab"},
        BadListCase{"LowerCaseAnswer", "planet\tMars or Venus\n", {1}, "six capital letters"},
        BadListCase{"FiveLetters", "PLANE\tIt flies\n", {1}, "six capital letters"},
        BadListCase{"SevenLetters", "PLANETS\tMars and Venus\n", {1}, "six capital letters"},
        BadListCase{"DigitInAnswer", "PLAN3T\tMars or Venus\n", {1}, "six capital letters"},
        BadListCase{"SpaceAfterAnswer", "PLANET \tMars or Venus\n", {1}, "six capital letters"},
        BadListCase{"EmptyClue", "PLANET\t\n", {1}, "empty clue"},
        BadListCase{"ClueOfTwentyOne", "PLANET\tA world circling suns\n", {1}, "21 characters"},
        BadListCase{"TabInClue", "PLANET\tMars\tor Venus\n", {1}, "code 9"},
        BadListCase{"AccentInClue", "CAFEAU\tCaf\xC3\xA9 drink\n", {1}, "code 195"},
        BadListCase{"CarriageReturn", "PLANET\tMars or Venus\r\n", {1}, "code 13"},
        BadListCase{"LeadingSpaceInClue", "PLANET\t Mars or Venus\n", {1}, "space"},
        BadListCase{"TrailingSpaceInClue", "PLANET\tMars or Venus \n", {1}, "space"},
        BadListCase{"RepeatedAnswer",
                    "PLANET\tMars or Venus\nBRIDGE\tIt spans a river\nPLANET\tEarth, e.g.\n",
                    {3},
                    "first on line 1"},
        BadListCase{"EveryBadLineIsReported",
                    "BRIDGE\tIt spans a river\nplanet\tMars\n# fine\nCASTLE\nDRAGON\t\n",
                    {2, 4, 5},
                    "3 bad lines"},
        BadListCase{"CommentsAndBlankLinesCount",
                    "# puzzles\n\n   \nBRIDGE\tIt spans a river\nCASTLE Fortress\n",
                    {5},
                    "no tab"},
        BadListCase{"LastLineWithoutNewline",
                    "BRIDGE\tIt spans a river\nCAST\tFort",
                    {2},
                    "six capital letters"},
        BadListCase{"OnlyComments", "# no puzzles yet\n\n", {}, "no puzzles"},
        BadListCase{"Empty", "", {}, "no puzzles"}),
    [](const auto& row) { return std::string(row.param.name); });

// A record is 26 bytes, 6 of answer and 20 of clue, with no separator or newline between records.
// The three clues cover the padding cases: 13 characters get 7 spaces, 20 get none and 1 gets 19.
// The last list line has no newline and must still count.
TEST_F(PuzzleToolTest, GoodListGivesExactRecords) {
  std::string list = WriteList(
      "# two puzzles\n"
      "\n"
      "PLANET\tMars or Venus\n"
      "BRIDGE\tIt spans a river!!!!\n"
      "CASTLE\tX");
  // The tool inherits this process's umask, so it is set to a known value for the run. It is put
  // back before the first ASSERT, which could leave the test early and pass the changed mask on to
  // later tests.
  mode_t previous_mask = umask(022);
  RunResult result = Run({"build", list, "-o", OutPath()});
  umask(previous_mask);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(folder_.ReadFile("out/qelvtar.rnd"),
            "PLANETMars or Venus       "
            "BRIDGEIt spans a river!!!!"
            "CASTLEX                   ");
  EXPECT_EQ(NamesIn(OutFolder()), std::vector<std::string>({"qelvtar.rnd"}));
  struct stat status {};
  ASSERT_EQ(stat(OutPath().c_str(), &status), 0);
  // 0666 with the bits of 022 taken away is 0644. An output file left with the private mode 0600,
  // which mkstemp gives to temporary files, would fail here. The 0777 mask drops the file type
  // bits from st_mode.
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(PuzzleToolTest, GoodListReplacesAnOldFileAndBadListKeepsIt) {
  // The old file is longer than the 26 bytes to come, so writing over its start without cutting it
  // would leave a tail of x and fail the comparison.
  folder_.WriteFile("out/qelvtar.rnd", std::string(100, 'x'));
  std::string list = WriteList("PLANET\tMars or Venus\n");
  ASSERT_EQ(Run({"build", list, "-o", OutPath()}).status, 0);
  EXPECT_EQ(folder_.ReadFile("out/qelvtar.rnd"), "PLANETMars or Venus       ");

  // This rewrites the file that `list` already names. Its first line is good and its second is
  // bad, so a tool that wrote records while still reading would spoil the output made above.
  WriteList("PLANET\tMars or Venus\nBRIDGE\n");
  EXPECT_EQ(Run({"build", list, "-o", OutPath()}).status, 1);
  EXPECT_EQ(folder_.ReadFile("out/qelvtar.rnd"), "PLANETMars or Venus       ");
  EXPECT_EQ(NamesIn(OutFolder()), std::vector<std::string>({"qelvtar.rnd"}));
}

// These failures concern files, not arguments, so the status is 1 where bad usage gives 2. The
// rows share one folder, and each must leave "out" empty for itself and for the next, as several
// rows rely on a name in there not existing.
TEST_F(PuzzleToolTest, UnreadableInputOrUnwritableOutputFailsWithStatusOne) {
  std::string list = WriteList("PLANET\tMars or Venus\n");
  struct FileCase {
    const char* name;
    std::vector<std::string> arguments;
  };
  // The directory rows differ from the missing ones: on Linux a directory can be opened for
  // reading and fails only when it is read, so the tool must notice read errors as well as open
  // errors.
  const FileCase cases[] = {
      {"MissingList", {"build", (folder_.Path() / "nowhere.txt").string(), "-o", OutPath()}},
      {"ListIsADirectory", {"build", OutFolder().string(), "-o", OutPath()}},
      {"MissingOutputFolder", {"build", list, "-o", OutPath("deeper/qelvtar.rnd")}},
      {"MissingFileToEmbed", {"embed", OutPath("nothing.rnd"), "-o", OutPath("out.cpp")}},
      {"MissingFileToDump", {"dump", OutPath("nothing.rnd")}},
      {"DumpADirectory", {"dump", OutFolder().string()}},
      {"MissingFileToCheck", {"check", OutPath("nothing.rnd")}},
      {"CheckADirectory", {"check", OutFolder().string()}},
  };
  for (const FileCase& row : cases) {
    SCOPED_TRACE(row.name);
    RunResult result = Run(row.arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("talvorin-puzzles: "), std::string::npos) << result.err;
    EXPECT_TRUE(NamesIn(OutFolder()).empty());
  }
}

// The words LIST and OUT in `arguments` stand for paths that exist only once a test has its own
// folder. The test swaps them in before the run; other words are passed on unchanged.
struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
};

// Test names, not raw bytes, in the test list.
void PrintTo(const UsageCase& row, std::ostream* out) {
  *out << row.name;
}

class UsageTest : public PuzzleToolTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageTest, BadUsageShowsTheUsageOnStderr) {
  const UsageCase& row = GetParam();
  // The list exists and is good, so the arguments alone can be the cause of the failure.
  WriteList("PLANET\tMars or Venus\n");
  std::vector<std::string> arguments;
  for (const std::string& word : row.arguments) {
    if (word == "LIST")
      arguments.push_back(ListPath());
    else if (word == "OUT")
      arguments.push_back(OutPath());
    else
      arguments.push_back(word);
  }
  RunResult result = Run(arguments);
  EXPECT_EQ(result.status, row.status);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("Usage:"), std::string::npos) << result.err;
  // Some rows do name an output file, such as the one giving -o twice, so this shows that the
  // arguments are judged before anything is written.
  EXPECT_TRUE(NamesIn(OutFolder()).empty());
}

// Status 2 sets wrong arguments apart from status 1, which the tool gives for bad input. The rows
// cover too few words, too many, an unknown option and a repeated one. --help is accepted only by
// itself, so "--help build" is a usage error too.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageTest,
    ::testing::Values(UsageCase{"Nothing", {}, 2}, UsageCase{"UnknownSubcommand", {"dice"}, 2},
                      UsageCase{"BuildWithoutOutput", {"build", "LIST"}, 2},
                      UsageCase{"BuildWithoutInput", {"build", "-o", "OUT"}, 2},
                      UsageCase{"OutputNameMissing", {"build", "LIST", "-o"}, 2},
                      UsageCase{"ExtraArgument", {"build", "LIST", "-o", "OUT", "more"}, 2},
                      UsageCase{"OutputTwice", {"build", "LIST", "-o", "OUT", "-o", "OUT"}, 2},
                      UsageCase{"UnknownOption", {"build", "LIST", "-q", "-o", "OUT"}, 2},
                      UsageCase{"EmbedAlone", {"embed"}, 2}, UsageCase{"DumpAlone", {"dump"}, 2},
                      UsageCase{"DumpWithOutput", {"dump", "LIST", "-o", "OUT"}, 2},
                      UsageCase{"CheckAlone", {"check"}, 2},
                      UsageCase{"CheckTwoFiles", {"check", "LIST", "LIST"}, 2},
                      UsageCase{"CheckUnknownOption", {"check", "-v", "LIST"}, 2},
                      UsageCase{"HelpWithMore", {"--help", "build"}, 2}),
    [](const auto& row) { return std::string(row.param.name); });

// Requested help goes to stdout with status 0, while the usage text after a mistake goes to
// stderr.
TEST_F(PuzzleToolTest, HelpAndVersionGoToStdout) {
  RunResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("talvorin-puzzles build LIST -o FILE"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("talvorin-puzzles embed FILE -o SOURCE"), std::string::npos);
  EXPECT_NE(help.out.find("talvorin-puzzles dump FILE"), std::string::npos);
  EXPECT_NE(help.out.find("talvorin-puzzles check FILE"), std::string::npos);
  EXPECT_EQ(help.err, "");

  RunResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version macro must expand to a string literal, since it is joined to its neighbours at
  // compile time.
  EXPECT_EQ(version.out, "talvorin-puzzles " TALVORIN_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

TEST_F(PuzzleToolTest, OutputBeforeInputIsAccepted) {
  std::string list = WriteList("PLANET\tMars or Venus\n");
  ASSERT_EQ(Run({"build", "-o", OutPath(), list}).status, 0);
  EXPECT_EQ(folder_.ReadFile("out/qelvtar.rnd"), "PLANETMars or Venus       ");
}

// Every byte has to be spelled as an "\xNN" escape, even a printable one: a P written plainly
// instead of as \x50 would be missing from what EscapedBytes collects.
TEST_F(PuzzleToolTest, EmbeddedSourceSpellsEveryByteOfTheFile) {
  struct EmbedCase {
    const char* name;
    std::string bytes;
  };
  // The s suffix keeps the leading zero byte; from a plain literal std::string would stop there
  // and be empty. The row also has a quote and a backslash, which would need care in a C++ literal
  // if written plainly. An empty file is accepted by embed, though dump refuses it.
  const EmbedCase cases[] = {
      {"PuzzleRecords", "PLANETMars or Venus       BRIDGEIt spans a river    "},
      {"AnyByteValue", "\x00\x01\"\\?\x7f\x80\xDB\xFF"s},
      {"Empty", ""},
  };
  for (const EmbedCase& row : cases) {
    SCOPED_TRACE(row.name);
    folder_.WriteFile("input.rnd", row.bytes);
    RunResult result =
        Run({"embed", (folder_.Path() / "input.rnd").string(), "-o", OutPath("puzzles.cpp")});
    ASSERT_EQ(result.status, 0) << result.err;
    std::string source = folder_.ReadFile("out/puzzles.cpp");
    EXPECT_NE(source.find("#include \"features/puzzle_file/builtin_puzzles.h\""),
              std::string::npos);
    EXPECT_NE(source.find("std::string_view BuiltinPuzzles()"), std::string::npos);
    EXPECT_NE(source.find("namespace talvorin"), std::string::npos);
    EXPECT_EQ(EscapedBytes(source), row.bytes);
    EXPECT_EQ(NamesIn(OutFolder()), std::vector<std::string>({"puzzles.cpp"}));
    // Removed so that the next row cannot pass on the source left by this one.
    std::filesystem::remove(OutPath("puzzles.cpp"));
  }
}

// One 26-byte record: the answer and the clue padded with spaces.
std::string Record(const std::string& answer, const std::string& clue) {
  // The answer must be exactly 6 bytes, or the clue starts at the wrong place. PLANET with "Mars
  // or Venus" is 19 bytes and gets 7 spaces; anything beyond 26 bytes is cut off without notice.
  std::string record = answer + clue;
  record.resize(26, ' ');
  return record;
}

// `count` good records whose answers differ in their first five letters.
std::string GoodRecords(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    std::string answer = "AAAAAZ";
    // This writes i in base 26 into the first five letters, last one first: 0 gives AAAAAZ, 1
    // gives AAAABZ and 26 gives AAABAZ. The sixth letter stays Z because check compares only the
    // first five, so they alone must differ. They do for counts up to 26 to the fifth power,
    // 11881376.
    for (std::size_t rest = i, at = 5; at-- > 0; rest /= 26) {
      answer[at] = static_cast<char>('A' + rest % 26);
    }
    bytes += Record(answer, "Puzzle " + std::to_string(i + 1));
  }
  return bytes;
}

// The lines of `text` that start with `prefix`.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  // An empty prefix matches each line, which is how callers get or count all of them. A final
  // newline does not add an empty line at the end.
  while (std::getline(stream, line)) {
    if (line.starts_with(prefix)) lines.push_back(line);
  }
  return lines;
}

// The file to dump and the list to build lie beside "out", while the rebuilt file goes inside it,
// so a test can dump, rebuild and compare without one step overwriting the input of another.
class DumpTest : public PuzzleToolTest {
 protected:
  std::string FilePath() const { return (folder_.Path() / "input.rnd").string(); }
  RunResult DumpBytes(const std::string& bytes) const {
    folder_.WriteFile("input.rnd", bytes);
    return Run({"dump", FilePath()});
  }
  // Builds `list` and returns the run; the file is read by the caller.
  RunResult BuildList(const std::string& list) {
    WriteList(list);
    return Run({"build", ListPath(), "-o", OutPath()});
  }
};

TEST_F(DumpTest, ShippedListSurvivesDumpAndBuildByteForByte) {
  RunResult built = Run({"build", TALVORIN_PUZZLE_LIST, "-o", OutPath()});
  ASSERT_EQ(built.status, 0) << built.err;
  std::string original = folder_.ReadFile("out/qelvtar.rnd");

  RunResult dumped = DumpBytes(original);
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  EXPECT_EQ(dumped.err, "");
  // A line starting with # would be a remark about a partial record. A clue that starts with #
  // does not count, as its line begins with the answer.
  EXPECT_EQ(LinesStartingWith(dumped.out, "#"), std::vector<std::string>());
  EXPECT_EQ(LinesStartingWith(dumped.out, "").size(), original.size() / 26);

  // With the first build's file gone, the comparison below can only be met by the file made from
  // the dump.
  std::filesystem::remove(OutPath());
  RunResult rebuilt = BuildList(dumped.out);
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  EXPECT_EQ(folder_.ReadFile("out/qelvtar.rnd"), original);
}

// Clues with every character a list line can carry survive too: the
// backslash and "\x" text are not escapes in a line build can read.
TEST_F(DumpTest, AwkwardButBuildableCluesSurviveDumpAndBuild) {
  // In C++ source each backslash is doubled, so the DRAGON clue really holds the four characters
  // \x41 and later two backslashes. Dump must print them as they are and build must not decode
  // them. The ENGINE clue begins with # and must not be taken for a comment, since the line itself
  // does not.
  const std::string list =
      "PLANET\tMars or Venus\n"
      "BRIDGE\tIt spans a river!!!!\n"
      "CASTLE\tX\n"
      "DRAGON\ta\\x41 b\\\\c #d\n"
      "ENGINE\t#   ~`'\"{}|  ?\n";
  ASSERT_EQ(BuildList(list).status, 0);
  std::string original = folder_.ReadFile("out/qelvtar.rnd");

  RunResult dumped = DumpBytes(original);
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  EXPECT_EQ(dumped.out, list);
  std::filesystem::remove(OutPath());
  ASSERT_EQ(BuildList(dumped.out).status, 0);
  EXPECT_EQ(folder_.ReadFile("out/qelvtar.rnd"), original);
}

// One file that dump must print in full and still report as impossible to rebuild. When
// `build_refuses` is false the only trouble is a partial last record, and building the dump gives
// back the whole records before it.
struct OddFileCase {
  const char* name;
  std::string bytes;
  std::string out;      // the whole dump
  std::string records;  // as named on stderr, e.g. "record 2" or "records 1-2, 4"
  bool build_refuses;   // building the dump fails rather than make another file
};

void PrintTo(const OddFileCase& row, std::ostream* out) {
  *out << row.name;
}

class OddFileTest : public DumpTest, public ::testing::WithParamInterface<OddFileCase> {};

// Dump prints everything it found even though it ends with status 1. A remark on a whole record
// follows an extra tab, which build refuses as code 9 in the clue, so a flagged record cannot slip
// into a new file. A partial record becomes a comment line, which build passes over.
TEST_P(OddFileTest, IsPrintedFaithfullyAndNamed) {
  const OddFileCase& row = GetParam();
  RunResult result = DumpBytes(row.bytes);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, row.out);
  EXPECT_NE(result.err.find(FilePath() + ": " + row.records + " cannot be rebuilt"),
            std::string::npos)
      << result.err;

  RunResult rebuilt = BuildList(result.out);
  EXPECT_EQ(rebuilt.status, row.build_refuses ? 1 : 0) << rebuilt.err;
  if (!row.build_refuses) {
    // Integer division drops the partial record: with 40 bytes, 40 / 26 * 26 is 26, so just the
    // first record is compared.
    EXPECT_EQ(folder_.ReadFile("out/qelvtar.rnd"), row.bytes.substr(0, row.bytes.size() / 26 * 26));
  }
}

// Flagged lines escape what could be misread: other bytes as \xNN, a backslash as two, and the
// last space of a tail as \x20. A line without a remark keeps its backslashes single. The literal
// with \xDB is split because C++ would read the following CDE as more hex digits. In the last row
// the good third record breaks the run, giving "records 1-2, 4", where 4 is the single leftover
// byte.
INSTANTIATE_TEST_SUITE_P(
    Files, OddFileTest,
    ::testing::Values(
        OddFileCase{"NonLetterAnswer",
                    Record("PLANET", "Mars or Venus") + Record("PLAN3T", "Mars or Venus"),
                    "PLANET\tMars or Venus\n"
                    "PLAN3T\tMars or Venus\t# record 2: answer is not six capital letters A-Z\n",
                    "record 2", true},
        OddFileCase{"BlankTileInAnswer",
                    Record("AB\xDB"
                           "CDE",
                           "Some clue"),
                    "AB\\xDBCDE\tSome clue\t# record 1: answer is not six capital letters A-Z\n",
                    "record 1", true},
        OddFileCase{
            "PartialLastRecordOf14Bytes",
            Record("PLANET", "Mars or Venus") + Record("BRIDGE", "It spans a river").substr(0, 14),
            "PLANET\tMars or Venus\n"
            "# partial record of 14 bytes: BRIDGEIt spans\n",
            "record 2", false},
        OddFileCase{"ThreeByteTail", Record("PLANET", "Mars or Venus") + "XY ",
                    "PLANET\tMars or Venus\n"
                    "# partial record of 3 bytes: XY\\x20\n",
                    "record 2", false},
        OddFileCase{"ZeroAndTabInClue", Record("PLANET", "Mars\tor\\"s + '\0' + "Venus"),
                    "PLANET\tMars\\x09or\\\\\\x00Venus\t# record 1: clue has bytes outside "
                    "printable ASCII\n",
                    "record 1", true},
        OddFileCase{"ByteAboveAsciiInClue", Record("CAFEAU", "Caf\xC3\xA9"),
                    "CAFEAU\tCaf\\xC3\\xA9\t# record 1: clue has bytes outside printable ASCII\n",
                    "record 1", true},
        OddFileCase{"LeadingSpaceInClue", Record("PLANET", " Mars"),
                    "PLANET\t Mars\t# record 1: clue starts with a space\n", "record 1", true},
        OddFileCase{"EmptyClue", Record("PLANET", ""), "PLANET\t\t# record 1: empty clue\n",
                    "record 1", true},
        OddFileCase{
            "RepeatedAnswer",
            Record("PLANET", "Mars") + Record("BRIDGE", "It spans") + Record("PLANET", "Venus"),
            "PLANET\tMars\nBRIDGE\tIt spans\n"
            "PLANET\tVenus\t# record 3: answer repeats record 1\n",
            "record 3", true},
        OddFileCase{
            "SeveralRecordsNamedAsRanges",
            Record("planet", "Mars") + Record("BRIDGE", "") + Record("CASTLE", "Fort") + "\x01",
            "planet\tMars\t# record 1: answer is not six capital letters A-Z\n"
            "BRIDGE\t\t# record 2: empty clue\n"
            "CASTLE\tFort\n"
            "# partial record of 1 bytes: \\x01\n",
            "records 1-2, 4", true}),
    [](const auto& row) { return std::string(row.param.name); });

// There is no record to name, so the message differs from the other refusals. Build never makes
// such a file, as it refuses a list without puzzles.
TEST_F(DumpTest, EmptyFileIsNotAFileBuildMakes) {
  RunResult result = DumpBytes("");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("no records"), std::string::npos) << result.err;
}

// The limit is 32767 records, so the last two of 32769 are named though each is good in itself.
TEST_F(DumpTest, RecordsBeyondTheMostAListHoldsAreNamed) {
  RunResult result = DumpBytes(GoodRecords(32769));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("records 32768-32769 cannot be rebuilt"), std::string::npos)
      << result.err;
  // Only record 1 has AAAAA as its first five letters, so this shows that the dump begins with the
  // first record and prints it once.
  EXPECT_EQ(LinesStartingWith(result.out, "AAAAA").size(), 1u);
  EXPECT_TRUE(result.out.ends_with("\t# record 32769: more than 32767 puzzles\n"));
}

// One file length and the first line check must print for it, without the file's path. `status` is
// 0 only for whole records in a number the game can play.
struct LengthCase {
  const char* name;
  std::size_t length;
  std::string count_line;  // after "FILE: "
  int status;
};

void PrintTo(const LengthCase& row, std::ostream* out) {
  *out << row.name;
}

class CheckLengthTest : public PuzzleToolTest, public ::testing::WithParamInterface<LengthCase> {};

// The file is good records cut to the length, so any problem comes from how
// the game counts them.
TEST_P(CheckLengthTest, SaysHowManyPuzzlesTheGameCounts) {
  const LengthCase& row = GetParam();
  // One record more than the whole ones is enough to cut from: for 39 bytes two records, 52 bytes,
  // are made and cut to 39.
  folder_.WriteFile("input.rnd", GoodRecords(row.length / 26 + 1).substr(0, row.length));
  std::string path = (folder_.Path() / "input.rnd").string();
  RunResult result = Run({"check", path});
  EXPECT_EQ(result.status, row.status) << result.out;
  std::vector<std::string> lines = LinesStartingWith(result.out, "");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), path + ": " + row.count_line);
  // Rows that fail may have more lines after the first; this test does not compare them.
  if (row.status == 0) {
    EXPECT_EQ(lines.back(), "no problems: the game plays every puzzle cleanly");
  }
  // Check writes its findings to stdout even when it ends with status 1, unlike dump, which names
  // the records on stderr.
  EXPECT_EQ(result.err, "");
}

// The count is the length divided by 26, rounded to the nearest whole number, with exact halves
// going to the even one. So 39 bytes (1.5) and 65 bytes (2.5) both give 2, and 9659 bytes (371.5)
// give 372. 64 bytes (2.46) give 2, while 66 (2.54) give 3. At 13 bytes the half rounds to 0 and
// the game does not start. Rounding up pads the last record with zeros, and rounding down ignores
// the tail; both are problems.
INSTANTIATE_TEST_SUITE_P(
    Lengths, CheckLengthTest,
    ::testing::Values(
        LengthCase{"Empty", 0,
                   "0 bytes: 13 bytes or fewer: the game will not start (it holds no puzzles)", 1},
        LengthCase{"HalfARecord", 13,
                   "13 bytes: 13 bytes or fewer: the game will not start (it holds no puzzles)", 1},
        LengthCase{"Fourteen", 14,
                   "14 bytes: 0 whole records and 14 more bytes: the game counts 1 (the last "
                   "read padded with zero bytes)",
                   1},
        LengthCase{"OneShort", 25,
                   "25 bytes: 0 whole records and 25 more bytes: the game counts 1 (the last "
                   "read padded with zero bytes)",
                   1},
        LengthCase{"OneRecord", 26, "26 x 1 = 26 bytes: 1 puzzle", 0},
        LengthCase{"OneAndAHalfRoundsUpToTwo", 39,
                   "39 bytes: 1 whole record and 13 more bytes: the game counts 2 (half a record "
                   "rounds to the even count; the last read padded with zero bytes)",
                   1},
        LengthCase{"TwoRecords", 52, "26 x 2 = 52 bytes: 2 puzzles", 0},
        LengthCase{"TwoAndAHalfRoundsDownToTwo", 65,
                   "65 bytes: 2 whole records and 13 more bytes: the game counts 2 (half a record "
                   "rounds to the even count; the last 13 bytes are ignored)",
                   1},
        LengthCase{"TwoAndFourteen", 66,
                   "66 bytes: 2 whole records and 14 more bytes: the game counts 3 (the last "
                   "read padded with zero bytes)",
                   1},
        LengthCase{"TwoAndTwelve", 64,
                   "64 bytes: 2 whole records and 12 more bytes: the game counts 2 (the last 12 "
                   "bytes are ignored)",
                   1},
        LengthCase{"OneAndOneByte", 27,
                   "27 bytes: 1 whole record and 1 more byte: the game counts 1 (the last 1 byte "
                   "is ignored)",
                   1},
        LengthCase{"HalfAfterOddCount", 9659,
                   "9659 bytes: 371 whole records and 13 more bytes: the game counts 372 (half a "
                   "record rounds to the even count; the last read padded with zero bytes)",
                   1},
        LengthCase{"MostTheGamePlays", 26 * 32767, "26 x 32767 = 851942 bytes: 32767 puzzles", 0},
        LengthCase{"OneMoreThanTheGamePlays", 26 * 32768,
                   "26 x 32768 = 851968 bytes: 32768 puzzles", 1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PuzzleToolTest, CheckSaysWhatBecomesOfEachCountProblem) {
  struct ExtraCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // after the count line
  };
  // The first row has 42 bytes, which count as 2 records. The second holds BRIDGE and 10 bytes of
  // clue, so clue positions 11 to 20, counted from 1, are the zeros added as padding. The last row
  // shows that a duplicate past the limit adds no line and does not raise the total.
  const ExtraCase cases[] = {
      {"PartialRecordPaddedWithZeros",
       Record("PLANET", "Mars or Venus") + Record("BRIDGE", "It spans").substr(0, 16),
       {"record 2 (BRIDGE): zero byte in the clue at positions 11-20", "1 problem"}},
      {"HalfRecordPadded",
       Record("PLANET", "Mars or Venus").substr(0, 13),
       {}},  // the game does not start; nothing more to say
      // Record 32768 repeats record 1 but the game never reads it.
      {"PuzzlesPastTheMostAreNotChecked",
       GoodRecords(32767) + GoodRecords(1),
       {"more than 32767 puzzles: the game plays the first 32767", "1 problem"}},
  };
  std::string path = (folder_.Path() / "input.rnd").string();
  for (const ExtraCase& row : cases) {
    SCOPED_TRACE(row.name);
    folder_.WriteFile("input.rnd", row.bytes);
    RunResult result = Run({"check", path});
    EXPECT_EQ(result.status, 1);
    std::vector<std::string> lines = LinesStartingWith(result.out, "");
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> expected = row.lines;
    // An empty `lines` means that no detail follows the count line, yet the total is still printed
    // because the count itself is the problem.
    if (expected.empty()) expected = {"1 problem"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected) << result.out;
  }
}

// The files in this table are whole records within the limit, so the count line adds no problem
// and the total must equal the size of `problems`. A row with a partial record would upset that
// sum.
struct RecordProblemCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> problems;  // every "record N (ANSWER): what" line
};

void PrintTo(const RecordProblemCase& row, std::ostream* out) {
  *out << row.name;
}

class CheckRecordTest : public PuzzleToolTest,
                        public ::testing::WithParamInterface<RecordProblemCase> {};

TEST_P(CheckRecordTest, NamesEachProblemWithItsRecord) {
  const RecordProblemCase& row = GetParam();
  folder_.WriteFile("input.rnd", row.bytes);
  RunResult result = Run({"check", (folder_.Path() / "input.rnd").string()});
  EXPECT_EQ(result.status, row.problems.empty() ? 0 : 1) << result.out;
  // Comparing all the "record" lines at once also catches extra ones, so a row shows what check
  // leaves unsaid as well as what it says.
  EXPECT_EQ(LinesStartingWith(result.out, "record "), row.problems) << result.out;
  std::vector<std::string> lines = LinesStartingWith(result.out, "");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), row.problems.empty()
                              ? "no problems: the game plays every puzzle cleanly"
                              : std::to_string(row.problems.size()) +
                                    (row.problems.size() == 1 ? " problem" : " problems"));
}

// Good neighbours for the odd records below. Placed before or after one, they change its number,
// so a row also shows that the right record is named.
const std::string kPlanet = Record("PLANET", "Mars or Venus");
const std::string kBridge = Record("BRIDGE", "It spans a river");

// Only the first five letters reach the board. PLANES therefore repeats PLANET, and a blank tile,
// code 219 or \xDB, is no problem as the sixth letter. Code 251 is reported as letter 1 but not as
// letter 6 for the same reason. Letters and clue positions count from 1, with neighbours joined as
// "2-3" and others listed as "2, 4". The clue is searched without regard to case, so "Not a
// planet" gives PLANET away. Within a record, problems with the answer come before those with the
// clue.
INSTANTIATE_TEST_SUITE_P(
    Records, CheckRecordTest,
    ::testing::Values(
        RecordProblemCase{"CleanFile", kPlanet + kBridge, {}},
        RecordProblemCase{"BlankTileAmongTheFirstFive",
                          kPlanet + Record("BR\xDB"
                                           "DGE",
                                           "It spans a river"),
                          {"record 2 (BR\\xDBDGE): the board cannot show it: code 219 as letter "
                           "3 is the blank tile"}},
        RecordProblemCase{"TurnsIntoTheBlankTile",
                          kPlanet + Record("BRIDG\xFB", "x") + Record("\xFB"s + "ANGOS", "Dances"),
                          {"record 3 (\\xFBANGOS): the board cannot show it: code 251 as "
                           "letter 1 turns into the blank tile when play starts"}},
        RecordProblemCase{"BlankTileOnlyAsTheSixthLetterIsFine",
                          kPlanet + Record("BRIDG\xDB", "It spans a river"),
                          {}},
        RecordProblemCase{"ControlByteInAnswer",
                          Record("PL\x07NET", "Mars") + kBridge,
                          {"record 1 (PL\\x07NET): control byte in the answer as letter 3, "
                           "shown as a blank-looking cell"}},
        RecordProblemCase{"ZeroBytesInAnswer",
                          kBridge + Record("P\0A\0ET"s, "Mars"),
                          {"record 2 (P\\x00A\\x00ET): zero byte in the answer as letters 2, 4, "
                           "shown as a blank-looking cell"}},
        RecordProblemCase{"ControlByteInClue",
                          kBridge + Record("PLANET", "Mars\x1Bor Venus"),
                          {"record 2 (PLANET): control byte in the clue at position 5"}},
        RecordProblemCase{"AnswerNotCapitals",
                          Record("Pl4NET", "Mars") + kBridge,
                          {"record 1 (Pl4NET): answer not A-Z: letters 2-3 (legal but unusual)"}},
        RecordProblemCase{
            "EmptyClue", kBridge + Record("PLANET", ""), {"record 2 (PLANET): empty clue"}},
        RecordProblemCase{"DuplicateAnswer",
                          kPlanet + kBridge + Record("PLANET", "Earth, e.g."),
                          {"record 3 (PLANET): duplicate answer: the board shows the same letters "
                           "as record 1"}},
        RecordProblemCase{"SameBoardDifferentSixthLetter",
                          kPlanet + kBridge + Record("PLANES", "They fly"),
                          {"record 3 (PLANES): duplicate answer: the board shows the same letters "
                           "as record 1"}},
        RecordProblemCase{"ClueContainsTheAnswer",
                          kBridge + Record("PLANET", "Not a planet"),
                          {"record 2 (PLANET): the clue contains the answer"}},
        RecordProblemCase{"SeveralProblemsInSeveralRecords",
                          Record("PL\xDBN\x01T", "Mars\x01") + kBridge + Record("BRIDGE", "Bridge"),
                          {"record 1 (PL\\xDBN\\x01T): the board cannot show it: code 219 as "
                           "letter 3 is the blank tile",
                           "record 1 (PL\\xDBN\\x01T): control byte in the answer as letter 5, "
                           "shown as a blank-looking cell",
                           "record 1 (PL\\xDBN\\x01T): control byte in the clue at position 5",
                           "record 3 (BRIDGE): duplicate answer: the board shows the same letters "
                           "as record 2",
                           "record 3 (BRIDGE): the clue contains the answer"}}),
    [](const auto& row) { return std::string(row.param.name); });

// The list the game ships with: it builds, and every puzzle in the file it
// gives is fair.
TEST_F(PuzzleToolTest, ShippedListBuildsIntoFairPuzzles) {
  RunResult result = Run({"build", TALVORIN_PUZZLE_LIST, "-o", OutPath()});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string bytes = folder_.ReadFile("out/qelvtar.rnd");
  // This must hold before the loop, which takes 26 bytes at a time and would otherwise read a
  // short last record.
  ASSERT_EQ(bytes.size() % 26, 0u);
  EXPECT_GE(bytes.size() / 26, 300u);

  std::set<std::string> answers;
  for (std::size_t at = 0; at < bytes.size(); at += 26) {
    std::string answer = bytes.substr(at, 6);
    std::string clue = bytes.substr(at + 6, 20);
    SCOPED_TRACE(answer + " / " + clue);
    EXPECT_TRUE(
        std::all_of(answer.begin(), answer.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    // insert reports false in `second` when the answer is already in the set. All six letters are
    // compared here, while check treats two answers as equal when the first five match.
    EXPECT_TRUE(answers.insert(answer).second) << "repeated";
    std::string upper_clue = clue;
    // Answers are capitals, so the clue is raised to capitals before the search. The cast is
    // needed because std::toupper is undefined for a negative char.
    for (char& c : upper_clue) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(upper_clue.find(answer), std::string::npos) << "the clue gives the answer away";
    // A clue of nothing but padding has no character other than a space, so the search finds
    // nothing.
    EXPECT_NE(clue.find_first_not_of(' '), std::string::npos) << "empty clue";
  }
}

}  // namespace
}  // namespace talvorin::testing
