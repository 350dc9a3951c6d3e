// Tests of the continue note: SIGCONT while installed leaves one note, which
// the first look takes away; a real stop and continue leaves it too; and
// the action before is back once the object is gone.
#include "faces/signals/continue_signal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace talvorin {
namespace {

volatile std::sig_atomic_t earlier_handler_calls = 0;
void EarlierHandler(int) {
  earlier_handler_calls = earlier_handler_calls + 1;
}

struct sigaction ActionOf(int signal_number) {
  struct sigaction action {};
  sigaction(signal_number, nullptr, &action);
  return action;
}

class ContinueSignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ActionOf(SIGCONT);
    struct sigaction earlier {};
    earlier.sa_handler = EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    sigaction(SIGCONT, &earlier, nullptr);
    earlier_handler_calls = 0;
  }
  void TearDown() override { sigaction(SIGCONT, &saved_, nullptr); }

 private:
  struct sigaction saved_ {};
};

TEST_F(ContinueSignalTest, ASignalLeavesOneNoteThatTheFirstLookTakes) {
  ContinueSignal continued;
  EXPECT_FALSE(continued.TakeNote());
  ASSERT_EQ(raise(SIGCONT), 0);
  ASSERT_EQ(raise(SIGCONT), 0);
  EXPECT_TRUE(continued.TakeNote());
  EXPECT_FALSE(continued.TakeNote());
  ASSERT_EQ(raise(SIGCONT), 0);
  EXPECT_TRUE(continued.TakeNote());
  // The note is the handler's own: the earlier one is not called meanwhile.
  EXPECT_EQ(earlier_handler_calls, 0);
}

TEST_F(ContinueSignalTest, AStopAndContinueLeavesTheNote) {
  // A child of its own is stopped and continued, and reports through its
  // exit status whether it found the note.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ContinueSignal continued;
    raise(SIGSTOP);
    _exit(continued.TakeNote() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  ASSERT_EQ(kill(child, SIGCONT), 0);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ContinueSignalTest, TheEarlierActionIsBackAfterwardsAndTheHandlerRestarts) {
  struct sigaction before = ActionOf(SIGCONT);
  {
    ContinueSignal continued;
    struct sigaction during = ActionOf(SIGCONT);
    EXPECT_NE(during.sa_handler, before.sa_handler);
    // Only a note: a call in another thread need not fail for it.
    EXPECT_NE(during.sa_flags & SA_RESTART, 0);
  }
  EXPECT_EQ(ActionOf(SIGCONT).sa_handler, before.sa_handler);
  ASSERT_EQ(raise(SIGCONT), 0);
  EXPECT_EQ(earlier_handler_calls, 1);
}

TEST_F(ContinueSignalTest, OnlyOneAtATimeAndANewOneStartsWithoutANote) {
  {
    ContinueSignal first;
    EXPECT_THROW(ContinueSignal second, std::logic_error);
    ASSERT_EQ(raise(SIGCONT), 0);
    EXPECT_TRUE(first.TakeNote());
    ASSERT_EQ(raise(SIGCONT), 0);
  }
  ContinueSignal again;
  EXPECT_FALSE(again.TakeNote());
}

}  // namespace
}  // namespace talvorin
