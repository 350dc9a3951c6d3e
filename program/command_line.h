// The program's command line and the choice of the folder for the game's
// files, as pure decisions: the arguments, the environment's values and a
// look at the current folder go in, what to do comes out. The entry does the
// printing, the folder making and the playing.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorin {

// Exit statuses of the command line itself; the game's own are in the
// manual page.
inline constexpr int kExitCannotStart = 1;
inline constexpr int kExitBadUsage = 2;

enum class CommandAction { kPlay, kHelp, kVersion, kBadUsage };

// The face asked for: --terminal, --window, or neither.
enum class FaceRequest { kAutomatic, kTerminal, kWindow };
enum class Face { kTerminal, kWindow };

struct CommandLine {
  CommandAction action = CommandAction::kPlay;
  FaceRequest face = FaceRequest::kAutomatic;
  // The folder given with --dir; never empty when present.
  std::optional<std::string> folder;
  // --self-blink: the game blinks the terminal's blinking cells itself.
  bool self_blink = false;
  // For kBadUsage: what is wrong, as the one line for standard error.
  std::string message;
};

// `arguments` are the words after the program's name. A usage error wins
// over everything else, then --help, then --version.
CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

// The face to play in: the one asked for, else the window when standard
// input is no terminal and a display is there (a desktop launcher started
// the game), else the terminal.
Face ChooseFace(FaceRequest request, bool input_is_terminal, bool display_present);

// The environment's values that choose the data folder; nullopt when unset.
struct FolderEnvironment {
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> home;
};

struct FolderChoice {
  // Empty when no folder could be chosen; `message` then says why, as the
  // one line for standard error.
  std::filesystem::path folder;
  // Whether the folder is to be made, with its parents, when missing.
  bool make = false;
  std::string message;
};

// `holds(name)` tells whether the current folder holds a file of that name.
// --dir wins; then the current folder when it holds any of the game's
// files; then the data folder under XDG_DATA_HOME or HOME.
FolderChoice ChooseFolder(const std::optional<std::string>& folder_option,
                          const FolderEnvironment& environment,
                          const std::function<bool(const std::string&)>& holds);

// What --help and --version print, each ending in a newline.
std::string HelpText();
std::string VersionText();

}  // namespace talvorin
