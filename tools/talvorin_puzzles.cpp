// talvorin-puzzles: turns the readable puzzle list into the game's puzzle
// file, a puzzle file into C++ source that carries it inside the game, and
// a puzzle file back into a list or into a report of how the game reads it.
//
//   talvorin-puzzles build LIST -o FILE    list -> file of 26-byte records
//   talvorin-puzzles embed FILE -o SOURCE  file -> BuiltinPuzzles() source
//   talvorin-puzzles dump FILE             file -> list on stdout
//   talvorin-puzzles check FILE            what the game makes of the file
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

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "features/puzzle_file/puzzle_format.h"
#include "game_state/play_page_geometry.h"

namespace talvorin {
namespace {

constexpr char kVersion[] = "talvorin-puzzles " TALVORIN_VERSION;
constexpr int kSuccess = 0;
constexpr int kBadInput = 1;
constexpr int kBadUsage = 2;

// The puzzle record the game reads, in sizes for the tool's byte work.
constexpr std::size_t kAnswerSize = static_cast<std::size_t>(kAnswerLength);
constexpr std::size_t kClueSize = static_cast<std::size_t>(kClueLength);
constexpr std::size_t kMostPuzzles = static_cast<std::size_t>(kMaximumPuzzles);

constexpr char kUsage[] =
    "Usage:\n"
    "  talvorin-puzzles build LIST -o FILE    make a puzzle file from a puzzle list\n"
    "  talvorin-puzzles embed FILE -o SOURCE  make C++ source holding a puzzle file\n"
    "  talvorin-puzzles dump FILE             print a puzzle file as a puzzle list\n"
    "  talvorin-puzzles check FILE            report how the game reads a puzzle file\n"
    "  talvorin-puzzles --help                show this help\n"
    "  talvorin-puzzles --version             show the version\n"
    "\n"
    "A puzzle list holds one puzzle a line: the answer, a tab, the clue.\n"
    "The answer is six capital letters A-Z; the clue is 1 to 20 printable\n"
    "ASCII characters, not starting or ending with a space. Lines starting\n"
    "with '#' and blank lines are ignored.\n"
    "\n"
    "dump prints a list that build turns back into the same file. A record\n"
    "build could not have written is printed with \\xNN for a byte outside\n"
    "printable ASCII and \\\\ for a backslash, and ends in a tab and a note, so\n"
    "build refuses the line; a partial last record becomes a final comment.\n"
    "Such records make dump exit with status 1.\n"
    "\n"
    "check exits with status 0 when the game plays every puzzle cleanly and 1\n"
    "when it finds problems or the game would not start with the file.\n";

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

  bool capitals = answer.size() == kAnswerSize;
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
  if (clue.size() > kClueSize) {
    return "clue is " + std::to_string(clue.size()) + " characters, more than " +
           std::to_string(kClueSize);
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
    if (puzzles.size() == kMostPuzzles) {
      report(line, "more than " + std::to_string(kMostPuzzles) + " puzzles");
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
  bytes.reserve(puzzles.size() * (kAnswerSize + kClueSize));
  for (const Puzzle& puzzle : puzzles) {
    bytes += puzzle.answer;
    bytes += puzzle.clue;
    bytes.append(kClueSize - puzzle.clue.size(), ' ');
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
         << "#include \"features/puzzle_file/builtin_puzzles.h\"\n"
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

// The record size, and the blank tile's code and the code the game turns
// into it when play starts: an answer showing either cannot be played.
constexpr std::size_t kRecordSize = static_cast<std::size_t>(kPuzzleRecordLength);
constexpr std::size_t kShownLetters = 5;
constexpr unsigned char kBlankTileCode = kBlankCode;
constexpr unsigned char kBecomesBlankTileCode = kBecomesBlankCode;

bool IsCapital(char character) {
  return character >= 'A' && character <= 'Z';
}

bool IsPrintable(char character) {
  auto code = static_cast<unsigned char>(character);
  return code >= 32 && code <= 126;
}

bool IsControl(char character) {
  auto code = static_cast<unsigned char>(character);
  return code < 32 || code == 127;
}

// Bytes as list text: printable ASCII as it is, a backslash as "\\" and any
// other byte as "\xNN", so the text spells every byte without doubt.
std::string Escaped(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (char character : bytes) {
    auto code = static_cast<unsigned char>(character);
    if (character == '\\') {
      text += "\\\\";
    } else if (IsPrintable(character)) {
      text += character;
    } else {
      text += "\\x";
      text += kDigits[code >> 4];
      text += kDigits[code & 0x0F];
    }
  }
  return text;
}

// The clue as build reads it from a list: the padding spaces removed.
std::string_view TrimmedClue(std::string_view clue) {
  std::size_t end = clue.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : clue.substr(0, end + 1);
}

std::string Plural(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Ascending numbers as "2, 5, 7-9".
std::string NumberList(const std::vector<std::size_t>& numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t last = i;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
    if (!text.empty()) text += ", ";
    text += std::to_string(numbers[i]);
    if (last > i) text += "-" + std::to_string(numbers[last]);
    i = last + 1;
  }
  return text;
}

std::string Joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// Prints the puzzle file as a list. A record build would write from its own
// line is printed as that line; any other is printed escaped with a note
// after a second tab, which build refuses, so a dump never builds into a
// different file without a word.
int Dump(const Arguments& arguments) {
  std::string bytes = ReadWholeFile(arguments.input);
  std::string_view all(bytes);
  std::size_t whole = bytes.size() / kRecordSize;
  std::size_t tail = bytes.size() % kRecordSize;
  std::map<std::string_view, std::size_t> first_record;  // answer -> its first record
  std::vector<std::size_t> unbuildable;
  std::string list;

  for (std::size_t index = 0; index < whole; ++index) {
    std::size_t number = index + 1;
    std::string_view answer = all.substr(index * kRecordSize, kAnswerSize);
    std::string_view clue = TrimmedClue(all.substr(index * kRecordSize + kAnswerSize, kClueSize));
    std::vector<std::string> reasons;
    bool capitals = std::all_of(answer.begin(), answer.end(), IsCapital);
    if (!capitals) reasons.push_back("answer is not six capital letters A-Z");
    if (clue.empty()) {
      reasons.push_back("empty clue");
    } else {
      if (!std::all_of(clue.begin(), clue.end(), IsPrintable)) {
        reasons.push_back("clue has bytes outside printable ASCII");
      }
      if (clue.front() == ' ') reasons.push_back("clue starts with a space");
    }
    if (capitals) {
      auto [seen, is_new] = first_record.emplace(answer, number);
      if (!is_new) reasons.push_back("answer repeats record " + std::to_string(seen->second));
    }
    if (number > kMostPuzzles) {
      reasons.push_back("more than " + std::to_string(kMostPuzzles) + " puzzles");
    }

    if (reasons.empty()) {
      list.append(answer).append("\t").append(clue).append("\n");
    } else {
      list += Escaped(answer) + "\t" + Escaped(clue) + "\t# record " + std::to_string(number) +
              ": " + Joined(reasons, "; ") + "\n";
      unbuildable.push_back(number);
    }
  }
  if (tail > 0) {
    // Its spaces at the end are real bytes, not padding: they are spelled
    // out so that they can be seen.
    std::string_view part = all.substr(whole * kRecordSize);
    std::string_view kept = TrimmedClue(part);
    std::string spaces;
    for (std::size_t i = kept.size(); i < part.size(); ++i) spaces += "\\x20";
    list +=
        "# partial record of " + std::to_string(tail) + " bytes: " + Escaped(kept) + spaces + "\n";
    unbuildable.push_back(whole + 1);
  }
  std::cout << list << std::flush;

  if (bytes.empty()) throw Failure{arguments.input + ": no records; build never writes that"};
  if (unbuildable.empty()) return kSuccess;
  throw Failure{arguments.input + ": " + (unbuildable.size() == 1 ? "record " : "records ") +
                NumberList(unbuildable) + " cannot be rebuilt by build (see the notes)"};
}

// How many puzzles the game counts in a file of `length` bytes, before its
// cap on the number it plays.
std::size_t GameCount(std::size_t length) {
  return static_cast<std::size_t>(CountedRecords(static_cast<std::int64_t>(length)));
}

// The line saying how the game counts the puzzles of a file, and whether
// the count itself is a problem: no puzzles, or bytes no puzzle uses.
std::string CountLine(std::size_t length, bool& problem) {
  std::size_t whole = length / kRecordSize;
  std::size_t rest = length % kRecordSize;
  std::size_t count = GameCount(length);
  std::string size = std::to_string(length) + " bytes: ";
  problem = true;
  if (count == 0) {
    return size + std::to_string(kRecordSize / 2) +
           " bytes or fewer: the game will not start (it holds no puzzles)";
  }
  if (rest == 0) {
    problem = false;
    return std::to_string(kRecordSize) + " x " + std::to_string(whole) + " = " + size +
           Plural(count, "puzzle", "puzzles");
  }
  std::string line = size + Plural(whole, "whole record", "whole records") + " and " +
                     Plural(rest, "more byte", "more bytes") + ": the game counts " +
                     std::to_string(count) + " (";
  if (rest * 2 == kRecordSize) line += "half a record rounds to the even count; ";
  // A padded record is reported by its zero bytes, not as a count problem.
  if (count > whole) {
    problem = false;
    return line + "the last read padded with zero bytes)";
  }
  return line + "the last " + Plural(rest, "byte is", "bytes are") + " ignored)";
}

// Positions (from 1) of the bytes of `field` for which `test` holds.
template <typename Test>
std::vector<std::size_t> PositionsWhere(std::string_view field, Test test) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (test(static_cast<unsigned char>(field[i]))) positions.push_back(i + 1);
  }
  return positions;
}

std::string Uppercase(std::string_view text) {
  std::string upper(text);
  for (char& character : upper) {
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
  }
  return upper;
}

// The problems of one record as the game reads it. Only the first five
// letters of the answer reach the board, so only they are checked.
std::vector<std::string> RecordProblems(std::string_view record, std::size_t number,
                                        std::map<std::string, std::size_t>& first_board) {
  std::string_view shown = record.substr(0, kShownLetters);
  std::string_view clue = record.substr(kAnswerSize, kClueSize);
  std::vector<std::string> problems;
  auto letters = [](const std::vector<std::size_t>& positions) {
    return (positions.size() == 1 ? "letter " : "letters ") + NumberList(positions);
  };
  auto positions = [](const std::vector<std::size_t>& where) {
    return (where.size() == 1 ? "position " : "positions ") + NumberList(where);
  };

  for (unsigned char tile : {kBlankTileCode, kBecomesBlankTileCode}) {
    std::vector<std::size_t> at =
        PositionsWhere(shown, [&](unsigned char code) { return code == tile; });
    if (at.empty()) continue;
    problems.push_back("the board cannot show it: code " + std::to_string(tile) + " as " +
                       letters(at) +
                       (tile == kBlankTileCode ? " is the blank tile"
                                               : " turns into the blank tile when play starts"));
  }
  std::vector<std::size_t> zero =
      PositionsWhere(shown, [](unsigned char code) { return code == 0; });
  if (!zero.empty()) {
    problems.push_back("zero byte in the answer as " + letters(zero) +
                       ", shown as a blank-looking cell");
  }
  std::vector<std::size_t> control = PositionsWhere(
      shown, [](unsigned char code) { return code != 0 && IsControl(static_cast<char>(code)); });
  if (!control.empty()) {
    problems.push_back("control byte in the answer as " + letters(control) +
                       ", shown as a blank-looking cell");
  }
  std::vector<std::size_t> unusual = PositionsWhere(shown, [](unsigned char code) {
    return !IsCapital(static_cast<char>(code)) && !IsControl(static_cast<char>(code)) &&
           code != kBlankTileCode && code != kBecomesBlankTileCode;
  });
  if (!unusual.empty()) {
    problems.push_back("answer not A-Z: " + letters(unusual) + " (legal but unusual)");
  }

  zero = PositionsWhere(clue, [](unsigned char code) { return code == 0; });
  if (!zero.empty()) problems.push_back("zero byte in the clue at " + positions(zero));
  control = PositionsWhere(
      clue, [](unsigned char code) { return code != 0 && IsControl(static_cast<char>(code)); });
  if (!control.empty()) problems.push_back("control byte in the clue at " + positions(control));
  if (TrimmedClue(clue).empty()) problems.push_back("empty clue");

  auto [seen, is_new] = first_board.emplace(std::string(shown), number);
  if (!is_new) {
    problems.push_back("duplicate answer: the board shows the same letters as record " +
                       std::to_string(seen->second));
  }
  if (Uppercase(clue).find(Uppercase(shown)) != std::string::npos) {
    problems.push_back("the clue contains the answer");
  }
  return problems;
}

// Reports on stdout how the game reads the file: its length, the puzzle
// count and why, then every problem as "record N (ANSWER): what".
int Check(const Arguments& arguments) {
  std::string bytes = ReadWholeFile(arguments.input);
  std::size_t count = GameCount(bytes.size());
  std::size_t problems = 0;
  bool count_problem = false;
  std::ostringstream report;
  report << arguments.input << ": " << CountLine(bytes.size(), count_problem) << "\n";
  if (count_problem) ++problems;
  if (count > kMostPuzzles) {
    report << "more than " << kMostPuzzles << " puzzles: the game plays the first " << kMostPuzzles
           << "\n";
    ++problems;
    count = kMostPuzzles;
  }

  std::map<std::string, std::size_t> first_board;
  for (std::size_t index = 0; index < count; ++index) {
    std::string record = bytes.substr(index * kRecordSize, kRecordSize);
    record.resize(kRecordSize, '\0');
    std::size_t number = index + 1;
    for (const std::string& problem : RecordProblems(record, number, first_board)) {
      report << "record " << number << " (" << Escaped(record.substr(0, kAnswerSize))
             << "): " << problem << "\n";
      ++problems;
    }
  }
  if (problems == 0) {
    report << "no problems: the game plays every puzzle cleanly\n";
  } else {
    report << Plural(problems, "problem", "problems") << "\n";
  }
  std::cout << report.str() << std::flush;
  return problems == 0 ? kSuccess : kBadInput;
}

struct Subcommand {
  std::string_view name;
  int (*run)(const Arguments&);
  bool writes_file;  // takes -o OUTPUT
};

constexpr Subcommand kSubcommands[] = {
    {"build", Build, true},
    {"embed", Embed, true},
    {"dump", Dump, false},
    {"check", Check, false},
};

int UsageError(const std::string& problem) {
  std::cerr << "talvorin-puzzles: " << problem << "\n" << kUsage;
  return kBadUsage;
}

// Takes "INPUT -o OUTPUT" in either order, or only "INPUT" for a subcommand
// that writes no file; anything else is bad usage.
std::optional<Arguments> ParseArguments(const std::vector<std::string_view>& words,
                                        bool wants_output, std::string& problem) {
  Arguments arguments;
  bool have_input = false;
  bool have_output = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view word = words[i];
    if (word == "-o" && wants_output) {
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
  if (wants_output && !have_output) {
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
        ParseArguments(std::vector<std::string_view>(words.begin() + 1, words.end()),
                       subcommand.writes_file, problem);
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
