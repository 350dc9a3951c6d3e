// The console operations that involve the face: keys, sound and time.
#include "console/text_console.h"

#include <cmath>
#include <cstdio>

namespace talvorin {

TextConsole::TextConsole(ConsoleFace& face, RecordFiles& files) : face_(face), files_(files) {}

KeyText TextConsole::ReadKey() {
  face_.Show(screen_);
  return face_.PollKey();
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
  // A clock standing exactly on a tick (as the memory face's does after each
  // idle poll) can come out a hair short of it in this product, and must not
  // read as the tick before; a ten-thousandth of a tick is allowed for that.
  double ticks = std::floor(face_.SecondsSinceMidnight() * kTicksPerSecond + 1e-4);
  ticks = std::fmod(ticks, std::round(86400 * kTicksPerSecond));
  return static_cast<float>(ticks / kTicksPerSecond);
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
