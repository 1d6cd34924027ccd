/*
 * Tests the Intrface.cc2 window. The first test checks its layout control by control: order,
 * bounds, captions, font sizes and text colours. The second test runs one window through a
 * cancelled extraction and a real extraction. It then reopens the window through the launcher,
 * closes it, and rebuilds the archive from the extracted folder. The fixture keeps `w` pointing at
 * the current window, so after a close the test fetches it again from instance().
 */
#include "archives/windowintrface.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archives/intrfacearchive.h"
#include "shell/windowmain.h"
#include "support/archivefiles.h"
#include "support/shellfixture.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using namespace test;

class IntrfaceWindow : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    w = WindowIntrface::instance();
  }
  std::string status() const { return w->control<ui::StaticText>("StaticTextProgress")->text(); }
  // find() gives the control without a typed lookup, which is enough to read its visibility.
  bool barVisible(const char* name) const { return w->find(name)->visible(); }
  bool push(const char* name) { return w->control<ui::PushButton>(name)->push(); }

  TempDir dir;
  WindowIntrface* w = nullptr;
};

TEST_F(IntrfaceWindow, SettingsAndControlsAsBuilt) {
  EXPECT_EQ(w->contentWidth(), 339);
  EXPECT_EQ(w->contentHeight(), 264);
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_EQ(w->backdrop(), CC2upperleftbackground());
  EXPECT_TRUE(w->attributes().menuBar);

  struct Row {
    const char* name;
    ui::Rect bounds;
    const char* caption;
    int fontSize;  // 0: none
  };
  const Row rows[] = {
      {"StaticText1", {13, 14, 316, 43}, "Close Combat 2 Intrface.cc2-file\rdata extractor/rebuilder", 14},
      {"StaticTextProgress", {9, 190, 320, 17}, "", 10},
      {"PushButtonExtractIntrface", {20, 79, 100, 20}, "Extract...", 12},
      {"PushButtonRebuildIntrface", {200, 79, 100, 20}, "Rebuild...", 12},
      {"StaticText2", {159, 111, 170, 46}, "(you must ensure to have the graphics stored as 16-bit uncompressed TARGA-files.)",
       9},
      {"ProgressBar1", {10, 214, 320, 12}, nullptr, 0},
      {"ProgressBar2", {10, 235, 320, 12}, nullptr, 0},
  };
  // Checking the count and then indexing controls() in order fixes both how many controls there
  // are and their order.
  ASSERT_EQ(w->controls().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const ui::Control* c = w->controls()[i];
    EXPECT_EQ(c->name(), rows[i].name);
    const ui::Rect r = c->bounds(), want = rows[i].bounds;
    // The rectangle is compared field by field.
    EXPECT_TRUE(r.left == want.left && r.top == want.top && r.width == want.width && r.height == want.height);
    // Rows with no caption, the progress bars, skip the caption and font checks.
    if (!rows[i].caption) continue;
    EXPECT_EQ(captionOf(*c), rows[i].caption);
    EXPECT_EQ(c->widget()->font().pixelSize(), rows[i].fontSize);
  }
  EXPECT_EQ(w->control<ui::StaticText>("StaticText1")->textColor(), QColor(0xEE, 0xEE, 0xEE));
  EXPECT_EQ(w->control<ui::StaticText>("StaticTextProgress")->textColor(), QColor(0xEE, 0xEE, 0xEE));
  EXPECT_EQ(w->control<ui::StaticText>("StaticText2")->textColor(), QColor(0xAA, 0xAA, 0xAA));
  EXPECT_FALSE(barVisible("ProgressBar1"));
  EXPECT_FALSE(barVisible("ProgressBar2"));
}

TEST_F(IntrfaceWindow, LauncherOpensOneWindowAndItKeepsItsStateUntilClosed) {
  EXPECT_EQ(WindowIntrface::instance(), w);
  // Cancelling the first dialog ends the extraction after one request and leaves the status text
  // empty.
  dialogs.cancel();
  ASSERT_TRUE(push("PushButtonExtractIntrface"));
  EXPECT_EQ(status(), "");
  EXPECT_EQ(dialogs.requests.size(), 1u);

  // An extraction through the button leaves its end text and hides both bars.
  std::filesystem::create_directory(dir.file("set"));
  auto images = archiveImages(19, 2, 3);
  for (auto& image : images)
    for (uint16_t& word : image.picture.pixels) word &= 0xFFDF;  // the bit a TGA has no room for
  writeFile(dir.file("Intrface.cc2"), fxArchiveBytes(images));
  dialogs.answer(dir.file("Intrface.cc2"));
  dialogs.answer(dir.file("set"));
  ASSERT_TRUE(push("PushButtonExtractIntrface"));
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(status(), "19 entries processed.");
  EXPECT_FALSE(barVisible("ProgressBar1"));
  EXPECT_FALSE(barVisible("ProgressBar2"));
  // 19 entries are numbered from 0, so the last file is 0018.
  EXPECT_TRUE(fileExists(dir.file("set/Intrface-0018.tga")));

  // The launcher's button brings back the same window as it was; after a close a fresh one.
  WindowMain::instance()->control<ui::PushButton>("PushButton2")->push();
  // The same instance still shows the text of the last extraction.
  EXPECT_EQ(WindowIntrface::instance(), w);
  EXPECT_EQ(status(), "19 entries processed.");
  w->close();
  flushDeletes();
  // After the close and the deletions, instance() gives a new window with an empty status.
  w = WindowIntrface::instance();
  EXPECT_EQ(status(), "");

  // The rebuild button takes the folder back into an archive.
  dialogs.answer(dir.file("set"));
  dialogs.answer(dir.file("new"));
  ASSERT_TRUE(push("PushButtonRebuildIntrface"));
  // back() is the save request, the last dialog of the rebuild.
  EXPECT_EQ(dialogs.requests.back().request.title, "Create new File for Output");
  // Byte equality with the input archive is possible because the images were masked before it was
  // written.
  EXPECT_EQ(readFile(dir.file("new")), readFile(dir.file("Intrface.cc2")));
  EXPECT_EQ(status(), "19 entries processed.");
}

}  // namespace
}  // namespace wendrake
