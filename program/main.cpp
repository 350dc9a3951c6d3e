// TALVORIN's entry point: the real terminal, the files of the current
// directory, and the game. Failures at start-up end the program with one
// line on standard error, after the terminal has been given back.
#include <cstdio>
#include <exception>
#include <string_view>

#include "console/program_end.h"
#include "console/record_files.h"
#include "console/text_console.h"
#include "faces/files/folder_storage.h"
#include "faces/terminal/terminal_face.h"
#include "features/puzzle_file/puzzle_file.h"
#include "flow/startup.h"
#include "game_state/game_state.h"
#include "program/run_window.h"

namespace talvorin {
namespace {

ProgramEnd Run() {
  TerminalFace face;
  FolderStorage storage(".");
  RecordFiles files(storage);
  TextConsole console(face, files);
  Game game(console);
  try {
    RunProgram(game);
  } catch (const ProgramEnd& end) {
    console.CloseAll();
    return end;
  }
  return ProgramEnd{0};
}

}  // namespace
}  // namespace talvorin

int main(int argc, char** argv) {
  // For now the window is asked for by name, as the first argument.
  const bool window = argc > 1 && std::string_view(argv[1]) == "--window";
  try {
    // The terminal is given back before anything is printed.
    talvorin::ProgramEnd end = window ? talvorin::RunInWindow() : talvorin::Run();
    if (!end.message.empty()) std::fprintf(stderr, "talvorin: %s\n", end.message.c_str());
    return end.status;
  } catch (const talvorin::TerminalUnavailable& failure) {
    std::fprintf(stderr, "talvorin: %s\n", failure.what());
  } catch (const talvorin::FileFailure& failure) {
    std::fprintf(stderr, "talvorin: %s\n", failure.what());
  } catch (const talvorin::NoPuzzles& failure) {
    std::fprintf(stderr, "talvorin: %s\n", failure.what());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "talvorin: %s\n", failure.what());
  }
  return 1;
}
