// Starts the game binary under test, in tmux or without a terminal, with
// folders of its own around it.
#include "tests/e2e/game_run.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace talvorin::testing {

// scratch_ is declared before the three paths, so it exists when they are built from it.
// create_directory makes one level, which is enough because each folder lies directly in scratch_.
RunFolders::RunFolders()
    : home_(scratch_.Path() / "home"),
      data_home_(scratch_.Path() / "data"),
      logs_(scratch_.Path() / "logs") {
  for (const auto& folder : {home_, data_home_, logs_, Scratch()}) {
    std::filesystem::create_directory(folder);
  }
}

// The caller's words come last, so their NAME=VALUE pairs override the ones set here. If they
// start with a second env, as in "env -u HOME", the first env runs it as its command, and it takes
// away the HOME just set.
std::string RunFolders::Environment(const std::string& environment) const {
  // log_path is a prefix: the sanitizers add the process id to it, so several processes of one run
  // write separate files into logs_.
  std::string logs = Quote((logs_ / "sanitizer").string());
  // COLORTERM goes: the desktop the tests were started from may have set
  // it, and it changes which terminal type an 8-colour TERM is played with.
  return "env -u COLORTERM LANG=C.UTF-8 SDL_AUDIODRIVER=dummy HOME=" + Quote(home_.string()) +
         " XDG_DATA_HOME=" + Quote(data_home_.string()) +
         " ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:log_path=" + logs +
         " UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=" + logs +
         " LSAN_OPTIONS=suppressions=" TALVORIN_SUPPRESSIONS " " + environment;
}

std::string RunFolders::SanitizerReports() const {
  std::string reports;
  for (const auto& entry : std::filesystem::directory_iterator(logs_)) {
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    reports += entry.path().filename().string() + ":\n" + text.str();
  }
  return reports;
}

// The files and prepare come before the session, because the game starts with it. An empty string
// in arguments is not the same as none: it runs the game without --dir, while nullopt gives it the
// run's own directory.
GameRun::GameRun(int columns, int rows, const std::string& after, const std::string& environment,
                 const Files& files,
                 const std::function<void(const std::filesystem::path&)>& prepare,
                 const std::optional<std::string>& arguments) {
  for (const auto& [name, bytes] : files) {
    std::ofstream file(directory.Path() / name, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (prepare) prepare(directory.Path());
  // The exit status is saved at once, since the first command in `after` would overwrite $?.
  std::string command = "cd " + Quote(directory.Path().string()) + " && " +
                        folders.Environment(environment) + " " TALVORIN_BINARY " " +
                        arguments.value_or("--dir " + Quote(directory.Path().string())) +
                        "; status=$?; " + after;
  session = std::make_unique<TmuxSession>(command, columns, rows);
}

// The output files lie in the scratch folder, not in `directory`, so a test can still check that
// the game left its current folder empty.
PlainRun::PlainRun(const std::string& arguments, const std::string& environment) {
  std::filesystem::path out = folders.Scratch() / "output";
  std::filesystem::path err = folders.Scratch() / "errors";
  // With both of the game's streams sent to files, the echoed exit status is left as the text for
  // std::stoi to read.
  std::string command = "cd " + Quote(directory.Path().string()) + " && " +
                        folders.Environment(environment) + " " TALVORIN_BINARY " " + arguments +
                        " </dev/null >" + Quote(out.string()) + " 2>" + Quote(err.string()) +
                        "; echo $?";
  status = std::stoi(RunCommand(command));
  output = ReadFile(out);
  errors = ReadFile(err);
}

// Folders are listed as well as files, so new/games/x gives three entries. The iterator has no
// fixed order; sorting lets tests compare the result with a literal list.
std::vector<std::string> Contents(const std::filesystem::path& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    paths.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Unlike RunFolders::Environment this sets neither HOME nor XDG_DATA_HOME; a caller passes OwnHome
// in `environment` for that. The logs go in beside the game's files.
std::string GameCommand(const std::filesystem::path& directory, const std::string& environment) {
  std::string logs = (directory / "sanitizer").string();
  return "cd " + Quote(directory.string()) +
         " && env -u COLORTERM LANG=C.UTF-8 SDL_AUDIODRIVER=dummy"
         " ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:log_path=" +
         logs + " UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=" + logs +
         " LSAN_OPTIONS=suppressions=" TALVORIN_SUPPRESSIONS " " + environment +
         " " TALVORIN_BINARY " --dir " + Quote(directory.string());
}

std::string SanitizerReportsIn(const std::filesystem::path& directory) {
  std::string reports;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    // rfind from position 0 can match at the very start and nowhere else, so this keeps names
    // beginning with "sanitizer" and passes over the game's own files.
    if (entry.path().filename().string().rfind("sanitizer", 0) != 0) continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    reports += text.str();
  }
  return reports;
}

std::string OwnHome(const std::filesystem::path& home) {
  return "HOME=" + Quote(home.string()) + " XDG_DATA_HOME=" + Quote((home / "data").string());
}

// Six bytes of answer and twenty of clue; resize cuts what is longer. "PLANET" needs no padding,
// and "Earth or Mars" brings the record to 19 bytes, so seven spaces follow.
std::string PuzzleRecord(const std::string& answer, const std::string& clue) {
  std::string record = answer;
  record.resize(6, ' ');
  record += clue;
  record.resize(26, ' ');
  return record;
}

std::u32string Decode(const std::string& text) {
  std::u32string decoded;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length, and the mask drops its length bits. For E2 94 80 the length
    // is 3 and the mask 0x0F leaves 2; adding six bits from each later byte gives 0x94, then
    // 0x2500.
    int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? byte : byte & (0xFF >> (length + 1));
    // The second condition stops at the end of the text when a sequence is cut short.
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    decoded += c;
    i += static_cast<std::size_t>(length);
  }
  return decoded;
}

// Rows and columns count from 1, and each page column takes two on the terminal: column 19 is
// index 36. A line that ends earlier reads as a space, but a missing row throws.
char32_t PageCell(const std::vector<std::string>& rows, int row, int column) {
  std::u32string line = Decode(rows.at(static_cast<std::size_t>(row - 1)));
  std::size_t index = static_cast<std::size_t>((column - 1) * 2);
  return index < line.size() ? line[index] : U' ';
}

std::u32string Board(const std::vector<std::string>& rows) {
  constexpr int kCellRows[6] = {9, 9, 9, 11, 11, 11};
  constexpr int kCellColumns[6] = {18, 20, 22, 18, 20, 22};
  std::u32string board;
  for (int k = 0; k < 6; ++k) board += PageCell(rows, kCellRows[k], kCellColumns[k]);
  return board;
}

// A missing file and an empty one give the same result, so a test can poll for a file that is not
// there yet.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::u32string CountField(const std::vector<std::string>& rows) {
  std::u32string count;
  for (int column = 19; column <= 22; ++column) count += PageCell(rows, 21, column);
  return count;
}

// Right-aligned in four places with blanks kept, to compare directly with CountField: 12 becomes
// two spaces and "12". The number may have at most four characters, as the padding is an unsigned
// difference.
std::u32string CountText(int moves) {
  std::string text = std::to_string(moves);
  text.insert(0, 4 - text.size(), ' ');
  return std::u32string(text.begin(), text.end());
}

// Each key waits for the screen it belongs to. A wait that runs out throws with the captured
// screen in the message, so callers need not check a result.
void ReachStartPrompt(TmuxSession& session) {
  if (!session.WaitForText("Type the Esc key to begin :")) {
    throw std::runtime_error("no title:\n" + Join(session.Capture()));
  }
  session.SendKeys({"Escape"});
  if (!session.WaitForText("T y p e   < F 7 >   t o   s t a r t")) {
    throw std::runtime_error("no start prompt:\n" + Join(session.Capture()));
  }
}

// The two sequences, blink and palette colour 124, are looked for in one capture, but anywhere in
// it and not necessarily on the same cell.
bool ClockBlinks(TmuxSession& session) {
  return Eventually([&] {
    std::string styled = session.CaptureWithEscapes();
    return styled.find("\033[5m") != std::string::npos &&
           styled.find("38;5;124") != std::string::npos;
  });
}

bool SwitchNoiseOff(TmuxSession& session) {
  session.SendKeys({"F5"});
  return session.WaitForText("N O I S E   O F F");
}

// The text and the cursor flag are read by separate requests to tmux, so both are asked for again
// until they hold in the same round or the limit passes.
bool WaitForQuestion(TmuxSession& session, std::chrono::milliseconds limit) {
  return Eventually(
      [&] {
        return Join(session.Capture()).find("R E T U R N   k e y   t o   P L A Y   A G A I N") !=
                   std::string::npos &&
               session.Display("#{cursor_flag}") == "1";
      },
      limit);
}

// The search goes on one character after each match, so overlapping matches count: "aa" occurs
// twice in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace talvorin::testing
