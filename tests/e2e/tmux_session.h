// Runs a program in a detached tmux session of its own and reads its screen
// back: the harness of the end-to-end tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace talvorin::testing {

// Runs a shell command and returns what it printed; throws on failure.
std::string RunCommand(const std::string& command);
// Quotes a text for the shell.
std::string Quote(const std::string& text);

// Polls `ready` until it holds or `limit` passes; returns whether it held.
// The deadline is generous because the machine may be busy: a test waits for
// what it expects to see, never for a fixed time.
bool Eventually(const std::function<bool()>& ready,
                std::chrono::milliseconds limit = std::chrono::seconds(20));

// A fresh temporary directory, removed with everything in it at the end.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TmuxSession {
 public:
  // Starts `command` (run by sh) in a window of the given size. The command
  // finds HOME and XDG_DATA_HOME set to an empty folder of the session's
  // own, so a game it starts never writes to the machine's data folder;
  // the command may set them again.
  TmuxSession(const std::string& command, int columns, int rows);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names (F1, Escape, Up, KP8, Enter) or literal text with `literal`.
  // The keys reach the game at once: tmux's escape-time only holds back an
  // Esc typed on an attached terminal, and no terminal is attached. What can
  // join an Esc to the key after it is the game's own short wait for the rest
  // of a sequence, so a test sends the next key only once the game has shown
  // it took the Esc.
  void SendKeys(const std::vector<std::string>& keys);
  void SendText(const std::string& text);
  // Bytes as the terminal would send them, such as its mouse reports.
  void SendBytes(const std::string& bytes);
  // The screen as text rows, trailing spaces kept.
  std::vector<std::string> Capture();
  // The screen with its colour and attribute escape sequences.
  std::string CaptureWithEscapes();
  // A tmux format string about the pane, e.g. "#{pane_dead_status}".
  std::string Display(const std::string& format);
  void Resize(int columns, int rows);
  // Polls the screen until `ready` holds or `limit` passes; returns whether
  // it held.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& ready,
               std::chrono::milliseconds limit = std::chrono::seconds(20));
  bool WaitForText(const std::string& text,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Polls the screen until it has stood still for a second, and leaves
  // it in `rows`; returns whether it did before `limit`. A page drawn whole
  // reaches the terminal in many writes, and a capture between two of them
  // holds only part of it: a test that keeps a whole page to compare with
  // later takes it from here. `same` says which captures count as the same
  // (a page with a running clock, say); by default they are equal.
  using SameScreen =
      std::function<bool(const std::vector<std::string>&, const std::vector<std::string>&)>;
  bool WaitForStill(std::vector<std::string>& rows, const SameScreen& same = {},
                    std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Appends everything the program writes to the terminal to `file`, from
  // now on and in the order it was written.
  void PipeOutput(const std::filesystem::path& file);
  // The process id of the shell running the command.
  int PanePid();

 private:
  std::string Tmux(const std::string& arguments);
  TemporaryDirectory home_;
  std::string socket_;
};

// The first process id among the children of `pid`, or 0.
int ChildOf(int pid);

// Joins rows into one text for failure messages.
std::string Join(const std::vector<std::string>& rows);

}  // namespace talvorin::testing
