// The X server, the child process, screenshots and the cell reader.
#include "tests/window/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/e2e/tmux_session.h"

// Runs a private Xvfb server and a program under test as child processes, and reads back what
// appears on the server's screen. The server comes first: its constructor returns once the display
// number is known, and the other tools reach the screen through its Run. FindGameWindow gives the
// window's place, PictureOnScreen uses it to turn picture pixels into screen pixels, and
// CellReader matches those pixels of a screenshot with glyph shapes to get text. The destructors
// of both process classes end their child and collect its status.
extern char** environ;

namespace talvorin::testing {

namespace {

// In a child just forked from `parent`: dies with the test, so nothing is
// left running if the test itself is killed, even when it was killed
// before the child could ask for that.
void DieWithParent(pid_t parent) {
  // The request outlasts the exec that follows. Linux sends the signal when the thread that forked
  // ends, not only the whole process, so that thread must outlive the child.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // If the parent died before the line above, no signal will come, but the child has a new parent
  // by then and the ids differ. _exit skips the exit handlers and buffered output copied from the
  // test.
  if (getppid() != parent) _exit(126);
}

// No terminal on standard input, as for a game started from a desktop menu.
void NoInput() {
  int fd = open("/dev/null", O_RDONLY);
  if (fd < 0) return;
  dup2(fd, STDIN_FILENO);
  close(fd);
}

// Both outputs share one open file and so one write position, which keeps them from overwriting
// each other. What the file held before is lost.
void QuietOutput(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  dup2(fd, STDOUT_FILENO);
  dup2(fd, STDERR_FILENO);
  close(fd);
}

// "HOME=/root" gives "HOME"; an entry without an equals sign comes back whole.
std::string NameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// Makes a name only and creates no file; the caller removes what it writes there. The process id
// keeps test programs running side by side apart, and the counter keeps calls within one apart:
// talvorin-shot-4321-0.rgb, then talvorin-shot-4321-1.rgb.
std::filesystem::path TemporaryFile(const std::string& extension) {
  static std::atomic<int> counter{0};
  return std::filesystem::temp_directory_path() / ("talvorin-shot-" + std::to_string(getpid()) +
                                                   "-" + std::to_string(counter++) + extension);
}

}  // namespace

// Xvfb picks a free display itself and reports it through a pipe, so several servers can run at
// once without agreeing on numbers.
XvfbServer::XvfbServer() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // Taken before the fork, so that the child compares with the real parent even if that has died
  // already.
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    DieWithParent(parent);
    close(fds[0]);
    QuietOutput("/dev/null");
    const std::string fd = std::to_string(fds[1]);
    // No auto-repeat: on a busy machine xdotool's release of a key can come
    // later than the repeat delay, and the game would see a second press.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", "-noreset", "-r", static_cast<char*>(nullptr));
    // Reached only if Xvfb could not be started. The exit closes the child's end of the pipe,
    // which the parent sees as the end of the data.
    _exit(127);
  }
  // While the parent held this end open, a dead Xvfb would never show as the end of the data, and
  // the loop below would run for its full 30 seconds.
  close(fds[1]);
  // Xvfb writes its display number once it takes connections.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fds[0], POLLIN, 0};
    // Waits at most 100 ms at a time, so that the deadline is looked at even when nothing arrives.
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[32];
    ssize_t count = read(fds[0], buffer, sizeof buffer);
    if (count <= 0) break;
    number.append(buffer, static_cast<std::size_t>(count));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    // The destructor does not run when a constructor throws, so the child has to be ended and
    // collected here.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("Xvfb did not start");
  }
  display_ = ":" + number.substr(0, number.find('\n'));
}

XvfbServer::~XvfbServer() {
  // kill with 0 or a negative number would signal a whole group of processes.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

// The assignment in front sets the display for the first command alone; in a pipeline or list,
// later commands would not get it.
std::string XvfbServer::Run(const std::string& command) const {
  return RunCommand("DISPLAY=" + display_ + " " + command);
}

// Builds the environment and arguments before the fork, so the child need not allocate memory,
// which can hang if another thread held the allocator's lock. The first argument must be a path,
// since execve does not search PATH, and a relative one counts from `directory`, because chdir
// comes first.
ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::filesystem::path& directory,
                           const std::vector<std::string>& environment,
                           const std::vector<std::string>& removed) {
  // Inherited entries under these names are left out, so a given "DISPLAY=:99" replaces an
  // inherited "DISPLAY=:0" instead of standing beside it.
  std::set<std::string> replaced(removed.begin(), removed.end());
  for (const std::string& entry : environment) replaced.insert(NameOf(entry));
  std::vector<std::string> entries;
  for (char** each = environ; *each != nullptr; ++each) {
    if (replaced.count(NameOf(*each)) == 0) entries.emplace_back(*each);
  }
  entries.insert(entries.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  // These pointers lead into the strings of `entries`, which must not grow or change from here to
  // the execve.
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (std::string& argument : args) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string output = (directory / "output.txt").string();

  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    DieWithParent(parent);
    if (chdir(directory.c_str()) != 0) _exit(126);
    NoInput();
    QuietOutput(output.c_str());
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  // Also collects a child that has already ended, so no signal goes to its old process id.
  if (!Running()) return;
  kill(pid_, SIGTERM);
  if (WaitForExit(std::chrono::seconds(5)) < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool ChildProcess::Running() {
  // With no time allowed this is a single look. An exit status is never negative, so -1 can only
  // mean that the child has not been seen to end.
  return WaitForExit(std::chrono::milliseconds(0)) < 0;
}

int ChildProcess::WaitForExit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!status_) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A child ended by SIGTERM gives 128 + 15 = 143, as in a shell. The result is kept because a
      // process can be collected only once; later calls return the stored value.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return *status_;
}

// Three bytes a pixel, row after row: at width 1280, pixel (2, 1) starts at byte (1280 + 2) * 3 =
// 3846. The place must lie inside the picture, as nothing checks it here.
std::uint32_t Screenshot::At(int x, int y) const {
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)) *
                         3;
  return (std::uint32_t{rgb[at]} << 16) | (std::uint32_t{rgb[at + 1]} << 8) | rgb[at + 2];
}

void Screenshot::SavePng(const XvfbServer& server, const std::filesystem::path& path) const {
  const std::filesystem::path raw = TemporaryFile(".rgb");
  {
    // The stream lives in a block of its own, so it is closed and its bytes written out before
    // convert reads the file.
    std::ofstream file(raw, std::ios::binary);
    file.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  }
  std::filesystem::create_directories(path.parent_path());
  server.Run("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
             " -depth 8 rgb:" + Quote(raw.string()) + " png:" + Quote(path.string()));
  std::filesystem::remove(raw);
}

Screenshot TakeScreenshot(const XvfbServer& server) {
  const std::filesystem::path raw = TemporaryFile(".rgb");
  server.Run("import -window root -depth 8 rgb:" + Quote(raw.string()));
  Screenshot shot;
  // The size the server is started with; raw RGB data has no header to read it from.
  shot.width = 1280;
  shot.height = 1024;
  std::ifstream file(raw, std::ios::binary);
  shot.rgb.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  std::filesystem::remove(raw);
  // Catches an import that wrote nothing or another size: 1280 * 1024 * 3 is 3932160 bytes.
  if (shot.rgb.size() != static_cast<std::size_t>(shot.width * shot.height * 3)) {
    throw std::runtime_error("a screenshot of " + std::to_string(shot.rgb.size()) + " bytes");
  }
  return shot;
}

// Tries again until the window is there and measured, for up to 30 seconds, and otherwise returns
// nothing.
std::optional<WindowPlace> FindGameWindow(const XvfbServer& server) {
  std::optional<WindowPlace> found;
  Eventually(
      [&] {
        try {
          // Only once it is mapped: SDL names the window before it maps it,
          // and an unmapped window can neither take the focus nor be seen.
          std::string ids =
              server.Run("xdotool search --onlyvisible --name '^TALVORIN$' 2>/dev/null");
          if (ids.empty()) return false;
          WindowPlace place;
          place.id = ids.substr(0, ids.find('\n'));
          // xwininfo's absolute place: under a window manager xdotool's
          // is off by the frame the manager puts round the window.
          std::istringstream lines(server.Run("xwininfo -id " + place.id));
          for (std::string line; std::getline(lines, line);) {
            // A line "  Width: 960" splits into "  Width" and 960. The leading blanks belong to
            // the name, so the comparisons below need them.
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            const std::string name = line.substr(0, colon);
            const int value = std::atoi(line.substr(colon + 1).c_str());
            if (name == "  Absolute upper-left X") place.x = value;
            if (name == "  Absolute upper-left Y") place.y = value;
            if (name == "  Width") place.width = value;
            if (name == "  Height") place.height = value;
          }
          // No width was read, so the window's place is not known yet and the search starts again.
          if (place.width == 0) return false;
          found = place;
          return true;
        } catch (const std::runtime_error&) {
          return false;
        }
      },
      std::chrono::seconds(30));
  return found;
}

PictureOnScreen::PictureOnScreen(const WindowPlace& place)
    : window(place), area(FourByThreeArea(place.width, place.height)) {}

// The first screen pixel whose picture pixel is `picture_x`: the scale is
// at least one, so it shows that pixel and no other.
int PictureOnScreen::ScreenX(int picture_x) const {
  // Screen pixel x shows picture pixel x * 720 / width, rounded down, so the first one to show a
  // given pixel is found by rounding up. At width 960, picture pixel 1 gives (960 + 719) / 720 =
  // 2; screen pixel 1 would still show pixel 0.
  return window.x + area.left + (picture_x * area.width + kPictureWidth - 1) / kPictureWidth;
}

int PictureOnScreen::ScreenY(int picture_y) const {
  return window.y + area.top + (picture_y * area.height + kPictureHeight - 1) / kPictureHeight;
}

std::uint32_t PictureOnScreen::At(const Screenshot& shot, int picture_x, int picture_y) const {
  return shot.At(ScreenX(picture_x), ScreenY(picture_y));
}

CellReader::CellReader(const GlyphTable& glyphs) {
  // ASCII first, so that a shape two codes share reads as the plain one.
  for (int code = 32; code < 127; ++code) codes_.emplace(glyphs.rows[code], code);
  // emplace keeps an entry that is already there, so the codes from the first loop stay. Codes 0
  // and 255 are never read back.
  for (int code = 1; code < 255; ++code) codes_.emplace(glyphs.rows[code], code);
}

std::vector<std::string> CellReader::Read(const Screenshot& shot, const PictureOnScreen& place,
                                          int columns) const {
  // With 40 columns each dot is two picture pixels wide, so reading every second pixel gives the
  // same grid as with 80. Column 3 then starts at 3 * 9 * 2 = 54.
  const int widen = columns == 40 ? 2 : 1;
  std::vector<std::string> rows;
  for (int row = 0; row < kRows; ++row) {
    std::string text;
    for (int column = 0; column < columns; ++column) {
      const int x0 = column * kCellWidth * widen;
      const int y0 = row * kCellHeight;
      std::uint32_t dots[kGlyphHeight][kCellWidth];
      std::set<std::uint32_t> colours;
      for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
          dots[y][x] = place.At(shot, x0 + x * widen, y0 + y);
          // The ninth column is left out of the count and checked separately below, since it is no
          // part of the glyph's bitmap.
          if (x < kGlyphWidth) colours.insert(dots[y][x]);
        }
      }
      if (colours.size() == 1) {
        // One colour shows no shape: black reads as a blank and any other colour as a full block,
        // even if it is only the background of a space.
        text += *colours.begin() == 0 ? ' ' : '\xDB';
        continue;
      }
      int code = '?';
      if (colours.size() == 2) {
        bool settled = false;
        // Which colour is the ink cannot be told from the dots, so each is tried with the other as
        // paper. The set is sorted and holds two, so its first and last are the pair.
        for (std::uint32_t ink : colours) {
          const std::uint32_t paper =
              ink == *colours.begin() ? *colours.rbegin() : *colours.begin();
          std::array<std::uint8_t, kGlyphHeight> bitmap{};
          for (int y = 0; y < kGlyphHeight; ++y) {
            for (int x = 0; x < kGlyphWidth; ++x) {
              // The leftmost dot is the highest bit: ink at dots 0 and 7 alone gives 0x81.
              if (dots[y][x] == ink) bitmap[y] |= static_cast<std::uint8_t>(0x80 >> x);
            }
          }
          auto match = codes_.find(bitmap);
          if (match == codes_.end()) continue;
          bool ninth_fits = true;
          for (int y = 0; y < kGlyphHeight; ++y) {
            // Some codes repeat their eighth dot in the ninth column; for the others the ninth
            // must be paper.
            const bool inked = RepeatsEighthColumn(match->second) && (bitmap[y] & 1) != 0;
            ninth_fits = ninth_fits && dots[y][kGlyphWidth] == (inked ? ink : paper);
          }
          // A shape and its inverse can both be glyphs. A match whose ninth column fits replaces
          // an earlier one; a match that does not fit counts only while none has fitted.
          if (!settled || ninth_fits) code = match->second;
          settled = settled || ninth_fits;
        }
      }
      text += static_cast<char>(code);
    }
    // One byte for each cell, the character's code and not UTF-8, with '?' where no glyph matched.
    rows.push_back(text);
  }
  return rows;
}

}  // namespace talvorin::testing
