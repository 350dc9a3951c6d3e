// A face may outlive the console it served: as the program ends, the
// console goes first and the face still plays out its last tones, drawing
// all the while. The console tells its face that its screen goes, and the
// face draws a copy of the screen's last state from then on.
#include "console/shown_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "console/text_console.h"
#include "faces/memory/memory_face.h"
#include "tests/support/folder_files.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// The memory face keeping what it is shown, as the drawing faces do.
class KeepingFace : public MemoryFace {
 public:
  void Show(const ScreenModel& screen) override {
    MemoryFace::Show(screen);
    shown.Show(screen);
  }
  void ScreenEnding(const ScreenModel& screen) noexcept override { shown.Ending(screen); }

  ShownScreen shown;
};

TEST(ShownScreen, AFaceGoesOnShowingTheLastPageOfAConsoleThatHasEnded) {
  TemporaryFolder folder;
  FolderRecordFiles files(folder.Path());
  KeepingFace face;
  EXPECT_EQ(face.shown.Get(), nullptr) << "nothing shown yet";
  // On the heap, so that a face reading the console's own screen after it
  // has gone is a use after free the sanitizer reports.
  auto console = std::make_unique<TextConsole>(face, files);
  console->SetTextMode(40);
  console->SelectPages(2, 2);
  console->SetColour(14, 1);
  console->MoveCursor(12, 17);
  console->WriteText("LAST");
  console->Pause(0.1);
  const ScreenModel* own = &console->Screen();
  ASSERT_EQ(face.shown.Get(), own);
  const std::uint64_t revision = own->Revision();

  console.reset();
  const ScreenModel* kept = face.shown.Get();
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept, own) << "the face still points at the console's screen";
  EXPECT_EQ(kept->Columns(), 40);
  EXPECT_EQ(kept->VisiblePage(), 2);
  EXPECT_EQ(CellsText(*kept, 2, 12, 17, 20), "LAST");
  EXPECT_EQ(ColourAt(*kept, 2, 12, 17), "14/1");
  // The same revision: a face that compares revisions draws nothing new.
  EXPECT_EQ(kept->Revision(), revision);
}

TEST(ShownScreen, OnlyTheScreenOnViewIsCopiedAndANewOneIsShownAgain) {
  ShownScreen shown;
  ScreenModel first;
  ScreenModel second;
  second.WriteText("second");
  shown.Show(first);
  shown.Ending(second);
  EXPECT_EQ(shown.Get(), &first) << "a screen not on view went away";

  shown.Ending(first);
  const ScreenModel* kept = shown.Get();
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept, &first);
  // A second ending of the same screen leaves the copy as it is.
  shown.Ending(first);
  EXPECT_EQ(shown.Get(), kept);

  shown.Show(second);
  EXPECT_EQ(shown.Get(), &second);
}

}  // namespace
}  // namespace talvorin::testing
