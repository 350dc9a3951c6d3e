// The game's tones, named for what they answer, and the shapes of the
// celebration's sweeps.
#pragma once

#include "console/text_console.h"

namespace talvorin {

// An arrow the board's edge refuses, and an ordinary key that play has no
// use for.
inline constexpr SpeakerTone kRefusalTone{2500, 3};
// An extended key that play has no use for: a tick shorter.
inline constexpr SpeakerTone kUnusedKeyTone{2500, 2};
// The click of a move.
inline constexpr SpeakerTone kMoveTone{50, 2};
// F4 and F6.
inline constexpr SpeakerTone kOptionKeyTone{2000, 3};
// F5: a tick shorter than the other option keys.
inline constexpr SpeakerTone kNoiseKeyTone{2000, 2};
// The start prompt, once the board is scrambled.
inline constexpr SpeakerTone kStartTone{5000, 8};
// The clue, as the game starts.
inline constexpr SpeakerTone kClueTone{5000, 4};
// F10, before the records are reset and after.
inline constexpr SpeakerTone kResetTone{5000, 3};
// The frame flash of each quarter minute: a low tone, then a short higher one.
inline constexpr SpeakerTone kFlashTone{300, 4};
inline constexpr SpeakerTone kFlashEndTone{600, 1};
// F9, as the time-out begins.
inline constexpr SpeakerTone kTimeOutTone{500, 5};
// A disk that is not ready.
inline constexpr SpeakerTone kNotReadyTone{1500, 15};

// The celebration's rising sweeps: 16 tones from the sweep's base up in
// steps of 40 Hz, each lasting base / 900 ticks, so that higher sweeps
// last longer; each sweep starts 100 Hz above the last, the first at 600.
inline constexpr int kFirstSweepBase = 600;
inline constexpr int kRisingSweepSpan = 600;
inline constexpr int kRisingSweepStep = 40;
inline constexpr float kRisingSweepHertzPerTick = 900;
inline constexpr int kSweepBaseStep = 100;

// The long sweep that ends the celebration: a tick a tone, from 360 Hz up
// to 1510 Hz in steps of 10 Hz and back down, 1510 Hz twice at the turn.
inline constexpr int kLongSweepLowest = 360;
inline constexpr int kLongSweepHighest = 1510;
inline constexpr int kLongSweepStep = 10;
inline constexpr float kLongSweepTicks = 1;

}  // namespace talvorin
