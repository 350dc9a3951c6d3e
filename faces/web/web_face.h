// The game in a web page: the visible page drawn as the PC colour text
// mode drew it on the page's canvas, the page's key presses as the game's
// key texts, taps and swipes on the canvas as presses at their cells, keys
// on the screen as typed keys, tones through Web Audio paced on the page's
// clock, and every wait handed back to the browser.
//
// Nothing here ends the program: the page lives on after the game, and a
// tab that is closed takes the game with it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "console/console_face.h"
#include "console/screen_model.h"
#include "faces/text_mode/blink_timing.h"
#include "faces/text_mode/glyph_table.h"
#include "faces/text_mode/text_presenter.h"
#include "faces/web/dom_keys.h"
#include "faces/web/tone_pacer.h"

namespace talvorin {

class WebFace : public ConsoleFace {
 public:
  // Listens to the page's keys from now on; the glyphs must outlive it.
  explicit WebFace(const GlyphTable& glyphs);
  // Stops listening and cuts off the tones still to sound.
  ~WebFace() override;
  WebFace(const WebFace&) = delete;
  WebFace& operator=(const WebFace&) = delete;

  void Show(const ScreenModel& screen) override;
  FaceInput PollInput(double wait_seconds) override;
  void FlushKeys() override { inputs_.clear(); }
  void KeypadAsArrows() override { num_lock_ = false; }
  void Tone(int frequency, float ticks) override;
  void Beep() override;
  double SecondsSinceMidnight() override;
  void Pause(double seconds) override;

  // A keydown event from the page; what it says decides whether the page
  // keeps the press from the browser.
  DomKeyPress KeyDown(const DomKeyEvent& event);

  // A tap (the same cell twice) or a swipe on the canvas, in cells of the
  // visible page; stamped with the view the page was told of last.
  void PointerPress(CellPlace first, CellPlace last);

  // The page's key on the screen at `index` of the keys it was told of
  // last, taken as that key typed.
  void ScreenKey(int index);

  // The visible page's characters, one line a row, for the page's tests.
  std::string VisibleText() const;

  // The face the page's keys go to, if any.
  static WebFace* Listening();

 private:
  // Draws what changed and lets the browser run until `deadline_ms`, or
  // until a key arrives when `until_key`, waking for the blinkers on view.
  void Wait(double deadline_ms, bool until_key);
  BlinkTime BlinkNow() const;
  // Puts the parts of the picture that changed on the canvas.
  void PresentIfChanged();
  // Tells the page what a pointer can do on the page on view, when that
  // has changed since it was told last.
  void AdoptPointerView();

  TextPresenter presenter_;
  // The model last shown, which outlives the face; null before the first
  // Show.
  const ScreenModel* screen_ = nullptr;
  double started_ms_ = 0;

  std::deque<FaceInput> inputs_;
  // What the page was told of the view, and of how many columns it is.
  PointerView view_;
  int view_columns_ = 0;
  bool num_lock_ = true;
  TonePacer pacer_;
};

}  // namespace talvorin
