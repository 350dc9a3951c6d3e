// Whether the folder of the game's files can be used, looked at before the
// game takes the terminal or opens its window: a folder that cannot be used
// is then told of on a screen left as it was, and nothing is made in it.
#pragma once

#include <filesystem>
#include <span>

#include "console/record_storage.h"

namespace talvorin {

// What stands in the way: the errno value and the path it concerns; an
// error of 0 means the folder can be used.
struct FolderProblem {
  int error_number = 0;
  std::filesystem::path where;
  explicit operator bool() const { return error_number != 0; }
};

// Looks at `folder` as start-up will use it, changing nothing: each of
// `files` that stands there must open the way the game opens it (a name
// that leads nowhere is left to start-up, which tells of it itself), and
// when any is missing the folder must take new files. A folder that is
// missing is judged by its nearest parent that exists, which must be a
// folder that takes new folders.
FolderProblem CheckFolder(const std::filesystem::path& folder, std::span<const FolderFile> files);

}  // namespace talvorin
