// The tmux harness: one private tmux server per session.
#include "tests/e2e/tmux_session.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace talvorin::testing {

// Drives a program in a detached tmux session through the tmux command line. Each session method
// builds an argument string, Tmux() adds the session's own socket name, and RunCommand() runs the
// line through the shell and throws if it fails. Text that is to pass the shell unchanged goes
// through Quote() first. The waiting methods all end in Eventually(), which captures the screen
// again on each poll, so a tmux failure during a wait surfaces as an exception and not as a
// timeout.
std::string RunCommand(const std::string& command) {
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run: " + command);
  std::string output;
  std::array<char, 4096> buffer{};
  std::size_t count = 0;
  while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    output.append(buffer.data(), count);
  }
  // A wait status, not a bare exit code: on Linux a command that exits with 1 is reported here as
  // 256.
  int status = pclose(pipe);
  if (status != 0) throw std::runtime_error("failed (" + std::to_string(status) + "): " + command);
  return output;
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote can't be escaped inside single quotes, so close them, add an escaped quote
      // and open them again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

bool Eventually(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Tested before the deadline, so even a zero limit gets one try.
    if (ready()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The poll interval: often enough to see a short-lived screen, seldom
    // enough to leave the busy machine to the game.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TmuxSession::TmuxSession(const std::string& command, int columns, int rows) {
  static std::atomic<int> counter{0};
  // The process id keeps parallel test processes apart, the counter the sessions within one
  // process.
  socket_ = "talvorin-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  std::string home = home_.Path().string();
  // remain-on-exit is set before the command starts: set afterwards, a
  // command that ended at once would take the pane, the session and the
  // server with it, and its last screen with them.
  std::string size = " -x " + std::to_string(columns) + " -y " + std::to_string(rows);
  std::string environment =
      " -e " + Quote("HOME=" + home) + " -e " + Quote("XDG_DATA_HOME=" + home + "/.local/share");
  // The shell turns \; into a plain ; argument, which tmux reads as its own command separator, so
  // one call does all three steps. /dev/null as the configuration keeps the user's tmux settings
  // out.
  Tmux("-f /dev/null start-server \\; set-option -g remain-on-exit on \\; new-session -d -s game" +
       size + environment + " " + Quote(command));
}

// A server that has already gone makes kill-server fail, and that exception must not leave a
// destructor. The home folder is a member, so it is removed only after this body has stopped the
// server.
TmuxSession::~TmuxSession() {
  try {
    Tmux("kill-server");
  } catch (...) {
  }
  // The server leaves its socket behind (also when the game's end ended
  // the server): take it away too.
  const char* folder = std::getenv("TMUX_TMPDIR");
  std::filesystem::path socket_path = std::filesystem::path(folder && *folder ? folder : "/tmp") /
                                      ("tmux-" + std::to_string(getuid())) / socket_;
  std::error_code ignored;
  std::filesystem::remove(socket_path, ignored);
}

std::string TmuxSession::Tmux(const std::string& arguments) {
  return RunCommand("tmux -L " + socket_ + " " + arguments + " 2>&1");
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::string arguments = "send-keys -t game";
  for (const std::string& key : keys) arguments += " " + Quote(key);
  Tmux(arguments);
}

void TmuxSession::SendText(const std::string& text) {
  // With -l the text "Enter" is typed as five letters instead of pressing the key.
  Tmux("send-keys -t game -l " + Quote(text));
}

void TmuxSession::SendBytes(const std::string& bytes) {
  std::string arguments = "send-keys -t game -H";
  char hex[4];
  for (char byte : bytes) {
    // Where char is signed, 0xE7 without the cast would widen to ffffffe7 and be cut to "fff" by
    // the buffer.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
    arguments += std::string(" ") + hex;
  }
  Tmux(arguments);
}

std::vector<std::string> TmuxSession::Capture() {
  std::string text = Tmux("capture-pane -p -N -t game");
  std::vector<std::string> rows;
  std::istringstream stream(text);
  std::string row;
  while (std::getline(stream, row)) rows.push_back(row);
  return rows;
}

std::string TmuxSession::CaptureWithEscapes() {
  return Tmux("capture-pane -p -e -N -t game");
}

std::string TmuxSession::Display(const std::string& format) {
  std::string value = Tmux("display -p -t game " + Quote(format));
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

void TmuxSession::Resize(int columns, int rows) {
  Tmux("resize-window -t game -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

bool TmuxSession::WaitFor(const std::function<bool(const std::vector<std::string>&)>& ready,
                          std::chrono::milliseconds limit) {
  return Eventually([&] { return ready(Capture()); }, limit);
}

bool TmuxSession::WaitForText(const std::string& text, std::chrono::milliseconds limit) {
  return WaitFor(
      [&](const std::vector<std::string>& rows) {
        // Rows are joined with line breaks, so a text that wraps onto the next row is not found.
        return Join(rows).find(text) != std::string::npos;
      },
      limit);
}

bool TmuxSession::WaitForStill(std::vector<std::string>& rows, const SameScreen& same,
                               std::chrono::milliseconds limit) {
  constexpr auto kStill = std::chrono::seconds(1);
  rows = Capture();
  auto since = std::chrono::steady_clock::now();
  return Eventually(
      [&] {
        std::vector<std::string> now = Capture();
        // While captures count as the same, `rows` stays the first of them, so slow changes are
        // measured against that one and can't creep by. A change at 0.4 s restarts the second,
        // making 1.4 s the earliest success.
        if (same ? !same(rows, now) : rows != now) {
          rows = std::move(now);
          since = std::chrono::steady_clock::now();
          return false;
        }
        return std::chrono::steady_clock::now() - since >= kStill;
      },
      limit);
}

void TmuxSession::PipeOutput(const std::filesystem::path& file) {
  // Quoted twice because two shells read it: the inner quotes are for the one tmux starts for cat,
  // the outer for the one that runs tmux.
  Tmux("pipe-pane -o -t game " + Quote("cat >> " + Quote(file.string())));
}

int TmuxSession::PanePid() {
  return std::stoi(Display("#{pane_pid}"));
}

int ChildOf(int pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  int child = 0;
  // Extraction fails if the process has gone or has no children, which gives the 0 below.
  if (children >> child) return child;
  return 0;
}

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "talvorin-e2e-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place, so `pattern` holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string Join(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

}  // namespace talvorin::testing
