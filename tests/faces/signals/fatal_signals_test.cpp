// Tests of the fatal signals: while installed, each one is only noted (the
// test process lives on), wakes a blocking read and a waiter on the wake
// descriptor; the first one is kept; one ignored before stays ignored; the
// file-size signal is ignored; other signals are left alone; and whatever
// was in place before, a handler, the default or "ignore", is back once the
// object is gone.
#include "faces/signals/fatal_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace talvorin {
namespace {

struct NamedSignal {
  int number;
  std::string name;
};

// The signals that end the game: every one whose default action ends the
// process and that comes from outside it rather than from a fault of its
// own. Written out here so that a change to the set shows up as a failing
// test.
std::vector<NamedSignal> EndingSignals() {
  std::vector<NamedSignal> signals = {
      {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"}, {SIGTERM, "SIGTERM"},
      {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},     {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
      {SIGXCPU, "SIGXCPU"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGPOLL, "SIGPOLL"},
      {SIGPWR, "SIGPWR"},   {SIGSTKFLT, "SIGSTKFLT"}};
  for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) {
    signals.push_back({n, "SIGRTMIN+" + std::to_string(n - SIGRTMIN)});
  }
  return signals;
}

// Signals the game leaves to their usual actions: the terminal's suspend,
// continue and resize among them.
constexpr NamedSignal kLeftAlone[] = {
    {SIGTSTP, "SIGTSTP"},   {SIGCONT, "SIGCONT"}, {SIGTTIN, "SIGTTIN"}, {SIGTTOU, "SIGTTOU"},
    {SIGWINCH, "SIGWINCH"}, {SIGCHLD, "SIGCHLD"}, {SIGURG, "SIGURG"}};

volatile std::sig_atomic_t earlier_handler_calls = 0;
void EarlierHandler(int) {
  earlier_handler_calls = earlier_handler_calls + 1;
}

struct sigaction ActionOf(int signal_number) {
  struct sigaction action {};
  sigaction(signal_number, nullptr, &action);
  return action;
}

void SetHandler(int signal_number, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

// Every signal a test touches starts at its default action and gets back
// what the test process had, so the tests do not depend on each other.
class FatalSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const NamedSignal& s : EndingSignals()) StartAtDefault(s.number);
    for (const NamedSignal& s : kLeftAlone) StartAtDefault(s.number);
    StartAtDefault(SIGXFSZ);
    earlier_handler_calls = 0;
  }
  void TearDown() override {
    for (const auto& [number, action] : saved_) sigaction(number, &action, nullptr);
  }

 private:
  void StartAtDefault(int signal_number) {
    saved_.push_back({signal_number, ActionOf(signal_number)});
    SetHandler(signal_number, SIG_DFL);
  }

  std::vector<std::pair<int, struct sigaction>> saved_;
};

TEST_F(FatalSignalsTest, EachIsNotedAndDoesNotEndTheProcess) {
  for (const NamedSignal& s : EndingSignals()) {
    SCOPED_TRACE(s.name);
    FatalSignals signals;
    EXPECT_FALSE(signals.Pending());
    EXPECT_EQ(signals.PendingSignal(), 0);
    ASSERT_EQ(raise(s.number), 0);
    EXPECT_TRUE(signals.Pending());
    EXPECT_EQ(signals.PendingSignal(), s.number);
  }
}

TEST_F(FatalSignalsTest, TheFirstSignalIsKept) {
  FatalSignals signals;
  ASSERT_EQ(raise(SIGTERM), 0);
  ASSERT_EQ(raise(SIGINT), 0);
  ASSERT_EQ(raise(SIGHUP), 0);
  EXPECT_EQ(signals.PendingSignal(), SIGTERM);
}

TEST_F(FatalSignalsTest, InstallingClearsAnEarlierNote) {
  {
    FatalSignals first;
    ASSERT_EQ(raise(SIGQUIT), 0);
    ASSERT_TRUE(first.Pending());
  }
  FatalSignals second;
  EXPECT_FALSE(second.Pending());
  EXPECT_EQ(second.PendingSignal(), 0);
}

TEST_F(FatalSignalsTest, OnlyTheEndingSignalsAreCaught) {
  FatalSignals signals;
  for (const NamedSignal& s : EndingSignals()) {
    SCOPED_TRACE(s.name);
    struct sigaction action = ActionOf(s.number);
    EXPECT_NE(action.sa_handler, SIG_DFL);
    EXPECT_NE(action.sa_handler, SIG_IGN);
    // A restarted read or wait would sleep on through the signal.
    EXPECT_EQ(action.sa_flags & SA_RESTART, 0);
  }
  for (const NamedSignal& s : kLeftAlone) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(ActionOf(s.number).sa_handler, SIG_DFL);
  }
}

TEST_F(FatalSignalsTest, ASignalWakesABlockingRead) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  FatalSignals signals;
  const pthread_t reader = pthread_self();
  std::atomic<bool> woken{false};
  // The signal is sent again and again, since one sent before the read
  // begins only leaves the note. If no signal ends the read, the byte
  // written at the deadline does, and the checks below fail.
  std::thread sender([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!woken && std::chrono::steady_clock::now() < deadline) {
      pthread_kill(reader, SIGTERM);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!woken) (void)!write(pipe_ends[1], "x", 1);
  });
  char byte = 0;
  ssize_t got = read(pipe_ends[0], &byte, 1);
  int error = errno;
  woken = true;
  sender.join();
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  EXPECT_EQ(got, -1);
  EXPECT_EQ(error, EINTR);
  EXPECT_EQ(signals.PendingSignal(), SIGTERM);
}

TEST_F(FatalSignalsTest, ASignalWakesAWaiterOnTheWakeDescriptorThatNoSignalInterrupts) {
  FatalSignals signals;
  const int descriptor = signals.WakeDescriptor();
  ASSERT_GE(descriptor, 0);
  pollfd look{descriptor, POLLIN, 0};
  EXPECT_EQ(poll(&look, 1, 0), 0) << "readable before any signal";

  // The waiter blocks every signal, so only the descriptor can end its
  // wait; the 30 seconds are the limit for a descriptor that never wakes.
  std::atomic<bool> waiting{false};
  int woke = -1;
  short events = 0;
  std::thread waiter([&] {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    pollfd wait{descriptor, POLLIN, 0};
    waiting = true;
    woke = poll(&wait, 1, 30000);
    events = wait.revents;
  });
  while (!waiting) std::this_thread::yield();
  ASSERT_EQ(raise(SIGTERM), 0);
  waiter.join();
  EXPECT_EQ(woke, 1);
  EXPECT_NE(events & POLLIN, 0);
  EXPECT_EQ(signals.PendingSignal(), SIGTERM);
  // It stays readable for every later waiter.
  EXPECT_EQ(poll(&look, 1, 0), 1);
}

TEST_F(FatalSignalsTest, TheEarlierActionsAreBackAfterwards) {
  const struct {
    NamedSignal signal;
    void (*handler)(int);
    int flags;
  } kCases[] = {
      {{SIGINT, "SIGINT with a handler that restarts"}, EarlierHandler, SA_RESTART},
      {{SIGTERM, "SIGTERM with a plain handler"}, EarlierHandler, 0},
      {{SIGHUP, "SIGHUP ignored"}, SIG_IGN, 0},
      {{SIGQUIT, "SIGQUIT at its default"}, SIG_DFL, 0},
      {{SIGUSR1, "SIGUSR1 at its default"}, SIG_DFL, 0},
      {{SIGPIPE, "SIGPIPE ignored"}, SIG_IGN, 0},
      {{SIGXFSZ, "SIGXFSZ with a handler"}, EarlierHandler, 0},
  };
  std::vector<struct sigaction> before;
  for (const auto& c : kCases) {
    SetHandler(c.signal.number, c.handler, c.flags);
    before.push_back(ActionOf(c.signal.number));
  }
  { FatalSignals signals; }
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(kCases[i].signal.name);
    struct sigaction after = ActionOf(kCases[i].signal.number);
    EXPECT_EQ(after.sa_handler, before[i].sa_handler);
    EXPECT_EQ(after.sa_flags, before[i].sa_flags);
  }
  // The earlier handler really runs again.
  ASSERT_EQ(raise(SIGINT), 0);
  ASSERT_EQ(raise(SIGTERM), 0);
  ASSERT_EQ(raise(SIGXFSZ), 0);
  EXPECT_EQ(earlier_handler_calls, 3);
}

TEST_F(FatalSignalsTest, ASignalIgnoredBeforeStaysIgnored) {
  // As nohup or a shell's background job hands them over: the player asked
  // for these not to end the program.
  for (const NamedSignal& s : EndingSignals()) {
    SCOPED_TRACE(s.name);
    SetHandler(s.number, SIG_IGN);
    {
      FatalSignals signals;
      EXPECT_EQ(ActionOf(s.number).sa_handler, SIG_IGN);
      // Ignored, so this neither ends the test process nor leaves a note.
      ASSERT_EQ(raise(s.number), 0);
      EXPECT_FALSE(signals.Pending());
    }
    EXPECT_EQ(ActionOf(s.number).sa_handler, SIG_IGN);
  }
}

TEST_F(FatalSignalsTest, TheFileSizeSignalIsIgnoredWhileInstalled) {
  // A write past the file-size limit then fails with EFBIG like any failed
  // write, rather than ending the program with its temporary file left.
  {
    FatalSignals signals;
    EXPECT_EQ(ActionOf(SIGXFSZ).sa_handler, SIG_IGN);
    ASSERT_EQ(raise(SIGXFSZ), 0);
    EXPECT_FALSE(signals.Pending());
  }
  EXPECT_EQ(ActionOf(SIGXFSZ).sa_handler, SIG_DFL);
}

TEST_F(FatalSignalsTest, OnlyOneAtATime) {
  {
    FatalSignals first;
    EXPECT_THROW(FatalSignals second, std::logic_error);
    // The refused one changed nothing: the first still notes signals.
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_EQ(first.PendingSignal(), SIGINT);
  }
  FatalSignals again;
  EXPECT_FALSE(again.Pending());
}

}  // namespace
}  // namespace talvorin
