// The calls into the page's script, each a few lines of JavaScript.
#include "faces/web/web_page.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace talvorin {

namespace {

// clang-format off
EM_ASYNC_JS(void, talvorin_wait_for_browser, (int milliseconds), {
  await Module['talvorinPage'].wait(milliseconds);
});

// `areas` holds left, top, width and height of each of `count` parts.
EM_JS(void, talvorin_put_frame, (const void* pixels, int width, int height, const int* areas,
                                 int count), {
  Module['talvorinPage'].frame(HEAPU8.buffer, pixels, width, height,
                               HEAP32.subarray(areas >> 2, (areas >> 2) + count * 4));
});

// `spans` holds row, column and width of each of `count` spans; `names`
// the keys' names, each ended by a newline.
EM_JS(void, talvorin_tell_pointer_view, (int columns, const int* spans, int count,
                                         const char* names), {
  Module['talvorinPage'].view(columns, Array.from(HEAP32.subarray(spans >> 2, (spans >> 2) + count * 3)),
                              UTF8ToString(names).split('\n').slice(0, -1));
});

EM_JS(void, talvorin_schedule_tone, (int frequency, double start_ms, double end_ms), {
  Module['talvorinPage'].tone(frequency, start_ms, end_ms);
});

EM_JS(void, talvorin_silence, (), {
  Module['talvorinPage'].silence();
});

// 1 when the storage lasts, 0 when it does not.
EM_ASYNC_JS(int, talvorin_load_storage, (const char* folder), {
  return await Module['talvorinPage'].loadStorage(FS, IDBFS, UTF8ToString(folder));
});

// 0 when synced, 1 when the quota is used up, 2 for any other failure.
EM_ASYNC_JS(int, talvorin_sync_storage, (), {
  return await Module['talvorinPage'].syncStorage(FS);
});

EM_ASYNC_JS(void, talvorin_await_restart, (const char* message), {
  await Module['talvorinPage'].ended(UTF8ToString(message));
});
// clang-format on

}  // namespace

double PageNowMs() {
  return emscripten_get_now();
}

void WaitForBrowser(int milliseconds) {
  talvorin_wait_for_browser(milliseconds == kUntilKey ? kUntilKey : std::max(milliseconds, 1));
}

void PutFrame(const Rgba* pixels, int width, int height, const std::vector<Area>& changed) {
  std::vector<int> areas;
  areas.reserve(changed.size() * 4);
  for (const Area& area : changed) {
    areas.insert(areas.end(), {area.left, area.top, area.width, area.height});
  }
  talvorin_put_frame(pixels, width, height, areas.data(), static_cast<int>(changed.size()));
}

void TellPointerView(int columns, const std::vector<PointerSpan>& live,
                     const std::vector<std::string>& key_names) {
  std::vector<int> spans;
  spans.reserve(live.size() * 3);
  for (const PointerSpan& span : live)
    spans.insert(spans.end(), {span.row, span.column, span.width});
  std::string names;
  for (const std::string& name : key_names) names += name + '\n';
  talvorin_tell_pointer_view(columns, spans.data(), static_cast<int>(live.size()), names.c_str());
}

void ScheduleTone(int frequency, double start_ms, double end_ms) {
  talvorin_schedule_tone(frequency, start_ms, end_ms);
}

void Silence() {
  talvorin_silence();
}

bool LoadStorage(const std::string& folder) {
  return talvorin_load_storage(folder.c_str()) != 0;
}

int SyncStorage() {
  switch (talvorin_sync_storage()) {
    case 0:
      return 0;
    case 1:
      return ENOSPC;
    default:
      return EIO;
  }
}

void AwaitRestart(const std::string& message) {
  talvorin_await_restart(message.c_str());
}

}  // namespace talvorin
