/*
 * Tests the CC3 graphics window: its fixed size, the order, captions, fonts and places of its
 * controls, that every button reaches its converter's first dialog, and that the disclosure
 * triangle grows and shrinks the window while the chosen row orientation stays in force. Each test
 * gets the window from WindowCC3::instance() after the shell fixture's setup, and drives it
 * through scripted dialogs. A queued answer stands in for the user's choice, and a cancel ends a
 * converter at its first dialog. Converters write into a temporary folder, whose files are then
 * read back and checked byte by byte.
 */
#include "latergraphics/windowcc3.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <filesystem>

#include "support/archivefiles.h"
#include "support/rooffiles.h"
#include "support/shellfixture.h"
#include "support/tgafiles.h"

namespace wendrake {
namespace {

using namespace test;

class CC3Window : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The window is fetched only after ShellTest::SetUp has run, so it is built inside the base
    // fixture's environment.
    w = WindowCC3::instance();
  }
  ui::PushButton* button(const std::string& name) { return w->control<ui::PushButton>(name); }
  ui::ToggleButton* toggle(const std::string& name) { return w->control<ui::ToggleButton>(name); }

  // Holds the input and output files that the scripted dialogs hand to the converters.
  TempDir dir;
  WindowCC3* w = nullptr;
};

TEST_F(CC3Window, SettingsAndControlsAsBuilt) {
  EXPECT_EQ(w->title(), "CC3 Graphics");
  EXPECT_EQ(w->contentWidth(), 350);
  EXPECT_EQ(w->contentHeight(), 298);
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_EQ(w->backdrop(), CC4upperleftbackground());
  EXPECT_EQ(w->attributes().background, QColor(26, 84, 29));
  EXPECT_TRUE(w->menuBar());
  EXPECT_EQ(w->defaultButton(), nullptr);

  struct Row {
    const char* name;
    const char* caption;
    // Rows with a null caption also carry 0 here; the loop skips both the caption and the font
    // checks for them.
    int fontSize;  // 0: not checked
  };
  const Row rows[] = {
      {"StaticText1", "CC3/CC4/CC5/CCM/RtB graphics extract/rebuild", 12},
      {"PushButton1", "*.bgm -> TGA", 12},
      {"PushButton2", "*.mmm -> TGA", 12},
      {"PushButton3", "*.ovm -> TGA", 12},
      {"PushButton4", "*.rfm -> TGA", 12},
      {"ProgressBar1", nullptr, 0},
      {"PushButton6", "CCImages.pix -> TGA", 12},
      {"PushButton7", "TGA -> *.bgm", 12},
      {"PushButton8", "TGA -> *.mmm", 12},
      {"PushButton9", "TGA -> *.ovm", 12},
      {"StaticText3", "(CC3-RtB: 160x160 pixels)", 10},
      {"StaticText2", "(RtB: 716x716 pixels)", 10},
      {"RadioButton1", "TGA export: pixel lines orientation TOP-to-BOTTOM", 10},
      {"RadioButton2", "TGA export: pixel lines orientation BOTTOM-to-TOP", 10},
      {"DisclosureTriangle1", nullptr, 0},
      {"Separator1", nullptr, 0},
      {"StaticText4", "(has no effect upon visibility in graphics editor)", 10},
      {"PushButton5", "CC3's CCImages.fx -> TGA", 10},
      {"PushButton10", "TGA -> CC3's CCImages.fx", 10},
      {"PushButton11", "TGA -> CCImages.pix", 12},
      {"PushButtonCC3txtfExtract", "CC3 txtf-> TGA", 12},
      {"PushButtonCC3txtfRebuild", "TGA -> CC3 txtf", 12},
  };
  // Controls are checked by position, so the count must match first; otherwise the index loop
  // could run past the window's list.
  ASSERT_EQ(w->controls().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const ui::Control* c = w->controls()[i];
    EXPECT_EQ(c->name(), rows[i].name);
    // Progress bar, triangle and separator have no caption to compare.
    if (!rows[i].caption) continue;
    EXPECT_EQ(test::captionOf(*c), rows[i].caption);
    EXPECT_EQ(c->widget()->font().pixelSize(), rows[i].fontSize);
  }
  EXPECT_TRUE(toggle("RadioButton1")->value());
  EXPECT_FALSE(toggle("RadioButton2")->value());
  EXPECT_FALSE(w->find("ProgressBar1")->visible());
  EXPECT_FALSE(w->control<ui::DisclosureTriangle>("DisclosureTriangle1")->value());
  EXPECT_EQ(w->control<ui::StaticText>("StaticText1")->textColor(), QColor(238, 238, 238));
  EXPECT_EQ(w->control<ui::StaticText>("StaticText3")->textColor(), QColor(204, 204, 204));

  // The orientation and its note lie below the closed window and inside the opened one; the rest
  // inside the closed one, without overlapping.
  for (const ui::Control* c : w->controls()) {
    SCOPED_TRACE(c->name());
    const ui::Rect r = c->bounds();
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.left + r.width, 350);
    // These three controls sit in the band from 299 to 361, below the closed height of 298 but
    // within the opened height of 368.
    const bool folded = c->name() == "RadioButton1" || c->name() == "RadioButton2" || c->name() == "StaticText4";
    EXPECT_GE(r.top, folded ? 299 : 0);
    EXPECT_LE(r.top + r.height, folded ? 361 : 298);
    for (const ui::Control* other : w->controls()) {
      const ui::Rect o = other->bounds();
      // The separator is left out of the overlap check in both directions.
      if (other == c || other->name() == "Separator1" || c->name() == "Separator1") continue;
      // Edges that only touch do not count: r at left 0, width 10 and o at left 10 give 0 < 20 but
      // not 10 < 10, so there is no overlap.
      EXPECT_FALSE(r.left < o.left + o.width && o.left < r.left + r.width && r.top < o.top + o.height &&
                   o.top < r.top + r.height)
          << "overlaps " << other->name();
    }
  }
}

TEST_F(CC3Window, EveryButtonCallsItsConverter) {
  struct Case {
    const char* button;
    DialogKind kind;
    const char* title;  // of the first dialog
  };
  const Case cases[] = {
      {"PushButton1", DialogKind::OpenFile, "Select a CC3/CC4/CC5/RtB *.bgm file for Input"},
      {"PushButton2", DialogKind::OpenFile, "Select a CC3/CC4/CC5/RtB *.mmm file for Input"},
      {"PushButton3", DialogKind::OpenFile, "Select a CC3/CC4/CC5/RtB *.ovm file for Input"},
      {"PushButtonCC3txtfExtract", DialogKind::OpenFile,
       "Select a CC3 txtf file for Input (out of Guns.zfx, Wreck.zfx, FT.zfx)"},
      {"PushButton4", DialogKind::OpenFile, "Select a CC3/CC5 *.rfm file for Input"},
      {"PushButton5", DialogKind::OpenFile, "Select a CC3 *.fx file for Input"},
      {"PushButton6", DialogKind::OpenFile, "Select a CC4/CC5 *.pix file for Input"},
      {"PushButton7", DialogKind::OpenFile, "Select TARGA-graphics File for Input"},
      {"PushButton8", DialogKind::OpenFile, "Select TARGA-graphics File for Input"},
      {"PushButton9", DialogKind::OpenFile, "Select TARGA-graphics File for Input"},
      {"PushButtonCC3txtfRebuild", DialogKind::OpenFile, "Select TARGA-graphics File for Input"},
      {"PushButton10", DialogKind::Folder, "Select CC3-CCImages.fx-Folder for Input"},
      {"PushButton11", DialogKind::Folder, "Select CC4/CC5/RtB-CCImages.pix-Folder for Input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Clearing and cancelling before each push leaves exactly one recorded request, the button's
    // own first dialog, and ends the converter there.
    dialogs.requests.clear();
    dialogs.cancel();
    ASSERT_TRUE(button(c.button)->push());
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, c.kind);
    EXPECT_EQ(dialogs.requests[0].request.title, c.title);
  }
  // The four rebuilding buttons of single images differ in the kind of file they make.
  const Picture p = patterned(2, 2);
  writeFile(dir.file("in.tga"), tgaBytes(p));
  // The first four bytes of each output must carry the file kind's tag; the *.mmm and *.ovm
  // buttons write kZeroTag.
  const std::pair<const char*, std::string> imports[] = {
      {"PushButton7", "MAPI"}, {"PushButton8", kZeroTag}, {"PushButton9", kZeroTag}, {"PushButtonCC3txtfRebuild", "txtf"}};
  for (const auto& [name, tag] : imports) {
    SCOPED_TRACE(name);
    // Answers are consumed in order: first the TGA to read, then the output path.
    dialogs.answer(dir.file("in.tga"));
    dialogs.answer(dir.file("out"));
    ASSERT_TRUE(button(name)->push());
    EXPECT_EQ(readFile(dir.file("out")).substr(0, 4), tag);
  }
  EXPECT_TRUE(dialogs.messages.empty());
  // No converter may leave a window of its own open.
  EXPECT_EQ(ui::Window::openWindows().size(), 1u);
}

TEST_F(CC3Window, TriangleFoldsTheOrientationAwayAndKeepsItInForce) {
  auto* triangle = w->control<ui::DisclosureTriangle>("DisclosureTriangle1");
  ASSERT_TRUE(triangle->click());
  // Opening the fold adds 70 pixels: 298 + 70 = 368.
  EXPECT_EQ(w->contentHeight(), 368);
  ASSERT_TRUE(toggle("RadioButton2")->click());
  EXPECT_FALSE(toggle("RadioButton1")->value());
  ASSERT_TRUE(triangle->click());
  EXPECT_EQ(w->contentHeight(), 298);
  EXPECT_EQ(w->contentWidth(), 350);
  // The window stays at a fixed size whether the fold is open or closed.
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  ASSERT_TRUE(triangle->click());
  EXPECT_EQ(w->contentHeight(), 368);

  // Every export writes its rows bottom first now, also with the fold closed.
  ASSERT_TRUE(triangle->click());
  const Picture p = patterned(2, 2);
  const std::string raster = "MAPI" + le32(8) + le32(2) + le32(2) + pixelBytes(p.pixels, false);
  // The same header and pixels as the raster, with only the leading tag swapped.
  const std::string small = kZeroTag + raster.substr(4);
  const std::string texture = "txtf" + le32(8) + le32(2) + le32(2) + le32(0) + le32(0) + pixelBytes(p.pixels, false);
  struct Case {
    const char* button;
    std::string input;
    std::string firstTga;  // in the folder, for the sets
  };
  const Case cases[] = {
      {"PushButton1", raster, ""},
      {"PushButton2", small, ""},
      {"PushButton3", small, ""},
      {"PushButtonCC3txtfExtract", texture, ""},
      {"PushButton4", cc3RoofFile({roofAt(0, 2, 0, 2, 1)}), "Ext0000.tga"},
      {"PushButton5", fxArchiveBytes(archiveImages(1, 2, 2)), "Img0000.tga"},
      {"PushButton6", pixArchiveBytes(archiveImages(1, 2, 2)), "Img0000.tga"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Removing what the previous case left keeps a stale file or folder from passing the read
    // below.
    std::filesystem::remove_all(dir.file("out"));
    writeFile(dir.file("in"), c.input);
    dialogs.answer(dir.file("in"));
    // The set converters (roofs and archives) write into an existing folder, so the folder is made
    // before it is chosen.
    if (!c.firstTga.empty()) std::filesystem::create_directory(dir.file("out"));
    dialogs.answer(dir.file("out"));
    ASSERT_TRUE(button(c.button)->push());
    const std::string tga = readFile(c.firstTga.empty() ? dir.file("out") : dir.file("out/" + c.firstTga));
    // 26 bytes is TGA's 18-byte header plus four pixels of two bytes each.
    ASSERT_EQ(tga.size(), 26u);
    // Byte 17 is the TGA image descriptor; 0x01 leaves the top-origin bit (0x20) clear, so the
    // rows run bottom first.
    EXPECT_EQ(tga[17], '\x01');
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace wendrake
