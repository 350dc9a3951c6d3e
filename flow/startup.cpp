// Start-up and the game cycle.
#include "flow/startup.h"

#include "features/puzzle_file/puzzle_file.h"
#include "features/records/records.h"
#include "features/title_screen/title_screen.h"
#include "flow/new_game.h"

namespace talvorin {

namespace {

// Looked at before the built-in puzzles are written, which would make
// every folder look used.
bool FolderIsNew(TextConsole& console) {
  for (const FolderFile& file : kGameFiles) {
    if (console.FileExists(file.name)) return false;
  }
  return true;
}

}  // namespace

void StartUp(Game& game) {
  TextConsole& console = game.console;
  console.SetTextMode(80);
  console.ClearPage();
  console.HideKeyLabels();
  if (FolderIsNew(console)) SeedRecordFiles(console);
  LoadRecords(game.records, console);
  OpenPuzzleFile(game.puzzle_cycle, console);
}

ProgramEnd PlayOn(ConsoleFace& face, ScreenModel& screen, RecordStorage& storage) {
  RecordFiles files(storage);
  TextConsole console(face, screen, files);
  Game game(console);
  try {
    RunProgram(game);
  } catch (const ProgramEnd& end) {
    console.CloseAll();
    return end;
  }
  return ProgramEnd{0};
}

void RunProgram(Game& game) {
  StartUp(game);
  ShowTitleScreen(game.console);
  for (;;) NewGame(game);
}

}  // namespace talvorin
