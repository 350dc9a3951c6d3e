// The folder on disk under the record files: how each kind of opening
// leaves the descriptor (its access mode, checked on the descriptor itself
// so that it holds for root too, whom no file mode stops), what it creates,
// and the flock lock and its wait through signals.
#include "faces/files/folder_storage.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace talvorin {
namespace {

namespace fs = std::filesystem;

class FolderStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "folder-storage-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// What stands under the name before the opening.
enum class Before { Nothing, PlainFile, ReadOnlyFile, Directory, NamedPipe, DanglingLink };

void Prepare(const fs::path& folder, Before before) {
  const fs::path path = folder / "qelvtar.rnd";
  switch (before) {
    case Before::Nothing:
      break;
    case Before::PlainFile:
      WriteFile(path, "PLANETEarth or Mars");
      break;
    case Before::ReadOnlyFile:
      WriteFile(path, "PLANETEarth or Mars");
      fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      break;
    case Before::Directory:
      fs::create_directory(path);
      break;
    case Before::NamedPipe:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
      break;
    case Before::DanglingLink:
      fs::create_symlink("target", path);
      break;
  }
}

struct OpenCase {
  const char* name;
  Before before;
  FileAccess access;
  int error_number;  // 0: opens
  int access_mode;   // O_RDONLY or O_RDWR, when it opens
  bool file_after;   // whether a file of that name (or the link's target) exists afterwards
};

void PrintTo(const OpenCase& row, std::ostream* out) {
  *out << row.name;
}

class FolderStorageOpenTest : public FolderStorageTest,
                              public ::testing::WithParamInterface<OpenCase> {};

TEST_P(FolderStorageOpenTest, OpensWithTheAccessAskedForAndCreatesOnlyForWriting) {
  const OpenCase& row = GetParam();
  Prepare(folder_, row.before);
  FolderStorage storage(folder_);
  int descriptor = -1;
  // A named pipe without a writer keeps a blocking opening waiting for good:
  // if the opening has not come back long after it should, a writer comes
  // to end the wait, and the test fails instead of hanging.
  std::mutex mutex;
  std::condition_variable opened;
  bool returned = false;
  bool rescued = false;
  std::thread rescuer;
  if (row.before == Before::NamedPipe) {
    rescuer = std::thread([&] {
      std::unique_lock lock(mutex);
      if (opened.wait_for(lock, std::chrono::seconds(30), [&] { return returned; })) return;
      rescued = true;
      int writer = open((folder_ / "qelvtar.rnd").c_str(), O_WRONLY | O_CLOEXEC);
      if (writer >= 0) close(writer);
    });
  }
  int failure = storage.Open("qelvtar.rnd", row.access, descriptor);
  {
    std::lock_guard lock(mutex);
    returned = true;
  }
  opened.notify_all();
  if (rescuer.joinable()) rescuer.join();
  EXPECT_FALSE(rescued) << "the opening waited for a writer";
  EXPECT_EQ(failure, row.error_number) << std::strerror(failure);
  if (failure == 0) {
    ASSERT_GE(descriptor, 0);
    int flags = fcntl(descriptor, F_GETFL);
    ASSERT_GE(flags, 0) << std::strerror(errno);
    EXPECT_EQ(flags & O_ACCMODE, row.access_mode);
    EXPECT_EQ(flags & O_NONBLOCK, 0) << "reads must block as on any file";
    std::int64_t size = -1;
    EXPECT_EQ(storage.Size(descriptor, size), 0);
    storage.Close(descriptor);
  }
  const fs::path path = folder_ / "qelvtar.rnd";
  EXPECT_EQ(fs::exists(path), row.file_after);  // follows a link to its target
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FolderStorageOpenTest,
    ::testing::Values(
        OpenCase{"ReadWriteFile", Before::PlainFile, FileAccess::ReadWrite, 0, O_RDWR, true},
        OpenCase{"ReadWriteCreatesAMissingFile", Before::Nothing, FileAccess::ReadWrite, 0, O_RDWR,
                 true},
        OpenCase{"ReadWriteRefusesADirectory", Before::Directory, FileAccess::ReadWrite, EISDIR, 0,
                 true},
        OpenCase{"ReadOnlyFile", Before::PlainFile, FileAccess::ReadOnly, 0, O_RDONLY, true},
        OpenCase{"ReadOnlyFileOfMode0444", Before::ReadOnlyFile, FileAccess::ReadOnly, 0, O_RDONLY,
                 true},
        OpenCase{"ReadOnlyCreatesNothing", Before::Nothing, FileAccess::ReadOnly, ENOENT, 0, false},
        OpenCase{"ReadOnlyCreatesNothingThroughADanglingLink", Before::DanglingLink,
                 FileAccess::ReadOnly, ENOENT, 0, false},
        OpenCase{"ReadOnlyRefusesADirectory", Before::Directory, FileAccess::ReadOnly, EISDIR, 0,
                 true},
        OpenCase{"ReadOnlyDoesNotWaitForAPipesWriter", Before::NamedPipe, FileAccess::ReadOnly, 0,
                 O_RDONLY, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(FolderStorageTest, ReadAtSaysHowManyBytesItRead) {
  WriteFile(folder_ / "puzzles.dat", "ABCDEFG");
  FolderStorage storage(folder_);
  int descriptor = -1;
  ASSERT_EQ(storage.Open("puzzles.dat", FileAccess::ReadOnly, descriptor), 0);
  struct Read {
    std::int64_t offset;
    std::size_t got;
    std::string buffer;
  };
  for (const Read& read :
       {Read{0, 4, "ABCD"}, Read{4, 3, "EFG."}, Read{7, 0, "...."}, Read{100, 0, "...."}}) {
    SCOPED_TRACE(read.offset);
    std::string buffer = "....";
    std::size_t got = 99;
    EXPECT_EQ(storage.ReadAt(descriptor, buffer.data(), buffer.size(), read.offset, got), 0);
    EXPECT_EQ(got, read.got);
    EXPECT_EQ(buffer, read.buffer);
  }
  storage.Close(descriptor);
}

// Whether a descriptor of its own gets the lock at once; it lets go again.
bool OtherDescriptorCanLock(const fs::path& path) {
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(descriptor, 0) << std::strerror(errno);
  bool locked = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  EXPECT_TRUE(locked || errno == EWOULDBLOCK) << std::strerror(errno);
  close(descriptor);
  return locked;
}

TEST_F(FolderStorageTest, LockIsExclusiveUntilUnlock) {
  WriteFile(folder_ / "qelvtar.mov", "");
  FolderStorage storage(folder_);
  int descriptor = -1;
  ASSERT_EQ(storage.Open("qelvtar.mov", FileAccess::ReadWrite, descriptor), 0);
  EXPECT_EQ(storage.Lock(descriptor), 0);
  EXPECT_FALSE(OtherDescriptorCanLock(folder_ / "qelvtar.mov"));
  EXPECT_EQ(storage.Unlock(descriptor), 0);
  EXPECT_TRUE(OtherDescriptorCanLock(folder_ / "qelvtar.mov"));
  storage.Close(descriptor);
}

std::atomic<int> signals_caught{0};

void CatchSignal(int) {
  signals_caught.fetch_add(1);
}

// Whether /proc/locks shows a request for a lock on this inode waiting.
bool SomeoneWaitsForTheLock(ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string suffix = ":" + std::to_string(inode) + " ";
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos && line.find(suffix) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The fatal-signal handlers are installed without SA_RESTART, so a signal
// breaks a waiting flock with EINTR; the lock must be waited for again, not
// reported as a failure.
TEST_F(FolderStorageTest, LockWaitsOnThroughASignal) {
  if (!fs::exists("/proc/locks")) GTEST_SKIP() << "no /proc/locks to see the wait";
  const fs::path path = folder_ / "qelvtar.mov";
  WriteFile(path, "");
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);

  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = CatchSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  // Another copy holds the lock.
  int holder = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);

  FolderStorage storage(folder_);
  int descriptor = -1;
  ASSERT_EQ(storage.Open("qelvtar.mov", FileAccess::ReadWrite, descriptor), 0);
  std::atomic<bool> returned{false};
  int result = -1;
  std::thread waiter([&] {
    result = storage.Lock(descriptor);
    returned = true;
  });

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto poll_until = [&](const std::function<bool()>& condition) {
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  };
  EXPECT_TRUE(poll_until([&] { return SomeoneWaitsForTheLock(status.st_ino); }))
      << "the lock was never waited for";
  signals_caught = 0;
  pthread_kill(waiter.native_handle(), SIGUSR1);
  EXPECT_TRUE(poll_until([&] { return signals_caught.load() > 0; }));
  // Broken by the signal, a Lock that gave up would have returned by now or
  // will return EINTR below; one that waits on gets the lock once it is free.
  EXPECT_FALSE(returned.load() && result != 0) << std::strerror(result);

  flock(holder, LOCK_UN);
  waiter.join();
  EXPECT_EQ(result, 0) << std::strerror(result);
  EXPECT_FALSE(OtherDescriptorCanLock(path)) << "Lock returned without the lock";
  close(holder);
  storage.Close(descriptor);
  sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
}  // namespace talvorin
