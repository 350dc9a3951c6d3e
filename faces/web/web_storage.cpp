// Files of the folder, synced to the page's storage after every write.
#include "faces/web/web_storage.h"

#include <cerrno>
#include <cstdio>

#include "faces/web/web_page.h"

namespace talvorin {

// Changes reach the folder's files first and the browser's storage second; either step's failure
// comes back as an errno value, 0 meaning both succeeded.
WebStorage::WebStorage(const std::filesystem::path& folder)
    : FolderStorage(folder), folder_(folder) {}

int WebStorage::WriteAt(int descriptor, std::string_view bytes, std::int64_t offset) {
  if (int failure = FolderStorage::WriteAt(descriptor, bytes, offset)) return failure;
  return SyncStorage();
}

int WebStorage::LinkNew(const std::string& temporary, const std::string& name, bool& linked) {
  linked = false;
  bool exists = false;
  if (int failure = Exists(name, exists)) return failure;
  // Taken name: success with `linked` false. Without this look, the rename would replace the
  // existing file.
  if (exists) return 0;
  const std::string from = (folder_ / temporary).string();
  const std::string to = (folder_ / name).string();
  if (std::rename(from.c_str(), to.c_str()) != 0) return errno;
  linked = true;
  // A failed sync returns its error with `linked` already true, since the rename stands.
  return SyncStorage();
}

}  // namespace talvorin
