// The look at the folder of the game's files before the screen changes:
// folders and files the game can use pass, and what it cannot is named with
// its reason; the look itself makes, writes and leaves open nothing.
#include "faces/files/folder_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace talvorin::testing {
namespace {

namespace fs = std::filesystem;

// The same list drives WriteAllThree and each CheckFolder call. Just the puzzle file is ReadOnly,
// so mode 0444 is enough for it, while the same mode on one of the two ReadWrite record files
// gives EACCES.
constexpr FolderFile kFiles[] = {{"qelvtar.rnd", FileAccess::ReadOnly},
                                 {"qelvtar.spd", FileAccess::ReadWrite},
                                 {"qelvtar.mov", FileAccess::ReadWrite}};

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "talvorin-check-XXXXXX").string();
    // mkdtemp writes the final name over the X's in the string itself, so path_ can be taken from
    // the pattern only after this call. It makes the folder with mode 0700, which would keep the
    // borrowed user out.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Open to everyone, for the rows played as an ordinary user.
    fs::permissions(path_, fs::perms::all);
  }
  ~ScratchFolder() {
    // The error code form does not throw, as a destructor must not; a folder that cannot be
    // removed is left behind.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& path, const std::string& bytes = "") {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}

void WriteAllThree(const fs::path& folder) {
  // The files are empty and get whatever mode the umask leaves, so rows that depend on a mode set
  // it afterwards.
  for (const FolderFile& file : kFiles) WriteFile(folder / file.name);
}

// Every path under `folder`, sorted, to show that the look made nothing.
std::vector<std::string> Contents(const fs::path& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    paths.push_back(fs::relative(entry.path(), folder).string());
  }
  // Directory order is unspecified, so without sorting the lists from before and after the look
  // could differ with nothing changed.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The iterator's own descriptor on /proc/self/fd is counted too: with 0, 1 and 2 open the result
// is 4. Both calls include it, so it cancels out in the comparison.
int OpenDescriptorCount() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// As root every mode gives way, so the rows about modes take the effective
// user of an ordinary one for the look, and root back after it.
class AsOrdinaryUser {
 public:
  explicit AsOrdinaryUser(bool wanted) {
    if (!wanted || geteuid() != 0) return;
    constexpr uid_t kNobody = 65534;
    // The group goes first, because once the effective user is no longer root the process may not
    // take a foreign group. Only the effective ids change; the real user stays root, which lets
    // the destructor switch back.
    if (setegid(kNobody) != 0 || seteuid(kNobody) != 0) {
      failed_ = true;
      return;
    }
    switched_ = true;
  }
  ~AsOrdinaryUser() {
    if (!switched_) return;
    // Carrying on as the wrong user would spoil the rows that follow, and a destructor cannot
    // throw, so the run stops here.
    if (seteuid(0) != 0 || setegid(0) != 0) std::abort();
  }
  bool Failed() const { return failed_; }

 private:
  bool switched_ = false;
  bool failed_ = false;
};

struct Row {
  const char* name;
  // Lays out the scratch folder and returns the folder to look at.
  std::function<fs::path(const fs::path& scratch)> prepare;
  int error_number;       // 0: the folder can be used
  // Compared only when error_number is not 0, so the rows that pass leave it empty.
  const char* where;      // the path named, under the scratch folder
  bool as_ordinary_user;  // modes matter
};

const fs::path kFolder = "talvorin";

const Row kRows[] = {
    {"an empty folder", [](const fs::path& s) { return s; }, 0, "", false},
    {"a folder holding the three files",
     [](const fs::path& s) {
       WriteAllThree(s);
       return s;
     },
     0, "", false},
    {"a missing folder under one that exists", [](const fs::path& s) { return s / kFolder; }, 0, "",
     false},
    {"a missing folder with missing parents",
     [](const fs::path& s) { return s / "a" / "b" / kFolder; }, 0, "", false},
    {"a missing folder named with a trailing slash",
     [](const fs::path& s) { return s / "a" / (kFolder.string() + "/"); }, 0, "", false},
    {"a missing folder named from the current folder",
     [](const fs::path& s) { return fs::relative(s / "a" / kFolder, fs::current_path()); }, 0, "",
     false},
    {"a file where the folder would be",
     [](const fs::path& s) {
       WriteFile(s / kFolder);
       return s / kFolder;
     },
     ENOTDIR, "talvorin", false},
    {"a file where a parent would be",
     [](const fs::path& s) {
       // The path named is the folder that was asked for, a/talvorin, and not the file "a" that
       // stands in its way.
       WriteFile(s / "a");
       return s / "a" / kFolder;
     },
     ENOTDIR, "a/talvorin", false},
    {"a folder under a record file's name",
     [](const fs::path& s) {
       fs::create_directory(s / "qelvtar.spd");
       return s;
     },
     EISDIR, "qelvtar.spd", false},
    {"a folder under the puzzle file's name",
     [](const fs::path& s) {
       fs::create_directory(s / "qelvtar.rnd");
       return s;
     },
     EISDIR, "qelvtar.rnd", false},
    {"a puzzle file that is a link to nowhere, told of by start-up",
     [](const fs::path& s) {
       // The link itself exists but its target does not, so following it gives ENOENT. The look
       // must let this through.
       fs::create_symlink(s / "gone", s / "qelvtar.rnd");
       return s;
     },
     0, "", false},
    {"a named pipe under the puzzle file's name, not waited for",
     [](const fs::path& s) {
       // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
       // look that waited would hang the test.
       if (mkfifo((s / "qelvtar.rnd").c_str(), 0644) != 0) throw std::runtime_error("mkfifo");
       return s;
     },
     0, "", false},
    {"a folder the player may not write, holding nothing",
     [](const fs::path& s) {
       fs::create_directory(s / kFolder);
       fs::permissions(s / kFolder, fs::perms(0555));
       return s / kFolder;
     },
     EACCES, "talvorin", true},
    {"a folder the player may not write, missing one file",
     [](const fs::path& s) {
       fs::create_directory(s / kFolder);
       WriteFile(s / kFolder / "qelvtar.rnd");
       WriteFile(s / kFolder / "qelvtar.spd");
       // With the puzzle file and this one usable, the missing qelvtar.mov alone needs a writable
       // folder. The folder is named, since that is where creating the file would fail.
       fs::permissions(s / kFolder / "qelvtar.spd", fs::perms(0666));
       fs::permissions(s / kFolder, fs::perms(0555));
       return s / kFolder;
     },
     EACCES, "talvorin", true},
    {"a folder the player may not write, holding all three files the player may write",
     [](const fs::path& s) {
       fs::create_directory(s / kFolder);
       WriteAllThree(s / kFolder);
       // The files belong to whoever runs the tests, so the borrowed user needs the write bit for
       // others. Nothing is left to create, and the folder's 0555 does no harm.
       for (const char* name : {"qelvtar.spd", "qelvtar.mov"}) {
         fs::permissions(s / kFolder / name, fs::perms(0666));
       }
       fs::permissions(s / kFolder, fs::perms(0555));
       return s / kFolder;
     },
     0, "", true},
    {"a record file the player may not write",
     [](const fs::path& s) {
       WriteAllThree(s);
       fs::permissions(s / "qelvtar.spd", fs::perms(0666));
       // qelvtar.spd was opened up first, so this is the one file that can be refused.
       fs::permissions(s / "qelvtar.mov", fs::perms(0444));
       return s;
     },
     EACCES, "qelvtar.mov", true},
    {"a puzzle file the player may only read",
     [](const fs::path& s) {
       WriteAllThree(s);
       for (const char* name : {"qelvtar.spd", "qelvtar.mov"}) {
         fs::permissions(s / name, fs::perms(0666));
       }
       fs::permissions(s / "qelvtar.rnd", fs::perms(0444));
       return s;
     },
     0, "", true},
    {"a puzzle file the player may not read",
     [](const fs::path& s) {
       WriteFile(s / "qelvtar.rnd");
       // 0200 leaves no read bit for anyone. The two record files are missing, which is fine in a
       // writable folder.
       fs::permissions(s / "qelvtar.rnd", fs::perms(0200));
       return s;
     },
     EACCES, "qelvtar.rnd", true},
    {"a folder holding the three files that the player may not enter",
     [](const fs::path& s) {
       fs::create_directory(s / kFolder);
       WriteAllThree(s / kFolder);
       // 0666 lacks the search bit: the names can be listed, but no file inside can be reached.
       // The folder is reported, not the first file in it.
       fs::permissions(s / kFolder, fs::perms(0666));
       return s / kFolder;
     },
     EACCES, "talvorin", true},
    {"a missing folder whose nearest parent the player may not write",
     [](const fs::path& s) {
       fs::create_directory(s / "a");
       // Both "b" and the folder below it are missing, so "b" would have to be made in "a", and
       // "a" is the path named.
       fs::permissions(s / "a", fs::perms(0555));
       return s / "a" / "b" / kFolder;
     },
     EACCES, "a", true},
    {"a missing folder under a folder the player may not enter",
     [](const fs::path& s) {
       fs::create_directory(s / "a");
       // 0700 shuts out everyone but the owner. Looking up a/talvorin then fails with EACCES
       // instead of ENOENT, so the look cannot tell that it is missing and names the whole path.
       fs::permissions(s / "a", fs::perms(0700));
       return s / "a" / kFolder;
     },
     EACCES, "a/talvorin", true},
};

TEST(CheckFolder, NamesWhatTheGameCouldNotUseAndChangesNothing) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    ScratchFolder scratch;
    const fs::path folder = row.prepare(scratch.Path());
    const std::vector<std::string> before = Contents(scratch.Path());
    const int descriptors = OpenDescriptorCount();
    // Declared outside the block so that the result outlives the borrowed identity; the checks
    // below run as the original user again.
    FolderProblem problem;
    {
      AsOrdinaryUser user(row.as_ordinary_user);
      if (user.Failed()) {
        ADD_FAILURE() << "cannot take an ordinary user's identity: " << std::strerror(errno);
        continue;
      }
      problem = CheckFolder(folder, kFiles);
    }
    EXPECT_EQ(problem.error_number, row.error_number)
        << std::strerror(problem.error_number) << " at " << problem.where;
    if (row.error_number != 0) {
      EXPECT_EQ(problem.where, scratch.Path() / row.where);
    }
    EXPECT_EQ(static_cast<bool>(problem), row.error_number != 0);
    EXPECT_EQ(Contents(scratch.Path()), before);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(
             scratch.Path(), fs::directory_options::skip_permission_denied, ignored)) {
      // The iterator enters a folder only when it advances, after this line has opened it up, so
      // folders such as the 0666 one can be walked and then removed by ScratchFolder.
      fs::permissions(entry.path(), fs::perms::all, ignored);
    }
  }
}

}  // namespace
}  // namespace talvorin::testing
