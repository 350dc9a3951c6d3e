// Fixed-length-record files in one folder (the game's files), opened for
// reading and writing and created when missing, or for reading only, with
// their locks and the error trap that turns a failing disk into a prompt
// and a retry.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/record_storage.h"

namespace talvorin {

// Error code for a failure the player can mend and then retry: a full disk,
// a missing or read-only medium, an I/O error.
inline constexpr int kNotReady = 71;

// Maps an errno value to the game's error code: kNotReady for what the player
// can fix, another code for everything else.
int ErrorCodeFor(int error_number);

// What failed. Taking and giving back a file's lock both report as Lock.
enum class FileOperation { Open, Read, Write, Length, Lock };

// Thrown by a failing file operation while no error trap is armed.
class FileFailure : public std::runtime_error {
 public:
  FileFailure(int code, int error_number, std::string file, FileOperation operation);
  int code;
  int error_number;
  std::string file;
  FileOperation operation;
};

using RecordFile = int;

class RecordFiles {
 public:
  explicit RecordFiles(RecordStorage& storage);
  ~RecordFiles();
  RecordFiles(const RecordFiles&) = delete;
  RecordFiles& operator=(const RecordFiles&) = delete;

  // `name` is a plain file name inside the folder. ReadOnly creates nothing:
  // a missing file fails the opening (file not found).
  RecordFile Open(std::string_view name, int length, FileAccess access = FileAccess::ReadWrite);
  // Record n (from 1); bytes past the end of the file read as zero bytes.
  // The first `required` bytes of the record must still be in the file: a
  // file that has lost them (cut short by another program since its length
  // was taken) fails the read with ENODATA, for the trap like any failure.
  std::string Read(RecordFile file, int n, int required = 0);
  // Writes record n in place, extending the file when needed; the bytes are
  // durable before it returns. `bytes` holds exactly one record, and the
  // file was opened ReadWrite.
  void Write(RecordFile file, int n, std::string_view bytes);
  std::int32_t Length(RecordFile file);
  // The file's exclusive lock, shared with every other copy of the game in
  // the folder: Lock waits while another holds it, Unlock lets it go, and
  // closing the file lets it go too. A record that is read, compared and
  // rewritten under the lock cannot be overwritten by another copy between
  // the reading and the writing.
  void Lock(RecordFile file);
  void Unlock(RecordFile file);
  void CloseAll();

  // Creates the file holding exactly `bytes` when no file of that name
  // exists, and says whether it did. The bytes go to a temporary file that
  // is synced and only then linked to the name, so the name never shows a
  // partial file; if the name appears meanwhile, that file is kept. Failures
  // are reported as Open (looking, linking) or Write (filling the file).
  bool CreateIfMissing(std::string_view name, std::string_view bytes);
  // Whether anything, a dangling link included, stands under the name.
  // A failing look reports as Open.
  bool Exists(std::string_view name);

  // While a trap is armed, a failing operation calls it with the error code
  // instead of throwing; when the trap returns, the operation is tried again
  // in place. The trap ends the retrying by throwing.
  void ArmErrorTrap(std::function<void(int code)> trap);
  void DisarmErrorTrap();

 private:
  struct OpenFile {
    RecordFile handle;
    int descriptor;
    int length;
    FileAccess access;
    std::string name;
  };
  // Runs `attempt` until it succeeds, reporting each failure (its errno
  // value) to the trap or throwing when none is armed.
  void Retry(const std::string& name, FileOperation operation, const std::function<int()>& attempt);
  const OpenFile& Get(RecordFile file) const;

  RecordStorage& storage_;
  std::vector<OpenFile> files_;
  // Handles are never reused, so one kept past CloseAll stays invalid.
  RecordFile next_handle_ = 1;
  std::function<void(int)> trap_;
};

}  // namespace talvorin
