// The game's files in the browser: plain files of one folder of
// emscripten's file system, which the page keeps in IndexedDB. Every write
// waits until the browser holds it, so a storage that fails reaches the
// game's error trap as a failing disk would.
#pragma once

#include <filesystem>

#include "faces/files/folder_storage.h"

namespace talvorin {

// The folder the page mounts its lasting storage at.
inline constexpr char kWebFilesFolder[] = "/talvorin";

class WebStorage : public FolderStorage {
 public:
  // Throws FileFailure (an Open failure) when the folder cannot be opened.
  explicit WebStorage(const std::filesystem::path& folder = kWebFilesFolder);

  // Written, then synced to the browser's storage before it returns.
  int WriteAt(int descriptor, std::string_view bytes, std::int64_t offset) override;
  // Emscripten's file system has no hard links: the temporary file is
  // renamed into place when nothing stands under `name`, and synced. Only
  // one page plays at a time (the page holds a lock for that), so nothing
  // can appear under the name between the look and the rename.
  int LinkNew(const std::string& temporary, const std::string& name, bool& linked) override;

 private:
  std::filesystem::path folder_;
};

}  // namespace talvorin
