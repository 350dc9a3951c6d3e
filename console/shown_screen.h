// The screen a face draws from. While its console lives that is the
// console's own model; once the console has ended, a face that still waits
// (the last tones it plays out as it closes) draws a copy of the model's
// last state, so that a face may outlive the console it served.
#pragma once

#include <optional>

#include "console/screen_model.h"

namespace talvorin {

class ShownScreen {
 public:
  ShownScreen() = default;
  ShownScreen(const ShownScreen&) = delete;
  ShownScreen& operator=(const ShownScreen&) = delete;

  void Show(const ScreenModel& screen) { screen_ = &screen; }

  // `screen` goes away. If it is the one shown, its copy is shown from now
  // on, or nothing when no copy can be made.
  void Ending(const ScreenModel& screen) noexcept {
    if (screen_ != &screen) return;
    try {
      last_ = screen;
      screen_ = &*last_;
    } catch (...) {
      screen_ = nullptr;
    }
  }

  // The screen to draw, or null before the first Show.
  const ScreenModel* Get() const { return screen_; }

 private:
  const ScreenModel* screen_ = nullptr;
  std::optional<ScreenModel> last_;
};

}  // namespace talvorin
