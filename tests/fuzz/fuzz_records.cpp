// Any bytes as the two record files (the first byte says where the speed
// file ends and the moves file begins): loading them, the RECORDS box on the
// play page, saving a game that may beat them, and the reset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/record_files.h"
#include "features/play_page/play_screen.h"
#include "features/records/records.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

void Run(std::string_view bytes) {
  std::size_t split = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 16;
  std::string_view rest = bytes.empty() ? bytes : bytes.substr(1);
  split = std::min(split, rest.size());
  const std::string speed(rest.substr(0, split));
  const std::string moves(rest.substr(split));

  GameWorld world;
  world.folder.WriteFile(kSpeedRecordFileName, speed);
  world.folder.WriteFile(kMovesRecordFileName, moves);
  Game& game = world.game;
  TextConsole& console = world.console;

  LoadRecords(game.records, game.console);
  Check(game.records.SpeedRecord.size() == 5);
  Check(game.records.MoveRecord >= -32768 && game.records.MoveRecord <= 32767);
  console.SetTextMode(40);
  console.SelectPages(0, 0);
  console.ClearPage();
  DrawPlayScreen(game.frame, game.options, game.records, game.console);

  // A game of 7 moves in 00:42 against whatever the files held.
  game.round.MoveCount = 7;
  game.clock.TimeText = "00:42";
  const bool moves_beaten = MoveRecordBeaten(game.records, game.round);
  const bool speed_beaten = SpeedRecordBeaten(game.records, game.clock);
  SaveRecords(game.records, game.round, game.clock, game.console);
  const std::string moves_saved = world.folder.ReadFile(kMovesRecordFileName);
  const std::string speed_saved = world.folder.ReadFile(kSpeedRecordFileName);
  if (moves_beaten) {
    Check(game.records.MoveRecord == 7 && moves_saved.substr(0, 3) == std::string("\x07\x00 ", 3));
  } else {
    Check(moves_saved == moves);
  }
  if (speed_beaten) {
    Check(game.records.SpeedRecord == "00:42" && speed_saved.substr(0, 5) == "00:42");
  } else {
    Check(speed_saved == speed);
  }

  ResetRecords(game.records, game.clock, game.console);
  const std::string speed_after = world.folder.ReadFile(kSpeedRecordFileName);
  const std::string moves_after = world.folder.ReadFile(kMovesRecordFileName);
  Check(speed_after.substr(0, 5) == "59:59");
  Check(moves_after.substr(0, 3) == std::string("\xE7\x03 "));
  // Bytes past the first record are never touched.
  if (speed.size() > 5) Check(speed_after.substr(5) == speed.substr(5));
  if (moves.size() > 3) Check(moves_after.substr(3) == moves.substr(3));

  // The box shows the reset records when the page is drawn again.
  DrawPlayScreen(game.frame, game.options, game.records, game.console);
  Check(CellsText(console.Screen(), 0, 11, 3, 7) == "  999");
  Check(CellsText(console.Screen(), 0, 16, 3, 7) == "59:59");
}

}  // namespace
}  // namespace talvorin::testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  talvorin::testing::Run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
