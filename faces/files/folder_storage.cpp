// Plain files with pread/pwrite, each write made durable with fdatasync,
// locks with flock, and new files written under a temporary name and then
// linked into place.
#include "faces/files/folder_storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/record_files.h"

namespace talvorin {

namespace {

// A write that takes nothing and reports no error would spin forever; the
// only sensible reading is that the medium has no room.
int WriteFully(int descriptor, const char* buffer, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t put = pwrite(descriptor, buffer + done, size - done, offset + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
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

FolderStorage::FolderStorage(const std::filesystem::path& folder) {
  do {
    folder_descriptor_ = open(folder.c_str(), O_DIRECTORY | O_PATH | O_CLOEXEC);
  } while (folder_descriptor_ < 0 && errno == EINTR);
  if (folder_descriptor_ < 0) {
    int error_number = errno;
    throw FileFailure(ErrorCodeFor(error_number), error_number, folder.string(),
                      FileOperation::Open);
  }
}

FolderStorage::~FolderStorage() {
  if (folder_descriptor_ >= 0) close(folder_descriptor_);
}

int FolderStorage::Open(const std::string& name, FileAccess access, int& descriptor) {
  // Opened for reading only, a named pipe would keep the opening waiting
  // for a writer: the opening does not block, and reads block again once
  // the file is open.
  const int flags = access == FileAccess::ReadOnly ? O_RDONLY | O_NONBLOCK | O_CLOEXEC
                                                   : O_RDWR | O_CREAT | O_CLOEXEC;
  do {
    descriptor = openat(folder_descriptor_, name.c_str(), flags, 0644);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return errno;
  if (access == FileAccess::ReadWrite) return 0;

  // Opening for reading and writing refuses a directory by itself; opening
  // for reading only would take it.
  int failure = 0;
  struct stat status {};
  if (fstat(descriptor, &status) != 0) {
    failure = errno;
  } else if (S_ISDIR(status.st_mode)) {
    failure = EISDIR;
  } else {
    int status_flags = fcntl(descriptor, F_GETFL);
    if (status_flags < 0 || fcntl(descriptor, F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
      failure = errno;
    }
  }
  if (failure != 0) {
    close(descriptor);
    descriptor = -1;
  }
  return failure;
}

int FolderStorage::ReadAt(int descriptor, char* buffer, std::size_t size, std::int64_t offset,
                          std::size_t& got) {
  got = 0;
  size_t done = 0;
  while (done < size) {
    ssize_t count = pread(descriptor, buffer + done, size - done,
                          static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (count == 0) break;
    done += static_cast<size_t>(count);
  }
  got = done;
  return 0;
}

int FolderStorage::WriteAt(int descriptor, std::string_view bytes, std::int64_t offset) {
  if (int failure =
          WriteFully(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset))) {
    return failure;
  }
  return SyncData(descriptor);
}

int FolderStorage::Size(int descriptor, std::int64_t& size) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) return errno;
  size = status.st_size;
  return 0;
}

namespace {

// A file system that keeps no locks (EINVAL, ENOTSUP) or whose lock service
// is away (ENOLCK) still keeps the records as well as it ever did: the game
// goes on unlocked there, as it always played, rather than refusing to save.
bool NoLocksHere(int error_number) {
  return error_number == EINVAL || error_number == ENOTSUP || error_number == EOPNOTSUPP ||
         error_number == ENOLCK;
}

int Flock(int descriptor, int operation) {
  while (flock(descriptor, operation) != 0) {
    if (errno == EINTR) continue;
    return NoLocksHere(errno) ? 0 : errno;
  }
  return 0;
}

}  // namespace

int FolderStorage::Lock(int descriptor) {
  return Flock(descriptor, LOCK_EX);
}

int FolderStorage::Unlock(int descriptor) {
  return Flock(descriptor, LOCK_UN);
}

void FolderStorage::Close(int descriptor) {
  // Linux gives no way to retry a failed close, so its result carries
  // nothing we could act on.
  close(descriptor);
}

int FolderStorage::Exists(const std::string& name, bool& exists) {
  struct stat status {};
  if (fstatat(folder_descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    exists = true;
    return 0;
  }
  exists = false;
  return errno == ENOENT ? 0 : errno;
}

int FolderStorage::WriteTemporary(const std::string& name, std::string_view bytes,
                                  std::string& temporary) {
  // Names are unique for this process and object; another process's leftover
  // under the same name is stepped over.
  constexpr int kAttempts = 100;
  int descriptor = -1;
  for (int attempt = 0; descriptor < 0; ++attempt) {
    if (attempt == kAttempts) return EEXIST;
    temporary = "." + name + "." + std::to_string(getpid()) + "." +
                std::to_string(++temporary_counter_) + ".tmp";
    descriptor =
        openat(folder_descriptor_, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0 && errno != EEXIST && errno != EINTR) return errno;
  }
  int failure = WriteFully(descriptor, bytes.data(), bytes.size(), 0);
  if (failure == 0) failure = SyncData(descriptor);
  if (close(descriptor) != 0 && failure == 0) failure = errno;
  if (failure != 0) unlinkat(folder_descriptor_, temporary.c_str(), 0);
  return failure;
}

int FolderStorage::LinkNew(const std::string& temporary, const std::string& name, bool& linked) {
  if (linkat(folder_descriptor_, temporary.c_str(), folder_descriptor_, name.c_str(), 0) == 0) {
    linked = true;
    return 0;
  }
  linked = false;
  return errno == EEXIST ? 0 : errno;
}

void FolderStorage::Remove(const std::string& name) {
  unlinkat(folder_descriptor_, name.c_str(), 0);
}

}  // namespace talvorin
