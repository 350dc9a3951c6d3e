// Waiting for keys.
#include "console/wait_for_key.h"

namespace talvorin {

KeyText WaitForKey(TextConsole& console) {
  KeyText key;
  // An empty key, from a pointer press or a wait that ran out, only leads to another ReadKey,
  // which shows the screen again before it polls.
  do {
    key = console.ReadKey();
  } while (key.empty());
  return key;
}

KeyText WaitForAcceptedKey(TextConsole& console, const std::function<bool(const KeyText&)>& accepts,
                           TypedAhead typed_ahead) {
  for (;;) {
    KeyText key = WaitForKey(console);
    if (accepts(key)) return key;
    if (typed_ahead == TypedAhead::Dropped) console.FlushKeyboard();
    console.Beep();
  }
}

}  // namespace talvorin
