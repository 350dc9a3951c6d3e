// The game's one way of waiting for a key: the display kept up to date and
// the speaker playing on while it waits, and a press of the pointer read as
// the key it stands for on the page the wait names. Every screen that waits
// for the player builds on these.
#pragma once

#include <functional>

#include "console/key_text.h"
#include "console/text_console.h"
#include "game_state/pointing.h"

namespace talvorin {

// The oldest key typed, or pressed on `page`; "" when none came within
// `wait_seconds`. A press that stands for nothing (made on another page,
// while no key was read, or on a cell that is no key) is dropped and the
// wait goes on.
KeyText ReadKey(TextConsole& console, const PointerPage& page, double wait_seconds = kWaitForKey);

// Waits until a key arrives on `page` and returns it.
KeyText WaitForKey(TextConsole& console, const PointerPage& page);

// What happens to the keys typed after a refused key.
enum class TypedAhead { Kept, Dropped };

// Waits for a key that `accepts` takes and returns it. Every other key
// beeps; with TypedAhead::Dropped the keys typed ahead are dropped before
// the beep, with TypedAhead::Kept each of them gets a beep of its own.
KeyText WaitForAcceptedKey(TextConsole& console, const PointerPage& page,
                           const std::function<bool(const KeyText&)>& accepts,
                           TypedAhead typed_ahead);

// From now until the next wait for a key the game reads none: a press made
// meanwhile stands for nothing, wherever it lands.
void ReadNoKeys(TextConsole& console);

}  // namespace talvorin
