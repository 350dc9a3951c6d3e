// The command line's words and the folder rule, with the texts of --help
// and --version.
#include "program/command_line.h"

#include <array>

#include "features/puzzle_file/puzzle_format.h"
#include "features/records/record_format.h"
#include "features/title_screen/title_screen.h"
#include "flow/startup.h"

namespace talvorin {
namespace {

// Both spellings are matched against this constant: the bare word, and the word followed by "=",
// whose value then starts at offset 6, past the five characters and the sign.
constexpr std::string_view kFolderOption = "--dir";

// The game's own code, under the version line.
constexpr std::string_view kLicence =
    "Copyright (c) 2026 The TALVORIN developers, under the MIT licence (LICENSE).";

// Work the game carries that is not its own, one line each under the
// licence.
constexpr std::array<std::string_view, 3> kCredits{
    "The window's letters: Px IBM VGA8 from The Ultimate Oldschool PC Font Pack,",
    "copyright 2015-2016 VileR, licensed under CC BY-SA 4.0",
    "(https://creativecommons.org/licenses/by-sa/4.0/), as Debian's fonts-pc has it.",
};

// Starts from a fresh CommandLine, so nothing parsed before the fault travels with the refusal.
// The message carries no newline of its own.
CommandLine BadUsage(const std::string& problem) {
  CommandLine line;
  line.action = CommandAction::kBadUsage;
  line.message = "talvorin: " + problem + " (try --help)";
  return line;
}

// XDG's rule: a relative path in one of its variables is to be ignored.
bool UsableFolder(const std::optional<std::string>& value) {
  // The test for a value has to come first, since reading an empty optional is undefined. A
  // variable set to nothing makes an empty path, which is not absolute, and so counts as unset.
  return value && std::filesystem::path(*value).is_absolute();
}

}  // namespace

// Reads the words left to right and returns at the first fault, so a bad word outranks an earlier
// --help: "--help --bogus" is refused. The result is filled in only after the loop.
CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
  bool help = false;
  bool version = false;
  FaceRequest face = FaceRequest::kAutomatic;
  std::optional<std::string> folder;
  bool self_blink = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view word = arguments[i];
    // Set only by the two --dir branches. Every other branch continues, breaks or returns, which
    // is what makes reading it below the chain valid; a new option has to leave the same way.
    std::optional<std::string_view> value;
    if (word == "--help") {
      help = true;
      continue;
    }
    if (word == "--version") {
      version = true;
      continue;
    }
    if (word == "--terminal" || word == "--window") {
      const FaceRequest asked = word == "--window" ? FaceRequest::kWindow : FaceRequest::kTerminal;
      // Repeating the same face is accepted; only two different ones clash.
      if (face != FaceRequest::kAutomatic && face != asked) {
        return BadUsage("options '--terminal' and '--window' exclude each other");
      }
      face = asked;
      continue;
    }
    if (word == "--self-blink") {
      self_blink = true;
      continue;
    }
    if (word == "--") {
      // The game takes no operands, so anything after the end of the
      // options is a stray word.
      if (i + 1 < arguments.size()) {
        return BadUsage("unexpected argument '" + std::string(arguments[i + 1]) + "'");
      }
      break;
    }
    if (word == kFolderOption) {
      // Checked before the index moves on. The next word is taken whatever it looks like: "--dir
      // --help" names a folder called "--help".
      if (i + 1 == arguments.size()) return BadUsage("option '--dir' needs a folder");
      value = arguments[++i];
    } else if (word.starts_with(std::string(kFolderOption) + "=")) {
      value = word.substr(kFolderOption.size() + 1);
    } else if (word.starts_with("-") && word != "-") {
      return BadUsage("unknown option '" + std::string(word) + "'");
    } else {
      // A lone "-" lands here too, as a stray word and not as an option.
      return BadUsage("unexpected argument '" + std::string(word) + "'");
    }
    // Both spellings meet here, so "--dir=" and an empty next word get the same refusal.
    if (value->empty()) return BadUsage("option '--dir' needs a folder");
    if (folder) return BadUsage("option '--dir' given twice");
    folder = std::string(*value);
  }
  CommandLine line;
  // Help wins over version in whichever order they came, and with either one the folder, face and
  // blink settings are not passed on.
  if (help) {
    line.action = CommandAction::kHelp;
  } else if (version) {
    line.action = CommandAction::kVersion;
  } else {
    line.folder = folder;
    line.face = face;
    line.self_blink = self_blink;
  }
  return line;
}

// An explicit request is returned without a look at the surroundings. Left to itself, the game
// takes the window only when input is no terminal and a display is present; with neither, it is
// the terminal.
Face ChooseFace(FaceRequest request, bool input_is_terminal, bool display_present) {
  switch (request) {
    case FaceRequest::kTerminal:
      return Face::kTerminal;
    case FaceRequest::kWindow:
      return Face::kWindow;
    case FaceRequest::kAutomatic:
      break;
  }
  return !input_is_terminal && display_present ? Face::kWindow : Face::kTerminal;
}

// Tries the option, the current folder, XDG_DATA_HOME and HOME in that order. When none serves,
// the choice comes back with a message in place of a folder.
FolderChoice ChooseFolder(const std::optional<std::string>& folder_option,
                          const FolderEnvironment& environment,
                          const std::function<bool(const std::string&)>& holds) {
  FolderChoice choice;
  if (folder_option) {
    choice.folder = *folder_option;
    choice.make = true;
    return choice;
  }
  // Players who kept their files in a folder of their own go on starting
  // the game there.
  for (const FolderFile& file : kGameFiles) {
    // One file is enough. `make` is not set here, since the current folder already exists.
    if (holds(file.name)) {
      choice.folder = ".";
      return choice;
    }
  }
  // A relative XDG_DATA_HOME falls through to HOME: "data" with "/home/p" gives
  // /home/p/.local/share/talvorin.
  if (UsableFolder(environment.xdg_data_home)) {
    choice.folder = std::filesystem::path(*environment.xdg_data_home) / "talvorin";
  } else if (UsableFolder(environment.home)) {
    choice.folder = std::filesystem::path(*environment.home) / ".local" / "share" / "talvorin";
  } else {
    choice.message =
        "talvorin: no folder for the game's files: neither XDG_DATA_HOME nor HOME is an "
        "absolute path (give one with --dir DIR)";
    return choice;
  }
  choice.make = true;
  return choice;
}

// The file names and the default folder are spelled out here, apart from kGameFiles and
// ChooseFolder, so a change there needs one here.
std::string HelpText() {
  return "Usage: talvorin [--terminal | --window] [--dir DIR] [--self-blink]\n"
         "       talvorin --help | --version\n"
         "\n"
         "A letter sliding-tile puzzle for the text terminal or a window.\n"
         "\n"
         "  --terminal  play in the terminal\n"
         "  --window    play in a window of its own\n"
         "  --dir DIR   keep the puzzles and the records in DIR, made when missing\n"
         "  --self-blink\n"
         "              blink the blinking letters by redrawing them, for terminals\n"
         "              that claim to blink but show none (alacritty, terminology, urxvt)\n"
         "  --help      show this help\n"
         "  --version   show the version\n"
         "\n"
         "Without --terminal or --window the game plays in the terminal, or in a\n"
         "window when it was started without one (from a desktop menu).\n"
         "\n"
         "Without --dir the game keeps its files in the current folder when it\n"
         "holds qelvtar.rnd, qelvtar.spd or qelvtar.mov, and otherwise in\n"
         "${XDG_DATA_HOME:-$HOME/.local/share}/talvorin.\n"
         "\n"
         "The keys are on the game's help pages (F1) and in its manual page,\n"
         "`man talvorin` once installed (`man build/talvorin.6` in a checkout).\n";
}

std::string VersionText() {
  // TALVORIN_VERSION has to be a string literal, because it is joined to its neighbours at compile
  // time.
  std::string text = "talvorin " TALVORIN_VERSION "\n";
  // Players see two numbers; the lines under the version say which is which.
  text += "That is the version of this program. \"";
  text += kTitleVersion;
  text +=
      "\" on the title screen\n"
      "is the game's own version, the one this program plays unchanged.\n";
  text += kLicence;
  text += "\n";
  for (std::string_view credit : kCredits) {
    text += credit;
    text += "\n";
  }
  return text;
}

}  // namespace talvorin
