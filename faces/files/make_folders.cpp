// mkdir for each step of the path, from the top down.
#include "faces/files/make_folders.h"

#include <sys/stat.h>

#include <cerrno>

namespace talvorin {
namespace {

// 0 for a folder, ENOTDIR for anything else, the errno value when there is
// nothing to look at.
int FolderAt(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

int MakeFolders(const std::filesystem::path& folder) {
  if (folder.empty()) return ENOENT;
  std::filesystem::path step;
  for (const std::filesystem::path& part : folder) {
    step /= part;
    // A trailing slash iterates as an empty part; the root needs no making.
    if (part.empty() || step == step.root_path()) continue;
    if (mkdir(step.c_str(), 0755) == 0) continue;
    int made = errno;
    // A folder already there is the usual case; any other answer from mkdir
    // (a read-only medium, no permission on the parent) stands only when
    // there is no folder either.
    int found = FolderAt(step);
    if (found == 0) continue;
    return made == EEXIST ? found : made;
  }
  return FolderAt(folder);
}

}  // namespace talvorin
