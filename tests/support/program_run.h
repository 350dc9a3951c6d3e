// A program of the build run as a player would run it from a shell: its
// exit status and what it wrote on standard output and standard error.
#pragma once

#include <string>
#include <vector>

#include "tests/support/game_fixture.h"

namespace talvorin::testing {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `arguments`, its output captured in files of `folder`
// that are gone again afterwards. A program ended by a signal has the
// status 128 + the signal, as the shell reports it.
RunResult RunProgram(const TemporaryFolder& folder, const std::string& program,
                     const std::vector<std::string>& arguments);

}  // namespace talvorin::testing
