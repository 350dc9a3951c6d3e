// The record files: their formats and the reading at start-up.
#include "records/records.h"

#include <cstdint>
#include <string_view>

namespace talvorin {

namespace {

// The moves record holds MoveRecord in its first two bytes, signed
// little-endian; byte 2 is fill (a space when the game wrote it).
int MoveRecordFromBytes(std::string_view record) {
  const auto byte = [&](std::size_t i) -> unsigned {
    return i < record.size() ? static_cast<unsigned char>(record[i]) : 0U;
  };
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(byte(0) | (byte(1) << 8)));
}

}  // namespace

void LoadRecords(Game& game) {
  TextConsole& console = game.console;
  game.SpeedRecordFile = console.OpenRecordFile(kSpeedRecordFileName, kSpeedRecordLength);
  // The speed record is the time text MM:SS, one byte per character.
  game.SpeedRecord = console.ReadRecord(game.SpeedRecordFile, 1);
  game.MovesRecordFile = console.OpenRecordFile(kMovesRecordFileName, kMovesRecordLength);
  game.MoveRecord = MoveRecordFromBytes(console.ReadRecord(game.MovesRecordFile, 1));
}

}  // namespace talvorin
