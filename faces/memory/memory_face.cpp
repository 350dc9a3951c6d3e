// Scripted keys, a test clock and a sound log.
#include "faces/memory/memory_face.h"

#include <algorithm>
#include <cmath>

#include "console/program_end.h"
#include "console/text_console.h"

namespace talvorin {

MemoryFace::MemoryFace(double start_seconds) : now_(start_seconds), script_end_(start_seconds) {}

void MemoryFace::Type(const KeyText& key) {
  script_end_ = std::max(script_end_, now_);
  keys_.push_back(ScriptedKey{script_end_, key, std::nullopt});
}

void MemoryFace::Stroke(CellPlace first, CellPlace last) {
  script_end_ = std::max(script_end_, now_);
  keys_.push_back(ScriptedKey{script_end_, "", Press{first, last}});
}

void MemoryFace::StampDue() {
  for (ScriptedKey& each : keys_) {
    if (each.at > now_) break;
    if (!each.press || each.stamped) continue;
    each.press->visit = view_.visit;
    each.press->waiting = view_.waiting;
    each.stamped = true;
  }
}

void MemoryFace::TypeAll(const std::vector<KeyText>& keys) {
  for (const KeyText& key : keys) Type(key);
}

void MemoryFace::Wait(double seconds) {
  script_end_ = std::max(script_end_, now_) + seconds;
}

void MemoryFace::CloseWindow() {
  close_at_ = std::max(script_end_, now_);
}

void MemoryFace::CheckClose() {
  if (close_at_ > now_) return;
  closed_ = true;
  throw ProgramEnd{0, "", true};
}

void MemoryFace::Advance(double seconds) {
  now_ += seconds;
}

void MemoryFace::Pass(double seconds) {
  CheckClose();
  if (close_at_ < now_ + seconds) {
    now_ = close_at_;
    CheckClose();
  }
  now_ += seconds;
  StampDue();
  if (now_ > script_end_ + kGraceSeconds && keys_.empty()) throw ScriptEnded{};
}

void MemoryFace::Show(const ScreenModel& screen) {
  ++shows_;
  // What came before this show was made on the view before it.
  StampDue();
  view_ = screen.Pointer();
  if (on_show) on_show(screen);
}

FaceInput MemoryFace::PollInput(double wait_seconds) {
  CheckClose();
  StampDue();
  if (!keys_.empty() && keys_.front().at <= now_) {
    FaceInput input{keys_.front().key, keys_.front().press};
    keys_.pop_front();
    return input;
  }
  double next = keys_.empty() ? script_end_ : keys_.front().at;
  if (next <= now_ && when_script_ends) {
    when_script_ends();
    CheckClose();
    if (!keys_.empty() && keys_.front().at <= now_) return PollInput(wait_seconds);
    next = keys_.empty() ? script_end_ : keys_.front().at;
  }
  if (next <= now_) throw ScriptEnded{};
  if (!(wait_seconds > 0)) return {};
  ++sleeps_;
  // Time passes tick by tick from where the clock stands, as a face that
  // looked at every tick would see it, until the first tick at or after the
  // wait's end, or a scripted key or close that comes sooner.
  next = std::min(next, close_at_);
  const double until = now_ + wait_seconds;
  do {
    now_ = std::min(now_ + 1.0 / kTicksPerSecond, next);
  } while (now_ < until && now_ < next);
  StampDue();
  CheckClose();
  return {};
}

void MemoryFace::FlushKeys() {
  while (!keys_.empty() && keys_.front().at <= now_) keys_.pop_front();
}

void MemoryFace::Tone(int frequency, float ticks) {
  sounds_.push_back(SoundRecord{frequency, ticks, false, now_});
  Pass(std::max(0.0f, ticks) / kTicksPerSecond);
}

void MemoryFace::Beep() {
  sounds_.push_back(SoundRecord{800, static_cast<float>(0.25 * kTicksPerSecond), true, now_});
  Pass(0.25);
}

double MemoryFace::SecondsSinceMidnight() {
  return std::fmod(now_, 86400.0);
}

void MemoryFace::Pause(double seconds) {
  paused_seconds_ += seconds;
  Pass(std::max(0.0, seconds));
}

}  // namespace talvorin
