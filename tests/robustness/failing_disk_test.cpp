// Failing disks under the real record flows: F10 during play and the records
// saved after a solved game. A write that fails with a not-ready error asks
// for the disk, and after Return leaves exactly the bytes of a write that
// never failed; any other failure ends the program with one line and leaves
// the other record file as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "console/record_files.h"
#include "flow/startup.h"
#include "tests/support/board_solver.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// Bytes after the first record, which no write may touch.
const std::string kTail = "tail";

enum class Flow { Reset, Save };

struct DiskCase {
  const char* name;
  Flow flow;
  int error_number;
  int times;
  bool fatal;
};

const std::vector<DiskCase> kCases = {
    {"ResetNoSpaceOnce", Flow::Reset, ENOSPC, 1, false},
    {"ResetIoErrorTwice", Flow::Reset, EIO, 2, false},
    {"ResetReadOnlyThreeTimes", Flow::Reset, EROFS, 3, false},
    {"SaveNoSpaceOnce", Flow::Save, ENOSPC, 1, false},
    {"SaveIoErrorTwice", Flow::Save, EIO, 2, false},
    {"SaveReadOnlyThreeTimes", Flow::Save, EROFS, 3, false},
    {"ResetAccessDenied", Flow::Reset, EACCES, 1, true},
    {"ResetBadDescriptor", Flow::Reset, EBADF, 1, true},
    {"SaveAccessDenied", Flow::Save, EACCES, 1, true},
    {"SaveBadDescriptor", Flow::Save, EBADF, 1, true},
};

struct RunResult {
  int status = -2;  // -1 when the script ran out
  std::string message;
  int prompts = 0;
  int solution_moves = 0;
};

// Plays one game of the PLANET puzzle. The failure is injected just before
// the key that starts the flow (F10, or Esc at the play-again question);
// every DISK NOT READY prompt is answered with Return.
RunResult PlayWithFailure(GameWorld& world, const DiskCase& test) {
  RunResult run;
  std::vector<std::function<void()>> stages;
  std::size_t next = 0;
  world.face.when_script_ends = [&] {
    if (RowText(world.console.Screen(), 0, 1).find("DISK NOT READY") != std::string::npos) {
      ++run.prompts;
      world.face.Type(OrdinaryKey(Key::Return));
      world.face.Wait(1);
      return;
    }
    if (next < stages.size()) stages[next++]();
  };
  world.face.Wait(0.5);
  world.face.Type(OrdinaryKey(Key::Escape));
  world.face.Wait(30);
  stages.push_back([&] {
    world.face.Type(ExtendedKey(Scan::F7));
    world.face.Wait(2);
  });
  if (test.flow == Flow::Reset) {
    stages.push_back([&] {
      world.files.InjectFailure(FileOperation::Write, test.error_number, test.times);
      world.face.Type(ExtendedKey(Scan::F10));
      world.face.Wait(1);
    });
    stages.push_back([&] { world.face.Type(OrdinaryKey(Key::Escape)); });
  } else {
    stages.push_back([&] {
      std::optional<std::vector<Arrow>> arrows =
          Solve(BoardOnScreen(world.console), world.game.puzzle.SolvedBoard, '\xDB');
      ASSERT_TRUE(arrows.has_value());
      run.solution_moves = static_cast<int>(arrows->size());
      for (Arrow arrow : *arrows) {
        world.face.Type(ArrowKey(arrow));
        world.face.Wait(0.5);
      }
      world.face.Wait(40);
    });
    stages.push_back([&] {
      world.files.InjectFailure(FileOperation::Write, test.error_number, test.times);
      world.face.Type(OrdinaryKey(Key::Escape));
    });
  }
  try {
    RunProgram(world.game);
  } catch (const ProgramEnd& end) {
    run.status = end.status;
    run.message = end.message;
  } catch (const ScriptEnded&) {
    run.status = -1;
  }
  return run;
}

TEST(FailingDisk, NotReadyRetriesToTheSameBytesAndOtherFailuresEndTheProgram) {
  for (const DiskCase& test : kCases) {
    SCOPED_TRACE(test.name);
    GameWorld world;
    world.folder.WriteFile("qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars"));
    // Records a solved game beats (Save), or values a reset changes (Reset).
    const std::string speed_before = (test.flow == Flow::Save ? "59:59" : "12:34") + kTail;
    const std::string moves_before = MovesRecordBytes(test.flow == Flow::Save ? 999 : 50) + kTail;
    world.folder.WriteFile("qelvtar.spd", speed_before);
    world.folder.WriteFile("qelvtar.mov", moves_before);

    RunResult run = PlayWithFailure(world, test);
    const std::string speed_after = world.folder.ReadFile("qelvtar.spd");
    const std::string moves_after = world.folder.ReadFile("qelvtar.mov");

    if (test.fatal) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.prompts, 0);
      EXPECT_FALSE(run.message.empty());
      EXPECT_EQ(run.message.find('\n'), std::string::npos) << run.message;
      std::string code = "(error " + std::to_string(ErrorCodeFor(test.error_number)) + ")";
      EXPECT_NE(run.message.find(code), std::string::npos) << run.message;
      // The failing write touched nothing and the other file was not reached:
      // F10 writes the speed file first, the save the moves file first.
      EXPECT_EQ(speed_after, speed_before);
      EXPECT_EQ(moves_after, moves_before);
      continue;
    }

    EXPECT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(run.prompts, test.times);
    if (test.flow == Flow::Reset) {
      EXPECT_EQ(speed_after, "59:59" + kTail);
      EXPECT_EQ(moves_after, MovesRecordBytes(999) + kTail);
    } else {
      ASSERT_GT(run.solution_moves, 0);
      EXPECT_EQ(world.game.records.MoveRecord, run.solution_moves);
      EXPECT_EQ(world.game.records.SpeedRecord, world.game.clock.TimeText);
      EXPECT_TRUE(world.game.clock.TimeText.starts_with("00:")) << world.game.clock.TimeText;
      EXPECT_EQ(moves_after, MovesRecordBytes(run.solution_moves) + kTail);
      EXPECT_EQ(speed_after, world.game.clock.TimeText + kTail);
    }
  }
}

}  // namespace
}  // namespace talvorin::testing
