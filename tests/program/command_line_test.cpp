// The program's command line and the folder rule, as tables: the words
// and what the program makes of them, the environment and the current
// folder and the folder the game then uses.
#include "program/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace talvorin::testing {
namespace {

// Feeds tables of words, environments and start conditions to the command-line functions and
// compares each result with the expected one. ParseCommandLine turns the words into an action, a
// folder, a message, a face and a self-blink flag; the face it finds then goes to ChooseFace with
// two facts about the start. ChooseFolder gets the environment as a value and the current folder
// as a callback, so a row can describe both without real variables or files. The version and help
// texts are checked by their first lines, required phrases and line lengths.
struct LineCase {
  // The words leave out the program's name, so the empty list is a plain start. The views point at
  // string literals, which outlive the table.
  std::vector<std::string_view> words;
  CommandAction action;
  // Stays nullopt for any action but kPlay, even when a folder was given: --dir x --version
  // expects no folder.
  std::optional<std::string> folder;
  std::string message;  // for kBadUsage
};

TEST(CommandLine, WordsGiveTheActionTheFolderOrAOneLineUsageError) {
  // The rows fix an order of precedence: usage error, then --help, then --version, then play.
  // Options must match whole, so --he is unknown rather than short for --help. A lone -- is
  // accepted and ends the options, which makes a --help after it a stray argument.
  const LineCase cases[] = {
      {{}, CommandAction::kPlay, std::nullopt, ""},
      {{"--help"}, CommandAction::kHelp, std::nullopt, ""},
      {{"--version"}, CommandAction::kVersion, std::nullopt, ""},
      {{"--dir", "games"}, CommandAction::kPlay, "games", ""},
      {{"--dir=/srv/games/"}, CommandAction::kPlay, "/srv/games/", ""},
      // The word after --dir is the folder, whatever it looks like.
      {{"--dir", "--help"}, CommandAction::kPlay, "--help", ""},
      {{"--dir", "a b"}, CommandAction::kPlay, "a b", ""},
      {{"--"}, CommandAction::kPlay, std::nullopt, ""},
      {{"--dir", "x", "--"}, CommandAction::kPlay, "x", ""},
      // --help beats --version, and both touch no folder.
      {{"--version", "--help"}, CommandAction::kHelp, std::nullopt, ""},
      {{"--dir", "x", "--version"}, CommandAction::kVersion, std::nullopt, ""},
      {{"--x"},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: unknown option '--x' (try --help)"},
      {{"-h"},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: unknown option '-h' (try --help)"},
      {{"--he"},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: unknown option '--he' (try --help)"},
      {{"--help=yes"},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: unknown option '--help=yes' (try --help)"},
      {{"--directory=x"},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: unknown option '--directory=x' (try --help)"},
      {{"--dir"},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: option '--dir' needs a folder (try --help)"},
      {{"--dir="},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: option '--dir' needs a folder (try --help)"},
      {{"--dir", ""},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: option '--dir' needs a folder (try --help)"},
      {{"--dir", "a", "--dir=b"},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: option '--dir' given twice (try --help)"},
      {{"games"},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: unexpected argument 'games' (try --help)"},
      {{"-"},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: unexpected argument '-' (try --help)"},
      {{"--", "--help"},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: unexpected argument '--help' (try --help)"},
      // A usage error wins over --help and --version, wherever it stands.
      {{"--help", "--x"},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: unknown option '--x' (try --help)"},
      {{"stray", "--version"},
       CommandAction::kBadUsage,
       std::nullopt,
       "talvorin: unexpected argument 'stray' (try --help)"},
  };
  for (const LineCase& test : cases) {
    std::string words;
    // The brackets keep an empty word visible in a failure: --dir followed by an empty word prints
    // as [--dir] [].
    for (std::string_view word : test.words) words += " [" + std::string(word) + "]";
    SCOPED_TRACE("words:" + words);
    CommandLine line = ParseCommandLine(test.words);
    EXPECT_EQ(line.action, test.action);
    // Compares optionals, so a missing folder and an empty one would count as different results.
    EXPECT_EQ(line.folder, test.folder);
    // Checked for good lines too, where the message must be empty.
    EXPECT_EQ(line.message, test.message);
  }
}

struct FolderCase {
  const char* name;
  std::optional<std::string> option;
  // XDG_DATA_HOME comes first and HOME second. nullopt stands for an unset variable and "" for one
  // set to nothing; the table expects both to be passed over.
  FolderEnvironment environment;
  // The names the pretend current folder holds. They are matched exactly, so QELVTAR.RND does not
  // count as an old puzzle file.
  std::set<std::string> current_folder;
  std::string folder;  // "" when none can be chosen
  // True for a folder from --dir or the environment, false for the current folder and when no
  // folder can be chosen.
  bool make;
};

TEST(ChooseFolder, TheOptionThenOldFilesHereThenTheDataFolder) {
  const std::string kNoFolder =
      "talvorin: no folder for the game's files: neither XDG_DATA_HOME nor HOME is an absolute "
      "path (give one with --dir DIR)";
  // Each variable counts only as an absolute path. With XDG_DATA_HOME as "data" and HOME as
  // "/home/p", the first is skipped and the result is /home/p/.local/share/talvorin; "~" is not
  // expanded, so it counts as relative.
  const FolderCase cases[] = {
      {"--dir wins over everything", "mine", {"/xdg", "/home/p"}, {"qelvtar.rnd"}, "mine", true},
      {"--dir needs no environment", "/srv/t", {std::nullopt, std::nullopt}, {}, "/srv/t", true},
      {"an old puzzle file here", std::nullopt, {"/xdg", "/home/p"}, {"qelvtar.rnd"}, ".", false},
      {"an old time record here", std::nullopt, {"/xdg", "/home/p"}, {"qelvtar.spd"}, ".", false},
      {"an old moves record here", std::nullopt, {"/xdg", "/home/p"}, {"qelvtar.mov"}, ".", false},
      {"old files here need no environment",
       std::nullopt,
       {std::nullopt, std::nullopt},
       {"qelvtar.mov"},
       ".",
       false},
      {"other files here do not count",
       std::nullopt,
       {"/xdg", "/home/p"},
       {"qelvtar.txt", "QELVTAR.RND", "notes"},
       "/xdg/talvorin",
       true},
      {"XDG_DATA_HOME", std::nullopt, {"/xdg", "/home/p"}, {}, "/xdg/talvorin", true},
      {"XDG_DATA_HOME with a slash at the end",
       std::nullopt,
       {"/xdg/", "/home/p"},
       {},
       "/xdg/talvorin",
       true},
      {"XDG_DATA_HOME unset",
       std::nullopt,
       {std::nullopt, "/home/p"},
       {},
       "/home/p/.local/share/talvorin",
       true},
      {"XDG_DATA_HOME empty",
       std::nullopt,
       {"", "/home/p"},
       {},
       "/home/p/.local/share/talvorin",
       true},
      {"XDG_DATA_HOME relative is ignored",
       std::nullopt,
       {"data", "/home/p"},
       {},
       "/home/p/.local/share/talvorin",
       true},
      {"HOME the root", std::nullopt, {std::nullopt, "/"}, {}, "/.local/share/talvorin", true},
      {"XDG_DATA_HOME alone", std::nullopt, {"/xdg", std::nullopt}, {}, "/xdg/talvorin", true},
      {"neither set", std::nullopt, {std::nullopt, std::nullopt}, {}, "", false},
      {"HOME empty", std::nullopt, {std::nullopt, ""}, {}, "", false},
      {"HOME relative", std::nullopt, {std::nullopt, "home/p"}, {}, "", false},
      {"both empty", std::nullopt, {"", ""}, {}, "", false},
      {"both relative", std::nullopt, {"./xdg", "~"}, {}, "", false},
  };
  for (const FolderCase& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<std::string> asked;
    // The callback answers from the row's set instead of the disk and notes each name, so the
    // questions themselves can be checked after the call.
    FolderChoice choice = ChooseFolder(test.option, test.environment, [&](const std::string& name) {
      asked.push_back(name);
      return test.current_folder.count(name) > 0;
    });
    // Compared as text, so the spelling counts: "/xdg/" must give /xdg/talvorin with a single
    // slash between the parts.
    EXPECT_EQ(choice.folder.string(), test.folder);
    EXPECT_EQ(choice.make, test.make);
    // An empty expected folder marks the rows where the choice fails; only those carry the
    // message.
    EXPECT_EQ(choice.message, test.folder.empty() ? kNoFolder : "");
    // Only the game's own three files are looked for, and never with --dir.
    for (const std::string& name : asked) {
      // Checks which names are asked about, not their order or number, so the search may stop at
      // the first file found.
      EXPECT_TRUE(name == "qelvtar.rnd" || name == "qelvtar.spd" || name == "qelvtar.mov") << name;
    }
    if (test.option) {
      EXPECT_TRUE(asked.empty());
    }
  }
}

// Splits at newlines and drops them. A newline at the end adds no empty last line: "a\nb\n" gives
// two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(CommandTexts, TheVersionLineComesFirstAndTheHelpNamesEveryOptionAndTheRule) {
  std::string version = VersionText();
  // Must stop the test here, since back() on an empty string is undefined.
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(version.back(), '\n');
  // The two literals are joined at compile time, so TALVORIN_VERSION has to be a string literal.
  EXPECT_EQ(Lines(version).at(0), "talvorin " TALVORIN_VERSION);

  std::string help = HelpText();
  ASSERT_FALSE(help.empty());
  // The closing newline also matters to the width check below, which joins help and version:
  // without it the last help line and the version line would be measured as one.
  EXPECT_EQ(help.back(), '\n');
  EXPECT_EQ(Lines(help).at(0),
            "Usage: talvorin [--terminal | --window] [--dir DIR] [--self-blink]");
  for (const char* part :
       {"--dir DIR", "--help", "--version", "--terminal", "--window", "--self-blink", "qelvtar.rnd",
        "qelvtar.spd", "qelvtar.mov", "${XDG_DATA_HOME:-$HOME/.local/share}/talvorin"}) {
    // Looks for the part anywhere in the help, so the wording and order around it may change
    // freely.
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // The program's version and the game's own, which the title shows, are
  // told apart.
  EXPECT_NE(version.find("version of this program"), std::string::npos) << version;
  EXPECT_NE(version.find("\"Version 4.0\" on the title screen"), std::string::npos) << version;
  // The game's licence, and the font of the window credited with its own.
  for (const char* part : {"The TALVORIN developers", "MIT licence", "VileR", "CC BY-SA 4.0"}) {
    EXPECT_NE(version.find(part), std::string::npos) << part;
  }
  // Both fit an 80-column terminal.
  for (const std::string& line : Lines(help + version)) EXPECT_LE(line.size(), 79u) << line;
}

// An explicit --window or --terminal wins over the start conditions. Without one, the window is
// chosen only when input is no terminal and a display is present; the other three combinations
// give the terminal.
TEST(CommandLine, TheFaceAskedForOrTheOneTheStartCallsFor) {
  struct Case {
    const char* name;
    std::vector<std::string_view> words;
    bool input_is_terminal;
    bool display_present;
    Face face;
  } const cases[] = {
      {"a terminal", {}, true, true, Face::kTerminal},
      {"a terminal and no display", {}, true, false, Face::kTerminal},
      {"a desktop launcher", {}, false, true, Face::kWindow},
      {"neither: the terminal's own refusal", {}, false, false, Face::kTerminal},
      {"--window in a terminal", {"--window"}, true, true, Face::kWindow},
      {"--window without a display", {"--window"}, true, false, Face::kWindow},
      {"--terminal from a launcher", {"--terminal"}, false, true, Face::kTerminal},
      {"twice the same", {"--window", "--dir", "x", "--window"}, true, false, Face::kWindow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandLine line = ParseCommandLine(c.words);
    // A line that fails to parse ends the whole test, because its face would say nothing about
    // ChooseFace.
    ASSERT_EQ(line.action, CommandAction::kPlay) << line.message;
    EXPECT_EQ(ChooseFace(line.face, c.input_is_terminal, c.display_present), c.face);
  }
  // Kept out of the table because the pair is refused while parsing, before any face can be
  // chosen. Repeating the same face, as the last row does, is allowed.
  CommandLine both = ParseCommandLine({"--terminal", "--window"});
  EXPECT_EQ(both.action, CommandAction::kBadUsage);
  EXPECT_EQ(both.message,
            "talvorin: options '--terminal' and '--window' exclude each other (try --help)");
}

TEST(CommandLine, SelfBlinkIsAskedForAnywhereAmongTheOptionsAndTakesNoValue) {
  struct Case {
    std::vector<std::string_view> words;
    CommandAction action;
    // Expected false whenever the action is not kPlay, even if the switch was read first:
    // --self-blink --help gives help with the flag off.
    bool self_blink;
  } const cases[] = {
      {{}, CommandAction::kPlay, false},
      {{"--self-blink"}, CommandAction::kPlay, true},
      {{"--terminal", "--self-blink", "--dir", "x"}, CommandAction::kPlay, true},
      {{"--self-blink", "--self-blink"}, CommandAction::kPlay, true},
      {{"--window", "--self-blink"}, CommandAction::kPlay, true},
      // The word after --dir is the folder, not the switch.
      {{"--dir", "--self-blink"}, CommandAction::kPlay, false},
      {{"--self-blink=yes"}, CommandAction::kBadUsage, false},
      {{"--self-blinking"}, CommandAction::kBadUsage, false},
      {{"--", "--self-blink"}, CommandAction::kBadUsage, false},
      {{"--self-blink", "--help"}, CommandAction::kHelp, false},
  };
  for (const Case& c : cases) {
    std::string words;
    for (std::string_view word : c.words) words += " [" + std::string(word) + "]";
    SCOPED_TRACE("words:" + words);
    CommandLine line = ParseCommandLine(c.words);
    // The message is printed on failure to show which word the parser refused.
    EXPECT_EQ(line.action, c.action) << line.message;
    EXPECT_EQ(line.self_blink, c.self_blink);
  }
}

}  // namespace
}  // namespace talvorin::testing
