// The web face: frames for the canvas, keys from the page, tones paced on
// the page's clock, and the waits that let the browser run.
#include "faces/web/web_face.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "console/cp437.h"
#include "faces/wall_clock/wall_clock.h"
#include "faces/web/web_page.h"

namespace talvorin {

namespace {

// The longest wait the page's timers take; anything longer waits for a key.
constexpr double kLongestTimerMs = 2147483647.0;

constexpr int kBeepFrequency = 800;
constexpr float kBeepTicks = static_cast<float>(0.25 * kTicksPerSecond);

WebFace* listening_face = nullptr;

// What the page's key listener passes as its modifiers.
enum Modifier { kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8 };
// What it is given back.
enum KeyOutcome { kKeptFromBrowser = 1, kFullScreen = 2 };

void AppendUtf8(char32_t character, std::string& text) {
  if (character < 0x80) {
    text += static_cast<char>(character);
  } else if (character < 0x800) {
    text += static_cast<char>(0xC0 | (character >> 6));
    text += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (character >> 12));
    text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (character & 0x3F));
  }
}

}  // namespace

WebFace::WebFace(const GlyphTable& glyphs) : presenter_(glyphs), started_ms_(PageNowMs()) {
  listening_face = this;
  Silence();
}

WebFace::~WebFace() {
  if (listening_face == this) listening_face = nullptr;
  Silence();
}

WebFace* WebFace::Listening() {
  return listening_face;
}

DomKeyPress WebFace::KeyDown(const DomKeyEvent& event) {
  DomKeyPress press = MapDomKey(event, num_lock_);
  if (press.action == DomKeyPress::Action::Deliver) inputs_.push_back({press.key, std::nullopt});
  return press;
}

void WebFace::PointerPress(CellPlace first, CellPlace last) {
  if (screen_ == nullptr) return;
  inputs_.push_back({KeyText{}, Press{first, last, view_.visit, view_.waiting}});
}

void WebFace::ScreenKey(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= view_.keys.size()) return;
  inputs_.push_back({view_.keys[static_cast<std::size_t>(index)], std::nullopt});
}

std::string WebFace::VisibleText() const {
  std::string text;
  if (screen_ == nullptr) return text;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= screen_->Columns(); ++column) {
      const Cell& cell = screen_->CellAt(screen_->VisiblePage(), row, column);
      AppendUtf8(cell.code == 0 ? U' ' : Cp437ToUnicode(cell.code), text);
    }
    text += '\n';
  }
  return text;
}

BlinkTime WebFace::BlinkNow() const {
  return BlinkTime{static_cast<std::int64_t>((PageNowMs() - started_ms_) * 1e6)};
}

void WebFace::PresentIfChanged() {
  if (screen_ == nullptr) return;
  const std::vector<Area>& changed = presenter_.Update(*screen_, BlinkNow());
  if (changed.empty()) return;
  PutFrame(presenter_.Picture().pixels.data(), kPictureWidth, kPictureHeight, changed);
}

namespace {

bool SameView(const PointerView& a, const PointerView& b) {
  if (a.page != b.page || a.visit != b.visit || a.waiting != b.waiting || a.keys != b.keys ||
      a.live.size() != b.live.size()) {
    return false;
  }
  for (std::size_t k = 0; k < a.live.size(); ++k) {
    if (!(a.live[k].place == b.live[k].place) || a.live[k].width != b.live[k].width) return false;
  }
  return true;
}

}  // namespace

void WebFace::AdoptPointerView() {
  if (screen_ == nullptr) return;
  const PointerView& now = screen_->Pointer();
  if (view_columns_ == screen_->Columns() && SameView(view_, now)) return;
  view_ = now;
  view_columns_ = screen_->Columns();
  std::vector<PointerSpan> spans;
  spans.reserve(view_.live.size());
  for (const LiveSpan& span : view_.live) {
    spans.push_back(PointerSpan{span.place.row, span.place.column, span.width});
  }
  std::vector<std::string> names;
  for (const KeyText& key : view_.keys) names.push_back(KeyName(key));
  TellPointerView(view_columns_, spans, names);
}

void WebFace::Wait(double deadline_ms, bool until_key) {
  for (;;) {
    PresentIfChanged();
    // Whatever the page takes in while the browser runs was made on this.
    AdoptPointerView();
    if (until_key && !inputs_.empty()) return;
    const double now = PageNowMs();
    if (now >= deadline_ms) return;
    double until = deadline_ms;
    if (const std::optional<BlinkTime> next = presenter_.NextChange()) {
      until = std::min(until, started_ms_ + static_cast<double>(next->count()) / 1e6);
    }
    // setTimeout takes at most 2^31 - 1 ms; a longer wait is one for a key.
    const double wait = std::ceil(until - now);
    WaitForBrowser(wait < kLongestTimerMs ? static_cast<int>(wait) : kUntilKey);
  }
}

void WebFace::Show(const ScreenModel& screen) {
  if (screen_ != &screen) presenter_.Invalidate();
  screen_ = &screen;
  PresentIfChanged();
  // Presses come in only while the browser runs, in the waits, each stamped
  // as it comes: none is left to stamp with the view this one ends.
  AdoptPointerView();
}

FaceInput WebFace::PollInput(double wait_seconds) {
  if (inputs_.empty() && wait_seconds > 0) Wait(PageNowMs() + wait_seconds * 1000.0, true);
  if (inputs_.empty()) return {};
  FaceInput input = inputs_.front();
  inputs_.pop_front();
  return input;
}

void WebFace::Tone(int frequency, float ticks) {
  const PacedTone tone = pacer_.Queue(PageNowMs(), frequency, ticks);
  ScheduleTone(tone.frequency, tone.start_ms, tone.end_ms);
  Wait(tone.start_ms, false);
}

void WebFace::Beep() {
  Tone(kBeepFrequency, kBeepTicks);
}

double WebFace::SecondsSinceMidnight() {
  return LocalSecondsSinceMidnight();
}

void WebFace::Pause(double seconds) {
  if (!(seconds > 0)) return;
  Wait(PageNowMs() + seconds * 1000.0, false);
}

}  // namespace talvorin

// The page's way in: its key listener and its tests.
extern "C" {

// One keydown event (`modifiers` as Modifier bits); returns KeyOutcome bits.
// Keys are mapped even while no game listens, so the page keeps the same
// keys from the browser all the time.
EMSCRIPTEN_KEEPALIVE int talvorin_key_down(const char* key, const char* code, int modifiers) {
  using talvorin::DomKeyPress;
  const talvorin::DomKeyEvent event{key,
                                    code,
                                    (modifiers & talvorin::kShift) != 0,
                                    (modifiers & talvorin::kCtrl) != 0,
                                    (modifiers & talvorin::kAlt) != 0,
                                    (modifiers & talvorin::kMeta) != 0};
  talvorin::WebFace* face = talvorin::WebFace::Listening();
  const DomKeyPress press = face != nullptr ? face->KeyDown(event) : MapDomKey(event, true);
  return (press.kept_from_browser ? talvorin::kKeptFromBrowser : 0) |
         (press.action == DomKeyPress::Action::FullScreen ? talvorin::kFullScreen : 0);
}

// A press on the canvas from one cell to another (the same cell: a tap),
// rows and columns from 1. Nothing while no game runs.
EMSCRIPTEN_KEEPALIVE void talvorin_pointer_press(int first_row, int first_column, int last_row,
                                                 int last_column) {
  talvorin::WebFace* face = talvorin::WebFace::Listening();
  if (face == nullptr) return;
  face->PointerPress(talvorin::CellPlace{first_row, first_column},
                     talvorin::CellPlace{last_row, last_column});
}

// The key on the screen at `index` of those the page was last told of.
EMSCRIPTEN_KEEPALIVE void talvorin_screen_key(int index) {
  talvorin::WebFace* face = talvorin::WebFace::Listening();
  if (face != nullptr) face->ScreenKey(index);
}

// The visible page as UTF-8 text, 25 lines; empty while no game runs.
// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* talvorin_visible_text() {
  static std::string text;
  talvorin::WebFace* face = talvorin::WebFace::Listening();
  text = face != nullptr ? face->VisibleText() : std::string();
  return text.c_str();
}
}
