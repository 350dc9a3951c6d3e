// The page around the web build, as the game's side sees it: every call
// that reaches the page's script goes through here. The page's script
// (page/talvorin.js) provides the other half under Module.talvorinPage.
//
// The waits (WaitForBrowser, SyncStorage, LoadStorage, AwaitRestart) hand
// control back to the browser until their promise settles; the build's
// Asyncify keeps the game's call stack meanwhile.
#pragma once

#include <string>
#include <vector>

#include "faces/text_mode/area.h"
#include "faces/text_mode/text_palette.h"

namespace talvorin {

// performance.now(): the page's clock, in milliseconds.
double PageNowMs();

// Lets the browser run for `milliseconds` (at least one; kUntilKey: for as
// long as it takes), or less when a key arrives meanwhile.
inline constexpr int kUntilKey = -1;
void WaitForBrowser(int milliseconds);

// Puts the `changed` parts of a frame of RGBA pixels on the page's canvas,
// which keeps the rest as it was.
void PutFrame(const Rgba* pixels, int width, int height, const std::vector<Area>& changed);

// Cells of a row, from a column on, that a press acts on.
struct PointerSpan {
  int row = 0;
  int column = 0;
  int width = 0;
};

// Tells the page, for the page on view, how many columns wide it is, the
// cells where a pointer shows its hand, and the names of the keys to offer
// on a touch screen, in order.
void TellPointerView(int columns, const std::vector<PointerSpan>& live,
                     const std::vector<std::string>& key_names);

// Sounds a square wave from `start_ms` to `end_ms` on the page's clock,
// where the browser lets the page's sound run; in silence otherwise.
void ScheduleTone(int frequency, double start_ms, double end_ms);
// Cuts off whatever is still to sound.
void Silence();

// Mounts the browser's lasting storage (IndexedDB) at `folder` and loads
// what it holds; false when the browser keeps none (the files then last
// only while the page is open).
bool LoadStorage(const std::string& folder);

// Writes every change of the files to the browser's lasting storage and
// waits for it: 0 when it is there, else the errno value of the failure
// (ENOSPC when the browser's quota is used up, EIO otherwise).
int SyncStorage();

// Shows the cleared screen and, under it, that the program has ended
// (with `message`, if any) and how to start it again; returns when the
// player presses a key or clicks.
void AwaitRestart(const std::string& message);

}  // namespace talvorin
