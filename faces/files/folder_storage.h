// The game's files as plain files of one folder on disk, through POSIX calls
// relative to the folder, so the folder is the one opened at start even if
// the current directory changes later.
#pragma once

#include <filesystem>

#include "console/record_storage.h"

namespace talvorin {

class FolderStorage : public RecordStorage {
 public:
  // Throws FileFailure (an Open failure) when the folder cannot be opened.
  explicit FolderStorage(const std::filesystem::path& folder = ".");
  ~FolderStorage() override;
  FolderStorage(const FolderStorage&) = delete;
  FolderStorage& operator=(const FolderStorage&) = delete;

  int Open(const std::string& name, FileAccess access, int& descriptor) override;
  int ReadAt(int descriptor, char* buffer, std::size_t size, std::int64_t offset,
             std::size_t& got) override;
  int WriteAt(int descriptor, std::string_view bytes, std::int64_t offset) override;
  int Size(int descriptor, std::int64_t& size) override;
  int Lock(int descriptor) override;
  int Unlock(int descriptor) override;
  void Close(int descriptor) override;
  int Exists(const std::string& name, bool& exists) override;
  int WriteTemporary(const std::string& name, std::string_view bytes,
                     std::string& temporary) override;
  int LinkNew(const std::string& temporary, const std::string& name, bool& linked) override;
  void Remove(const std::string& name) override;

 private:
  int folder_descriptor_ = -1;
  // Makes temporary names unique within this object.
  int temporary_counter_ = 0;
};

}  // namespace talvorin
