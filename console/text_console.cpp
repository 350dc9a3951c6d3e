// The console operations that involve the face: keys, sound and time.
#include "console/text_console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace talvorin {

namespace {

// A clock standing exactly on a tick (as the memory face's does after each
// idle poll) can come out a hair short of it in this product, and must not
// read as the tick before; a ten-thousandth of a tick is allowed for that.
constexpr double kTickSlack = 1e-4;
constexpr double kTicksPerDay = 1572480;  // 86400 * 18.2

// The tick the time of day stands on.
double TickAt(double seconds_since_midnight) {
  return std::floor(seconds_since_midnight * kTicksPerSecond + kTickSlack);
}

// What Seconds() reads at a tick, midnight's fall back to 0 included.
float SecondsAtTick(double tick) {
  return static_cast<float>(std::fmod(tick, kTicksPerDay) / kTicksPerSecond);
}

}  // namespace

TextConsole::TextConsole(ConsoleFace& face, ScreenModel& screen, RecordFiles& files)
    : face_(face), files_(files), screen_(screen) {}

void TextConsole::WriteAt(CellPlace place, std::string_view text) {
  const CellPlace cursor{screen_.CursorRow(), screen_.CursorColumn()};
  screen_.MoveCursor(place.row, place.column);
  screen_.WriteText(text);
  screen_.MoveCursor(cursor.row, cursor.column);
}

FaceInput TextConsole::ReadInput(double wait_seconds) {
  face_.Show(screen_);
  return face_.PollInput(wait_seconds);
}

void TextConsole::Tone(int frequency, float ticks) {
  face_.Show(screen_);
  face_.Tone(frequency, ticks);
}

void TextConsole::Beep() {
  face_.Show(screen_);
  face_.Beep();
}

void TextConsole::Pause(double seconds) {
  face_.Show(screen_);
  face_.Pause(seconds);
}

float TextConsole::Seconds() {
  return SecondsAtTick(TickAt(face_.SecondsSinceMidnight()));
}

double TextConsole::SecondsToNextWholeSecond() {
  const double now = face_.SecondsSinceMidnight();
  const double tick = TickAt(now);
  const float shown = std::floor(SecondsAtTick(tick));
  // The tick before the next whole second's, give or take the rounding of
  // the float the clock reads; from there on to the first that reads a new
  // second. A second holds 19 ticks at most.
  double next = std::max(tick + 1, std::ceil((std::floor(now) + 1) * kTicksPerSecond) - 1);
  while (std::floor(SecondsAtTick(next)) == shown && next < tick + 20) next += 1;
  // Seconds() reads that tick from a hair before it on (kTickSlack); the
  // wait ends well inside that hair.
  return std::max((next - kTickSlack / 2) / kTicksPerSecond - now, 1e-6);
}

std::string TextConsole::TimeOfDay() {
  return FormatTimeOfDay(face_.SecondsSinceMidnight());
}

std::string FormatTimeOfDay(double seconds_since_midnight) {
  long whole = static_cast<long>(std::floor(seconds_since_midnight));
  whole = ((whole % 86400) + 86400) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

}  // namespace talvorin
