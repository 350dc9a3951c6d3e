// The folder looked at with stat, open and faccessat, as the game's own
// user: nothing is made, written or left open.
#include "faces/files/folder_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace talvorin {
namespace {

// Whether new names can be made in `folder`. As the effective user, who is
// the one that will make them; a read-only medium says EROFS here too.
int TakesNewNames(const std::filesystem::path& folder) {
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// 0 when the file opens as the game opens it, or the errno value. Neither
// opening waits (a named pipe would wait for its other end) and neither
// creates anything.
int OpensAsTheGameOpensIt(const std::filesystem::path& path, FileAccess access) {
  const int flags = (access == FileAccess::ReadOnly ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC;
  int descriptor;
  do {
    descriptor = open(path.c_str(), flags);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return errno;
  // For reading only a folder opens too; the game refuses it.
  int failure = 0;
  struct stat status {};
  if (fstat(descriptor, &status) != 0) {
    failure = errno;
  } else if (S_ISDIR(status.st_mode)) {
    failure = EISDIR;
  }
  close(descriptor);
  return failure;
}

FolderProblem CheckFiles(const std::filesystem::path& folder, std::span<const FolderFile> files) {
  // A folder that cannot be entered is named itself, not its first file.
  if (faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0) return {errno, folder};
  bool some_missing = false;
  for (const FolderFile& file : files) {
    const std::filesystem::path path = folder / file.name;
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
      if (errno != ENOENT) return {errno, path};
      some_missing = true;
      continue;
    }
    int failure = OpensAsTheGameOpensIt(path, file.access);
    // A link that leads nowhere: start-up names it for what it is.
    if (failure == ENOENT) continue;
    if (failure != 0) return {failure, path};
  }
  if (some_missing) {
    if (int failure = TakesNewNames(folder)) return {failure, folder};
  }
  return {};
}

// `path` without trailing separators, so that its parent is the folder
// above it ("a/b/" has the parent "a").
std::filesystem::path WithoutTrailingSeparator(std::filesystem::path path) {
  while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

}  // namespace

FolderProblem CheckFolder(const std::filesystem::path& folder, std::span<const FolderFile> files) {
  struct stat status {};
  if (stat(folder.c_str(), &status) == 0) {
    if (!S_ISDIR(status.st_mode)) return {ENOTDIR, folder};
    return CheckFiles(folder, files);
  }
  if (errno != ENOENT) return {errno, folder};

  std::filesystem::path parent = WithoutTrailingSeparator(folder);
  for (;;) {
    const std::filesystem::path above = WithoutTrailingSeparator(parent.parent_path());
    // A relative path runs out at the current folder.
    parent = above.empty() ? std::filesystem::path(".") : above;
    if (stat(parent.c_str(), &status) == 0) {
      if (!S_ISDIR(status.st_mode)) return {ENOTDIR, parent};
      if (int failure = TakesNewNames(parent)) return {failure, parent};
      return {};
    }
    if (errno != ENOENT || parent == "." || parent == parent.root_path()) return {errno, parent};
  }
}

}  // namespace talvorin
