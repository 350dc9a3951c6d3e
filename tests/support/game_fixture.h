// What the game tests share: a whole game world over the in-memory console
// in a temporary directory, and pages read back as text.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/record_files.h"
#include "console/screen_model.h"
#include "console/text_console.h"
#include "faces/memory/memory_face.h"
#include "game_state/game_state.h"
#include "tests/support/folder_files.h"

namespace talvorin::testing {

class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // Writes a file of the folder with exactly these bytes.
  void WriteFile(const std::string& name, std::string_view bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// A console, its files and one game state, all in memory but the files.
struct GameWorld {
  explicit GameWorld(double start_seconds = 10 * 3600.0);
  // Another copy of the game in the folder of `first`: a console, files and
  // a game state of its own. The folder lasts as long as either world.
  GameWorld(const GameWorld& first, double start_seconds);
  std::shared_ptr<TemporaryFolder> shared_folder;
  TemporaryFolder& folder;
  // Made before the face, which draws it, and gone after it.
  ScreenModel screen;
  MemoryFace face;
  FolderRecordFiles files;
  TextConsole console;
  Game game;
};

// One page row as UTF-8 text, code page 437 characters translated.
std::string RowText(const ScreenModel& screen, int page, int row);
// Columns `first` to `last` of a row, the same way.
std::string CellsText(const ScreenModel& screen, int page, int row, int first, int last);
// Code page 437 bytes as UTF-8.
std::string Utf8(std::string_view cp437);

// The colours of a cell as "fg/bg", with "+blink" when it blinks.
std::string ColourAt(const ScreenModel& screen, int page, int row, int column);

// Where the six board cells stand on the play page, in reading order: the
// top row at row 9, the bottom row at row 11, columns 18, 20 and 22.
struct PagePlace {
  int row;
  int column;
};
inline constexpr PagePlace kBoardCellPlaces[6] = {{9, 18},  {9, 20},  {9, 22},
                                                  {11, 18}, {11, 20}, {11, 22}};

// The six board cells of the active page in reading order, as codes.
std::string BoardOnScreen(const TextConsole& console);

// The moves record file's bytes for a record of `moves`.
std::string MovesRecordBytes(int moves);

// Every sound so far as text: "tone 2000/3" or "beep", in order.
std::vector<std::string> SoundsHeard(const MemoryFace& face);

// A puzzle record: the answer and the clue, padded with spaces to 26 bytes.
std::string PuzzleRecord(std::string_view answer, std::string_view clue);

}  // namespace talvorin::testing
