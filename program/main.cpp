// TALVORIN's entry point: the command line, the folder of the game's files,
// the face (the terminal or a window), and the game. Failures at start-up end the program with
// one line on standard error: before the terminal is taken when the folder cannot be used,
// else after the terminal has been given back.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/program_end.h"
#include "console/record_files.h"
#include "faces/files/folder_check.h"
#include "faces/files/folder_storage.h"
#include "faces/files/make_folders.h"
#include "faces/pc_font/pc_font.h"
#include "faces/terminal/terminal_face.h"
#include "faces/window/window_face.h"
#include "features/puzzle_file/puzzle_file.h"
#include "flow/startup.h"
#include "program/command_line.h"
#include "program/run_window.h"

namespace talvorin {
namespace {

ProgramEnd Run(const FolderOpener& open_folder, CellBlink blink) {
  ScreenModel screen;
  TerminalFace face(TerminalOptions{blink});
  return PlayOn(face, screen, open_folder());
}

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Anything under the name counts, even a broken link: the player put it
// there for the game.
bool CurrentFolderHolds(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
}

bool InputIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

bool DisplayPresent() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    std::optional<std::string> value = Variable(name);
    if (value && !value->empty()) return true;
  }
  return false;
}

// The one line for a window game that cannot start, also in a message box
// when there is no terminal to read it on (a game started from a desktop
// menu).
int WindowFailure(const std::string& reason) {
  std::string line = "talvorin: " + reason;
  std::fprintf(stderr, "%s\n", line.c_str());
  if (!InputIsTerminal() && isatty(STDERR_FILENO) != 1) ShowWindowFailure(line);
  return kExitCannotStart;
}

int WindowFailure(const std::exception& failure) {
  return WindowFailure(failure.what());
}

// Standard output may be a full disk or a closed pipe; the exit status says
// so.
int Print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "talvorin: cannot write to standard output: %s\n", std::strerror(errno));
    return kExitCannotStart;
  }
  return 0;
}

int Play(const CommandLine& line) {
  FolderChoice choice =
      ChooseFolder(line.folder, FolderEnvironment{Variable("XDG_DATA_HOME"), Variable("HOME")},
                   CurrentFolderHolds);
  if (choice.folder.empty()) {
    std::fprintf(stderr, "%s\n", choice.message.c_str());
    return kExitCannotStart;
  }
  const Face face = ChooseFace(line.face, InputIsTerminal(), DisplayPresent());
  // The folder and its files are looked at before the terminal is taken or
  // the window opened, so that one the game cannot use is told of on a
  // screen left as it was; nothing is made yet.
  if (FolderProblem problem = CheckFolder(choice.folder, kGameFiles)) {
    std::string reason = problem.where.string() + ": " + std::strerror(problem.error_number);
    if (face == Face::kWindow) return WindowFailure(reason);
    std::fprintf(stderr, "talvorin: %s\n", reason.c_str());
    return kExitCannotStart;
  }
  std::optional<FolderStorage> storage;
  const FolderOpener open_folder = [&]() -> RecordStorage& {
    if (choice.make) {
      if (int failure = MakeFolders(choice.folder)) {
        throw FileFailure(ErrorCodeFor(failure), failure, choice.folder.string(),
                          FileOperation::Open);
      }
    }
    return storage.emplace(choice.folder);
  };
  ProgramEnd end;
  if (face == Face::kWindow) {
    try {
      end = RunInWindow(open_folder);
    } catch (const FontMissing& failure) {
      return WindowFailure(failure);
    } catch (const FontUnusable& failure) {
      return WindowFailure(failure);
    } catch (const WindowUnavailable& failure) {
      return WindowFailure(failure);
    } catch (const FileFailure& failure) {
      return WindowFailure(failure);
    } catch (const NoPuzzles& failure) {
      return WindowFailure(failure);
    }
  } else {
    // The terminal is given back before anything is printed.
    end = Run(open_folder, line.self_blink ? CellBlink::kByFace : CellBlink::kByTerminal);
  }
  if (!end.message.empty()) std::fprintf(stderr, "talvorin: %s\n", end.message.c_str());
  return end.status;
}

int Main(const std::vector<std::string_view>& arguments) {
  CommandLine line = ParseCommandLine(arguments);
  switch (line.action) {
    case CommandAction::kBadUsage:
      std::fprintf(stderr, "%s\n", line.message.c_str());
      return kExitBadUsage;
    case CommandAction::kHelp:
      return Print(HelpText());
    case CommandAction::kVersion:
      return Print(VersionText());
    case CommandAction::kPlay:
      break;
  }
  try {
    return Play(line);
  } catch (const TerminalUnavailable& failure) {
    std::fprintf(stderr, "talvorin: %s\n", failure.what());
  } catch (const FileFailure& failure) {
    std::fprintf(stderr, "talvorin: %s\n", failure.what());
  } catch (const NoPuzzles& failure) {
    std::fprintf(stderr, "talvorin: %s\n", failure.what());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "talvorin: %s\n", failure.what());
  }
  return kExitCannotStart;
}

}  // namespace
}  // namespace talvorin

int main(int argc, char** argv) {
  return talvorin::Main(std::vector<std::string_view>(argv + 1, argv + argc));
}
