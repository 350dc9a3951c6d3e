// Making the folder of the game's files, with its parents, the way
// `mkdir -p` does.
#pragma once

#include <filesystem>

namespace talvorin {

// Makes `folder` and each missing parent with mode 0755 under the umask;
// folders already there are left as they are. Returns 0 when `folder` is a
// folder (also through a symbolic link) at the end, or else the errno value
// of the step that failed (ENOTDIR when a file stands in the way).
int MakeFolders(const std::filesystem::path& folder);

}  // namespace talvorin
