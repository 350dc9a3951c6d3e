// The storage under the record files: plain files of one folder, reached by
// name. The record files keep the handles, the record layout and the error
// trap; a storage only does each step once and says how it went. The real
// one is the folder on disk (faces/files); tests may wrap it to inject faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvorin {

// How a file is opened: for reading and writing, created empty when missing
// (the record files), or for reading only, never created (the puzzle file,
// which may be read-only to the player or stand on a read-only medium).
enum class FileAccess { ReadWrite, ReadOnly };

// One of the game's files in its folder, with the way the game opens it.
struct FolderFile {
  const char* name;
  FileAccess access;
};

class RecordStorage {
 public:
  virtual ~RecordStorage() = default;

  // Every step returns 0 on success or the errno value of its failure, and
  // is tried again from the start when the error trap asks for it.

  // Opens `name`; `descriptor` identifies it afterwards. ReadWrite creates a
  // missing file empty (mode 0644 under the umask); ReadOnly never creates
  // anything and refuses a directory.
  virtual int Open(const std::string& name, FileAccess access, int& descriptor) = 0;
  // Reads up to `size` bytes at `offset`, fewer only at the end of the file,
  // and says in `got` how many it read; what lies past the end is left as it
  // is in `buffer`.
  virtual int ReadAt(int descriptor, char* buffer, std::size_t size, std::int64_t offset,
                     std::size_t& got) = 0;
  // Writes all of `bytes` at `offset`; they are durable when this returns.
  virtual int WriteAt(int descriptor, std::string_view bytes, std::int64_t offset) = 0;
  virtual int Size(int descriptor, std::int64_t& size) = 0;
  // Takes the open file's exclusive lock, waiting while another open file of
  // the same file holds it (another copy of the game, or another descriptor
  // in this process); a signal does not end the wait. The lock goes with
  // Unlock, or with Close.
  virtual int Lock(int descriptor) = 0;
  virtual int Unlock(int descriptor) = 0;
  // Closing has nothing to report: every write was already made durable.
  virtual void Close(int descriptor) = 0;

  // Whether anything, a dangling link included, stands under `name`.
  virtual int Exists(const std::string& name, bool& exists) = 0;
  // Writes `bytes` to a new file under a fresh hidden name beside `name`
  // and makes it durable; on failure nothing is left behind.
  virtual int WriteTemporary(const std::string& name, std::string_view bytes,
                             std::string& temporary) = 0;
  // Gives the file `temporary` the name `name` unless something already
  // stands there (then `linked` is false and that file is kept).
  virtual int LinkNew(const std::string& temporary, const std::string& name, bool& linked) = 0;
  // Takes a name away; there is nothing to report if it is already gone.
  virtual void Remove(const std::string& name) = 0;
};

}  // namespace talvorin
