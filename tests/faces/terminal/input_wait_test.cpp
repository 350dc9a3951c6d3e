// Tests of the terminal face's sleep: it asks the system for exactly the
// time left to its deadline (none for an endless wait, nothing for one
// already past) in a single call, whatever woke it before; the signals the
// face acts on are held back outside the sleep, in later threads too, and a
// signal raised before an endless sleep or sent while it sleeps wakes it;
// input, a deadline and an input that went away each end it for what they
// are.
#include "faces/terminal/input_wait.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/console_face.h"
#include "faces/signals/continue_signal.h"
#include "faces/signals/fatal_signals.h"

namespace talvorin {
namespace {

using Clock = InputWait::Clock;
using namespace std::chrono_literals;

// The fake system: a clock that moves only when told, and a sleep that
// records what it was asked and returns at once, as a signal would wake it
// after `sleep_takes`.
Clock::time_point fake_now{};
Clock::duration sleep_takes{};
struct Asked {
  std::optional<std::chrono::nanoseconds> timeout;
  sigset_t let_through;
};
std::vector<Asked> asked;

Clock::time_point FakeNow() {
  return fake_now;
}

int FakeSleep(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  EXPECT_EQ(count, 1u);
  fds[0].revents = 0;
  Asked call{};
  if (timeout != nullptr) {
    call.timeout =
        std::chrono::seconds(timeout->tv_sec) + std::chrono::nanoseconds(timeout->tv_nsec);
  }
  call.let_through = *mask;
  asked.push_back(call);
  fake_now += sleep_takes;
  errno = EINTR;
  return -1;
}

constexpr WaitCalls kFake{FakeSleep, FakeNow};

class FakeWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_now = Clock::time_point{} + 1000h;
    sleep_takes = Clock::duration{};
    asked.clear();
  }
};

TEST_F(FakeWaitTest, EachSleepAsksForTheTimeLeftToItsDeadline) {
  const struct {
    const char* name;
    double wait_seconds;
    Clock::duration passed_before;  // in earlier wakes of the same wait
    std::optional<std::chrono::nanoseconds> want;
  } kCases[] = {
      {"a key wait with no end", kWaitForKey, 0s, std::nullopt},
      {"a key wait with no end, after wakes", kWaitForKey, 3s, std::nullopt},
      {"a quarter second", 0.25, 0s, 250ms},
      {"past the second of a clock step", 2.5, 0s, 2500ms},
      {"what is left after an early wake", 0.25, 100ms, 150ms},
      {"a long wait after an early wake", 600.0, 1s, 599s},
      {"zero only looks", 0.0, 0s, 0ns},
      {"less than zero only looks", -3.0, 0s, 0ns},
      {"a deadline passed meanwhile only looks", 0.25, 300ms, 0ns},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    InputWait wait(-1, kFake);
    const InputWait::Deadline until = wait.After(c.wait_seconds);
    fake_now += c.passed_before;
    EXPECT_EQ(wait.Sleep(until), InputWait::Woken::kSignal);
    ASSERT_EQ(asked.size(), 1u);
    if (!c.want) {
      EXPECT_FALSE(asked[0].timeout.has_value()) << asked[0].timeout->count() << " ns";
    } else {
      ASSERT_TRUE(asked[0].timeout.has_value());
      EXPECT_EQ(asked[0].timeout->count(), c.want->count());
    }
  }
}

TEST_F(FakeWaitTest, ADeadlinePassesOnlyWhenItsTimeHasCome) {
  InputWait wait(-1, kFake);
  EXPECT_FALSE(wait.Passed(wait.After(kWaitForKey)));
  const InputWait::Deadline soon = wait.After(0.5);
  EXPECT_FALSE(wait.Passed(soon));
  fake_now += 499ms;
  EXPECT_FALSE(wait.Passed(soon));
  fake_now += 1ms;
  EXPECT_TRUE(wait.Passed(soon));
  EXPECT_TRUE(wait.Passed(wait.After(0)));
  fake_now += 10000h;
  EXPECT_FALSE(wait.Passed(wait.After(kWaitForKey)));
}

// The signals the face acts on, and some it leaves alone.
struct HeldCase {
  int number;
  const char* name;
  bool held;
};
std::vector<HeldCase> HeldCases() {
  return {{SIGTERM, "SIGTERM", true},   {SIGINT, "SIGINT", true},
          {SIGHUP, "SIGHUP", true},     {SIGPIPE, "SIGPIPE", true},
          {SIGUSR1, "SIGUSR1", true},   {SIGRTMIN, "SIGRTMIN", true},
          {SIGRTMAX, "SIGRTMAX", true}, {SIGCONT, "SIGCONT", true},
          {SIGWINCH, "SIGWINCH", true}, {SIGTSTP, "SIGTSTP (the suspend key's)", false},
          {SIGCHLD, "SIGCHLD", false},  {SIGSEGV, "SIGSEGV (a fault)", false}};
}

sigset_t CurrentMask() {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return mask;
}

TEST_F(FakeWaitTest, TheSignalsAreHeldBackOutsideTheSleepOnlyAndInLaterThreads) {
  const sigset_t outside = CurrentMask();
  {
    InputWait wait(-1, kFake);
    wait.Sleep(wait.After(0));
    ASSERT_EQ(asked.size(), 1u);
    const sigset_t held = CurrentMask();
    sigset_t in_thread;
    std::thread later([&] { in_thread = CurrentMask(); });
    later.join();
    for (const HeldCase& c : HeldCases()) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(sigismember(&held, c.number) == 1, c.held);
      EXPECT_EQ(sigismember(&in_thread, c.number) == 1, c.held);
      // The sleep lets through whatever was let through before.
      EXPECT_EQ(sigismember(&asked[0].let_through, c.number), sigismember(&outside, c.number));
    }
  }
  const sigset_t after = CurrentMask();
  for (const HeldCase& c : HeldCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sigismember(&after, c.number), sigismember(&outside, c.number));
  }
}

// The real sleep on a pipe.
class RealWaitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(ends_), 0); }
  void TearDown() override {
    if (ends_[0] >= 0) close(ends_[0]);
    if (ends_[1] >= 0) close(ends_[1]);
  }
  int ends_[2] = {-1, -1};
};

volatile std::sig_atomic_t resized = 0;
void NoteResize(int) {
  resized = 1;
}

// Sets a handler for one test and puts the earlier one back.
class HandlerFor {
 public:
  HandlerFor(int number, void (*handler)(int)) : number_(number) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, &before_);
  }
  ~HandlerFor() { sigaction(number_, &before_, nullptr); }
  HandlerFor(const HandlerFor&) = delete;
  HandlerFor& operator=(const HandlerFor&) = delete;

 private:
  int number_;
  struct sigaction before_ {};
};

TEST_F(RealWaitTest, ASignalRaisedBeforeAnEndlessSleepWakesIt) {
  HandlerFor resize(SIGWINCH, NoteResize);
  for (int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGRTMIN + 2}) {
    SCOPED_TRACE(number);
    FatalSignals signals;
    ContinueSignal continued;
    InputWait wait(ends_[0]);
    ASSERT_EQ(raise(number), 0);
    // Held back: nothing has noted it yet (else the sleep below would
    // never end).
    ASSERT_EQ(signals.PendingSignal(), 0);
    EXPECT_EQ(wait.Sleep(wait.After(kWaitForKey)), InputWait::Woken::kSignal);
    EXPECT_EQ(signals.PendingSignal(), number);
  }
  {
    FatalSignals signals;
    ContinueSignal continued;
    InputWait wait(ends_[0]);
    ASSERT_EQ(raise(SIGCONT), 0);
    ASSERT_FALSE(continued.TakeNote());
    EXPECT_EQ(wait.Sleep(wait.After(kWaitForKey)), InputWait::Woken::kSignal);
    EXPECT_TRUE(continued.TakeNote());
    resized = 0;
    ASSERT_EQ(raise(SIGWINCH), 0);
    ASSERT_EQ(resized, 0);
    EXPECT_EQ(wait.Sleep(wait.After(kWaitForKey)), InputWait::Woken::kSignal);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(signals.PendingSignal(), 0);
  }
}

// Whether the thread `thread_id` of this process is inside ppoll now.
bool InPpoll(pid_t thread_id) {
  std::ifstream file("/proc/self/task/" + std::to_string(thread_id) + "/syscall");
  long number = -1;
  file >> number;
  return number == SYS_ppoll;
}

TEST_F(RealWaitTest, ASignalSentToTheProcessWhileItSleepsWakesIt) {
  FatalSignals signals;
  InputWait wait(ends_[0]);
  const pid_t sleeper = static_cast<pid_t>(syscall(SYS_gettid));
  std::atomic<bool> woken{false};
  // Started after the wait holds the signals back, the sender holds them
  // back too: the signal, sent to the whole process, can only be taken by
  // the sleep. If nothing ends the sleep, the byte written at the deadline
  // does, and the checks below fail.
  std::thread sender([&] {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!InPpoll(sleeper) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    kill(getpid(), SIGUSR2);
    while (!woken && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    if (!woken) (void)!write(ends_[1], "x", 1);
  });
  const InputWait::Woken woke = wait.Sleep(wait.After(kWaitForKey));
  woken = true;
  sender.join();
  EXPECT_EQ(woke, InputWait::Woken::kSignal);
  EXPECT_EQ(signals.PendingSignal(), SIGUSR2);
}

TEST_F(RealWaitTest, InputADeadlineAndALostInputEachEndTheSleep) {
  InputWait wait(ends_[0]);
  EXPECT_EQ(wait.Sleep(wait.After(0)), InputWait::Woken::kTimeUp);
  EXPECT_EQ(wait.Sleep(wait.After(0.001)), InputWait::Woken::kTimeUp);
  ASSERT_EQ(write(ends_[1], "k", 1), 1);
  EXPECT_EQ(wait.Sleep(wait.After(kWaitForKey)), InputWait::Woken::kInput);
  char byte = 0;
  ASSERT_EQ(read(ends_[0], &byte, 1), 1);
  close(ends_[1]);
  ends_[1] = -1;
  EXPECT_EQ(wait.Sleep(wait.After(kWaitForKey)), InputWait::Woken::kLost);
}

}  // namespace
}  // namespace talvorin
