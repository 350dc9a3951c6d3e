// The shared test world.
#include "tests/support/game_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/cp437.h"

namespace talvorin::testing {

// Builds game worlds over a real directory and turns what they show into strings a test can
// compare. A world's members are made in the order the header declares them, folder first and game
// last, since later ones are built from references to earlier ones. The directory is deleted with
// the last world that shares it. Cell codes read from a page pass through Utf8, while
// BoardOnScreen returns them raw.
TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "talvorin-XXXXXX").string();
  // mkdtemp replaces the six X's in the buffer itself, so the pattern must be writable and is the
  // folder's name only after the call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // With an error code, a failed removal is dropped instead of thrown out of the destructor, which
  // would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TemporaryFolder::WriteFile(const std::string& name, std::string_view bytes) const {
  std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TemporaryFolder::ReadFile(const std::string& name) const {
  std::ifstream file(path_ / name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool TemporaryFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

GameWorld::GameWorld(double start_seconds)
    : shared_folder(std::make_shared<TemporaryFolder>()),
      folder(*shared_folder),
      face(start_seconds),
      files(folder.Path()),
      console(face, screen, files),
      game(console) {}

GameWorld::GameWorld(const GameWorld& first, double start_seconds)
    : shared_folder(first.shared_folder),
      folder(*shared_folder),
      face(start_seconds),
      files(folder.Path()),
      console(face, screen, files),
      game(console) {}

std::string Utf8(std::string_view cp437) {
  std::string text;
  for (char byte : cp437) {
    char32_t c = Cp437ToUnicode(static_cast<unsigned char>(byte));
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes: U+00E9 becomes C3 A9.
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes: code DB, the full block U+2588, becomes E2 96 88. No code page 437 character
      // needs a fourth.
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

std::string CellsText(const ScreenModel& screen, int page, int row, int first, int last) {
  std::string codes;
  // Both ends are included, and a first column past the last gives an empty text.
  for (int column = first; column <= last; ++column) {
    codes += static_cast<char>(screen.CellAt(page, row, column).code);
  }
  return Utf8(codes);
}

std::string RowText(const ScreenModel& screen, int page, int row) {
  return CellsText(screen, page, row, 1, screen.Columns());
}

std::string ColourAt(const ScreenModel& screen, int page, int row, int column) {
  const Cell& cell = screen.CellAt(page, row, column);
  std::string text = std::to_string(cell.foreground) + "/" + std::to_string(cell.background);
  if (cell.blink) text += "+blink";
  return text;
}

std::string BoardOnScreen(const TextConsole& console) {
  std::string cells;
  for (const PagePlace& place : kBoardCellPlaces) {
    cells += static_cast<char>(console.ReadCell(place.row, place.column));
  }
  return cells;
}

std::string MovesRecordBytes(int moves) {
  // Low byte first, then the high byte and a space: 300 moves give 2C 01 20. Bits above the
  // sixteenth are dropped.
  return std::string{static_cast<char>(moves & 0xFF), static_cast<char>((moves >> 8) & 0xFF), ' '};
}

std::vector<std::string> SoundsHeard(const MemoryFace& face) {
  std::vector<std::string> heard;
  for (const SoundRecord& sound : face.Sounds()) {
    std::ostringstream text;
    if (sound.beep) {
      text << "beep";
    } else {
      text << "tone " << sound.frequency << "/" << sound.ticks;
    }
    heard.push_back(text.str());
  }
  return heard;
}

std::string PuzzleRecord(std::string_view answer, std::string_view clue) {
  std::string record(answer);
  // Resizing cuts as well as pads: an answer keeps at most 6 bytes, which leaves 20 for the clue.
  record.resize(6, ' ');
  record += clue;
  record.resize(26, ' ');
  return record;
}

}  // namespace talvorin::testing
