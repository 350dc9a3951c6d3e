// The two record files' bytes: "qelvtar.mov" holds the fewest moves as a
// signed 16-bit number, little-endian, and a fill byte; "qelvtar.spd" holds
// the fastest time as the five characters MM:SS.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvorin {

inline constexpr char kSpeedRecordFileName[] = "qelvtar.spd";
inline constexpr char kMovesRecordFileName[] = "qelvtar.mov";
inline constexpr int kSpeedRecordLength = 5;
inline constexpr int kMovesRecordLength = 3;

// What F10 puts back.
inline constexpr int kResetMoveRecord = 999;
inline constexpr char kResetSpeedRecord[] = "59:59";

// The moves record's first two bytes as a signed number; missing bytes
// count as zero bytes, and byte 2 (the fill) is not read.
inline int MoveRecordFromBytes(std::string_view record) {
  const auto byte = [&](std::size_t i) -> unsigned {
    return i < record.size() ? static_cast<unsigned char>(record[i]) : 0U;
  };
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(byte(0) | (byte(1) << 8)));
}

// The moves record as the game writes it: the number, then a space.
inline std::string MoveRecordBytes(int move_record) {
  const auto bits = static_cast<std::uint16_t>(move_record);
  std::string record(kMovesRecordLength, ' ');
  record[0] = static_cast<char>(bits & 0xFFU);
  record[1] = static_cast<char>(bits >> 8);
  return record;
}

// A time text stored left-justified in the speed record: cut to its length,
// or filled with spaces.
inline std::string SpeedRecordBytes(std::string_view time_text) {
  std::string record(time_text.substr(0, kSpeedRecordLength));
  record.resize(kSpeedRecordLength, ' ');
  return record;
}

// What F10 stores in each file, and what a new folder's files start with.
inline std::string ResetSpeedRecordBytes() {
  return SpeedRecordBytes(kResetSpeedRecord);
}
inline std::string ResetMoveRecordBytes() {
  return MoveRecordBytes(kResetMoveRecord);
}

}  // namespace talvorin
