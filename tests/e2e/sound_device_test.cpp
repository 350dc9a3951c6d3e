// The game in a real terminal with a sound device that blocks: SDL's disk
// driver writing to a FIFO that nobody reads. The game must start, play in
// silence and end by Esc all the same.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/game_run.h"
#include "tests/e2e/tmux_session.h"

namespace talvorin::testing {
namespace {

// The game's own folders, and the disk driver pointed at a FIFO in its
// directory ($PWD is the game's directory when the shell expands it).
const char kEnvironment[] =
    "HOME=\"$PWD/home\" XDG_DATA_HOME=\"$PWD/data\" SDL_AUDIODRIVER=disk "
    "SDL_DISKAUDIOFILE=\"$PWD/speaker.fifo\"";

// Holds a FIFO's reading end open, unread, after filling it: the next write
// to it blocks.
class FullFifo {
 public:
  ~FullFifo() {
    if (filler_ >= 0) close(filler_);
    if (reader_ >= 0) close(reader_);
  }
  bool Fill(const std::filesystem::path& path) {
    reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader_ < 0) return false;
    filler_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (filler_ < 0) return false;
    const std::vector<char> block(4096);
    while (write(filler_, block.data(), block.size()) > 0) {
    }
    return errno == EAGAIN;
  }

 private:
  int reader_ = -1;
  int filler_ = -1;
};

TEST(SoundDevice, AGameWithABlockingDeviceStartsPlaysAndEndsByEsc) {
  const struct {
    const char* name;
    bool full;  // opening succeeds, then writing and closing block
  } kCases[] = {
      {"a FIFO nobody opens for reading: opening the device blocks", false},
      {"a full FIFO nobody reads: writing and closing block", true},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    FullFifo fifo;
    bool prepared = false;
    GameRun run(80, 25, "echo STATUS=$status; sleep 60", kEnvironment,
                {{"qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars")}},
                [&](const std::filesystem::path& directory) {
                  std::filesystem::create_directory(directory / "home");
                  std::filesystem::create_directory(directory / "data");
                  const std::filesystem::path path = directory / "speaker.fifo";
                  prepared = mkfifo(path.c_str(), 0600) == 0 && (!test.full || fifo.Fill(path));
                });
    ASSERT_TRUE(prepared);
    TmuxSession& session = *run.session;
    // Each case goes on to the next when it fails, so that all are seen.
    try {
      ReachStartPrompt(session);
    } catch (const std::exception& failure) {
      ADD_FAILURE() << failure.what();
      continue;
    }
    // F7 plays the clue's and the frame's tones before the first move.
    session.SendKeys({"F7"});
    if (!session.WaitForText("E a r t h   o r   M a r s")) {
      ADD_FAILURE() << "no clue after F7:\n" << Join(session.Capture());
      continue;
    }
    session.SendKeys({"Escape"});
    EXPECT_TRUE(session.WaitForText("STATUS=0")) << Join(session.Capture());
    EXPECT_EQ(session.Display("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
    EXPECT_EQ(run.SanitizerReports(), "");
  }
}

}  // namespace
}  // namespace talvorin::testing
