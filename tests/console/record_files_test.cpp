// Tests of the record files against real files in a fresh temporary
// directory: record layout, zero padding, in-place writes, error codes, the
// error trap's retrying, and injected faults.
#include "console/record_files.h"
#include "tests/support/folder_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace talvorin {
namespace {

using namespace std::string_literals;

// Thrown by a test's trap to stop the retrying.
struct StopRetrying {};

// Runs the record file code against real files: each test gets a new temporary folder, puts files
// there with plain streams, works on them through FolderRecordFiles and then compares the raw
// bytes on disk. The parameterised suites build on the same fixture and run one test body over a
// table of rows. Failures come either from the system itself, such as /dev/full or a directory in
// the place of a file, or from InjectFailure, which makes a named operation fail with a chosen
// errno. An armed trap then receives the game code and returns to have the operation tried again,
// or throws to end it; with no trap the operation throws FileFailure.
class RecordFilesTest : public ::testing::Test {
 protected:
  // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string,
  // and the real path is read back from that same string. A failed ASSERT here makes GoogleTest
  // skip the test body.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "records-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    directory_ = pattern;
  }
  // Runs after the test body has returned, so record file objects local to the body are already
  // gone. remove_all deletes a symlink itself and does not follow it, which matters for the tests
  // that link to /dev/full.
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path PathOf(const std::string& name) const { return directory_ / name; }
  bool AnotherDescriptorCanLock(const std::string& name) const;

  // Truncates an existing file in place instead of replacing it, so a descriptor already open on
  // it sees the new contents. The string is written by its length, zero bytes included. A failed
  // ASSERT leaves only this helper, not the calling test.
  void WriteWholeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good());
  }

  // Reads through a stream of its own, so the check does not lean on the code under test. Zero
  // bytes are kept. A file that is not there also gives an empty string, so tests that care about
  // existence check it separately.
  std::string ReadWholeFile(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Set once by SetUp; PathOf and the FolderRecordFiles objects in the tests take their folder
  // from it.
  std::filesystem::path directory_;
};

// Declared ahead because the fixture's member calls it. The name differs from the member's, since
// an unqualified call inside the class would find the member first.
bool AnotherDescriptorCanLockPath(const std::filesystem::path& path);

bool RecordFilesTest::AnotherDescriptorCanLock(const std::string& name) const {
  return AnotherDescriptorCanLockPath(PathOf(name));
}

// Every table row carries its own test name.
template <typename Row>
std::string RowName(const ::testing::TestParamInfo<Row>& row) {
  // GoogleTest wants these names unique within a suite and made of letters, digits and
  // underscores, so a new row must keep to that in its name field.
  return row.param.name;
}

// Descriptors this process has open, to catch leaks.
int OpenDescriptorCount() {
  // The directory iterator holds a descriptor of its own while it lists the folder, and that one
  // is counted too. The surplus is the same on each call, so compare two counts and do not rely on
  // a single one.
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// Whether a descriptor of its own, opened apart from the record files, gets
// the file's exclusive lock at once; it lets go again before returning.
bool AnotherDescriptorCanLockPath(const std::filesystem::path& path) {
  // flock locks belong to the open file description, not to the process. A fresh open therefore
  // competes with a lock held elsewhere in this same test program, and read-only access is enough
  // to ask for an exclusive lock.
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(descriptor, 0) << path << ": " << std::strerror(errno);
  if (descriptor < 0) return false;
  // LOCK_NB turns a held lock into an immediate EWOULDBLOCK; without it the call would wait for a
  // lock that this same thread holds, and the test would hang. Any other errno is reported as a
  // test failure.
  bool locked = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  EXPECT_TRUE(locked || errno == EWOULDBLOCK) << std::strerror(errno);
  // No duplicate of this descriptor exists, so closing it also drops a lock just gained.
  close(descriptor);
  return locked;
}

TEST_F(RecordFilesTest, NewFileIsCreatedEmptyWithMode0644) {
  // The mask is pinned so that the expected mode does not depend on the shell that starts the
  // tests: 022 takes nothing from 0644, while a mask of 077 would leave 0600.
  mode_t previous_mask = umask(022);
  {
    testing::FolderRecordFiles files(directory_);
    RecordFile file = files.Open("qelvtar.spd", 6);
    // Reading past the end yields six zero bytes but must not extend the file, which is why the
    // length is still 0 afterwards.
    EXPECT_EQ(files.Read(file, 1), std::string(6, '\0'));
    EXPECT_EQ(files.Length(file), 0);
  }
  // The mask belongs to the whole process, so it is put back before other tests create files.
  umask(previous_mask);
  struct stat status {};
  ASSERT_EQ(stat(PathOf("qelvtar.spd").c_str(), &status), 0) << std::strerror(errno);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  // 07777 keeps the permission bits along with setuid, setgid and sticky, and drops the file type
  // bits that st_mode also carries.
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  EXPECT_EQ(status.st_size, 0);
}

struct ReadCase {
  const char* name;
  // The whole file as it stands before the read.
  std::string contents;
  // Record length in bytes; the expected string has exactly this size in each row.
  int length;
  // Record number, counted from 1, so record n starts at byte (n - 1) * length.
  int n;
  std::string expected;
};

// Test names, not raw bytes, in the test list.
void PrintTo(const ReadCase& test, std::ostream* out) {
  *out << test.name;
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class RecordReadTest : public RecordFilesTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RecordReadTest, ReadsTheRecordPaddedWithZeros) {
  const ReadCase& row = GetParam();
  WriteWholeFile("board.dat", row.contents);
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("board.dat", row.length);
  EXPECT_EQ(files.Read(file, row.n), row.expected);
  // Length counts bytes, not records, and leaves out the padding that Read adds: "ABCDEFG" in
  // records of 5 has length 7, not 10.
  EXPECT_EQ(files.Length(file), static_cast<std::int32_t>(row.contents.size()));
  EXPECT_EQ(ReadWholeFile("board.dat"), row.contents) << "a read must not change the file";
}

// In PartialLastRecord, record 2 of length 5 starts at byte 5 of "ABCDEFG", finds "FG" and is
// filled up with three zeros. Literals with zero bytes need the s suffix, as a plain literal
// converted to std::string would stop at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Layout, RecordReadTest,
    ::testing::Values(ReadCase{"ShorterThanOneRecord", "abc", 5, 1, "abc\0\0"s},
                      ReadCase{"WhollyPastTheEndOfAShortFile", "abc", 5, 2, std::string(5, '\0')},
                      ReadCase{"FarPastTheEnd", "abc", 5, 1000, std::string(5, '\0')},
                      ReadCase{"FirstOfSeveral", "ABCDEFGHIJKL", 4, 1, "ABCD"},
                      ReadCase{"MiddleRecord", "ABCDEFGHIJKL", 4, 2, "EFGH"},
                      ReadCase{"LastFullRecord", "ABCDEFGHIJKL", 4, 3, "IJKL"},
                      ReadCase{"PartialLastRecord", "ABCDEFG", 5, 2, "FG\0\0\0"s},
                      ReadCase{"ZeroBytesInsideTheFile", "a\0b\0c\0"s, 3, 2, "\0c\0"s},
                      ReadCase{"OneByteRecords", "xyz", 1, 3, "z"}),
    RowName<ReadCase>);

struct RecordWrite {
  int n;
  // Must be exactly as long as the record length of the row, since Write refuses shorter or longer
  // data.
  std::string bytes;
};

struct WriteCase {
  const char* name;
  std::string contents;
  int length;
  // Applied in order through one handle, so later entries can overwrite earlier ones.
  std::vector<RecordWrite> writes;
  std::string expected;
};

// Test names, not raw bytes, in the test list.
void PrintTo(const WriteCase& test, std::ostream* out) {
  *out << test.name;
}

class RecordWriteTest : public RecordFilesTest, public ::testing::WithParamInterface<WriteCase> {};

// Each write is read back at once through the same handle, which shows the record is right; the
// comparison of the whole file afterwards shows that the bytes around it were left alone.
TEST_P(RecordWriteTest, WritesOnlyThoseBytes) {
  const WriteCase& row = GetParam();
  WriteWholeFile("scores.dat", row.contents);
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("scores.dat", row.length);
  for (const RecordWrite& write : row.writes) {
    files.Write(file, write.n, write.bytes);
    EXPECT_EQ(files.Read(file, write.n), write.bytes) << "record " << write.n;
  }
  // The record file is still open here, so the bytes must have reached the system when Write
  // returns. Data held back in a buffer until closing would fail this check.
  EXPECT_EQ(ReadWholeFile("scores.dat"), row.expected);
  EXPECT_EQ(files.Length(file), static_cast<std::int32_t>(row.expected.size()));
}

// OverlappingThePartialEnd: record 3 of length 4 starts at byte 8, replaces "89" and makes the 10
// bytes 12. PastTheEndLeavesAZeroGap: record 3 of length 3 starts at byte 6 of an empty file, so
// bytes 0 to 5 read as zeros. PastTheEndOfAShortFile: record 2 starts at byte 3 after "ab", which
// leaves one zero at byte 2.
INSTANTIATE_TEST_SUITE_P(
    Layout, RecordWriteTest,
    ::testing::Values(
        WriteCase{"FirstRecordKeepsTheTail", "0123456789", 4, {{1, "abcd"}}, "abcd456789"},
        WriteCase{"MiddleRecordKeepsBothSides", "0123456789", 4, {{2, "WXYZ"}}, "0123WXYZ89"},
        WriteCase{"OverlappingThePartialEnd", "0123456789", 4, {{3, "pqrs"}}, "01234567pqrs"},
        WriteCase{"IntoAnEmptyFile", "", 3, {{1, "abc"}}, "abc"},
        WriteCase{"PastTheEndLeavesAZeroGap", "", 3, {{3, "xyz"}}, "\0\0\0\0\0\0xyz"s},
        WriteCase{"PastTheEndOfAShortFile", "ab", 3, {{2, "xyz"}}, "ab\0xyz"s},
        WriteCase{"RewritingInPlace", "", 3, {{1, "one"}, {1, "two"}}, "two"},
        WriteCase{"RewritingAfterExtending", "", 2, {{2, "bb"}, {1, "aa"}, {2, "cc"}}, "aacc"},
        WriteCase{"ZeroBytesAreData", "ZZZZ", 2, {{2, "\0\0"s}}, "ZZ\0\0"s}),
    RowName<WriteCase>);

// Misuse by the caller is kept apart from trouble with the disk: it throws std::invalid_argument
// and not FileFailure, and it must leave the folder as it was.
TEST_F(RecordFilesTest, ProgrammingErrorsThrowInvalidArgument) {
  WriteWholeFile("tiles.dat", "abcdef");
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("tiles.dat", 3);

  // Records here are 3 bytes long. Two bytes are not padded and four are not cut; both are
  // refused.
  EXPECT_THROW(files.Write(file, 1, "ab"), std::invalid_argument);
  EXPECT_THROW(files.Write(file, 1, "abcd"), std::invalid_argument);
  // Record numbers start at 1, so 0 is refused for writing and reading alike rather than giving a
  // negative offset.
  EXPECT_THROW(files.Write(file, 0, "xyz"), std::invalid_argument);
  EXPECT_THROW(files.Read(file, 0), std::invalid_argument);
  // Handles are plain numbers; one that Open did not give out has to be recognised and refused.
  EXPECT_THROW(files.Read(file + 1000, 1), std::invalid_argument);
  EXPECT_THROW(files.Open("other.dat", 0), std::invalid_argument);
  EXPECT_EQ(ReadWholeFile("tiles.dat"), "abcdef");
  // The bad record length has to be noticed before the file is opened, because opening for writing
  // would have created it.
  EXPECT_FALSE(std::filesystem::exists(PathOf("other.dat")));
}

struct BadName {
  const char* name;
  // A std::string, not a C string, so that a name with a zero byte inside reaches Open whole.
  std::string file_name;
};

// Test names, not raw bytes, in the test list.
void PrintTo(const BadName& test, std::ostream* out) {
  *out << test.name;
}

class BadNameTest : public RecordFilesTest, public ::testing::WithParamInterface<BadName> {};

TEST_P(BadNameTest, OpenThrowsInvalidArgument) {
  // With this folder in place, "sub/a.dat" could really be created, so the refusal must come from
  // the check of the name and not from a folder that is not there. The last line confirms that
  // nothing was put inside.
  std::filesystem::create_directory(PathOf("sub"));
  testing::FolderRecordFiles files(directory_);
  EXPECT_THROW(files.Open(GetParam().file_name, 4), std::invalid_argument);
  EXPECT_TRUE(std::filesystem::is_empty(PathOf("sub")));
}

// EmbeddedZero has five characters. Passed on as a C string it would end at the zero and name the
// folder "sub", so the whole string has to be checked.
INSTANTIATE_TEST_SUITE_P(Names, BadNameTest,
                         ::testing::Values(BadName{"Empty", ""}, BadName{"Dot", "."},
                                           BadName{"DotDot", ".."}, BadName{"Slash", "sub/a.dat"},
                                           BadName{"TrailingSlash", "a.dat/"},
                                           BadName{"Absolute", "/tmp/a.dat"},
                                           BadName{"EmbeddedZero", "sub\0x"s}),
                         RowName<BadName>);

struct ErrorCodeCase {
  const char* name;
  int error_number;
  int code;
};

// Test names, not raw bytes, in the test list.
void PrintTo(const ErrorCodeCase& test, std::ostream* out) {
  *out << test.name;
}

// Needs no folder, since it calls ErrorCodeFor directly, so it derives from TestWithParam and not
// from the file fixture.
class ErrorCodeTest : public ::testing::TestWithParam<ErrorCodeCase> {};

TEST_P(ErrorCodeTest, MapsErrnoToTheGameCode) {
  EXPECT_EQ(ErrorCodeFor(GetParam().error_number), GetParam().code);
}

// In this table 53 belongs to ENOENT and 70 to the two refusals of permission, while the path
// errors, the bad descriptor, the oversized file and the invalid argument share 75. EAGAIN and
// EWOULDBLOCK are the same number on Linux but stay as two rows with names of their own.
INSTANTIATE_TEST_SUITE_P(Errno, ErrorCodeTest,
                         ::testing::Values(ErrorCodeCase{"NoSpace", ENOSPC, kNotReady},
                                           ErrorCodeCase{"QuotaExceeded", EDQUOT, kNotReady},
                                           ErrorCodeCase{"InputOutput", EIO, kNotReady},
                                           ErrorCodeCase{"NoMedium", ENOMEDIUM, kNotReady},
                                           ErrorCodeCase{"NoSuchDeviceOrAddress", ENXIO, kNotReady},
                                           ErrorCodeCase{"NoSuchDevice", ENODEV, kNotReady},
                                           ErrorCodeCase{"ReadOnlyFileSystem", EROFS, kNotReady},
                                           ErrorCodeCase{"TryAgain", EAGAIN, kNotReady},
                                           ErrorCodeCase{"WouldBlock", EWOULDBLOCK, kNotReady},
                                           ErrorCodeCase{"NotFound", ENOENT, 53},
                                           ErrorCodeCase{"AccessDenied", EACCES, 70},
                                           ErrorCodeCase{"NotPermitted", EPERM, 70},
                                           ErrorCodeCase{"IsADirectory", EISDIR, 75},
                                           ErrorCodeCase{"NotADirectory", ENOTDIR, 75},
                                           ErrorCodeCase{"SymlinkLoop", ELOOP, 75},
                                           ErrorCodeCase{"NameTooLong", ENAMETOOLONG, 75},
                                           ErrorCodeCase{"BadDescriptor", EBADF, 75},
                                           ErrorCodeCase{"FileTooBig", EFBIG, 75},
                                           ErrorCodeCase{"InvalidArgument", EINVAL, 75}),
                         RowName<ErrorCodeCase>);

// A lock not to be had for now, and a record gone from a file cut short.
INSTANTIATE_TEST_SUITE_P(LocksAndCounts, ErrorCodeTest,
                         ::testing::Values(ErrorCodeCase{"NoLocks", ENOLCK, kNotReady},
                                           ErrorCodeCase{"RecordGone", ENODATA, 75}),
                         RowName<ErrorCodeCase>);

TEST_F(RecordFilesTest, FullDeviceWithoutATrapThrowsNotReady) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // Linux's /dev/full accepts being opened but fails writes with ENOSPC. Through the link, Open
  // succeeds under an ordinary name and the error comes from the kernel, not from an injected
  // fault.
  std::filesystem::create_symlink("/dev/full", PathOf("qelvtar.spd"));
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("qelvtar.spd", 4);
  try {
    files.Write(file, 1, "abcd");
    // Reached only if nothing was thrown. Without it a write that wrongly succeeded would let the
    // test pass, because the checks are all in the handler.
    ADD_FAILURE() << "a write to a full device succeeded";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(failure.code, kNotReady);
    EXPECT_EQ(failure.error_number, ENOSPC);
    EXPECT_EQ(failure.file, "qelvtar.spd");
    EXPECT_EQ(failure.operation, FileOperation::Write);
    // The text is the bare file name, a colon and a space, and the system's message for the errno.
    EXPECT_EQ(std::string(failure.what()), "qelvtar.spd: "s + std::strerror(ENOSPC));
  }
}

// Returning from the trap means "try again", and this device never recovers, so the trap itself
// has to end the loop.
TEST_F(RecordFilesTest, FullDeviceRetriesWhileTheTrapReturns) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  std::filesystem::create_symlink("/dev/full", PathOf("qelvtar.spd"));
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("qelvtar.spd", 4);
  std::vector<int> codes;
  files.ArmErrorTrap([&](int code) {
    codes.push_back(code);
    // Two returns lead to two more attempts; the third call throws. That makes three codes in all,
    // and the exception leaves Write unchanged.
    if (codes.size() == 3) throw StopRetrying{};
  });
  EXPECT_THROW(files.Write(file, 1, "abcd"), StopRetrying);
  EXPECT_EQ(codes, std::vector<int>({kNotReady, kNotReady, kNotReady}));
}

TEST_F(RecordFilesTest, RetriedWriteLeavesExactlyTheCleanBytes) {
  WriteWholeFile("clean.dat", "0123456789");
  WriteWholeFile("faulted.dat", "0123456789");
  testing::FolderRecordFiles files(directory_);
  RecordFile clean = files.Open("clean.dat", 4);
  RecordFile faulted = files.Open("faulted.dat", 4);
  files.Write(clean, 2, "WXYZ");
  // Record 5 of length 4 starts at byte 16, while the file has 10 bytes. The write thus also
  // covers extending: bytes 10 to 15 become zeros and the size grows to 20.
  files.Write(clean, 5, "tail");

  std::vector<int> codes;
  files.ArmErrorTrap([&](int code) { codes.push_back(code); });
  // Without a count the fault fires once, so the next write attempt, made when the trap returns,
  // goes through to the real file.
  files.InjectFailure(FileOperation::Write, ENOSPC);
  files.Write(faulted, 2, "WXYZ");
  EXPECT_EQ(codes, std::vector<int>({kNotReady}));
  files.Write(faulted, 5, "tail");
  EXPECT_EQ(codes.size(), 1u) << "a fault injected once fired again";

  // Comparing with a file written without faults, and not with a literal, checks that failing and
  // retrying leaves no trace in the bytes, gap included.
  EXPECT_EQ(ReadWholeFile("faulted.dat"), ReadWholeFile("clean.dat"));
}

struct FaultCase {
  const char* name;
  FileOperation operation;
  int error_number;
  int code;
};

// Test names, not raw bytes, in the test list.
void PrintTo(const FaultCase& test, std::ostream* out) {
  *out << test.name;
}

// Both tests of this suite share RunAndCheck: one calls it with faults pending and a trap armed,
// the other calls it after the fault is spent to show that the object still works.
class InjectedFaultTest : public RecordFilesTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  // Runs the operation under test on a file holding "abcdefgh" in records
  // of 4 and checks that it still did its work once the trap let it retry.
  void RunAndCheck(testing::FolderRecordFiles& files) {
    // Apart from the Open case, each branch has to open the file first. That works only because an
    // injected fault is tied to its operation, so the opening does not use up a fault meant for
    // Read, Write, Length or Lock.
    switch (GetParam().operation) {
      case FileOperation::Open: {
        RecordFile file = files.Open("moves.dat", 4);
        EXPECT_EQ(files.Read(file, 2), "efgh");
        break;
      }
      case FileOperation::Read:
        EXPECT_EQ(files.Read(files.Open("moves.dat", 4), 2), "efgh");
        break;
      case FileOperation::Write:
        files.Write(files.Open("moves.dat", 4), 2, "WXYZ");
        // Record 2 of length 4 covers bytes 4 to 7, so "efgh" is replaced and "abcd" stays.
        EXPECT_EQ(ReadWholeFile("moves.dat"), "abcdWXYZ");
        break;
      case FileOperation::Length:
        EXPECT_EQ(files.Length(files.Open("moves.dat", 4)), 8);
        break;
      case FileOperation::Lock: {
        RecordFile file = files.Open("moves.dat", 4);
        files.Lock(file);
        // Shows that the retried Lock really holds the lock and did not merely return; the check
        // after Unlock shows that it is released again.
        EXPECT_FALSE(AnotherDescriptorCanLock("moves.dat"));
        files.Unlock(file);
        EXPECT_TRUE(AnotherDescriptorCanLock("moves.dat"));
        break;
      }
    }
  }
};

TEST_P(InjectedFaultTest, TrapGetsTheCodeAndTheRetrySucceeds) {
  const FaultCase& row = GetParam();
  WriteWholeFile("moves.dat", "abcdefgh");
  testing::FolderRecordFiles files(directory_);
  std::vector<int> codes;
  files.ArmErrorTrap([&](int code) { codes.push_back(code); });
  // The last argument is how often the fault fires. Two failures mean two calls of the trap, and
  // the third attempt does the work, which gives the two equal codes expected below.
  files.InjectFailure(row.operation, row.error_number, 2);
  RunAndCheck(files);
  EXPECT_EQ(codes, std::vector<int>({row.code, row.code}));
}

TEST_P(InjectedFaultTest, WithoutATrapThrowsAndTouchesNothing) {
  const FaultCase& row = GetParam();
  WriteWholeFile("moves.dat", "abcdefgh");
  testing::FolderRecordFiles files(directory_);
  // Opened before the fault is injected, so preparation cannot trip over it. In the Open row the 0
  // is never used, since that branch calls only Open.
  RecordFile file = row.operation == FileOperation::Open ? 0 : files.Open("moves.dat", 4);
  files.InjectFailure(row.operation, row.error_number);
  try {
    switch (row.operation) {
      case FileOperation::Open:
        files.Open("moves.dat", 4);
        break;
      case FileOperation::Read:
        files.Read(file, 1);
        break;
      case FileOperation::Write:
        files.Write(file, 1, "WXYZ");
        break;
      case FileOperation::Length:
        files.Length(file);
        break;
      case FileOperation::Lock:
        files.Lock(file);
        break;
    }
    ADD_FAILURE() << "the injected fault did not fail the operation";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(failure.code, row.code);
    EXPECT_EQ(failure.error_number, row.error_number);
    EXPECT_EQ(failure.file, "moves.dat");
    EXPECT_EQ(failure.operation, row.operation);
  }
  // Also covers the Write rows: the fault has to strike before any byte is changed.
  EXPECT_EQ(ReadWholeFile("moves.dat"), "abcdefgh");
  // The single fault is spent by now, so the same object, still without a trap, must carry out the
  // operation normally.
  RunAndCheck(files);
}

// Each operation has one row that gives kNotReady and one that gives another code, so no operation
// may treat the two kinds differently on its way to the trap or the exception.
INSTANTIATE_TEST_SUITE_P(
    Faults, InjectedFaultTest,
    ::testing::Values(FaultCase{"OpenNotReady", FileOperation::Open, EIO, kNotReady},
                      FaultCase{"OpenNotFound", FileOperation::Open, ENOENT, 53},
                      FaultCase{"ReadNotReady", FileOperation::Read, EIO, kNotReady},
                      FaultCase{"ReadOtherError", FileOperation::Read, EBADF, 75},
                      FaultCase{"WriteNotReady", FileOperation::Write, ENOSPC, kNotReady},
                      FaultCase{"WritePermissionDenied", FileOperation::Write, EACCES, 70},
                      FaultCase{"LengthNotReady", FileOperation::Length, EIO, kNotReady},
                      FaultCase{"LengthOtherError", FileOperation::Length, ELOOP, 75},
                      FaultCase{"LockNotReady", FileOperation::Lock, ENOLCK, kNotReady},
                      FaultCase{"LockOtherError", FileOperation::Lock, EBADF, 75}),
    RowName<FaultCase>);

TEST_F(RecordFilesTest, TrapThatThrowsStopsAWriteBeforeItTouchesTheFile) {
  WriteWholeFile("moves.dat", "abcdefgh");
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("moves.dat", 4);
  int calls = 0;
  files.ArmErrorTrap([&](int code) {
    ++calls;
    EXPECT_EQ(code, 70);
    throw StopRetrying{};
  });
  // Five faults are queued but only the first is used: the trap throws on its first call, and
  // calls staying at 1 proves that no retry follows a throw.
  files.InjectFailure(FileOperation::Write, EACCES, 5);
  EXPECT_THROW(files.Write(file, 1, "WXYZ"), StopRetrying);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ReadWholeFile("moves.dat"), "abcdefgh");
}

TEST_F(RecordFilesTest, TrapMayDisarmItselfWhileRunning) {
  WriteWholeFile("moves.dat", "abcdefgh");
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("moves.dat", 4);
  int calls = 0;
  std::string seen;
  // The trap owns a string that lives on the heap, so running on after its
  // own closure was destroyed shows up under the address sanitizer.
  std::string owned = "the trap is still alive after disarming itself";
  // The counters and files are captured by reference, but owned is captured by copy, so that
  // string lives inside the closure and would die with it.
  files.ArmErrorTrap([&calls, &seen, &files, owned](int) {
    ++calls;
    // Drops the trap while it is running. Read has to keep the callable alive until it returns, or
    // the next line would read a destroyed capture.
    files.DisarmErrorTrap();
    seen = owned;
  });
  // The first fault goes to the trap, which disarms itself and returns; the retry meets the second
  // fault, finds no trap and throws FileFailure.
  files.InjectFailure(FileOperation::Read, EIO, 2);
  try {
    files.Read(file, 1);
    ADD_FAILURE() << "the second fault should have been thrown once the trap was gone";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(failure.code, kNotReady);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, owned);
  // Both faults are used up, so the handle works again without having been reopened.
  EXPECT_EQ(files.Read(file, 1), "abcd");
}

TEST_F(RecordFilesTest, TrapThatOpensAnotherFileDoesNotUpsetTheRetry) {
  WriteWholeFile("moves.dat", "abcdefgh");
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("moves.dat", 4);
  int opened = 0;
  // Enough opens inside the trap to make the table of open files grow.
  files.ArmErrorTrap([&](int) {
    // The running counter gives each file a new name, extra0 to extra79 over the two calls. If the
    // waiting Write kept a reference to its table entry across the trap, growth could leave it
    // dangling, so it must look the entry up afresh.
    for (int each = 0; each < 40; ++each) files.Open("extra" + std::to_string(opened++), 1);
  });
  // The fault is for Write only, so the opens made inside the trap are not hit by it. Two faults
  // with 40 opens each give the 80 checked at the end.
  files.InjectFailure(FileOperation::Write, ENOSPC, 2);
  files.Write(file, 2, "WXYZ");
  EXPECT_EQ(ReadWholeFile("moves.dat"), "abcdWXYZ");
  EXPECT_EQ(opened, 80);
}

// The errno comes from the system's view of a real directory, without any injection, and must
// reach the caller as EISDIR with code 75.
TEST_F(RecordFilesTest, OpeningADirectoryFailsWithPathFileAccessError) {
  std::filesystem::create_directory(PathOf("saves"));
  testing::FolderRecordFiles files(directory_);
  try {
    files.Open("saves", 4);
    ADD_FAILURE() << "a directory was opened as a record file";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(failure.code, 75);
    EXPECT_EQ(failure.error_number, EISDIR);
    EXPECT_EQ(failure.file, "saves");
    EXPECT_EQ(failure.operation, FileOperation::Open);
  }
}

TEST_F(RecordFilesTest, TrapSeesADirectoryOpenAsPathFileAccessError) {
  std::filesystem::create_directory(PathOf("saves"));
  testing::FolderRecordFiles files(directory_);
  std::vector<int> codes;
  files.ArmErrorTrap([&](int code) {
    codes.push_back(code);
    // A directory stays a directory, so a trap that returned would be called again without end.
    // Throwing at the first call ends it with exactly one code.
    throw StopRetrying{};
  });
  EXPECT_THROW(files.Open("saves", 4), StopRetrying);
  EXPECT_EQ(codes, std::vector<int>({75}));
}

struct MissingDirectoryCase {
  const char* name;
  // Joined to the test folder to form the path that is handed to the constructor.
  std::string relative;
  int code;
  int error_number;
};

// Test names, not raw bytes, in the test list.
void PrintTo(const MissingDirectoryCase& test, std::ostream* out) {
  *out << test.name;
}

class MissingDirectoryTest : public RecordFilesTest,
                             public ::testing::WithParamInterface<MissingDirectoryCase> {};

// The folder is opened on construction, so a bad folder shows itself there and not at the first
// Open. No trap can be armed yet at that point, hence FileFailure.
TEST_P(MissingDirectoryTest, ConstructionThrowsFileFailure) {
  const MissingDirectoryCase& row = GetParam();
  // Written for both rows, though only IsAPlainFile points at it.
  WriteWholeFile("plain.dat", "x");
  std::filesystem::path missing = directory_ / row.relative;
  try {
    testing::FolderRecordFiles files(missing);
    ADD_FAILURE() << "constructed over " << missing;
  } catch (const FileFailure& failure) {
    EXPECT_EQ(failure.code, row.code);
    EXPECT_EQ(failure.error_number, row.error_number);
    // Here the failure carries the whole path of the folder; failures of record files carry just
    // the name within it.
    EXPECT_EQ(failure.file, missing.string());
    EXPECT_EQ(failure.operation, FileOperation::Open);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Directories, MissingDirectoryTest,
    ::testing::Values(MissingDirectoryCase{"DoesNotExist", "nowhere", 53, ENOENT},
                      MissingDirectoryCase{"IsAPlainFile", "plain.dat", 75, ENOTDIR}),
    RowName<MissingDirectoryCase>);

// The inner block destroys the first object, so what the second one reads can only come from the
// disk.
TEST_F(RecordFilesTest, DataPersistsAcrossRecordFilesObjects) {
  {
    testing::FolderRecordFiles files(directory_);
    RecordFile file = files.Open("hall.dat", 5);
    files.Write(file, 1, "first");
    files.Write(file, 3, "third");
  }
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("hall.dat", 5);
  EXPECT_EQ(files.Read(file, 1), "first");
  // Record 2 was never written. Writing record 3 at byte 10 left bytes 5 to 9 as a gap of zeros,
  // and the file is 3 * 5 = 15 bytes long.
  EXPECT_EQ(files.Read(file, 2), std::string(5, '\0'));
  EXPECT_EQ(files.Read(file, 3), "third");
  EXPECT_EQ(files.Length(file), 15);
}

TEST_F(RecordFilesTest, CloseAllInvalidatesHandlesAndReleasesDescriptors) {
  // Taken before the folder is opened, so the count at the end also covers the descriptor that the
  // object holds for the folder itself.
  int before = OpenDescriptorCount();
  {
    testing::FolderRecordFiles files(directory_);
    RecordFile first = files.Open("a.dat", 2);
    RecordFile second = files.Open("b.dat", 2);
    EXPECT_NE(first, second);
    files.Write(first, 1, "aa");
    files.CloseAll();
    // After CloseAll both old handles are refused as programming errors, whether or not the file
    // had been written to.
    EXPECT_THROW(files.Read(first, 1), std::invalid_argument);
    EXPECT_THROW(files.Write(second, 1, "bb"), std::invalid_argument);
    EXPECT_THROW(files.Length(first), std::invalid_argument);

    // The same name gets a new number. If numbers were used again, a handle kept from before
    // CloseAll would silently reach a file opened later.
    RecordFile reopened = files.Open("a.dat", 2);
    EXPECT_NE(reopened, first) << "a stale handle would name the new file";
    EXPECT_NE(reopened, second) << "a stale handle would name the new file";
    EXPECT_EQ(files.Read(reopened, 1), "aa");
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(RecordFilesTest, OpenRelativeToTheDirectoryNotTheWorkingDirectory) {
  std::filesystem::path inner = directory_ / "inner";
  std::filesystem::create_directory(inner);
  testing::FolderRecordFiles files(inner);
  files.Write(files.Open("where.dat", 3), 1, "yes");
  EXPECT_EQ(ReadWholeFile("inner/where.dat"), "yes");
  // Tests run with some other current directory; a name resolved against that one would leave the
  // file there.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "where.dat"));
}

// Creating a missing file with given contents.

// Every name in the test directory, sorted: shows leftover temporary files.
std::vector<std::string> NamesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // The order in which a directory is listed is unspecified, so sorting is what makes comparison
  // with a fixed list possible. Names that start with a dot are listed too, so hidden leftovers
  // also show up.
  std::sort(names.begin(), names.end());
  return names;
}

struct CreateCase {
  const char* name;
  bool exists_before;
  // Used only when exists_before is true.
  std::string contents_before;
  std::string bytes;
  // The expected return value: true only if this call made the file.
  bool created;
  std::string contents_after;
};

// Test names, not raw bytes, in the test list.
void PrintTo(const CreateCase& test, std::ostream* out) {
  *out << test.name;
}

class CreateIfMissingTest : public RecordFilesTest,
                            public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateIfMissingTest, CreatesOnlyWhenNoFileExists) {
  const CreateCase& row = GetParam();
  if (row.exists_before) WriteWholeFile("qelvtar.rnd", row.contents_before);
  testing::FolderRecordFiles files(directory_);
  EXPECT_EQ(files.CreateIfMissing("qelvtar.rnd", row.bytes), row.created);
  EXPECT_EQ(ReadWholeFile("qelvtar.rnd"), row.contents_after);
  // Only the requested name may remain, which also proves that no temporary file is left, whether
  // or not the file was there before.
  EXPECT_EQ(NamesIn(directory_), std::vector<std::string>({"qelvtar.rnd"}));
  EXPECT_FALSE(files.CreateIfMissing("qelvtar.rnd", "other")) << "the second call finds the file";
  EXPECT_EQ(ReadWholeFile("qelvtar.rnd"), row.contents_after);
}

// The first row has a zero byte in the middle, so the data must be written by its length. The last
// row shows that an empty file counts as existing and is not filled.
INSTANTIATE_TEST_SUITE_P(
    Contents, CreateIfMissingTest,
    ::testing::Values(CreateCase{"MissingGetsTheBytes", false, "", "PLANETMars\0or Venus"s, true,
                                 "PLANETMars\0or Venus"s},
                      CreateCase{"MissingWithNoBytesIsCreatedEmpty", false, "", "", true, ""},
                      CreateCase{"ExistingIsLeftAlone", true, "old contents", "new contents", false,
                                 "old contents"},
                      CreateCase{"ExistingEmptyIsLeftAlone", true, "", "new contents", false, ""}),
    RowName<CreateCase>);

TEST_F(RecordFilesTest, CreatedFileHasMode0644AndOpensWithItsRecords) {
  mode_t previous_mask = umask(022);
  testing::FolderRecordFiles files(directory_);
  bool created = files.CreateIfMissing("puzzles.dat", "ABCDEFGH");
  // Restored before the ASSERT, whose failure would leave the test and keep the changed mask for
  // the ones after it.
  umask(previous_mask);
  ASSERT_TRUE(created);
  struct stat status {};
  ASSERT_EQ(stat(PathOf("puzzles.dat").c_str(), &status), 0) << std::strerror(errno);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  RecordFile file = files.Open("puzzles.dat", 4);
  EXPECT_EQ(files.Read(file, 2), "EFGH");
  EXPECT_EQ(files.Length(file), 8);
}

TEST_F(RecordFilesTest, CreateIfMissingCountsADirectoryOrSymlinkOfThatNameAsExisting) {
  std::filesystem::create_directory(PathOf("taken"));
  // The link's target does not exist, so a check that follows links would call the name free. The
  // name itself is taken, and that is what counts.
  std::filesystem::create_symlink(PathOf("nowhere"), PathOf("dangling"));
  testing::FolderRecordFiles files(directory_);
  EXPECT_FALSE(files.CreateIfMissing("taken", "bytes"));
  EXPECT_FALSE(files.CreateIfMissing("dangling", "bytes"));
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("taken")));
  EXPECT_FALSE(std::filesystem::exists(PathOf("nowhere"))) << "the link must not be followed";
  // Both entries are still there and nothing was added, neither the link's target nor a temporary
  // file.
  EXPECT_EQ(NamesIn(directory_), std::vector<std::string>({"dangling", "taken"}));
}

TEST_F(RecordFilesTest, CreateIfMissingRejectsNamesOutsideTheDirectory) {
  testing::FolderRecordFiles files(directory_);
  EXPECT_THROW(files.CreateIfMissing("../escape.dat", "x"), std::invalid_argument);
  EXPECT_THROW(files.CreateIfMissing("", "x"), std::invalid_argument);
  EXPECT_TRUE(NamesIn(directory_).empty());
}

struct CreateFaultCase {
  const char* name;
  FileOperation operation;
  int error_number;
  int code;
};

// Test names, not raw bytes, in the test list.
void PrintTo(const CreateFaultCase& test, std::ostream* out) {
  *out << test.name;
}

class CreateFaultTest : public RecordFilesTest,
                        public ::testing::WithParamInterface<CreateFaultCase> {};

TEST_P(CreateFaultTest, WithoutATrapThrowsAndLeavesNothing) {
  const CreateFaultCase& row = GetParam();
  // Counted before the object exists and compared after the block has destroyed it, so a
  // descriptor left open by the failed attempt would show as a difference.
  int descriptors_before = OpenDescriptorCount();
  {
    testing::FolderRecordFiles files(directory_);
    files.InjectFailure(row.operation, row.error_number);
    try {
      files.CreateIfMissing("qelvtar.rnd", "PLANETMars or Venus");
      ADD_FAILURE() << "the injected fault did not fail the creation";
    } catch (const FileFailure& failure) {
      EXPECT_EQ(failure.code, row.code);
      EXPECT_EQ(failure.error_number, row.error_number);
      EXPECT_EQ(failure.file, "qelvtar.rnd");
      EXPECT_EQ(failure.operation, row.operation);
    }
    // A failed creation has to clear away whatever it had begun; a half-written file would
    // otherwise count as existing on the next call and never be completed.
    EXPECT_TRUE(NamesIn(directory_).empty());
    EXPECT_TRUE(files.CreateIfMissing("qelvtar.rnd", "PLANETMars or Venus"))
        << "the next try starts afresh";
  }
  EXPECT_EQ(ReadWholeFile("qelvtar.rnd"), "PLANETMars or Venus");
  EXPECT_EQ(NamesIn(directory_), std::vector<std::string>({"qelvtar.rnd"}));
  EXPECT_EQ(OpenDescriptorCount(), descriptors_before);
}

TEST_P(CreateFaultTest, TrapGetsTheCodeAndTheRetryCreatesTheFile) {
  const CreateFaultCase& row = GetParam();
  testing::FolderRecordFiles files(directory_);
  std::vector<int> codes;
  files.ArmErrorTrap([&](int code) { codes.push_back(code); });
  // Fails twice, so the trap is called twice and the third attempt creates the file; the result is
  // still true, as after a creation without faults.
  files.InjectFailure(row.operation, row.error_number, 2);
  EXPECT_TRUE(files.CreateIfMissing("qelvtar.rnd", "PLANETMars or Venus"));
  EXPECT_EQ(codes, std::vector<int>({row.code, row.code}));
  EXPECT_EQ(ReadWholeFile("qelvtar.rnd"), "PLANETMars or Venus");
  EXPECT_EQ(NamesIn(directory_), std::vector<std::string>({"qelvtar.rnd"}));
}

// The Open rows strike while the name is being looked for, the Write rows while the bytes are
// being written. Both stages must report their own operation and leave the folder empty.
INSTANTIATE_TEST_SUITE_P(
    Faults, CreateFaultTest,
    ::testing::Values(CreateFaultCase{"LookingNotReady", FileOperation::Open, EIO, kNotReady},
                      CreateFaultCase{"LookingDenied", FileOperation::Open, EACCES, 70},
                      CreateFaultCase{"WritingDiskFull", FileOperation::Write, ENOSPC, kNotReady},
                      CreateFaultCase{"WritingOtherError", FileOperation::Write, EBADF, 75}),
    RowName<CreateFaultCase>);

TEST_F(RecordFilesTest, FileThatAppearsWhileCreatingIsKept) {
  testing::FolderRecordFiles files(directory_);
  files.InjectFailure(FileOperation::Write, ENOSPC);
  // Another program creates the file while the player is told the disk is full.
  files.ArmErrorTrap([&](int) { WriteWholeFile("qelvtar.rnd", "theirs"); });
  // The retried write succeeds, but by then the name is taken. The call must answer false and keep
  // the other program's bytes rather than put its own over them.
  EXPECT_FALSE(files.CreateIfMissing("qelvtar.rnd", "ours"));
  EXPECT_EQ(ReadWholeFile("qelvtar.rnd"), "theirs");
  EXPECT_EQ(NamesIn(directory_), std::vector<std::string>({"qelvtar.rnd"}));
}

TEST_F(RecordFilesTest, TrapThatStopsTheLinkingLeavesNoTemporaryFile) {
  testing::FolderRecordFiles files(directory_);
  std::vector<int> codes;
  files.InjectFailure(FileOperation::Write, ENOSPC);
  files.ArmErrorTrap([&](int code) {
    // Tells the two stages apart: the first code comes from the write, the second from the Open
    // fault injected inside the trap.
    codes.push_back(code);
    // The write is retried and succeeds; the linking after it then fails.
    if (codes.size() == 1) files.InjectFailure(FileOperation::Open, EIO);
    // Thrown after the bytes are already in a temporary file, so that file has to be removed while
    // the exception passes through.
    if (codes.size() == 2) throw StopRetrying{};
  });
  EXPECT_THROW(files.CreateIfMissing("qelvtar.rnd", "ours"), StopRetrying);
  EXPECT_EQ(codes, std::vector<int>({kNotReady, kNotReady}));
  EXPECT_TRUE(NamesIn(directory_).empty());
}

// Whatever stands under a name counts, so a player's link to a file kept
// elsewhere, even one that leads nowhere, is never taken for a missing file.
TEST_F(RecordFilesTest, ExistsSeesAnythingUnderTheNameAndCreatesNothing) {
  std::filesystem::create_directory(PathOf("a folder"));
  WriteWholeFile("an empty file", "");
  std::filesystem::create_symlink(PathOf("gone"), PathOf("a link to nowhere"));
  struct Row {
    const char* name;
    bool exists;
  };
  // Only "nothing" has no entry. The dangling link counts as existing, so the look must examine
  // the name itself and not what it leads to.
  const Row kRows[] = {
      {"nothing", false}, {"an empty file", true}, {"a folder", true}, {"a link to nowhere", true}};
  testing::FolderRecordFiles files(directory_);
  for (const Row& row : kRows) {
    EXPECT_EQ(files.Exists(row.name), row.exists) << row.name;
  }
  // Looking for "nothing" must not create it. In the sorted list a space comes before the letter
  // n, so "a link to nowhere" stands ahead of "an empty file".
  EXPECT_EQ(NamesIn(directory_),
            std::vector<std::string>({"a folder", "a link to nowhere", "an empty file"}));
}

TEST_F(RecordFilesTest, AFailingLookGoesToTheTrapAsAnOpeningAndIsTriedAgain) {
  WriteWholeFile("qelvtar.spd", "");
  testing::FolderRecordFiles files(directory_);
  files.InjectFailure(FileOperation::Open, EIO);
  try {
    // The result is ignored because only the exception matters here: a look that fails must not be
    // answered with a plain true or false.
    files.Exists("qelvtar.spd");
    ADD_FAILURE() << "the injected fault did not fail the look";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(failure.code, kNotReady);
    EXPECT_EQ(failure.file, "qelvtar.spd");
    EXPECT_EQ(failure.operation, FileOperation::Open);
  }
  std::vector<int> codes;
  files.ArmErrorTrap([&](int code) { codes.push_back(code); });
  // One fault gives one call of the trap; the second look finds the empty file and returns true.
  files.InjectFailure(FileOperation::Open, EIO);
  EXPECT_TRUE(files.Exists("qelvtar.spd"));
  EXPECT_EQ(codes, std::vector<int>({kNotReady}));
}

TEST_F(RecordFilesTest, CreateInARemovedDirectoryFailsWithFileNotFound) {
  std::filesystem::path inner = directory_ / "inner";
  std::filesystem::create_directory(inner);
  testing::FolderRecordFiles files(inner);
  // Removed behind the object's back, after construction has succeeded, so the failure has to come
  // from CreateIfMissing.
  std::filesystem::remove(inner);
  try {
    files.CreateIfMissing("qelvtar.rnd", "bytes");
    ADD_FAILURE() << "created a file in a removed directory";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(failure.code, 53);
    EXPECT_EQ(failure.error_number, ENOENT);
    // The look alone cannot tell a removed folder from a free name, as both give ENOENT. The
    // trouble shows only when the new file is to be written, hence Write and not Open.
    EXPECT_EQ(failure.operation, FileOperation::Write);
  }
}

// Locks.

TEST_F(RecordFilesTest, LockKeepsOtherDescriptorsOutUntilUnlockOrClose) {
  // With the s suffix the literal is three bytes, zero included, which makes exactly one record of
  // length 3.
  WriteWholeFile("qelvtar.mov", "\x0C\x00 "s);
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("qelvtar.mov", 3);
  EXPECT_TRUE(AnotherDescriptorCanLock("qelvtar.mov")) << "locked before Lock";

  files.Lock(file);
  EXPECT_FALSE(AnotherDescriptorCanLock("qelvtar.mov"));
  EXPECT_EQ(files.Read(file, 1), "\x0C\x00 "s) << "the holder reads and writes as before";
  files.Write(file, 1, "\x0B\x00 "s);
  EXPECT_FALSE(AnotherDescriptorCanLock("qelvtar.mov")) << "a write let the lock go";
  files.Unlock(file);
  EXPECT_TRUE(AnotherDescriptorCanLock("qelvtar.mov"));

  files.Lock(file);
  EXPECT_FALSE(AnotherDescriptorCanLock("qelvtar.mov"));
  // Called without an Unlock before it: closing the descriptors has to release the lock by itself.
  files.CloseAll();
  EXPECT_TRUE(AnotherDescriptorCanLock("qelvtar.mov")) << "closing keeps the lock";
  EXPECT_EQ(ReadWholeFile("qelvtar.mov"), "\x0B\x00 "s);
}

TEST_F(RecordFilesTest, LockOfOneFileLeavesTheOthersFree) {
  testing::FolderRecordFiles files(directory_);
  // Neither file exists yet, so Open creates them. The lock check needs that, because it opens the
  // path without creating it.
  RecordFile speed = files.Open("qelvtar.spd", 5);
  RecordFile moves = files.Open("qelvtar.mov", 3);
  files.Lock(speed);
  EXPECT_FALSE(AnotherDescriptorCanLock("qelvtar.spd"));
  EXPECT_TRUE(AnotherDescriptorCanLock("qelvtar.mov"));
  // The lock now moves to the other file, and the two checks swap their results, so neither file
  // can be locked by accident through the other.
  files.Unlock(speed);
  files.Lock(moves);
  EXPECT_TRUE(AnotherDescriptorCanLock("qelvtar.spd"));
  EXPECT_FALSE(AnotherDescriptorCanLock("qelvtar.mov"));
}

TEST_F(RecordFilesTest, SecondRecordFilesOfTheFolderIsKeptOutToo) {
  // Two copies of the game in one folder: the other copy's lock stands
  // for a copy that has not let go yet.
  testing::FolderRecordFiles first(directory_);
  testing::FolderRecordFiles second(directory_);
  RecordFile mine = first.Open("qelvtar.mov", 3);
  RecordFile theirs = second.Open("qelvtar.mov", 3);
  // The two objects take turns, and neither asks for the lock while the other holds it. Keep that
  // order: both run on one thread, so nobody could release a lock that the other was waiting for.
  second.Lock(theirs);
  EXPECT_FALSE(AnotherDescriptorCanLock("qelvtar.mov"));
  second.Unlock(theirs);
  first.Lock(mine);
  EXPECT_FALSE(AnotherDescriptorCanLock("qelvtar.mov"));
  first.Unlock(mine);
  EXPECT_TRUE(AnotherDescriptorCanLock("qelvtar.mov"));
}

// Reading only.

TEST_F(RecordFilesTest, ReadOnlyFileReadsButRefusesWritesAndIsNeverCreated) {
  WriteWholeFile("puzzles.dat", "ABCDEFGH");
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("puzzles.dat", 4, FileAccess::ReadOnly);
  EXPECT_EQ(files.Read(file, 2), "EFGH");
  EXPECT_EQ(files.Length(file), 8);
  // Writing through a read-only handle is a mistake of the caller, so it throws
  // std::invalid_argument rather than a FileFailure with a code for the player.
  EXPECT_THROW(files.Write(file, 1, "WXYZ"), std::invalid_argument);
  EXPECT_EQ(ReadWholeFile("puzzles.dat"), "ABCDEFGH");

  try {
    // With the default access this call would create the file. Read-only access has to report
    // ENOENT instead, and the list at the end shows that nothing was created.
    files.Open("missing.dat", 4, FileAccess::ReadOnly);
    ADD_FAILURE() << "a missing file was opened for reading";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(failure.code, 53);
    EXPECT_EQ(failure.error_number, ENOENT);
    EXPECT_EQ(failure.file, "missing.dat");
    EXPECT_EQ(failure.operation, FileOperation::Open);
  }
  EXPECT_EQ(NamesIn(directory_), std::vector<std::string>({"puzzles.dat"}));
}

TEST_F(RecordFilesTest, ReadOnlyDirectoryFailsAsWhenOpenedForWriting) {
  std::filesystem::create_directory(PathOf("saves"));
  int descriptors_before = OpenDescriptorCount();
  testing::FolderRecordFiles files(directory_);
  // The system refuses to open a directory for writing with EISDIR but allows it for reading. The
  // read-only case therefore needs a check of its own to end in the same error, and must close the
  // descriptor it got.
  for (FileAccess access : {FileAccess::ReadWrite, FileAccess::ReadOnly}) {
    try {
      files.Open("saves", 4, access);
      ADD_FAILURE() << "a directory was opened as a record file";
    } catch (const FileFailure& failure) {
      EXPECT_EQ(failure.code, 75);
      EXPECT_EQ(failure.error_number, EISDIR);
    }
  }
  files.CloseAll();
  // The folder's own descriptor is the only one the files hold.
  EXPECT_EQ(OpenDescriptorCount(), descriptors_before + 1);
}

// Records the caller counted on.

struct RequiredCase {
  const char* name;
  std::string contents;
  int length;
  int n;
  // How many bytes of this record must really be in the file, from 0 up to length. With fewer
  // present the read fails; with enough, the rest is padded with zeros.
  int required;
  std::optional<std::string> expected;  // nothing: the read fails with ENODATA
};

// Test names, not raw bytes, in the test list.
void PrintTo(const RequiredCase& test, std::ostream* out) {
  *out << test.name;
}

class RequiredBytesTest : public RecordFilesTest,
                          public ::testing::WithParamInterface<RequiredCase> {};

TEST_P(RequiredBytesTest, MissingRequiredBytesFailTheRead) {
  const RequiredCase& row = GetParam();
  WriteWholeFile("puzzles.dat", row.contents);
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("puzzles.dat", row.length, FileAccess::ReadOnly);
  try {
    std::string record = files.Read(file, row.n, row.required);
    // Fails the rows that expect an error if the read returns after all, and guards the
    // dereference of the optional on the next line.
    ASSERT_TRUE(row.expected.has_value()) << "read " << record.size() << " bytes";
    EXPECT_EQ(record, *row.expected);
  } catch (const FileFailure& failure) {
    EXPECT_FALSE(row.expected.has_value());
    EXPECT_EQ(failure.code, 75);
    EXPECT_EQ(failure.error_number, ENODATA);
    EXPECT_EQ(failure.file, "puzzles.dat");
    EXPECT_EQ(failure.operation, FileOperation::Read);
  }
}

// In records of 4, record 2 starts at byte 4. "ABCDEF" has two of its bytes: enough when 2 are
// required, giving "EF" and two zeros, but a failure when 4 are. "ABCDEFG" has three, and one byte
// too few fails just the same.
INSTANTIATE_TEST_SUITE_P(
    Lengths, RequiredBytesTest,
    ::testing::Values(RequiredCase{"WholeRecordThere", "ABCDEFGH", 4, 2, 4, "EFGH"},
                      RequiredCase{"ShortRecordAsRequiredIsPadded", "ABCDEF", 4, 2, 2, "EF\0\0"s},
                      RequiredCase{"NothingRequiredPastTheEndReadsZeroBytes", "ABCD", 4, 2, 0,
                                   std::string(4, '\0')},
                      RequiredCase{"RecordCutShort", "ABCDEF", 4, 2, 4, std::nullopt},
                      RequiredCase{"RecordCutByOneByte", "ABCDEFG", 4, 2, 4, std::nullopt},
                      RequiredCase{"RecordWhollyGone", "ABCD", 4, 2, 4, std::nullopt},
                      RequiredCase{"EmptyFile", "", 4, 1, 1, std::nullopt}),
    RowName<RequiredCase>);

TEST_F(RecordFilesTest, RequiredBytesOutsideTheRecordAreAProgrammingError) {
  WriteWholeFile("puzzles.dat", "ABCDEFGH");
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("puzzles.dat", 4, FileAccess::ReadOnly);
  // The record is 4 bytes long, so 5 could never be met and -1 means nothing. Both are refused as
  // misuse, although the file itself is whole.
  EXPECT_THROW(files.Read(file, 1, 5), std::invalid_argument);
  EXPECT_THROW(files.Read(file, 1, -1), std::invalid_argument);
}

TEST_F(RecordFilesTest, FileCutShortGoesToTheTrapAndARestoredFileReadsOnRetry) {
  WriteWholeFile("puzzles.dat", "ABCDEFGH");
  testing::FolderRecordFiles files(directory_);
  RecordFile file = files.Open("puzzles.dat", 4, FileAccess::ReadOnly);
  // Cut short in place, as `cp` or a shell redirection over it would.
  ASSERT_EQ(truncate(PathOf("puzzles.dat").c_str(), 5), 0) << std::strerror(errno);
  std::vector<int> codes;
  files.ArmErrorTrap([&](int code) {
    codes.push_back(code);
    // Put back into the same file on the second prompt.
    if (codes.size() == 2) WriteWholeFile("puzzles.dat", "ABCDEFGH");
  });
  // The file is cut to 5 bytes, so record 2 has only "E" of its four required bytes. The first try
  // fails, and so does the second, as the first trap call changes nothing. The second call
  // restores the contents, and the third try reads them through the descriptor opened at the
  // start, without a new Open.
  EXPECT_EQ(files.Read(file, 2, 4), "EFGH");
  EXPECT_EQ(codes, std::vector<int>({75, 75}));
}

}  // namespace
}  // namespace talvorin
