// The PC display's blinkers kept in time: 70 frames a second, blinking
// cells 16 frames with their glyphs and 16 without, the cursor 8 frames on
// and 8 off, both in step from frame 0 and each starting in its shown
// phase. Pure arithmetic on a time that the face reads from its own clock;
// no pixels, so that a face which leaves the drawing to a terminal can
// blink by itself what the terminal cannot.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace talvorin {

// The display's refresh rate, and how many frames each blinker stays in
// one phase.
inline constexpr int kFramesPerSecond = 70;
inline constexpr int kBlinkFrames = 16;
inline constexpr int kCursorBlinkFrames = 8;

// A moment on the blinkers' clock: the time since frame 0 began. Whole
// nanoseconds, so that a moment handed back as a phase's start is in that
// phase (a double would land a hair before it); good for four years.
using BlinkTime = std::chrono::nanoseconds;

struct BlinkPhases {
  bool cells_show_foreground = true;  // blinking cells show their glyphs
  bool cursor_on = true;              // the cursor shows, where it is drawn

  friend bool operator==(const BlinkPhases&, const BlinkPhases&) = default;
};

constexpr BlinkPhases PhasesAtFrame(std::int64_t frame) {
  return BlinkPhases{(frame / kBlinkFrames) % 2 == 0, (frame / kCursorBlinkFrames) % 2 == 0};
}

// The frame on the display at `time`; frame 0 before the clock started.
constexpr std::int64_t FrameAt(BlinkTime time) {
  constexpr std::int64_t kNanoseconds = 1'000'000'000;
  return time.count() <= 0 ? 0 : time.count() * kFramesPerSecond / kNanoseconds;
}

// The first whole nanosecond of `frame`.
constexpr BlinkTime FrameStart(std::int64_t frame) {
  constexpr std::int64_t kNanoseconds = 1'000'000'000;
  return BlinkTime{(frame * kNanoseconds + kFramesPerSecond - 1) / kFramesPerSecond};
}

constexpr BlinkPhases PhasesAt(BlinkTime time) {
  return PhasesAtFrame(FrameAt(time));
}

// What of the blinkers the player can see change: a blinking cell whose
// two phases look different, the cursor drawn over at least one scan line.
struct BlinkersOnView {
  bool cells = false;
  bool cursor = false;

  friend bool operator==(const BlinkersOnView&, const BlinkersOnView&) = default;
};

// The first moment after `time` at which a blinker on view changes phase;
// none while nothing on view blinks, however long the wait.
constexpr std::optional<BlinkTime> NextPhaseChange(BlinkTime time, BlinkersOnView on_view) {
  if (!on_view.cells && !on_view.cursor) return std::nullopt;
  // The cells change only where the cursor does too, every other time.
  const std::int64_t period = on_view.cursor ? kCursorBlinkFrames : kBlinkFrames;
  return FrameStart((FrameAt(time) / period + 1) * period);
}

}  // namespace talvorin
