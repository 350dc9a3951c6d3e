// Running a program through posix_spawn, with its output sent to files.
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

// Runs a child process to its end with this process's environment, its descriptors 1 and 2 opened
// onto two files in the folder. The files are read back only after the wait, when the child has
// finished writing, and then deleted.
extern char** environ;

namespace talvorin::testing {

RunResult RunProgram(const TemporaryFolder& folder, const std::string& program,
                     const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of words, which must not change until the spawn is done.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::string out_path = (folder.Path() / "stdout.txt").string();
  std::string err_path = (folder.Path() / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t child = 0;
  RunResult result;
  int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot run " << argv[0];
    // The status is still -1 here, which no finished program can give.
    return result;
  }
  int wait_status = 0;
  // A signal can interrupt the wait, which is then taken up again.
  while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
  }
  // Signal 9 gives 137.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.out = folder.ReadFile("stdout.txt");
  result.err = folder.ReadFile("stderr.txt");
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return result;
}

}  // namespace talvorin::testing
