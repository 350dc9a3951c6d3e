// TALVORIN's entry in a web page: the page's storage loaded once, then the
// program run with the web face and the files the page keeps; when it ends
// (Esc), the page offers to start it again from the title, for as long as
// the page is open.
#include <exception>
#include <string>

#include "console/program_end.h"
#include "console/screen_model.h"
#include "faces/web/embedded_glyphs.h"
#include "faces/web/web_face.h"
#include "faces/web/web_page.h"
#include "faces/web/web_storage.h"
#include "flow/startup.h"

namespace talvorin {
namespace {

ProgramEnd Run() {
  ScreenModel screen;
  WebFace face(EmbeddedGlyphs());
  WebStorage storage;
  return PlayOn(face, screen, storage);
}

// The one line the page shows under the cleared screen: what a terminal
// would have been told on standard error.
std::string RunForMessage() {
  try {
    return Run().message;
  } catch (const std::exception& failure) {
    return failure.what();
  }
}

}  // namespace
}  // namespace talvorin

int main() {
  talvorin::LoadStorage(talvorin::kWebFilesFolder);
  for (;;) talvorin::AwaitRestart(talvorin::RunForMessage());
}
