// Any bytes as the puzzle file: start-up, the title, one game's choice and
// scramble, and a few passes of the key loop through the in-memory console.
// Start-up may refuse the file with its one-line failures; nothing else may
// escape, and the board must keep its six cells and its blank.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/program_end.h"
#include "console/record_files.h"
#include "features/puzzle_file/puzzle_file.h"
#include "features/records/record_format.h"
#include "flow/startup.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

void Play(std::string_view bytes) {
  GameWorld world;
  world.folder.WriteFile(kPuzzleFileName, bytes);
  world.folder.WriteFile(kSpeedRecordFileName, "");
  world.folder.WriteFile(kMovesRecordFileName, "");

  MemoryFace& face = world.face;
  face.Wait(0.5);
  face.Type(OrdinaryKey(Key::Escape));  // the title
  face.Wait(30);                        // the scramble
  face.Type(ExtendedKey(Scan::F7));
  face.Wait(1);
  for (int scan : {Scan::Up, Scan::Left, Scan::Down, Scan::Right, Scan::Up, Scan::F2, Scan::F1,
                   Scan::F2, Scan::F1, Scan::F1, Scan::Left, Scan::Down}) {
    face.Type(ExtendedKey(scan));
    face.Wait(0.3);
  }
  bool checked = false;
  face.when_script_ends = [&] {
    if (checked) return;
    checked = true;
    // Back on the play page: still one puzzle of the file, and a board that
    // holds a blank.
    Check(world.game.puzzle.PuzzleNumber >= 1 &&
          world.game.puzzle.PuzzleNumber <= world.game.puzzle_cycle.PuzzleCount);
    Check(world.game.puzzle.SolvedBoard.size() == 6 &&
          world.game.puzzle.ScrambledBoard.size() == 6);
    face.Type(OrdinaryKey(Key::Escape));
  };
  try {
    RunProgram(world.game);
  } catch (const ProgramEnd& end) {
    Check(end.message.find('\n') == std::string::npos);
  } catch (const NoPuzzles&) {
    Check(CountPuzzles(static_cast<std::int32_t>(bytes.size())) == 0);
  } catch (const ScriptEnded&) {
    // A solved board waits at its question; the script simply ran out.
  }
  // The game never writes its puzzle file.
  Check(world.folder.ReadFile(kPuzzleFileName) == bytes);
}

}  // namespace
}  // namespace talvorin::testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  talvorin::testing::Play(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
