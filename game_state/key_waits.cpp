// Waiting for keys, typed or pressed.
#include "game_state/key_waits.h"

#include <cmath>

#include "game_state/board.h"

namespace talvorin {

namespace {

constexpr double kSecondsPerDay = 86400;

// Seconds from `start` to `now` on the time of day, across midnight.
double Elapsed(double start, double now) {
  const double elapsed = now - start;
  return elapsed < 0 ? elapsed + kSecondsPerDay : elapsed;
}

}  // namespace

KeyText ReadKey(TextConsole& console, const PointerPage& page, double wait_seconds) {
  const double start = console.SecondsSinceMidnight();
  double left = wait_seconds;
  for (;;) {
    // Read afresh at every look: two presses queued on two tiles make the
    // two moves they were meant as.
    const CellPlace blank = Board(console).Blank();
    console.SetPointerView(ViewOf(page, blank));
    const int visit = console.Pointer().visit;
    const FaceInput input = console.ReadInput(left);
    if (!input.press) return input.key;
    const Press& press = *input.press;
    if (press.waiting && press.visit == visit) {
      if (std::optional<KeyText> key = KeyForPress(page, press.first, press.last, blank)) {
        return *key;
      }
    }
    if (std::isinf(wait_seconds)) continue;
    left = wait_seconds - Elapsed(start, console.SecondsSinceMidnight());
    if (left <= 0) return {};
  }
}

KeyText WaitForKey(TextConsole& console, const PointerPage& page) {
  KeyText key;
  do {
    key = ReadKey(console, page);
  } while (key.empty());
  return key;
}

KeyText WaitForAcceptedKey(TextConsole& console, const PointerPage& page,
                           const std::function<bool(const KeyText&)>& accepts,
                           TypedAhead typed_ahead) {
  for (;;) {
    KeyText key = WaitForKey(console, page);
    if (accepts(key)) return key;
    if (typed_ahead == TypedAhead::Dropped) console.FlushKeyboard();
    console.Beep();
  }
}

void ReadNoKeys(TextConsole& console) {
  console.SetPointerView(ViewOf(kNoKeysPage, {}));
}

}  // namespace talvorin
