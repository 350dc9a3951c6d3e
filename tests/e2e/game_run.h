// Starting the real game for the end-to-end tests, in tmux or without a
// terminal: its own directory, HOME and XDG_DATA_HOME of its own, a UTF-8
// locale, silent audio and sanitizer reports kept in files.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace talvorin::testing {

// The folders around one run of the game, empty at first: its HOME, its
// XDG_DATA_HOME and the sanitizers' logs. No run writes to the machine's
// own data folder, and no two runs share records.
class RunFolders {
 public:
  RunFolders();
  const std::filesystem::path& Home() const { return home_; }
  const std::filesystem::path& DataHome() const { return data_home_; }
  // A folder beside those three, for a test's own files.
  std::filesystem::path Scratch() const { return scratch_.Path() / "scratch"; }
  // For the shell, before the game's name: `env` with the locale, silent
  // audio, HOME, XDG_DATA_HOME and the sanitizers' settings, then
  // `environment` (more NAME=VALUE words, or a launcher such as setsid).
  std::string Environment(const std::string& environment = "") const;
  // Sanitizer reports the game wrote, if any.
  std::string SanitizerReports() const;

 private:
  TemporaryDirectory scratch_;
  std::filesystem::path home_;
  std::filesystem::path data_home_;
  std::filesystem::path logs_;
};

struct GameRun {
  TemporaryDirectory directory;
  RunFolders folders;
  std::unique_ptr<TmuxSession> session;

  using Files = std::vector<std::pair<std::string, std::string>>;

  // Runs the game in `directory`, holding `files` first; `after` runs in the
  // same shell when the game has ended (its exit status is in $status).
  // `prepare` runs on the directory before the game starts. The game is
  // given `--dir` with `directory`, so its files are there whether or not
  // `directory` holds any; `arguments` (words for the shell) replace that.
  GameRun(int columns, int rows, const std::string& after = "", const std::string& environment = "",
          const Files& files = {},
          const std::function<void(const std::filesystem::path&)>& prepare = {},
          const std::optional<std::string>& arguments = std::nullopt);
  // Sanitizer reports the game wrote, if any.
  std::string SanitizerReports() const { return folders.SanitizerReports(); }
};

// The game run to its end without a terminal (input from /dev/null, output
// to files), in an empty `directory` of its own: for what it does before it
// takes the terminal.
struct PlainRun {
  TemporaryDirectory directory;
  RunFolders folders;
  int status = -1;
  std::string output;  // standard output
  std::string errors;  // standard error

  // `arguments` and `environment` as for GameRun.
  explicit PlainRun(const std::string& arguments, const std::string& environment = "");
};

// The paths of everything inside `folder`, relative to it and sorted; for
// checking what a run left behind.
std::vector<std::string> Contents(const std::filesystem::path& folder);

// The shell command that runs the game with its files in `directory`
// (given as --dir): the harness's own environment (a UTF-8 locale, silent
// audio, sanitizer reports kept in the directory), then `environment`,
// whose variables come later and so win and which may end in a launcher
// such as setsid, then the binary.
std::string GameCommand(const std::filesystem::path& directory, const std::string& environment);

// Sanitizer reports the game wrote into `directory`, if any.
std::string SanitizerReportsIn(const std::filesystem::path& directory);

// For `environment`: HOME and XDG_DATA_HOME in `home`, a folder of the
// test's own, so that no run reads or writes the user's folders.
std::string OwnHome(const std::filesystem::path& home);

// For GameRun's `after`: the exit status, then the terminal's modes as
// stty shows them, then kModesShown once they are all on the screen. Wait
// for that line before reading the modes: the status comes first.
inline constexpr const char* kModesShown = "MODES-SHOWN";
inline const std::string kStatusThenModes =
    std::string("echo STATUS=$status; stty -a; echo ") + kModesShown + "; sleep 60";

// For `environment`: no sound device, so every beep rings the terminal's
// bell instead, and the bell in the game's output shows when a beep is over.
inline constexpr const char* kNoSoundDevice = "SDL_AUDIODRIVER=none";

// A puzzle record: the answer and the clue, padded with spaces to 26 bytes.
std::string PuzzleRecord(const std::string& answer, const std::string& clue);

// A screen row decoded from UTF-8, one element per terminal column.
std::u32string Decode(const std::string& text);

// The character at a cell of the doubled 40-column page on an 80 x 25
// terminal.
char32_t PageCell(const std::vector<std::string>& rows, int row, int column);

// The six board cells in reading order, as the screen shows them.
std::u32string Board(const std::vector<std::string>& rows);

// The bytes of a file, or "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// The move count field of the play page (row 21, columns 19-22).
std::u32string CountField(const std::vector<std::string>& rows);

// The count field as it shows `moves`.
std::u32string CountText(int moves);

// Esc at the title, then waits for the start prompt of the first game.
void ReachStartPrompt(TmuxSession& session);

// Waits for the clock of a time-out to blink in red.
bool ClockBlinks(TmuxSession& session);

// F5 during play with the noise on, then waits for the legend to show it
// off: a solved board then gives one beep instead of the twenty seconds of
// celebration, and the result and the play-again question follow at once.
bool SwitchNoiseOff(TmuxSession& session);

// Waits for the play-again question with its cursor: both come in the same
// update, once the game reads the answer.
bool WaitForQuestion(TmuxSession& session,
                     std::chrono::milliseconds limit = std::chrono::seconds(20));

// How often `part` occurs in `text`.
int Occurrences(const std::string& text, const std::string& part);

}  // namespace talvorin::testing
