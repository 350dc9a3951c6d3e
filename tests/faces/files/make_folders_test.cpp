// Making the folder of the game's files: every missing parent made with
// mode 0755 under the umask, folders already there left alone, and a file
// or a broken link in the way reported.
#include "faces/files/make_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace talvorin::testing {
namespace {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "talvorin-folders-XXXXXX").string();
    // The X's are replaced in place, so the pattern holds the real path only once this has
    // succeeded.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The umask for one test, given back after it.
class Umask {
 public:
  // umask sets the new mask and returns the old one in a single call. The mask belongs to the
  // whole process, so it must be given back before another test makes files.
  explicit Umask(mode_t mask) : old_(umask(mask)) {}
  ~Umask() { umask(old_); }

 private:
  mode_t old_;
};

// Follows links and drops the file type bits. A path that cannot be read gives 0, a mode no case
// expects, so a folder that was never made fails the comparison.
mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(MakeFolders, MakesEveryMissingParentWithTheModeUnderTheUmask) {
  // The expected mode is 0755 with the mask's bits taken out: 0755 without 027 is 0750. The mask 0
  // shows that 0755 itself is asked for, since 0777 would come through whole.
  struct Case {
    mode_t mask;
    mode_t mode;
  } const cases[] = {{022, 0755}, {077, 0700}, {027, 0750}, {0, 0755}};
  for (const Case& test : cases) {
    // The mask is printed in decimal, so 022 shows as 18.
    SCOPED_TRACE("umask " + std::to_string(test.mask));
    ScratchFolder scratch;
    // 0711 is the result of none of the cases, so a parent whose mode was reset would show.
    fs::permissions(scratch.Path(), fs::perms(0711));
    Umask mask(test.mask);
    fs::path folder = scratch.Path() / "a" / "b" / "talvorin";
    ASSERT_EQ(MakeFolders(folder), 0);
    EXPECT_TRUE(fs::is_directory(folder));
    for (const fs::path& made : {scratch.Path() / "a", scratch.Path() / "a" / "b", folder}) {
      EXPECT_EQ(ModeOf(made), test.mode) << made;
    }
    // The folder that was there keeps its own mode.
    EXPECT_EQ(ModeOf(scratch.Path()), 0711u);
  }
}

TEST(MakeFolders, FoldersAlreadyThereAreFine) {
  ScratchFolder scratch;
  fs::create_directories(scratch.Path() / "there" / "inside");
  fs::permissions(scratch.Path() / "there", fs::perms(0700));
  fs::create_directory_symlink(scratch.Path() / "there", scratch.Path() / "link");
  std::ofstream(scratch.Path() / "there" / "inside" / "qelvtar.mov") << "x";

  const fs::path folders[] = {
      scratch.Path() / "there",
      scratch.Path() / "there" / "inside",
      scratch.Path() / "there" / "inside" / "",  // a slash at the end
      scratch.Path() / "link",                   // a link to a folder
      scratch.Path() / "link" / "new",
      scratch.Path() / "there" / ".." / "there" / "again",
  };
  // The folders share one tree: link/new lands in there/new, and the last path makes there/again
  // after stepping through "..". The checks after the loop show that "there" kept its mode and its
  // file.
  for (const fs::path& folder : folders) {
    SCOPED_TRACE(folder.string());
    EXPECT_EQ(MakeFolders(folder), 0);
    EXPECT_TRUE(fs::is_directory(folder));
  }
  EXPECT_EQ(ModeOf(scratch.Path() / "there"), 0700u);
  EXPECT_EQ(ReadAll(scratch.Path() / "there" / "inside" / "qelvtar.mov"), "x");
}

TEST(MakeFolders, AFileOrABrokenLinkInTheWayIsReported) {
  ScratchFolder scratch;
  std::ofstream(scratch.Path() / "file") << "x";
  // The name is taken but leads nowhere, so making a folder there fails although no folder exists;
  // ENOENT is expected, not success.
  fs::create_symlink(scratch.Path() / "nowhere", scratch.Path() / "broken");
  struct Case {
    fs::path folder;
    int error_number;
  } const cases[] = {
      {scratch.Path() / "file", ENOTDIR},
      {scratch.Path() / "file" / "talvorin", ENOTDIR},
      {scratch.Path() / "broken", ENOENT},
      {fs::path(), ENOENT},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.folder.string());
    EXPECT_EQ(MakeFolders(test.folder), test.error_number);
  }
  // Nothing was made beside the file.
  std::vector<std::string> names;
  // The iterator lists the link itself, so a "nowhere" made through it would appear as a third
  // name.
  for (const auto& entry : fs::directory_iterator(scratch.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"broken", "file"}));
}

TEST(MakeFolders, ARelativeFolderIsMadeUnderTheCurrentOne) {
  ScratchFolder scratch;
  fs::path before = fs::current_path();
  // The current folder belongs to the whole process. It is put back before the checks, so a failed
  // one cannot leave later tests inside a folder that is about to be removed.
  fs::current_path(scratch.Path());
  int made = MakeFolders("games/talvorin");
  fs::current_path(before);
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(fs::is_directory(scratch.Path() / "games" / "talvorin"));
}

}  // namespace
}  // namespace talvorin::testing
