// The game's one way of waiting for a key: a busy poll of the keyboard, the
// display kept up to date and the speaker playing on while it waits. Every
// screen that waits for the player builds on these.
#pragma once

#include <functional>

#include "console/key_text.h"
#include "console/text_console.h"

namespace talvorin {

// Waits until a key arrives and returns it.
KeyText WaitForKey(TextConsole& console);

// What happens to the keys typed after a refused key.
enum class TypedAhead { Kept, Dropped };

// Waits for a key that `accepts` takes and returns it. Every other key
// beeps; with TypedAhead::Dropped the keys typed ahead are dropped before
// the beep, with TypedAhead::Kept each of them gets a beep of its own.
KeyText WaitForAcceptedKey(TextConsole& console, const std::function<bool(const KeyText&)>& accepts,
                           TypedAhead typed_ahead);

}  // namespace talvorin
