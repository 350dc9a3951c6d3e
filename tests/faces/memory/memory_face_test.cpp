// Tests of the in-memory face through the text console: scripted keys and
// their timing, flushing, the sound log, the test clock (ticks, midnight,
// time of day) and the end of a script, which must end any waiting loop.
#include "faces/memory/memory_face.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "console/record_files.h"
#include "console/text_console.h"
#include "tests/support/folder_files.h"

namespace talvorin {
namespace {

// One tick is about 0.055 s: the cases below put 10:00:00, which is 36000 s, at tick 655200, so a
// second holds 18.2 ticks and never a whole number of them.
constexpr double kTick = 1 / kTicksPerSecond;
// Ten in the morning, in seconds since midnight. It falls exactly on a tick, so a test that needs
// a start between ticks adds an offset of its own.
constexpr double kStart = 10 * 3600.0;

// A fresh directory for the record files, removed with everything in it.
struct TemporaryDirectory {
  TemporaryDirectory() {
    // mkdtemp writes the chosen name over the six X's in place, so the pattern must be a writable
    // string that ends in them.
    std::string pattern = (std::filesystem::temp_directory_path() / "memory-face-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      // A constructor cannot use the ASSERT macros, which return from the function. The failure is
      // recorded and path stays empty, which tells the destructor that there is nothing to remove.
      ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
      return;
    }
    path = pattern;
  }
  ~TemporaryDirectory() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
  std::filesystem::path path;
};

// Inside talvorin the plain name testing means talvorin::testing, where FolderRecordFiles lives,
// so GoogleTest's own namespace needs the leading colons.
class MemoryFaceTest : public ::testing::Test {
 protected:
  // A key and the clock time it was read at.
  struct Arrival {
    KeyText key;
    double at;
  };

  // Reads keys the way a waiting game does until the script ends.
  std::vector<Arrival> ReadUntilTheEnd() {
    std::vector<Arrival> arrivals;
    try {
      // The loop has no exit of its own: ScriptEnded, thrown out of ReadKey, is what ends it. An
      // empty key means that a poll ran out without one, so it is skipped and the reading goes on.
      for (;;) {
        KeyText key = console_.ReadKey();
        if (!key.empty()) arrivals.push_back(Arrival{key, face_.Now()});
      }
    } catch (const ScriptEnded&) {
    }
    return arrivals;
  }

  std::vector<KeyText> KeysOf(const std::vector<Arrival>& arrivals) {
    std::vector<KeyText> keys;
    for (const Arrival& arrival : arrivals) keys.push_back(arrival.key);
    return keys;
  }

  // Members are built in this order and destroyed in reverse. The record files need the
  // directory's path, and the console needs the face, the screen and the files, so a new order
  // here would hand out members not yet built. The directory is removed last.
  TemporaryDirectory directory_;
  testing::FolderRecordFiles files_{directory_.path};
  ScreenModel screen_;
  MemoryFace face_{kStart};
  TextConsole console_{face_, screen_, files_};
};

TEST_F(MemoryFaceTest, ScriptedKeysArriveInOrderAtTheirTimes) {
  face_.Type("a");
  // Wait here writes a gap into the script and leaves the clock alone. The gaps add up: b and c
  // share 0.5 s, and the arrow key comes at 0.5 + 2 = 2.5 s.
  face_.Wait(0.5);
  face_.TypeAll({"b", "c"});
  face_.Wait(2);
  face_.Type(ExtendedKey(Scan::Up));
  std::vector<Arrival> arrivals = ReadUntilTheEnd();
  ASSERT_EQ(KeysOf(arrivals), (std::vector<KeyText>{"a", "b", "c", ExtendedKey(Scan::Up)}));
  const double kWant[] = {kStart, kStart + 0.5, kStart + 0.5, kStart + 2.5};
  // The ASSERT above has fixed the count at four, so the index stays within kWant.
  for (std::size_t i = 0; i < arrivals.size(); ++i) {
    EXPECT_NEAR(arrivals[i].at, kWant[i], 1e-9) << "key " << i;
  }
}

TEST_F(MemoryFaceTest, AnIdlePollLetsWholeTicksPassUpToItsWaitOrTheNextKey) {
  // A wait is rounded up to whole ticks: one second is 18.2 ticks, so the poll lasts 19, about
  // 1.044 s. The script's key, if it comes sooner, cuts the wait at its own time.
  const struct {
    const char* name;
    double wait;
    double key_after;  // when the script's one key comes
    int ticks;         // whole ticks the poll lets pass, or -1: up to the key
  } kCases[] = {
      {"no wait only looks", 0, 5, 0},
      {"half a tick waits a whole one", kTick / 2, 5, 1},
      {"one tick", kTick, 5, 1},
      {"just over one tick", kTick * 1.01, 5, 2},
      {"a second ends on its 19th tick", 1.0, 5, 19},
      {"a key that comes sooner ends the wait", 1.0, 0.5, -1},
      {"no limit waits for the key", kWaitForKey, 2.5, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen;
    // From this start the expected times are still whole ticks after the call, so a poll counts
    // its ticks from when it began and does not line up with the ticks of the day.
    MemoryFace face(kStart + 0.01);  // off the ticks of the day
    TextConsole console(face, screen, files_);
    face.Wait(c.key_after);
    face.Type("k");
    // The result is empty even where the key ended the wait. That poll only brings the clock up to
    // the key, which is left for a later read.
    EXPECT_EQ(console.ReadKey(c.wait), "");
    const double want = c.ticks < 0 ? c.key_after : c.ticks * kTick;
    EXPECT_NEAR(face.Now() - (kStart + 0.01), want, 1e-9);
    // A poll that waits sleeps once, however many ticks pass, and a mere look does not sleep at
    // all.
    EXPECT_EQ(face.Sleeps(), c.wait > 0 ? 1 : 0);
  }
}

TEST_F(MemoryFaceTest, AWaitWrittenAfterTheClockMovedOnCountsFromNow) {
  // The tone moves the clock to 2 s while the script is still empty. The wait of 1 s written
  // afterwards therefore puts the key at 3 s, not at 1 s.
  console_.Tone(440, 2 * kTicksPerSecond);
  face_.Wait(1.0);
  face_.Type("x");
  std::vector<Arrival> arrivals = ReadUntilTheEnd();
  ASSERT_EQ(KeysOf(arrivals), std::vector<KeyText>{"x"});
  EXPECT_NEAR(arrivals[0].at, kStart + 3, 1e-6);
}

TEST_F(MemoryFaceTest, ADueKeyIsReadWithoutTimePassing) {
  face_.TypeAll({"x", "y"});
  EXPECT_EQ(console_.ReadKey(), "x");
  EXPECT_EQ(console_.ReadKey(), "y");
  // Compared exactly, without a tolerance, because the clock must not have moved at all.
  EXPECT_EQ(face_.Now(), kStart);
}

TEST_F(MemoryFaceTest, FlushDropsTheKeysAlreadyDueOnly) {
  // The later keys are due at 1.0 s. A flush at 0.9 s leaves them, while one at exactly 1.0 s
  // drops them, so a key counts as due from its very moment on.
  const struct {
    const char* name;
    double flush_after;
    std::vector<KeyText> left;
  } kCases[] = {
      {"at once", 0, {"c", "d"}},
      {"just before the later keys", 0.9, {"c", "d"}},
      {"when the later keys are due too", 1.0, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryFace face(kStart);
    TextConsole console(face, screen_, files_);
    face.TypeAll({"a", "b"});
    face.Wait(1.0);
    face.TypeAll({"c", "d"});
    // Advance moves the clock without reading, so a and b are still unread when the flush comes.
    face.Advance(c.flush_after);
    console.FlushKeyboard();
    std::vector<KeyText> left;
    try {
      for (;;) {
        KeyText key = console.ReadKey();
        if (!key.empty()) left.push_back(key);
      }
    } catch (const ScriptEnded&) {
    }
    EXPECT_EQ(left, c.left);
  }
}

TEST_F(MemoryFaceTest, TonesAreLoggedAndTakeTheirTime) {
  // At 18.2 ticks a second the first tone lasts 1 s and the second 0.5 s. The tone of 0 ticks must
  // still be logged, though it takes no time.
  const struct {
    int frequency;
    float ticks;
  } kTones[] = {{440, 18.2f}, {880, 9.1f}, {1000, 1}, {37, 0}, {2000, 3.5f}};
  double at = kStart;
  for (const auto& tone : kTones) {
    SCOPED_TRACE(tone.frequency);
    console_.Tone(tone.frequency, tone.ticks);
    ASSERT_FALSE(face_.Sounds().empty());
    const SoundRecord& logged = face_.Sounds().back();
    // The time is given as 0 here and checked by itself below with a tolerance, so this comparison
    // has to leave it out.
    EXPECT_EQ(logged, (SoundRecord{tone.frequency, tone.ticks, false, 0}));
    EXPECT_NEAR(logged.at, at, 1e-9);
    // Each tone is expected to start where the one before ended, so the sum is carried on from
    // tone to tone.
    at += tone.ticks / kTicksPerSecond;
    EXPECT_NEAR(face_.Now(), at, 1e-6);
  }
  EXPECT_EQ(face_.Sounds().size(), std::size(kTones));
}

TEST_F(MemoryFaceTest, BeepIsAQuarterSecondAt800Hertz) {
  console_.Beep();
  ASSERT_EQ(face_.Sounds().size(), 1u);
  const SoundRecord& beep = face_.Sounds().front();
  EXPECT_EQ(beep.frequency, 800);
  EXPECT_TRUE(beep.beep);
  // The log holds ticks, so the quarter second is stored as about 4.55 of them and has to be
  // converted back.
  EXPECT_NEAR(beep.ticks / kTicksPerSecond, 0.25, 1e-6);
  EXPECT_NEAR(face_.Now(), kStart + 0.25, 1e-9);
}

TEST_F(MemoryFaceTest, PauseLetsTimePass) {
  console_.Pause(1.5);
  console_.Pause(0.25);
  EXPECT_NEAR(face_.Now(), kStart + 1.75, 1e-9);
  EXPECT_NEAR(face_.PausedSeconds(), 1.75, 1e-9);
}

TEST_F(MemoryFaceTest, KeysTypedDuringALongToneComeOutAfterIt) {
  face_.Wait(0.5);
  face_.Type("a");
  face_.Wait(0.5);
  face_.Type("b");
  // Both keys fall due at 0.5 s and 1 s, while the tone runs to 2 s. They must be kept through it
  // and then read without further delay, which leaves the clock at 2 s.
  console_.Tone(440, 2 * kTicksPerSecond);
  EXPECT_EQ(console_.ReadKey(), "a");
  EXPECT_EQ(console_.ReadKey(), "b");
  EXPECT_NEAR(face_.Now(), kStart + 2, 1e-6);
}

TEST_F(MemoryFaceTest, AUsedUpScriptEndsEveryWaitingLoop) {
  using Loop = void (*)(TextConsole&);
  const struct {
    const char* name;
    void (*script)(MemoryFace&);
    Loop loop;
    // A lower bound only, since a loop may run on for a while before the script's end is thrown.
    // It matters in the case with the closing wait, which must reach 3 s.
    double ends_no_sooner;  // seconds after the start
  } kCases[] = {
      {"no script, reading keys", [](MemoryFace&) {},
       [](TextConsole& c) {
         for (;;) c.ReadKey();
       },
       0},
      {"keys, then reading on",
       [](MemoryFace& f) {
         f.TypeAll({"a", "b"});
       },
       [](TextConsole& c) {
         for (;;) c.ReadKey();
       },
       0},
      {"a wait at the end is waited out",
       [](MemoryFace& f) {
         f.Type("a");
         f.Wait(3);
       },
       [](TextConsole& c) {
         for (;;) c.ReadKey();
       },
       3},
      {"flushing and reading", [](MemoryFace& f) { f.Type("a"); },
       [](TextConsole& c) {
         for (;;) {
           c.FlushKeyboard();
           c.ReadKey();
         }
       },
       0},
      {"playing tones forever", [](MemoryFace&) {},
       [](TextConsole& c) {
         for (;;) c.Tone(440, 2);
       },
       0},
      {"pausing forever", [](MemoryFace&) {},
       [](TextConsole& c) {
         for (;;) c.Pause(0.1);
       },
       0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryFace face(kStart);
    TextConsole console(face, screen_, files_);
    c.script(face);
    // The loops have no other way out, so a face that stopped throwing would hang this test rather
    // than fail it.
    EXPECT_THROW(c.loop(console), ScriptEnded);
    EXPECT_GE(face.Now(), kStart + c.ends_no_sooner - 1e-9);
  }
}

// Polls an idle console started at `start` and checks that Seconds() moves
// on by one tick per poll, from `first_tick` on.
void ExpectOneTickPerIdlePoll(testing::FolderRecordFiles& files, double start, double first_tick) {
  ScreenModel screen;
  MemoryFace face(start);
  TextConsole console(face, screen, files);
  // Keeps the script from being used up while the 100 polls run, as its end would throw out of
  // ReadKey.
  face.Wait(100 * kTick);
  for (int polls = 0; polls < 100; ++polls) {
    ASSERT_FLOAT_EQ(console.Seconds(), static_cast<float>((first_tick + polls) / kTicksPerSecond))
        << "after " << polls << " idle polls";
    ASSERT_EQ(console.ReadKey(kTick), "");
  }
}

TEST_F(MemoryFaceTest, SecondsCountsWholeTicks) {
  const struct {
    const char* name;
    double start;
    // The start times 18.2, with the fraction dropped: 3723.5 s gives 67767.7, so 67767. Each poll
    // of one tick then moves the count by exactly one.
    double first_tick;  // whole ticks since midnight at the start
  } kCases[] = {
      {"starting on a tick", kStart, 655200},
      {"starting between ticks", 3723.5, 67767},
      {"starting at midnight", 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectOneTickPerIdlePoll(files_, c.start, c.first_tick);
  }
}

TEST_F(MemoryFaceTest, SecondsNeverRunsAheadOfTheClock) {
  face_.Advance(0.3);
  for (int i = 0; i < 50; ++i) {
    double now = face_.SecondsSinceMidnight();
    double seconds = console_.Seconds();
    // Within the rounding of a float near 36000 (1/512).
    ASSERT_LE(seconds, now + 0.002) << "at " << now;
    ASSERT_GT(seconds, now - kTick - 0.002) << "at " << now;
    // Less than a quarter of a tick, so several readings fall within each tick and check the lag
    // at different points of it.
    face_.Advance(0.013);
  }
}

TEST_F(MemoryFaceTest, SecondsWrapsAtMidnight) {
  MemoryFace face(86400 - 0.1);
  TextConsole console(face, screen_, files_);
  EXPECT_GT(console.Seconds(), 86399.0f);
  EXPECT_EQ(console.TimeOfDay(), "23:59:59");
  // Goes from 0.1 s before midnight to 0.1 s after it.
  face.Advance(0.2);
  EXPECT_LT(face.SecondsSinceMidnight(), 1.0);
  EXPECT_LT(console.Seconds(), 1.0f);
  EXPECT_EQ(console.TimeOfDay(), "00:00:00");
}

TEST_F(MemoryFaceTest, TheWaitForTheNextWholeSecondEndsOnItsFirstTick) {
  // From 36000 s, at tick 655200, second 36001 begins at 655218.2 ticks. The first tick to show it
  // is 655219, so the wait is 19 ticks, or about 1.044 s.
  const struct {
    const char* name;
    double start;
    float next_second;  // what floor(Seconds()) reads after the wait
  } kCases[] = {
      {"on the first tick of a second", kStart, 36001},
      {"in the middle of a second", kStart + 0.5, 36001},
      {"on the last tick of a second", 36000 + 18 * kTick, 36001},
      {"a hair before a tick", 36000 + 5 * kTick - 1e-9, 36001},
      {"the last second of the day", 86399.5, 0},
      {"just after midnight", 0.2, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen;
    MemoryFace face(c.start);
    TextConsole console(face, screen, files_);
    const float before = std::floor(console.Seconds());
    const double wait = console.SecondsToNextWholeSecond();
    EXPECT_GT(wait, 0);
    // The next second begins at most 1 s ahead, and the first tick at or after it comes less than
    // one tick later.
    EXPECT_LE(wait, 1 + kTick);
    // A tick sooner, the second shown has not changed yet; at the end of
    // the wait it has.
    face.Advance(wait - kTick);
    EXPECT_EQ(std::floor(console.Seconds()), before);
    face.Advance(kTick);
    EXPECT_EQ(std::floor(console.Seconds()), c.next_second);
  }
}

TEST_F(MemoryFaceTest, AScriptedCloseEndsTheWaitGoingOnAndEveryLaterOne) {
  using Wait = void (*)(TextConsole&);
  const struct {
    const char* name;
    Wait wait;
  } kCases[] = {
      {"a key poll", [](TextConsole& c) { c.ReadKey(); }},
      {"a poll with a deadline", [](TextConsole& c) { c.ReadKey(0.4); }},
      {"a tone", [](TextConsole& c) { c.Tone(440, 4 * kTicksPerSecond); }},
      {"a beep", [](TextConsole& c) { c.Beep(); }},
      {"a pause", [](TextConsole& c) { c.Pause(5); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen;
    MemoryFace face(kStart);
    TextConsole console(face, screen, files_);
    face.Wait(0.2);
    face.CloseWindow();
    // More script after the close, so that the end reached is the close and not a script that ran
    // out.
    face.Wait(10);
    face.Type("k");
    bool closed = false;
    try {
      // One call may return before the close is thrown, so the wait is repeated, with a limit that
      // keeps a lost close from hanging the test.
      for (int wait = 0; wait < 100; ++wait) c.wait(console);
    } catch (const ProgramEnd& end) {
      closed = end.closed && end.status == 0;
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(face.Closed());
    // The tone of 4 s and the pause of 5 s are cut short at 0.2 s.
    EXPECT_NEAR(face.Now(), kStart + 0.2, 1e-9) << "the close comes at its time";
    // Picks the key poll, the tone and the pause by their places in the table, so reordering
    // kCases changes what is tried here.
    for (Wait later : {kCases[0].wait, kCases[2].wait, kCases[4].wait}) {
      try {
        later(console);
        ADD_FAILURE() << "a wait after the close went on";
      } catch (const ProgramEnd& end) {
        EXPECT_TRUE(end.closed);
      }
    }
    EXPECT_NEAR(face.Now(), kStart + 0.2, 1e-9) << "no time passes after the close";
  }
}

TEST(FormatTimeOfDay, HoursMinutesSeconds) {
  // Fractions are cut off, not rounded: 86399.99 stays 23:59:59 and does not become 24:00:00. For
  // 45296, 12 * 3600 + 34 * 60 + 56 gives 12:34:56.
  const struct {
    const char* name;
    double seconds;
    const char* want;
  } kCases[] = {
      {"midnight", 0, "00:00:00"},
      {"an hour, two minutes and three and a half seconds", 3723.5, "01:02:03"},
      {"ten o'clock", 36000, "10:00:00"},
      {"afternoon", 45296, "12:34:56"},
      {"the last second of the day", 86399.99, "23:59:59"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatTimeOfDay(c.seconds), c.want);
  }
}

TEST_F(MemoryFaceTest, TimeOfDayReadsTheClock) {
  MemoryFace face(3723.5);
  TextConsole console(face, screen_, files_);
  EXPECT_EQ(console.TimeOfDay(), "01:02:03");
  // The same console must show the new minute, so the time is read from the face at each call.
  face.Advance(60);
  EXPECT_EQ(console.TimeOfDay(), "01:03:03");
}

}  // namespace
}  // namespace talvorin
