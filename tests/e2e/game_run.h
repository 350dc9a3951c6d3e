// Starting the real game in tmux for the end-to-end tests: its own
// directory, a UTF-8 locale, silent audio and sanitizer reports kept in files.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace talvorin::testing {

struct GameRun {
  TemporaryDirectory directory;
  std::unique_ptr<TmuxSession> session;

  using Files = std::vector<std::pair<std::string, std::string>>;

  // Runs the game in `directory`, holding `files` first; `after` runs in the
  // same shell when the game has ended (its exit status is in $status).
  GameRun(int columns, int rows, const std::string& after = "",
          const std::string& environment = "", const Files& files = {});
  // Sanitizer reports the game wrote, if any.
  std::string SanitizerReports() const;
};

}  // namespace talvorin::testing
