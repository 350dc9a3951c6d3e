// The fixed drawing of the play page: the board frame with its remembered
// colours, the status boxes with their starting values, and the key legend.
#pragma once

#include <string_view>

#include "game_state/game_state.h"

namespace talvorin {

// The colour the frame's inner grid is drawn in: chosen by the keep-or-new
// rule, always a new random colour, or a colour code the caller gives.
class FrameColour {
 public:
  enum class Choice { KeepOrNew, New, Given };

  // The remembered grid colour while the player kept the frame colours and
  // flashing is off; otherwise a new colour, remembered.
  static constexpr FrameColour KeepOrNew() { return FrameColour(Choice::KeepOrNew, 0); }
  // A new random colour, remembered.
  static constexpr FrameColour NewColour() { return FrameColour(Choice::New, 0); }
  // Colour code 1-31 (16 and above blink), used as it is and not remembered.
  static constexpr FrameColour Code(int code) { return FrameColour(Choice::Given, code); }

  constexpr Choice choice() const { return choice_; }
  constexpr int code() const { return code_; }

 private:
  constexpr FrameColour(Choice choice, int code) : choice_(choice), code_(code) {}
  Choice choice_;
  int code_;
};

enum class GridOnly { No, Yes };

// Draws the board frame on the active page at kBoardTop/kBoardLeft: the grid,
// and unless `grid_only` the wall and the border too, which always follow
// the keep-or-new rule. The six board cells are never written. Each line is
// written at its place, so the cursor stays where it was (in play, beside
// the blank); the colour is left at the last one it used.
void DrawFrame(Frame& frame, const Options& options, TextConsole& console, FrameColour grid_colour,
               GridOnly grid_only);

// Draws the frame and the status boxes with the records and a move count of
// 0. Leaves the colour at 14 on 0 and the cursor where the last box left it.
void DrawPlayScreen(Frame& frame, const Options& options, const Records& records,
                    TextConsole& console);

// The label of an option in the key legend; "ON " keeps its trailing space
// so that it covers all of "OFF".
struct OptionLabel {
  std::string_view text;
  int colour;
};
OptionLabel LabelFor(int option);

// Draws the function-key legend with the two option labels; the cursor
// stays where it was and the colour is left at 2 on 0.
void DrawKeyLegend(const Options& options, TextConsole& console);

}  // namespace talvorin
