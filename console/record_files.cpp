// Fixed-length-record files: record n of a file with record length L is the
// bytes (n-1)*L .. n*L-1, read and written in place with pread/pwrite, each
// write made durable with fdatasync. A missing file can also be created with
// given contents in one step. Failures become the game's error codes and go
// to the error trap (which may retry) or are thrown as FileFailure.
#include "console/record_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A plain name of a file inside the directory: anything that could reach
// outside it, or that the kernel would read differently from the string we
// were given, is a caller's mistake rather than a disk failure.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

off_t RecordOffset(int n, int length) {
  return static_cast<off_t>(n - 1) * static_cast<off_t>(length);
}

// Reads up to `size` bytes at `offset`, stopping early only at the end of the
// file. Returns 0 or the errno value of the failure.
int ReadFully(int descriptor, char* buffer, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = pread(descriptor, buffer + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return 0;
}

// Writes all `size` bytes at `offset`. Returns 0 or the errno value.
int WriteFully(int descriptor, const char* buffer, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t put = pwrite(descriptor, buffer + done, size - done, offset + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes nothing and reports no error would spin forever;
    // the only sensible reading is that the medium has no room.
    if (put == 0) return ENOSPC;
    done += static_cast<size_t>(put);
  }
  return 0;
}

// A file that cannot be synced at all (a character device such as /dev/null,
// a pipe) reports EINVAL or EROFS; what was written to it is as durable as it
// will ever be, so that is no failure.
int SyncData(int descriptor) {
  while (fdatasync(descriptor) != 0) {
    if (errno == EINVAL || errno == EROFS) return 0;
    if (errno != EINTR) return errno;
  }
  return 0;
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
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return kNotReady;
    case ENOENT:
      return kFileNotFound;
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

RecordFiles::RecordFiles(std::filesystem::path directory) : directory_(std::move(directory)) {
  do {
    directory_descriptor_ = open(directory_.c_str(), O_DIRECTORY | O_PATH | O_CLOEXEC);
  } while (directory_descriptor_ < 0 && errno == EINTR);
  if (directory_descriptor_ < 0) {
    int error_number = errno;
    throw FileFailure(ErrorCodeFor(error_number), error_number, directory_.string(),
                      FileOperation::Open);
  }
}

RecordFiles::~RecordFiles() {
  CloseAll();
  if (directory_descriptor_ >= 0) close(directory_descriptor_);
}

bool RecordFiles::CreateIfMissing(std::string_view name, std::string_view bytes) {
  if (!IsPlainFileName(name)) {
    throw std::invalid_argument("record file name must be a plain file name: '" +
                                std::string(name) + "'");
  }
  std::string file_name(name);

  // Looking first spares writing a temporary file on every ordinary start.
  bool exists = false;
  Retry(file_name, FileOperation::Open, [&] {
    if (int injected = InjectedError(FileOperation::Open)) return injected;
    struct stat status {};
    if (fstatat(directory_descriptor_, file_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
      exists = true;
      return 0;
    }
    return errno == ENOENT ? 0 : errno;
  });
  if (exists) return false;

  std::string temporary;
  Retry(file_name, FileOperation::Write, [&] {
    if (int injected = InjectedError(FileOperation::Write)) return injected;
    return WriteTemporary(file_name, bytes, temporary);
  });

  // From here the temporary name goes away however this ends, also when the
  // trap stops the retrying by throwing.
  struct TemporaryName {
    int directory;
    const std::string& name;
    ~TemporaryName() { unlinkat(directory, name.c_str(), 0); }
  } remove_temporary{directory_descriptor_, temporary};

  // linkat, unlike rename, never replaces a file that appeared meanwhile.
  bool created = false;
  Retry(file_name, FileOperation::Open, [&] {
    if (int injected = InjectedError(FileOperation::Open)) return injected;
    if (linkat(directory_descriptor_, temporary.c_str(), directory_descriptor_, file_name.c_str(),
               0) == 0) {
      created = true;
      return 0;
    }
    return errno == EEXIST ? 0 : errno;
  });
  return created;
}

int RecordFiles::WriteTemporary(const std::string& name, std::string_view bytes,
                                std::string& temporary) {
  // Names are unique for this process and object; another process's leftover
  // under the same name is stepped over.
  constexpr int kAttempts = 100;
  int descriptor = -1;
  for (int attempt = 0; descriptor < 0; ++attempt) {
    if (attempt == kAttempts) return EEXIST;
    temporary = "." + name + "." + std::to_string(getpid()) + "." +
                std::to_string(++temporary_counter_) + ".tmp";
    descriptor = openat(directory_descriptor_, temporary.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0 && errno != EEXIST && errno != EINTR) return errno;
  }
  int failure = WriteFully(descriptor, bytes.data(), bytes.size(), 0);
  if (failure == 0) failure = SyncData(descriptor);
  if (close(descriptor) != 0 && failure == 0) failure = errno;
  if (failure != 0) unlinkat(directory_descriptor_, temporary.c_str(), 0);
  return failure;
}

RecordFile RecordFiles::Open(std::string_view name, int length) {
  if (!IsPlainFileName(name)) {
    throw std::invalid_argument("record file name must be a plain file name: '" +
                                std::string(name) + "'");
  }
  if (length < 1) throw std::invalid_argument("record length must be at least 1");

  std::string file_name(name);
  int descriptor = -1;
  Retry(file_name, FileOperation::Open, [&] {
    if (int injected = InjectedError(FileOperation::Open)) return injected;
    do {
      descriptor =
          openat(directory_descriptor_, file_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor < 0 ? errno : 0;
  });

  RecordFile handle = next_handle_++;
  files_.push_back(OpenFile{handle, descriptor, length, std::move(file_name)});
  return handle;
}

std::string RecordFiles::Read(RecordFile file, int n) {
  if (n < 1) throw std::invalid_argument("record numbers start at 1");
  std::string name = Get(file).name;
  std::string record;
  Retry(name, FileOperation::Read, [&] {
    if (int injected = InjectedError(FileOperation::Read)) return injected;
    // Looked up on every attempt: the trap may have opened other files
    // (moving the table) or closed this one (making the handle invalid).
    const OpenFile& open_file = Get(file);
    record.assign(static_cast<size_t>(open_file.length), '\0');
    return ReadFully(open_file.descriptor, record.data(), record.size(),
                     RecordOffset(n, open_file.length));
  });
  return record;
}

void RecordFiles::Write(RecordFile file, int n, std::string_view bytes) {
  if (n < 1) throw std::invalid_argument("record numbers start at 1");
  const OpenFile& checked = Get(file);
  if (bytes.size() != static_cast<size_t>(checked.length)) {
    throw std::invalid_argument("a record of " + checked.name + " is " +
                                std::to_string(checked.length) + " bytes, not " +
                                std::to_string(bytes.size()));
  }
  std::string name = checked.name;
  Retry(name, FileOperation::Write, [&] {
    if (int injected = InjectedError(FileOperation::Write)) return injected;
    const OpenFile& open_file = Get(file);
    if (int failure = WriteFully(open_file.descriptor, bytes.data(), bytes.size(),
                                 RecordOffset(n, open_file.length))) {
      return failure;
    }
    return SyncData(open_file.descriptor);
  });
}

std::int32_t RecordFiles::Length(RecordFile file) {
  std::string name = Get(file).name;
  off_t size = 0;
  Retry(name, FileOperation::Length, [&] {
    if (int injected = InjectedError(FileOperation::Length)) return injected;
    struct stat status {};
    if (fstat(Get(file).descriptor, &status) != 0) return errno;
    size = status.st_size;
    return 0;
  });
  return static_cast<std::int32_t>(std::min<off_t>(size, std::numeric_limits<std::int32_t>::max()));
}

void RecordFiles::CloseAll() {
  // Every record written was already synced, and Linux gives no way to retry
  // a failed close, so its result carries nothing we could act on.
  for (const OpenFile& open_file : files_) close(open_file.descriptor);
  files_.clear();
}

void RecordFiles::ArmErrorTrap(std::function<void(int code)> trap) {
  trap_ = std::move(trap);
}

void RecordFiles::DisarmErrorTrap() {
  trap_ = nullptr;
}

void RecordFiles::InjectFailure(FileOperation operation, int error_number, int times) {
  if (error_number <= 0) throw std::invalid_argument("an injected failure needs an errno value");
  if (times > 0) faults_.push_back(Fault{operation, error_number, times});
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

int RecordFiles::InjectedError(FileOperation operation) {
  auto fault = std::find_if(faults_.begin(), faults_.end(),
                            [&](const Fault& each) { return each.operation == operation; });
  if (fault == faults_.end()) return 0;
  int error_number = fault->error_number;
  if (--fault->times == 0) faults_.erase(fault);
  return error_number;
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
