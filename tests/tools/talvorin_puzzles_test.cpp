// The talvorin-puzzles tool run as a program: refusing bad lists with one
// message per bad line and no output, the exact bytes of a good list, the
// embedded source, the usage rules, and the shipped puzzle list itself.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"

extern char** environ;

namespace talvorin::testing {
namespace {

using namespace std::string_literals;

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tool with `arguments`, its output captured in files of `folder`.
RunResult RunTool(const TemporaryFolder& folder, const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {TALVORIN_PUZZLES_TOOL};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::string out_path = (folder.Path() / "stdout.txt").string();
  std::string err_path = (folder.Path() / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t child = 0;
  RunResult result;
  int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot run " << argv[0];
    return result;
  }
  int wait_status = 0;
  while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.out = folder.ReadFile("stdout.txt");
  result.err = folder.ReadFile("stderr.txt");
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return result;
}

// Every name in a directory, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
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
  std::string prefix = list + ":";
  while (std::getline(messages, message)) {
    if (!message.starts_with(prefix)) continue;
    std::string rest = message.substr(prefix.size());
    if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest[0]))) continue;
    lines.push_back(std::stoi(rest));
  }
  return lines;
}

// The bytes that the "\xNN" escapes of an embedded source spell.
std::string EscapedBytes(const std::string& source) {
  std::string bytes;
  for (std::size_t at = source.find("\\x"); at != std::string::npos;
       at = source.find("\\x", at + 4)) {
    bytes += static_cast<char>(std::stoi(source.substr(at + 2, 2), nullptr, 16));
  }
  return bytes;
}

// A folder with the list (when given) and an empty "out" folder for output.
class PuzzleToolTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(OutFolder()); }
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

  TemporaryFolder folder_;
};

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

TEST_F(PuzzleToolTest, GoodListGivesExactRecords) {
  std::string list = WriteList(
      "# two puzzles\n"
      "\n"
      "PLANET\tMars or Venus\n"
      "BRIDGE\tIt spans a river!!!!\n"
      "CASTLE\tX");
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
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(PuzzleToolTest, GoodListReplacesAnOldFileAndBadListKeepsIt) {
  folder_.WriteFile("out/qelvtar.rnd", std::string(100, 'x'));
  std::string list = WriteList("PLANET\tMars or Venus\n");
  ASSERT_EQ(Run({"build", list, "-o", OutPath()}).status, 0);
  EXPECT_EQ(folder_.ReadFile("out/qelvtar.rnd"), "PLANETMars or Venus       ");

  WriteList("PLANET\tMars or Venus\nBRIDGE\n");
  EXPECT_EQ(Run({"build", list, "-o", OutPath()}).status, 1);
  EXPECT_EQ(folder_.ReadFile("out/qelvtar.rnd"), "PLANETMars or Venus       ");
  EXPECT_EQ(NamesIn(OutFolder()), std::vector<std::string>({"qelvtar.rnd"}));
}

TEST_F(PuzzleToolTest, UnreadableInputOrUnwritableOutputFailsWithStatusOne) {
  std::string list = WriteList("PLANET\tMars or Venus\n");
  struct FileCase {
    const char* name;
    std::vector<std::string> arguments;
  };
  const FileCase cases[] = {
      {"MissingList", {"build", (folder_.Path() / "nowhere.txt").string(), "-o", OutPath()}},
      {"ListIsADirectory", {"build", OutFolder().string(), "-o", OutPath()}},
      {"MissingOutputFolder", {"build", list, "-o", OutPath("deeper/qelvtar.rnd")}},
      {"MissingFileToEmbed", {"embed", OutPath("nothing.rnd"), "-o", OutPath("out.cpp")}},
  };
  for (const FileCase& row : cases) {
    SCOPED_TRACE(row.name);
    RunResult result = Run(row.arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("talvorin-puzzles: "), std::string::npos) << result.err;
    EXPECT_TRUE(NamesIn(OutFolder()).empty());
  }
}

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
  EXPECT_TRUE(NamesIn(OutFolder()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageTest,
    ::testing::Values(UsageCase{"Nothing", {}, 2}, UsageCase{"UnknownSubcommand", {"dice"}, 2},
                      UsageCase{"BuildWithoutOutput", {"build", "LIST"}, 2},
                      UsageCase{"BuildWithoutInput", {"build", "-o", "OUT"}, 2},
                      UsageCase{"OutputNameMissing", {"build", "LIST", "-o"}, 2},
                      UsageCase{"ExtraArgument", {"build", "LIST", "-o", "OUT", "more"}, 2},
                      UsageCase{"OutputTwice", {"build", "LIST", "-o", "OUT", "-o", "OUT"}, 2},
                      UsageCase{"UnknownOption", {"build", "LIST", "-q", "-o", "OUT"}, 2},
                      UsageCase{"EmbedAlone", {"embed"}, 2},
                      UsageCase{"HelpWithMore", {"--help", "build"}, 2}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PuzzleToolTest, HelpAndVersionGoToStdout) {
  RunResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("talvorin-puzzles build LIST -o FILE"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("talvorin-puzzles embed FILE -o SOURCE"), std::string::npos);
  EXPECT_EQ(help.err, "");

  RunResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "talvorin-puzzles 0.1.0\n");
  EXPECT_EQ(version.err, "");
}

TEST_F(PuzzleToolTest, OutputBeforeInputIsAccepted) {
  std::string list = WriteList("PLANET\tMars or Venus\n");
  ASSERT_EQ(Run({"build", "-o", OutPath(), list}).status, 0);
  EXPECT_EQ(folder_.ReadFile("out/qelvtar.rnd"), "PLANETMars or Venus       ");
}

TEST_F(PuzzleToolTest, EmbeddedSourceSpellsEveryByteOfTheFile) {
  struct EmbedCase {
    const char* name;
    std::string bytes;
  };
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
    EXPECT_NE(source.find("#include \"game/builtin_puzzles.h\""), std::string::npos);
    EXPECT_NE(source.find("std::string_view BuiltinPuzzles()"), std::string::npos);
    EXPECT_NE(source.find("namespace talvorin"), std::string::npos);
    EXPECT_EQ(EscapedBytes(source), row.bytes);
    EXPECT_EQ(NamesIn(OutFolder()), std::vector<std::string>({"puzzles.cpp"}));
    std::filesystem::remove(OutPath("puzzles.cpp"));
  }
}

// The list the game ships with: it builds, and every puzzle in the file it
// gives is fair.
TEST_F(PuzzleToolTest, ShippedListBuildsIntoFairPuzzles) {
  RunResult result = Run({"build", TALVORIN_PUZZLE_LIST, "-o", OutPath()});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string bytes = folder_.ReadFile("out/qelvtar.rnd");
  ASSERT_EQ(bytes.size() % 26, 0u);
  EXPECT_GE(bytes.size() / 26, 300u);

  std::set<std::string> answers;
  for (std::size_t at = 0; at < bytes.size(); at += 26) {
    std::string answer = bytes.substr(at, 6);
    std::string clue = bytes.substr(at + 6, 20);
    SCOPED_TRACE(answer + " / " + clue);
    EXPECT_TRUE(
        std::all_of(answer.begin(), answer.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    EXPECT_TRUE(answers.insert(answer).second) << "repeated";
    std::string upper_clue = clue;
    for (char& c : upper_clue) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(upper_clue.find(answer), std::string::npos) << "the clue gives the answer away";
    EXPECT_NE(clue.find_first_not_of(' '), std::string::npos) << "empty clue";
  }
}

}  // namespace
}  // namespace talvorin::testing
