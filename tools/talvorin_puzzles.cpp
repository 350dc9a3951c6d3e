// talvorin-puzzles: turns the readable puzzle list into the game's puzzle
// file, and a puzzle file into C++ source that carries it inside the game.
//
//   talvorin-puzzles build LIST -o FILE    list -> file of 26-byte records
//   talvorin-puzzles embed FILE -o SOURCE  file -> BuiltinPuzzles() source
//
// A list holds one puzzle a line, WORD<TAB>clue; lines starting with '#' and
// blank lines are ignored. Output is written under a temporary name in the
// target's directory, synced and renamed into place, so a failed run leaves
// either the old file or none, never part of a new one.
//
// Exit status: 0 done, 1 bad input or a file failure, 2 bad usage.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace talvorin {
namespace {

constexpr char kVersion[] = "talvorin-puzzles 0.1.0";
constexpr int kSuccess = 0;
constexpr int kBadInput = 1;
constexpr int kBadUsage = 2;

// The puzzle record the game reads: the answer, then the clue padded with
// spaces. The game counts at most this many puzzles in one file.
constexpr std::size_t kAnswerLength = 6;
constexpr std::size_t kClueLength = 20;
constexpr std::size_t kMaximumPuzzles = 32767;

constexpr char kUsage[] =
    "Usage:\n"
    "  talvorin-puzzles build LIST -o FILE    make a puzzle file from a puzzle list\n"
    "  talvorin-puzzles embed FILE -o SOURCE  make C++ source holding a puzzle file\n"
    "  talvorin-puzzles --help                show this help\n"
    "  talvorin-puzzles --version             show the version\n"
    "\n"
    "A puzzle list holds one puzzle a line: the answer, a tab, the clue.\n"
    "The answer is six capital letters A-Z; the clue is 1 to 20 printable\n"
    "ASCII characters, not starting or ending with a space. Lines starting\n"
    "with '#' and blank lines are ignored.\n";

struct Puzzle {
  std::string answer;
  std::string clue;
  int line = 0;
};

// What a subcommand was given: its one input and the -o output.
struct Arguments {
  std::string input;
  std::string output;
};

// Thrown for anything that makes the run fail on its input or its files;
// the message is printed as it is.
struct Failure {
  std::string message;
};

std::string Describe(int error_number) {
  return std::strerror(error_number);
}

std::string ReadWholeFile(const std::string& path) {
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw Failure{path + ": cannot read: " + Describe(errno)};
  std::string bytes;
  char buffer[8192];
  for (;;) {
    ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int error_number = errno;
      close(descriptor);
      throw Failure{path + ": cannot read: " + Describe(error_number)};
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(descriptor);
  return bytes;
}

// Writes `bytes` to `path` through a temporary file in the same directory:
// written, synced, renamed over `path`, and the directory synced. On any
// failure the temporary file is removed and `path` is left as it was.
void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  std::filesystem::path target(path);
  std::filesystem::path directory = target.parent_path();
  if (directory.empty()) directory = ".";
  std::string temporary = (directory / ("." + target.filename().string() + ".XXXXXX")).string();

  int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) throw Failure{path + ": cannot create: " + Describe(errno)};
  auto give_up = [&](const std::string& what, int error_number) {
    if (descriptor >= 0) close(descriptor);
    unlink(temporary.c_str());
    throw Failure{path + ": " + what + ": " + Describe(error_number)};
  };

  // mkstemp makes the file private; the result should look like any file
  // this user creates.
  mode_t mask = umask(0);
  umask(mask);
  if (fchmod(descriptor, 0666 & ~mask) != 0) give_up("cannot set permissions", errno);

  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) give_up("cannot write", errno);
    if (put == 0) give_up("cannot write", ENOSPC);
    done += static_cast<std::size_t>(put);
  }
  if (fsync(descriptor) != 0) give_up("cannot sync", errno);
  int closing = close(descriptor);
  descriptor = -1;
  if (closing != 0) give_up("cannot close", errno);
  if (rename(temporary.c_str(), path.c_str()) != 0) give_up("cannot rename into place", errno);

  // The rename is durable only once the directory is; a failure here leaves
  // a complete file, so it is not worth failing the run for.
  int directory_descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_descriptor >= 0) {
    fsync(directory_descriptor);
    close(directory_descriptor);
  }
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The first fault of one puzzle line, or nothing when it is good.
std::optional<std::string> FaultOf(std::string_view line, Puzzle& puzzle) {
  std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return "no tab between the answer and the clue";
  std::string_view answer = line.substr(0, tab);
  std::string_view clue = line.substr(tab + 1);

  bool capitals = answer.size() == kAnswerLength;
  for (char letter : answer) capitals = capitals && letter >= 'A' && letter <= 'Z';
  if (!capitals) {
    return "answer '" + std::string(answer) + "' is not six capital letters A-Z";
  }
  if (clue.empty()) return "empty clue";
  for (char character : clue) {
    auto code = static_cast<unsigned char>(character);
    if (code < 32 || code > 126) {
      return "clue has a character outside printable ASCII (code " + std::to_string(code) + ")";
    }
  }
  if (clue.front() == ' ' || clue.back() == ' ') return "clue starts or ends with a space";
  if (clue.size() > kClueLength) {
    return "clue is " + std::to_string(clue.size()) + " characters, more than " +
           std::to_string(kClueLength);
  }
  puzzle.answer = answer;
  puzzle.clue = clue;
  return std::nullopt;
}

// Reads a puzzle list. Every bad line is reported on stderr as
// "LIST:LINE: reason"; if there was any, the whole list is refused.
std::vector<Puzzle> ReadPuzzleList(const std::string& path) {
  std::string text = ReadWholeFile(path);
  std::vector<Puzzle> puzzles;
  std::map<std::string, int> first_line;  // answer -> line it first appeared on
  int faults = 0;
  auto report = [&](int line, const std::string& reason) {
    std::cerr << path << ":" << line << ": " << reason << "\n";
    ++faults;
  };

  std::size_t start = 0;
  for (int line = 1; start < text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view content = std::string_view(text).substr(start, end - start);
    start = end + 1;
    if (content.starts_with('#') || IsBlank(content)) continue;

    Puzzle puzzle;
    puzzle.line = line;
    if (std::optional<std::string> fault = FaultOf(content, puzzle)) {
      report(line, *fault);
      continue;
    }
    auto [seen, is_new] = first_line.emplace(puzzle.answer, line);
    if (!is_new) {
      report(line, "answer " + puzzle.answer + " repeated (first on line " +
                       std::to_string(seen->second) + ")");
      continue;
    }
    if (puzzles.size() == kMaximumPuzzles) {
      report(line, "more than " + std::to_string(kMaximumPuzzles) + " puzzles");
      continue;
    }
    puzzles.push_back(std::move(puzzle));
  }

  if (faults > 0) {
    throw Failure{path + ": " + std::to_string(faults) +
                  (faults == 1 ? " bad line" : " bad lines")};
  }
  if (puzzles.empty()) throw Failure{path + ": no puzzles"};
  return puzzles;
}

std::string PuzzleFileBytes(const std::vector<Puzzle>& puzzles) {
  std::string bytes;
  bytes.reserve(puzzles.size() * (kAnswerLength + kClueLength));
  for (const Puzzle& puzzle : puzzles) {
    bytes += puzzle.answer;
    bytes += puzzle.clue;
    bytes.append(kClueLength - puzzle.clue.size(), ' ');
  }
  return bytes;
}

// C++ source whose BuiltinPuzzles() returns exactly `bytes`. Every byte is a
// two-digit hex escape, so no escape can run into the next character.
std::string EmbeddedSource(const std::string& input_name, std::string_view bytes) {
  constexpr std::size_t kBytesPerLine = 16;
  constexpr char kDigits[] = "0123456789abcdef";
  std::ostringstream source;
  source << "// The built-in puzzle file, " << bytes.size() << " bytes from " << input_name << ".\n"
         << "// Generated by talvorin-puzzles embed; edit the puzzle list instead.\n"
         << "#include \"game/builtin_puzzles.h\"\n"
         << "\n"
         << "namespace talvorin {\n"
         << "\n"
         << "namespace {\n"
         << "\n"
         << "constexpr char kPuzzleBytes[] =";
  if (bytes.empty()) source << " \"\"";
  for (std::size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
    source << "\n    \"";
    for (std::size_t i = at; i < bytes.size() && i < at + kBytesPerLine; ++i) {
      auto code = static_cast<unsigned char>(bytes[i]);
      source << "\\x" << kDigits[code >> 4] << kDigits[code & 0x0F];
    }
    source << "\"";
  }
  source << ";\n"
         << "\n"
         << "}  // namespace\n"
         << "\n"
         << "std::string_view BuiltinPuzzles() {\n"
         << "  return std::string_view(kPuzzleBytes, sizeof kPuzzleBytes - 1);\n"
         << "}\n"
         << "\n"
         << "}  // namespace talvorin\n";
  return source.str();
}

int Build(const Arguments& arguments) {
  std::vector<Puzzle> puzzles = ReadPuzzleList(arguments.input);
  WriteFileAtomically(arguments.output, PuzzleFileBytes(puzzles));
  return kSuccess;
}

int Embed(const Arguments& arguments) {
  std::string bytes = ReadWholeFile(arguments.input);
  std::string name = std::filesystem::path(arguments.input).filename().string();
  WriteFileAtomically(arguments.output, EmbeddedSource(name, bytes));
  return kSuccess;
}

struct Subcommand {
  std::string_view name;
  int (*run)(const Arguments&);
};

constexpr Subcommand kSubcommands[] = {
    {"build", Build},
    {"embed", Embed},
};

int UsageError(const std::string& problem) {
  std::cerr << "talvorin-puzzles: " << problem << "\n" << kUsage;
  return kBadUsage;
}

// Takes "INPUT -o OUTPUT" in either order; anything else is bad usage.
std::optional<Arguments> ParseArguments(const std::vector<std::string_view>& words,
                                        std::string& problem) {
  Arguments arguments;
  bool have_input = false;
  bool have_output = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view word = words[i];
    if (word == "-o") {
      if (have_output) {
        problem = "-o given twice";
        return std::nullopt;
      }
      if (i + 1 == words.size()) {
        problem = "-o needs a file name";
        return std::nullopt;
      }
      arguments.output = words[++i];
      have_output = true;
    } else if (word.size() > 1 && word.starts_with('-')) {
      problem = "unknown option " + std::string(word);
      return std::nullopt;
    } else if (have_input) {
      problem = "unexpected argument " + std::string(word);
      return std::nullopt;
    } else {
      arguments.input = word;
      have_input = true;
    }
  }
  if (!have_input) {
    problem = "missing input file";
    return std::nullopt;
  }
  if (!have_output) {
    problem = "missing -o OUTPUT";
    return std::nullopt;
  }
  return arguments;
}

int Main(const std::vector<std::string_view>& words) {
  if (words.empty()) return UsageError("missing subcommand");
  if (words.size() == 1 && words[0] == "--help") {
    std::cout << kUsage;
    return kSuccess;
  }
  if (words.size() == 1 && words[0] == "--version") {
    std::cout << kVersion << "\n";
    return kSuccess;
  }
  for (const Subcommand& subcommand : kSubcommands) {
    if (words[0] != subcommand.name) continue;
    std::string problem;
    std::optional<Arguments> arguments =
        ParseArguments(std::vector<std::string_view>(words.begin() + 1, words.end()), problem);
    if (!arguments) return UsageError(problem);
    try {
      return subcommand.run(*arguments);
    } catch (const Failure& failure) {
      std::cerr << "talvorin-puzzles: " << failure.message << "\n";
      return kBadInput;
    }
  }
  return UsageError("unknown subcommand " + std::string(words[0]));
}

}  // namespace
}  // namespace talvorin

int main(int argc, char** argv) {
  std::vector<std::string_view> words(argv + 1, argv + argc);
  return talvorin::Main(words);
}
