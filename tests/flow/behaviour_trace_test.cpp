// Whole games played from key scripts through the in-memory console, with
// everything a player could notice written down as a trace: what was on
// view at each wait (tests/flow/seen_trace.h), every tone and beep with the
// time it was asked for, the bytes the game left in its files and how the
// program ended. Each script's trace must match the one kept beside this
// file as traces/NAME.seen, line for line; a difference is a change in
// behaviour.
//
// Run with TALVORIN_RECORD_TRACES=1 to write the traces instead; a script is
// then played twice and its trace only written when both runs agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/program_end.h"
#include "console/record_files.h"
#include "console/screen_model.h"
#include "faces/memory/memory_face.h"
#include "features/puzzle_file/puzzle_format.h"
#include "features/records/record_format.h"
#include "flow/startup.h"
#include "game_state/game_state.h"
#include "tests/flow/seen_trace.h"
#include "tests/support/board_solver.h"
#include "tests/support/game_fixture.h"

#ifndef TALVORIN_TRACE_DIR
#error "TALVORIN_TRACE_DIR must name the folder of the kept traces"
#endif

namespace talvorin::testing {
namespace {

// ---------------------------------------------------------------------------
// Writing a trace down.

// FNV-1a, 64 bits: small, and the same on every machine.
class Fnv {
 public:
  void Add(std::string_view bytes) {
    for (char byte : bytes) {
      hash_ ^= static_cast<unsigned char>(byte);
      hash_ *= 0x100000001B3ULL;
    }
  }
  std::string Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
  }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    text += kDigits[value >> 4];
    text += kDigits[value & 0xF];
  }
  return text;
}

// The game's three files as they were left, and any other file in the
// folder (there should be none).
std::vector<std::string> FileLines(const TemporaryFolder& folder) {
  std::vector<std::string> lines;
  for (const char* name : {kSpeedRecordFileName, kMovesRecordFileName}) {
    if (!folder.Exists(name)) {
      lines.push_back(std::string("file ") + name + " missing");
      continue;
    }
    const std::string bytes = folder.ReadFile(name);
    lines.push_back(std::string("file ") + name + " " + std::to_string(bytes.size()) + " bytes" +
                    (bytes.empty() ? "" : " " + Hex(bytes)));
  }
  if (folder.Exists(kPuzzleFileName)) {
    const std::string bytes = folder.ReadFile(kPuzzleFileName);
    Fnv fnv;
    fnv.Add(bytes);
    lines.push_back(std::string("file ") + kPuzzleFileName + " " + std::to_string(bytes.size()) +
                    " bytes fnv " + fnv.Hex());
  } else {
    lines.push_back(std::string("file ") + kPuzzleFileName + " missing");
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string listing = "folder";
  for (const std::string& name : names) listing += " " + name;
  lines.push_back(listing);
  return lines;
}

// ---------------------------------------------------------------------------
// Playing a script.

const KeyText kEsc = OrdinaryKey(Key::Escape);
const KeyText kReturn = OrdinaryKey(Key::Return);
const KeyText kF1 = ExtendedKey(Scan::F1);
const KeyText kF2 = ExtendedKey(Scan::F2);
const KeyText kF3 = ExtendedKey(Scan::F3);
const KeyText kF4 = ExtendedKey(Scan::F4);
const KeyText kF5 = ExtendedKey(Scan::F5);
const KeyText kF6 = ExtendedKey(Scan::F6);
const KeyText kF7 = ExtendedKey(Scan::F7);
const KeyText kF9 = ExtendedKey(Scan::F9);
const KeyText kF10 = ExtendedKey(Scan::F10);
const KeyText kUp = ExtendedKey(Scan::Up);
const KeyText kDown = ExtendedKey(Scan::Down);
const KeyText kLeft = ExtendedKey(Scan::Left);
const KeyText kRight = ExtendedKey(Scan::Right);

// A key and the seconds that pass before the next one.
struct Stroke {
  KeyText key;
  double wait;
};

// What the screen shows where a script expects the game to wait for it.
constexpr std::string_view kTitlePrompt = "Type the Esc key to begin";
constexpr std::string_view kStartPrompt = "Type <F7> to start";
constexpr std::string_view kPlayPage = "TIMER";
constexpr std::string_view kQuestion = "Esc to QUIT";
constexpr std::string_view kPeekPage = "F1 = SEE next letter";
constexpr std::string_view kFirstHelpPage = "Type the F1 key for more";
constexpr std::string_view kSecondHelpPage = "Type the F1 key to begin";
constexpr std::string_view kNotReady = "DISK NOT READY";

// One run of the program. The script is a list of stages; each runs when the
// keys before it have been used up (the first at the title) and types what
// comes next, so a stage can read the screen it is answering.
class Session {
 public:
  explicit Session(double start_seconds) : world(start_seconds) {}

  GameWorld world;

  void Then(std::function<void()> stage) { stages_.push_back(std::move(stage)); }

  // A stage that checks the game waits where the script expects it to and
  // types `strokes`.
  void At(int row, std::string_view landmark, std::vector<Stroke> strokes) {
    Then([this, row, landmark, strokes = std::move(strokes)] {
      ExpectShowing(row, landmark);
      Type(strokes);
    });
  }

  // A stage that solves the board on the play page, a move every `pace`
  // seconds, then waits `wait_after` seconds (the celebration runs then).
  void SolveBoard(double pace, double wait_after) {
    Then([this, pace, wait_after] {
      ExpectShowing(10, kPlayPage);
      std::optional<std::vector<Arrow>> arrows =
          Solve(BoardOnScreen(world.console), world.game.puzzle.SolvedBoard, kBlankTile);
      ASSERT_TRUE(arrows.has_value()) << Utf8(BoardOnScreen(world.console));
      ASSERT_FALSE(arrows->empty()) << "the board starts solved";
      for (Arrow arrow : *arrows) Type({{ArrowKey(arrow), pace}});
      world.face.Wait(wait_after);
    });
  }

  void Type(const std::vector<Stroke>& strokes) {
    for (const Stroke& stroke : strokes) {
      world.face.Type(stroke.key);
      world.face.Wait(stroke.wait);
    }
  }

  void ExpectShowing(int row, std::string_view landmark) {
    const ScreenModel& screen = world.console.Screen();
    const std::string text = RowText(screen, screen.VisiblePage(), row);
    EXPECT_NE(text.find(landmark), std::string::npos)
        << "stage " << next_ << " expected \"" << landmark << "\" on row " << row << " of page "
        << screen.VisiblePage() << ", which reads |" << text << "|";
  }

  // Plays the script to the end and returns the trace.
  std::vector<std::string> Play() {
    SeenTrace trace;
    world.face.on_show = [&](const ScreenModel& screen) { trace.Show(screen, world.face); };
    world.face.when_script_ends = [this] {
      if (next_ < stages_.size()) stages_[next_++]();
    };
    std::string outcome;
    try {
      RunProgram(world.game);
      outcome = "program returned";
    } catch (const ProgramEnd& end) {
      outcome = "exit status " + std::to_string(end.status) + " message \"" + end.message + "\"";
    } catch (const ScriptEnded&) {
      outcome = "script ended";
    } catch (const FileFailure& failure) {
      outcome = "file failure code " + std::to_string(failure.code) + " errno " +
                std::to_string(failure.error_number) + " file " + failure.file;
    } catch (const std::exception& error) {
      outcome = std::string("exception ") + error.what();
    }
    world.face.on_show = nullptr;
    world.face.when_script_ends = nullptr;
    trace.Finish(world.console.Screen(), world.face);
    for (std::string& line : FileLines(world.folder)) trace.Line(std::move(line));
    trace.Line("stages played " + std::to_string(next_) + " of " + std::to_string(stages_.size()));
    trace.Line(outcome);
    EXPECT_EQ(next_, stages_.size()) << "the program ended before the script did: " << outcome;
    return trace.Lines();
  }

 private:
  std::vector<std::function<void()>> stages_;
  std::size_t next_ = 0;
};

struct Script {
  const char* name;
  double start_seconds;
  void (*write)(Session&);
};

// Test names and messages show a script by its name, not its bytes.
void PrintTo(const Script& script, std::ostream* out) {
  *out << script.name;
}

// Records that a quick game beats (a reset leaves the same).
void WriteBeatableRecords(Session& s, std::string_view speed, int moves) {
  s.world.folder.WriteFile(kSpeedRecordFileName, speed);
  s.world.folder.WriteFile(kMovesRecordFileName, MovesRecordBytes(moves));
}

// A folder the game has used whose record files are still empty: records
// that no game beats until F10.
void WriteEmptyRecords(Session& s) {
  s.world.folder.WriteFile(kSpeedRecordFileName, "");
  s.world.folder.WriteFile(kMovesRecordFileName, "");
}

const Script kScripts[] = {
    // A refused key at the title; F10 then a solved game that takes both
    // records; a refused key at the question and Return; a second game
    // with a few refused keys, ended by Esc in the key loop.
    {"reset_solve_play_again", 10 * 3600.0,
     [](Session& s) {
       WriteEmptyRecords(s);
       s.At(23, kTitlePrompt, {{OrdinaryKey('x'), 0.5}, {kEsc, 30}});
       s.At(16, kStartPrompt, {{kReturn, 1}, {kF7, 2}});
       s.At(10, kPlayPage, {{kF10, 2}});
       s.SolveBoard(0.5, 40);
       s.At(22, kQuestion, {{OrdinaryKey('n'), 1}, {kReturn, 30}});
       s.At(16, kStartPrompt, {{kF7, 2}});
       s.At(10, kPlayPage,
            {{kLeft, 0.4},
             {kRight, 0.4},
             {kUp, 0.4},
             {kDown, 0.4},
             {kF3, 0.6},
             {OrdinaryKey('k'), 1.3},
             {kEsc, 1}});
     }},
    // Peeks: F1 inside the window, a refused key there, F2 back; a second
    // window asking past the last letter. Two time-outs, one ended by a
    // letter and one by an arrow, both of which the key loop then acts on.
    // The solved game takes no record (the files are empty); Return plays
    // again and the script ends at the next start prompt.
    {"peeks_and_pauses", 14 * 3600.0 + 22 * 60 + 7.3,
     [](Session& s) {
       WriteEmptyRecords(s);
       s.At(23, kTitlePrompt, {{kEsc, 30}});
       s.At(16, kStartPrompt, {{kF7, 2.5}});
       s.At(10, kPlayPage, {{kF2, 1.5}});
       s.At(20, kPeekPage, {{kF1, 1.2}, {OrdinaryKey('z'), 0.8}, {kF2, 2}});
       s.At(10, kPlayPage, {{kF2, 1}, {kF1, 0.7}, {kF1, 0.7}, {kF1, 0.7}, {kF2, 1.5}});
       s.At(10, kPlayPage, {{kF9, 8}, {OrdinaryKey('p'), 1.5}, {kF9, 5}, {kUp, 1}});
       s.SolveBoard(0.7, 40);
       s.At(22, kQuestion, {{kReturn, 30}});
       s.At(16, kStartPrompt, {{kEsc, 2}});
     }},
    // Starts a minute before midnight. The help pages leafed through with a
    // refused key between them; the frame flash off and on again over
    // quarter minutes, new frame colours twice, the noise off, on and off,
    // so the solved game ends with one beep. The moves record is beaten and
    // Esc at the question ends the program.
    {"help_options_midnight", 86400.0 - 50,
     [](Session& s) {
       WriteBeatableRecords(s, "00:01", 200);
       s.At(23, kTitlePrompt, {{kEsc, 30}});
       s.At(16, kStartPrompt, {{kF7, 2}});
       s.At(10, kPlayPage, {{kF1, 2}});
       s.At(24, kFirstHelpPage, {{OrdinaryKey('q'), 1}, {kF1, 2}});
       s.At(22, kSecondHelpPage, {{kF1, 2}});
       s.At(10, kPlayPage,
            {{kF4, 16}, {kF4, 16}, {kF6, 2}, {kF6, 2}, {kF5, 2}, {kF5, 2}, {kF5, 2}});
       s.SolveBoard(0.5, 10);
       s.At(22, kQuestion, {{kEsc, 1}});
     }},
    // The disk fails under the records: after the solved game takes the
    // speed record, Return at the question finds the disk not ready twice
    // (Esc is refused at its prompt); in the second game F10 finds it not
    // ready once more. Esc in the key loop ends the program.
    {"disk_not_ready", 7 * 3600.0 + 15 * 60,
     [](Session& s) {
       s.world.folder.WriteFile(kPuzzleFileName, PuzzleRecord("PLANET", "Earth or Mars") +
                                                     PuzzleRecord("GARDEN", "Grows flowers") +
                                                     PuzzleRecord("BRIDGE", "Over the river"));
       WriteBeatableRecords(s, "59:59", 1);
       s.At(23, kTitlePrompt, {{kEsc, 30}});
       s.At(16, kStartPrompt, {{kF7, 2}});
       s.SolveBoard(0.6, 40);
       s.Then([&s] {
         s.ExpectShowing(22, kQuestion);
         s.world.files.InjectFailure(FileOperation::Write, EIO, 2);
         s.Type({{kReturn, 2}});
       });
       s.At(1, kNotReady, {{kEsc, 1.5}, {kReturn, 2}});
       s.At(1, kNotReady, {{kReturn, 30}});
       s.At(16, kStartPrompt, {{kF7, 2}});
       s.Then([&s] {
         s.ExpectShowing(10, kPlayPage);
         s.world.files.InjectFailure(FileOperation::Write, ENOSPC, 1);
         s.Type({{kF10, 2}});
       });
       s.At(1, kNotReady, {{kReturn, 2}});
       s.At(10, kPlayPage, {{kEsc, 1}});
     }},
    // A failure the player cannot mend: F10 meets a write that is refused,
    // and the program ends with status 1 and one line.
    {"fatal_disk", 18 * 3600.0 + 42 * 60 + 31,
     [](Session& s) {
       WriteEmptyRecords(s);
       s.At(23, kTitlePrompt, {{kEsc, 30}});
       s.At(16, kStartPrompt, {{kF7, 3}});
       s.At(10, kPlayPage, {{kDown, 0.5}, {kLeft, 0.5}});
       s.Then([&s] {
         s.ExpectShowing(10, kPlayPage);
         s.world.files.InjectFailure(FileOperation::Write, EACCES, 1);
         s.Type({{kF10, 5}});
       });
     }},
    // A folder new to the game: the play page shows 999 moves and 59:59
    // from the start, the first solved game takes both records, and Esc at
    // the question ends the program with the files holding that game.
    {"first_game_in_a_new_folder", 9 * 3600.0 + 3 * 60 + 12.5,
     [](Session& s) {
       s.At(23, kTitlePrompt, {{kEsc, 30}});
       s.At(16, kStartPrompt, {{kF7, 2}});
       s.SolveBoard(0.8, 40);
       s.At(22, kQuestion, {{kEsc, 1}});
     }},
    // Answers that hold a block (219) and a check mark (251), as two files
    // of the fuzz corpus have them. The scramble walks the first block it
    // finds; the board turns the check mark into a block, and the cursor
    // rests beside the later of two blocks; a move takes the cell left of
    // the cursor. The block puzzle comes first: a peek, then solved with the
    // other block moving as a letter. The check-mark puzzle can never be
    // solved, its check mark gone: moves the win check refuses, a peek
    // that shows the check mark, and Esc.
    {"blocks_and_check_marks", 11 * 3600.0 + 5 * 60 + 41.6,
     [](Session& s) {
       // Block 219 and check mark 251, in octal: the letters after them
       // would run on into a hex escape.
       s.world.folder.WriteFile(kPuzzleFileName, PuzzleRecord("PL\333NET", "two blanks") +
                                                     PuzzleRecord("PLA\373ET", "check mark"));
       s.At(23, kTitlePrompt, {{kEsc, 30}});
       s.At(16, kStartPrompt, {{kF7, 2}});
       s.At(10, kPlayPage, {{kF2, 1}, {kF1, 0.7}, {kF1, 0.7}, {kF2, 1.5}});
       s.Then([&s] {
         s.ExpectShowing(10, kPlayPage);
         // The blank of the moves is the block left of the cursor: marked,
         // it is solved into either block of the answer.
         constexpr char kMark = '\x01';
         const TextConsole& console = s.world.console;
         std::string board = BoardOnScreen(console);
         const int cell = (console.CursorRow() == 9 ? 0 : 3) + (console.CursorColumn() - 19) / 2;
         board[static_cast<std::size_t>(cell)] = kMark;
         std::optional<std::vector<Arrow>> best;
         for (std::size_t at : {2U, 5U}) {
           std::string target = s.world.game.puzzle.SolvedBoard;
           target[at] = kMark;
           std::optional<std::vector<Arrow>> arrows = Solve(board, target, kMark);
           if (arrows && (!best || arrows->size() < best->size())) best = arrows;
         }
         ASSERT_TRUE(best.has_value()) << Utf8(BoardOnScreen(console));
         for (Arrow arrow : *best) s.Type({{ArrowKey(arrow), 0.6}});
         s.world.face.Wait(40);
       });
       s.At(22, kQuestion, {{kReturn, 30}});
       s.At(16, kStartPrompt, {{kF7, 2}});
       s.At(10, kPlayPage,
            {{kUp, 0.5}, {kLeft, 0.5}, {kDown, 0.5}, {kRight, 0.5}, {kRight, 0.5}, {kF2, 1}});
       s.At(20, kPeekPage, {{kF1, 0.7}, {kF1, 0.7}, {kF1, 0.7}, {kF2, 1}});
       s.At(10, kPlayPage, {{kDown, 0.5}, {kLeft, 0.5}, {kUp, 0.5}, {kEsc, 1}});
     }},
};

std::vector<std::string> PlayScript(const Script& script) {
  Session session(script.start_seconds);
  script.write(session);
  return session.Play();
}

// ---------------------------------------------------------------------------
// Comparing with the kept traces.

std::filesystem::path TracePath(const Script& script) {
  return std::filesystem::path(TALVORIN_TRACE_DIR) / (std::string(script.name) + ".seen");
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::optional<std::vector<std::string>> ReadTrace(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  ASSERT_TRUE(file.good()) << "could not write " << path;
}

// Where two traces part, with a few lines either side; empty when they agree.
std::string FirstDifference(const std::vector<std::string>& expected,
                            const std::vector<std::string>& actual) {
  const std::size_t common = std::min(expected.size(), actual.size());
  std::size_t at = 0;
  while (at < common && expected[at] == actual[at]) ++at;
  if (at == common && expected.size() == actual.size()) return "";
  constexpr std::size_t kContext = 3;
  const std::size_t first = at > kContext ? at - kContext : 0;
  std::ostringstream text;
  text << "first difference at line " << at + 1 << " (expected " << expected.size()
       << " lines, got " << actual.size() << ")\n";
  const auto show = [&](const char* label, const std::vector<std::string>& lines) {
    text << label << ":\n";
    for (std::size_t i = first; i < std::min(lines.size(), at + kContext + 1); ++i) {
      text << (i == at ? "> " : "  ") << i + 1 << ": " << lines[i] << "\n";
    }
    if (at >= lines.size()) text << "> " << at + 1 << ": (end of trace)\n";
  };
  show("expected", expected);
  show("actual", actual);
  return text.str();
}

bool Recording() {
  const char* value = std::getenv("TALVORIN_RECORD_TRACES");
  return value != nullptr && std::string_view(value) == "1";
}

class BehaviourTrace : public ::testing::TestWithParam<Script> {};

TEST_P(BehaviourTrace, MatchesTheKeptTrace) {
  const Script& script = GetParam();
  const std::vector<std::string> trace = PlayScript(script);
  const std::filesystem::path path = TracePath(script);

  if (Recording()) {
    // A trace that one run cannot repeat would fail every later run.
    const std::vector<std::string> again = PlayScript(script);
    const std::string difference = FirstDifference(trace, again);
    ASSERT_EQ(difference, "") << "two runs of " << script.name << " differ; not recorded";
    WriteText(path, Joined(trace));
    std::printf("recorded %s: %zu lines\n", path.string().c_str(), trace.size());
    return;
  }

  const std::optional<std::vector<std::string>> kept = ReadTrace(path);
  ASSERT_TRUE(kept.has_value()) << "no trace kept at " << path
                                << "; record one with TALVORIN_RECORD_TRACES=1";
  const std::string difference = FirstDifference(*kept, trace);
  if (difference.empty()) return;
  // The whole trace of this run, to compare with a diff tool.
  const std::filesystem::path actual = std::string(script.name) + ".seen.actual";
  WriteText(actual, Joined(trace));
  ADD_FAILURE() << script.name << " no longer plays as its kept trace " << path << ":\n"
                << difference << "this run's trace: " << std::filesystem::absolute(actual).string();
}

std::string ScriptName(const ::testing::TestParamInfo<Script>& script) {
  return script.param.name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, BehaviourTrace, ::testing::ValuesIn(kScripts), ScriptName);

}  // namespace
}  // namespace talvorin::testing
