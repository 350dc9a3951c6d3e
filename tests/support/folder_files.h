// Record files over a real folder, with faults a test can inject: the next
// attempts of an operation fail with a given errno value before touching
// the disk, the way a full disk or a failing medium would.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "console/record_files.h"
#include "faces/files/folder_storage.h"

namespace talvorin::testing {

class FaultyStorage : public RecordStorage {
 public:
  explicit FaultyStorage(const std::filesystem::path& folder) : disk_(folder) {}

  // The next `times` attempts of `operation` fail with `error_number`, once
  // `after` attempts have gone through untouched.
  // Creating a file counts its look and its link as Open and filling it as
  // Write, as the record files report them; Lock counts taking and giving
  // back a lock.
  void InjectFailure(FileOperation operation, int error_number, int times = 1, int after = 0);

  int Open(const std::string& name, FileAccess access, int& descriptor) override;
  int ReadAt(int descriptor, char* buffer, std::size_t size, std::int64_t offset,
             std::size_t& got) override;
  int WriteAt(int descriptor, std::string_view bytes, std::int64_t offset) override;
  int Size(int descriptor, std::int64_t& size) override;
  int Lock(int descriptor) override;
  int Unlock(int descriptor) override;
  void Close(int descriptor) override { disk_.Close(descriptor); }
  int Exists(const std::string& name, bool& exists) override;
  int WriteTemporary(const std::string& name, std::string_view bytes,
                     std::string& temporary) override;
  int LinkNew(const std::string& temporary, const std::string& name, bool& linked) override;
  void Remove(const std::string& name) override { disk_.Remove(name); }

 private:
  struct Fault {
    FileOperation operation;
    int error_number;
    int times;
    int after;
  };
  int InjectedError(FileOperation operation);

  FolderStorage disk_;
  std::vector<Fault> faults_;
};

// Holds its storage so that it outlives the record files over it.
struct FaultyStorageHolder {
  explicit FaultyStorageHolder(const std::filesystem::path& folder) : storage(folder) {}
  FaultyStorage storage;
};

// The record files of one folder, as the game has them, plus fault injection.
class FolderRecordFiles : private FaultyStorageHolder, public RecordFiles {
 public:
  explicit FolderRecordFiles(const std::filesystem::path& folder)
      : FaultyStorageHolder(folder), RecordFiles(storage) {}
  void InjectFailure(FileOperation operation, int error_number, int times = 1, int after = 0) {
    storage.InjectFailure(operation, error_number, times, after);
  }
};

}  // namespace talvorin::testing
