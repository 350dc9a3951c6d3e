// The error trap, reached the way the game reaches it: a real record-file
// operation that fails, with the trap armed. The not-ready prompt, its keys
// and the retry in place; the prompt again while the disk stays not ready,
// also on a real full device; and the end of the program for other codes.
#include "features/disk_prompt/error_trap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

using namespace std::string_literals;

// The sounds made so far, each as "beep" or "tone <hertz>/<ticks>".
std::vector<std::string> Sounds(const MemoryFace& face) {
  std::vector<std::string> names;
  for (const SoundRecord& sound : face.Sounds()) {
    names.push_back(sound.beep ? "beep"
                               : "tone " + std::to_string(sound.frequency) + "/" +
                                     std::to_string(static_cast<int>(sound.ticks)));
  }
  return names;
}

// What stands under the prompt before the failure: every cell of rows 1-5 of
// the play page holds a '#' in brown, so each cell the trap writes shows.
constexpr char kMark = '#';
constexpr int kMarkColour = 6;
// The colours in force when the failure happens; the trap keeps to them.
constexpr int kWorkColour = 5;

std::string Marks(int count) {
  return std::string(static_cast<std::size_t>(count), kMark);
}

// Rows 1-4 with the prompt over the marks, each line at the column the
// game gives it.
const std::vector<std::string> kPromptRows = {
    Marks(25) + "DISK NOT READY" + Marks(1),
    Marks(29) + "CORRECT" + Marks(4),
    Marks(29) + "and type" + Marks(3),
    Marks(28) + "RETURN key" + Marks(2),
};
// Rows 1-4 once the prompt is erased: columns 26-39 of row 1 and 29-38 of
// rows 2-4 blank, the marks elsewhere not restored nor touched.
const std::vector<std::string> kErasedRows = {
    Marks(25) + std::string(14, ' ') + Marks(1),
    Marks(28) + std::string(10, ' ') + Marks(2),
    Marks(28) + std::string(10, ' ') + Marks(2),
    Marks(28) + std::string(10, ' ') + Marks(2),
};

// The prompt shown again over its own erased cells.
const std::vector<std::string> kRepeatedPromptRows = {
    Marks(25) + "DISK NOT READY" + Marks(1),
    Marks(28) + " CORRECT  " + Marks(2),
    Marks(28) + " and type " + Marks(2),
    Marks(28) + "RETURN key" + Marks(2),
};

// A row's foregrounds as hex digits, "?" for a cell not on black or blinking.
std::string Foregrounds(const ScreenModel& screen, int row) {
  std::string colours;
  for (int column = 1; column <= screen.Columns(); ++column) {
    const Cell& cell = screen.CellAt(0, row, column);
    colours += cell.background != 0 || cell.blink ? '?' : "0123456789ABCDEF"[cell.foreground];
  }
  return colours;
}

// The mark colour where a row still shows a mark, the work colour elsewhere.
std::string ExpectedForegrounds(const std::string& row) {
  std::string colours;
  for (char c : row) colours += "0123456789ABCDEF"[c == kMark ? kMarkColour : kWorkColour];
  return colours;
}

// The screen each time the trap asked for a key.
struct Prompt {
  std::vector<std::string> rows;     // rows 1-4
  std::vector<std::string> colours;  // their foregrounds
  bool cursor_visible = false;
  std::size_t sounds_before = 0;
};

// A play page in 40 columns with the marks on it, a record file open and the
// trap armed. The keys in `keys` are typed one at a time, each only once the
// trap waits for one; when none are left the run ends with ScriptEnded.
struct TrapWorld : GameWorld {
  TrapWorld() {
    console.SetTextMode(40);
    console.SelectPages(0, 0);
    console.SetColour(kMarkColour, 0);
    for (int row = 1; row <= 5; ++row) {
      console.MoveCursor(row, 1);
      console.WriteText(Marks(40));
    }
    console.SetColour(kWorkColour, 0);
    console.MoveCursor(11, 23);
    ArmErrorTrap(game.console);
    face.when_script_ends = [this] {
      prompts.push_back(Snapshot());
      if (keys.empty()) return;
      face.Type(keys.front());
      keys.pop_front();
    };
  }

  RecordFile OpenSpeedFile(const std::string& contents) {
    folder.WriteFile("qelvtar.spd", contents);
    return console.OpenRecordFile("qelvtar.spd", 5);
  }

  Prompt Snapshot() const {
    Prompt prompt;
    for (int row = 1; row <= 4; ++row) {
      prompt.rows.push_back(RowText(Screen(), 0, row));
      prompt.colours.push_back(Foregrounds(Screen(), row));
    }
    prompt.cursor_visible = Screen().CursorVisible();
    prompt.sounds_before = face.Sounds().size();
    return prompt;
  }

  const ScreenModel& Screen() const { return console.Screen(); }

  std::deque<KeyText> keys;
  std::vector<Prompt> prompts;
};

void ExpectRows(const std::vector<std::string>& actual, const std::vector<std::string>& colours,
                const std::vector<std::string>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(actual[i], expected[i]);
    EXPECT_EQ(colours[i], ExpectedForegrounds(expected[i]));
  }
}

void ExpectPromptShown(const Prompt& prompt, const std::vector<std::string>& rows = kPromptRows) {
  ExpectRows(prompt.rows, prompt.colours, rows);
  EXPECT_TRUE(prompt.cursor_visible);
}

TEST(ErrorTrap, NotReadyOnceThePromptWaitsForReturnAndTheOperationCompletes) {
  struct Case {
    const char* name;
    FileOperation operation;
    int error_number;
    std::string contents;  // the file before
    std::function<std::string(TrapWorld&, RecordFile)> run;
    std::string result;
  } const kCases[] = {
      {"record write, disk full", FileOperation::Write, ENOSPC, "ABCDE",
       [](TrapWorld& world, RecordFile file) {
         world.console.WriteRecord(file, 2, "01:23");
         return world.folder.ReadFile("qelvtar.spd");
       },
       // Exactly what a write that never failed leaves.
       "ABCDE01:23"},
      {"record read, I/O error", FileOperation::Read, EIO, "ABCDE12345",
       [](TrapWorld& world, RecordFile file) { return world.console.ReadRecord(file, 2); },
       "12345"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TrapWorld world;
    RecordFile file = world.OpenSpeedFile(c.contents);
    world.files.InjectFailure(c.operation, c.error_number, 1);
    // Esc, a letter and F1 only beep; Return leaves the prompt.
    world.keys = {OrdinaryKey(Key::Escape), OrdinaryKey('y'), ExtendedKey(Scan::F1),
                  OrdinaryKey(Key::Return)};

    EXPECT_EQ(c.run(world, file), c.result);

    ASSERT_EQ(world.prompts.size(), 4u);
    EXPECT_EQ(world.prompts[0].sounds_before, 1u);
    for (std::size_t i = 0; i < world.prompts.size(); ++i) {
      SCOPED_TRACE("wait " + std::to_string(i + 1));
      ExpectPromptShown(world.prompts[i]);
    }
    EXPECT_EQ(Sounds(world.face),
              (std::vector<std::string>{"tone 1500/15", "beep", "beep", "beep"}));
    const Prompt after = world.Snapshot();
    ExpectRows(after.rows, after.colours, kErasedRows);
    EXPECT_EQ(RowText(world.Screen(), 0, 5), Marks(40));
    EXPECT_FALSE(world.Screen().CursorVisible());
    EXPECT_EQ(world.Screen().Foreground(), kWorkColour);
    EXPECT_EQ(world.Screen().Background(), 0);
    EXPECT_EQ(world.Screen().ActivePage(), 0);
  }
}

TEST(ErrorTrap, APressOnThePromptIsItsReturnAndElsewhereNothing) {
  TrapWorld world;
  RecordFile file = world.OpenSpeedFile("ABCDE12345");
  world.files.InjectFailure(FileOperation::Read, EIO, 1);
  bool tapped_beside = false;
  world.face.when_script_ends = [&] {
    world.prompts.push_back(world.Snapshot());
    // First a cell below the prompt, then the prompt's last line.
    if (!tapped_beside) {
      tapped_beside = true;
      world.face.Tap({5, 1});
    } else {
      world.face.Tap({4, 33});
    }
    world.face.Wait(0.5);
  };

  EXPECT_EQ(world.console.ReadRecord(file, 2), "12345");

  // The press beside the prompt was no key: no beep, and the prompt waited
  // on for the next one.
  ASSERT_EQ(world.prompts.size(), 2u);
  ExpectPromptShown(world.prompts[1]);
  EXPECT_EQ(Sounds(world.face), (std::vector<std::string>{"tone 1500/15"}));
  const Prompt after = world.Snapshot();
  ExpectRows(after.rows, after.colours, kErasedRows);
}

TEST(ErrorTrap, StillNotReadyAfterReturnThePromptAndToneComeAgain) {
  TrapWorld world;
  RecordFile file = world.OpenSpeedFile("");
  world.files.InjectFailure(FileOperation::Write, ENOSPC, 2);
  world.keys = {OrdinaryKey(Key::Return), OrdinaryKey(Key::Return)};

  world.console.WriteRecord(file, 1, "00:42");

  ASSERT_EQ(world.prompts.size(), 2u);
  ExpectPromptShown(world.prompts[0]);
  ExpectPromptShown(world.prompts[1], kRepeatedPromptRows);
  EXPECT_EQ(world.prompts[1].sounds_before, 2u);
  EXPECT_EQ(Sounds(world.face), (std::vector<std::string>{"tone 1500/15", "tone 1500/15"}));
  const Prompt after = world.Snapshot();
  ExpectRows(after.rows, after.colours, kErasedRows);
  EXPECT_EQ(world.folder.ReadFile("qelvtar.spd"), "00:42");
}

TEST(ErrorTrap, AFullDeviceKeepsThePromptComingBack) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  TrapWorld world;
  std::filesystem::create_symlink("/dev/full", world.folder.Path() / "qelvtar.mov");
  RecordFile file = world.console.OpenRecordFile("qelvtar.mov", 3);
  world.keys = {OrdinaryKey(Key::Return)};

  // The second prompt gets no Return: the script ends there.
  EXPECT_THROW(world.console.WriteRecord(file, 1, "\x2A\x00 "s), ScriptEnded);

  ASSERT_EQ(world.prompts.size(), 2u);
  ExpectPromptShown(world.prompts[0]);
  ExpectPromptShown(world.prompts[1], kRepeatedPromptRows);
  EXPECT_EQ(Sounds(world.face), (std::vector<std::string>{"tone 1500/15", "tone 1500/15"}));
}

TEST(ErrorTrap, AnyOtherCodeEndsTheProgramWithoutWriting) {
  struct Case {
    const char* name;
    int error_number;
    const char* code;
  } const kCases[] = {
      {"permission denied", EACCES, "error 70"},
      {"file not found", ENOENT, "error 53"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TrapWorld world;
    RecordFile file = world.OpenSpeedFile("59:59");
    world.files.InjectFailure(FileOperation::Write, c.error_number, 1);
    // Row 1 each time the console lets the player see the screen.
    struct Seen {
      std::string row;
      std::size_t sounds;
      double paused;
    };
    std::vector<Seen> seen;
    world.face.on_show = [&](const ScreenModel& screen) {
      seen.push_back(
          {RowText(screen, 0, 1), world.face.Sounds().size(), world.face.PausedSeconds()});
    };

    try {
      world.console.WriteRecord(file, 1, "00:01");
      ADD_FAILURE() << "the write came back";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 1);
      EXPECT_NE(end.message.find(c.code), std::string::npos) << end.message;
    }

    // The beep, then the pause with the message on row 1 over the marks.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].row, Marks(40));
    EXPECT_EQ(seen[0].sounds, 0u);
    EXPECT_EQ(seen[1].row, "UNDEFINED ERROR, terminating program" + Marks(4));
    EXPECT_EQ(seen[1].paused, 0);
    EXPECT_GT(world.face.PausedSeconds(), 0);
    EXPECT_EQ(Sounds(world.face), (std::vector<std::string>{"beep"}));
    // The page is cleared last, and no key was asked for.
    for (int row = 1; row <= kRows; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      EXPECT_EQ(RowText(world.Screen(), 0, row), std::string(40, ' '));
    }
    EXPECT_TRUE(world.prompts.empty());
    EXPECT_EQ(world.folder.ReadFile("qelvtar.spd"), "59:59");
  }
}

}  // namespace
}  // namespace talvorin::testing
