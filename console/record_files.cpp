// Fixed-length-record files: record n of a file with record length L is the
// bytes (n-1)*L .. n*L-1, read and written in place, each write durable
// before it returns, under a lock when the caller asks. A missing file can
// also be created with given contents in one step. Failures become the game's error codes and go to
// the error trap (which may retry) or are thrown as FileFailure.
#include "console/record_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace talvorin {

namespace {

constexpr int kFileNotFound = 53;
constexpr int kPermissionDenied = 70;
constexpr int kPathFileAccessError = 75;

// A plain name of a file inside the folder: anything that could reach
// outside it, or that the kernel would read differently from the string we
// were given, is a caller's mistake rather than a disk failure.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

void CheckPlainFileName(std::string_view name) {
  if (!IsPlainFileName(name)) {
    throw std::invalid_argument("record file name must be a plain file name: '" +
                                std::string(name) + "'");
  }
}

std::int64_t RecordOffset(int n, int length) {
  return static_cast<std::int64_t>(n - 1) * static_cast<std::int64_t>(length);
}

}  // namespace

int ErrorCodeFor(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
    case EIO:
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
    case EROFS:
    // No lock to be had for now: the kernel's lock records ran out, or a
    // network file system's lock service does not answer.
    case ENOLCK:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return kNotReady;
    case ENOENT:
      return kFileNotFound;
    // A record that was in the file when it was counted and is gone now: the
    // file was cut short under the game, and waiting for a disk mends
    // nothing, so the run ends and the next start counts the file afresh.
    case ENODATA:
      return kPathFileAccessError;
    case EACCES:
    case EPERM:
      return kPermissionDenied;
    default:
      return kPathFileAccessError;
  }
}

FileFailure::FileFailure(int code_value, int error_number_value, std::string file_value,
                         FileOperation operation_value)
    : std::runtime_error(file_value + ": " + std::strerror(error_number_value)),
      code(code_value),
      error_number(error_number_value),
      file(std::move(file_value)),
      operation(operation_value) {}

RecordFiles::RecordFiles(RecordStorage& storage) : storage_(storage) {}

RecordFiles::~RecordFiles() {
  CloseAll();
}

bool RecordFiles::CreateIfMissing(std::string_view name, std::string_view bytes) {
  CheckPlainFileName(name);
  std::string file_name(name);

  // Looking first spares writing a temporary file on every ordinary start.
  if (Exists(name)) return false;

  std::string temporary;
  Retry(file_name, FileOperation::Write,
        [&] { return storage_.WriteTemporary(file_name, bytes, temporary); });

  // From here the temporary name goes away however this ends, also when the
  // trap stops the retrying by throwing.
  struct TemporaryName {
    RecordStorage& storage;
    const std::string& name;
    ~TemporaryName() { storage.Remove(name); }
  } remove_temporary{storage_, temporary};

  // Linking, unlike renaming, never replaces a file that appeared meanwhile.
  bool created = false;
  Retry(file_name, FileOperation::Open,
        [&] { return storage_.LinkNew(temporary, file_name, created); });
  return created;
}

bool RecordFiles::Exists(std::string_view name) {
  CheckPlainFileName(name);
  std::string file_name(name);
  bool exists = false;
  Retry(file_name, FileOperation::Open, [&] { return storage_.Exists(file_name, exists); });
  return exists;
}

RecordFile RecordFiles::Open(std::string_view name, int length, FileAccess access) {
  CheckPlainFileName(name);
  if (length < 1) throw std::invalid_argument("record length must be at least 1");

  std::string file_name(name);
  int descriptor = -1;
  Retry(file_name, FileOperation::Open,
        [&] { return storage_.Open(file_name, access, descriptor); });

  RecordFile handle = next_handle_++;
  files_.push_back(OpenFile{handle, descriptor, length, access, std::move(file_name)});
  return handle;
}

std::string RecordFiles::Read(RecordFile file, int n, int required) {
  if (n < 1) throw std::invalid_argument("record numbers start at 1");
  const OpenFile& checked = Get(file);
  if (required < 0 || required > checked.length) {
    throw std::invalid_argument("a record of " + checked.name + " has no " +
                                std::to_string(required) + " bytes to require");
  }
  std::string name = checked.name;
  std::string record;
  Retry(name, FileOperation::Read, [&] {
    // Looked up on every attempt: the trap may have opened other files
    // (moving the table) or closed this one (making the handle invalid).
    const OpenFile& open_file = Get(file);
    record.assign(static_cast<size_t>(open_file.length), '\0');
    std::size_t got = 0;
    int failure = storage_.ReadAt(open_file.descriptor, record.data(), record.size(),
                                  RecordOffset(n, open_file.length), got);
    if (failure == 0 && got < static_cast<std::size_t>(required)) {
      // The bytes the caller counted on are gone: a failure, not zero bytes.
      return ENODATA;
    }
    return failure;
  });
  return record;
}

void RecordFiles::Write(RecordFile file, int n, std::string_view bytes) {
  if (n < 1) throw std::invalid_argument("record numbers start at 1");
  const OpenFile& checked = Get(file);
  if (checked.access != FileAccess::ReadWrite) {
    throw std::invalid_argument(checked.name + " is open for reading only");
  }
  if (bytes.size() != static_cast<size_t>(checked.length)) {
    throw std::invalid_argument("a record of " + checked.name + " is " +
                                std::to_string(checked.length) + " bytes, not " +
                                std::to_string(bytes.size()));
  }
  std::string name = checked.name;
  Retry(name, FileOperation::Write, [&] {
    const OpenFile& open_file = Get(file);
    return storage_.WriteAt(open_file.descriptor, bytes, RecordOffset(n, open_file.length));
  });
}

std::int32_t RecordFiles::Length(RecordFile file) {
  std::string name = Get(file).name;
  std::int64_t size = 0;
  Retry(name, FileOperation::Length, [&] { return storage_.Size(Get(file).descriptor, size); });
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max()));
}

void RecordFiles::Lock(RecordFile file) {
  std::string name = Get(file).name;
  Retry(name, FileOperation::Lock, [&] { return storage_.Lock(Get(file).descriptor); });
}

void RecordFiles::Unlock(RecordFile file) {
  std::string name = Get(file).name;
  Retry(name, FileOperation::Lock, [&] { return storage_.Unlock(Get(file).descriptor); });
}

void RecordFiles::CloseAll() {
  for (const OpenFile& open_file : files_) storage_.Close(open_file.descriptor);
  files_.clear();
}

void RecordFiles::ArmErrorTrap(std::function<void(int code)> trap) {
  trap_ = std::move(trap);
}

void RecordFiles::DisarmErrorTrap() {
  trap_ = nullptr;
}

void RecordFiles::Retry(const std::string& name, FileOperation operation,
                        const std::function<int()>& attempt) {
  for (;;) {
    int error_number = attempt();
    if (error_number == 0) return;
    int code = ErrorCodeFor(error_number);
    if (!trap_) throw FileFailure(code, error_number, name, operation);
    // A copy, so the trap may re-arm or disarm itself while it runs.
    std::function<void(int)> trap = trap_;
    trap(code);
  }
}

const RecordFiles::OpenFile& RecordFiles::Get(RecordFile file) const {
  auto found = std::find_if(files_.begin(), files_.end(),
                            [&](const OpenFile& each) { return each.handle == file; });
  if (found == files_.end()) {
    throw std::invalid_argument("not an open record file: " + std::to_string(file));
  }
  return *found;
}

}  // namespace talvorin
