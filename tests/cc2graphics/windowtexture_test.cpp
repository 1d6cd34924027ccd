/*
 * Tests the textures window: its fixed layout, the disclosure triangle that grows the window to
 * show export options, and the buttons that run converters on files from the stubbed dialogs.
 * Orientation is checked through the descriptor byte at offset 17 of each written TGA. Roof and
 * bridge exports are checked through the names of the files they write.
 */
#include "cc2graphics/windowtexture.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>

#include <filesystem>
#include <map>

#include "support/rooffiles.h"
#include "support/shellfixture.h"
#include "support/tgafiles.h"

namespace wendrake {
namespace {

using test::cc2RasterBytes;
using test::patterned;
using test::readFile;
using test::writeFile;

class TextureWindow : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    w = WindowTexture::instance();
  }
  ui::PushButton* button(const std::string& name) { return w->control<ui::PushButton>(name); }
  ui::ToggleButton* toggle(const std::string& name) { return w->control<ui::ToggleButton>(name); }
  ui::StaticText* text(const std::string& name) { return w->control<ui::StaticText>(name); }
  // Pushes a button whose converter gets "in" and "out" as its two files.
  void pushWith(const std::string& name, const std::string& input) {
    writeFile(dir.file("in"), input);
    std::remove(dir.file("out").c_str());
    dialogs.requests.clear();
    dialogs.answer(dir.file("in"));
    dialogs.answer(dir.file("out"));
    ASSERT_TRUE(button(name)->push());
  }

  test::TempDir dir;
  WindowTexture* w = nullptr;
};

TEST_F(TextureWindow, SettingsAndControlsAsBuilt) {
  EXPECT_EQ(w->title(), "CC2 Textures");
  EXPECT_EQ(w->contentWidth(), 350);
  EXPECT_EQ(w->contentHeight(), 345);
  // Equal minimum and maximum sizes keep the user from resizing the window.
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_EQ(w->backdrop(), CC2upperleftbackground());
  EXPECT_TRUE(w->menuBar());

  struct Row {
    const char* name;
    const char* caption;
  };
  const Row rows[] = {
      {"StaticText1", "Close Combat 2\rTxtr-/BGMap-/OVMap-/MMMap-/Bridg-file and Roof data extractor/rebuilder"},
      {"PushButton1", "Txtr### -> TGA"},
      {"PushButton2", "TGA -> Txtr###"},
      {"PushButton3", "BGMap### -> TGA"},
      {"PushButton4", "TGA -> BGMap###"},
      {"PushButton5", "MMMap### -> TGA"},
      {"PushButton7", "OVMap### -> TGA"},
      {"PushButton9", "Roof### -> TGA"},
      {"ProgressBar1", nullptr},
      {"PushButton11", "Bridg### -> TGA"},
      {"PushButton6", "TGA -> MMMap###"},
      {"PushButton8", "TGA -> OVMap###"},
      {"StaticText3", "(max. 140x140 pixels)"},
      {"StaticText5", "(max. 1142x646 pixels)"},
      {"PushButton12", "TGA -> Bridg###"},
      {"RadioButton1", "TGA export: pixel lines orientation TOP-to-BOTTOM"},
      {"RadioButton2", "TGA export: pixel lines orientation BOTTOM-to-TOP"},
      {"DisclosureTriangle1", nullptr},
      {"Separator1", nullptr},
      {"StaticText2", "(has no effect upon visibility in graphics editor)"},
      {"CheckBoxRoofNames", "Embedding roof coordinates in file name"},
      {"StaticText4", "extract TGAs from Roof### with increased name numbering from offset:"},
      {"PopupMenuRoofNumbering", nullptr},
      {"PushButton10", "TGA -> Roof###"},
  };
  ASSERT_EQ(w->controls().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const ui::Control* c = w->controls()[i];
    EXPECT_EQ(c->name(), rows[i].name);
    if (!rows[i].caption) continue;
    EXPECT_EQ(test::captionOf(*c), rows[i].caption);
  }
  EXPECT_TRUE(toggle("RadioButton1")->value());
  EXPECT_FALSE(toggle("RadioButton2")->value());
  EXPECT_TRUE(toggle("CheckBoxRoofNames")->value());
  auto* numbering = w->control<ui::PopupMenu>("PopupMenuRoofNumbering");
  ASSERT_EQ(numbering->rowCount(), 10);
  EXPECT_EQ(numbering->rowText(0), "0");
  EXPECT_EQ(numbering->rowText(9), "9000");
  EXPECT_EQ(numbering->selectedRow(), 0);
  EXPECT_FALSE(w->find("ProgressBar1")->visible());
  EXPECT_FALSE(w->control<ui::DisclosureTriangle>("DisclosureTriangle1")->value());
  EXPECT_EQ(text("StaticText1")->textColor(), QColor(238, 238, 238));
  EXPECT_EQ(text("StaticText3")->textColor(), QColor(204, 204, 204));
  EXPECT_EQ(toggle("CheckBoxRoofNames")->textColor(), QColor(238, 238, 238));

  // The four options lie wholly below the closed window and inside the opened one; the rest
  // inside the closed one.
  for (const ui::Control* c : w->controls()) {
    SCOPED_TRACE(c->name());
    const ui::Rect r = c->bounds();
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.left + r.width, 350);
    const bool option = c->name() == "RadioButton1" || c->name() == "RadioButton2" || c->name() == "StaticText2" ||
                        c->name() == "CheckBoxRoofNames";
    EXPECT_GE(r.top, option ? 345 : 0);
    EXPECT_LE(r.top + r.height, option ? 440 : 345);
  }
}

TEST_F(TextureWindow, TriangleFoldsTheOptionsAwayAndKeepsThemInForce) {
  auto* triangle = w->control<ui::DisclosureTriangle>("DisclosureTriangle1");
  ASSERT_TRUE(triangle->click());
  // Opening grows the content from 345 to 448, and the size stays fixed.
  EXPECT_EQ(w->contentHeight(), 448);
  EXPECT_EQ(w->minimumSize(), w->maximumSize());  // still no user resizing
  // The two radio buttons exclude each other, so choosing the second clears the first.
  ASSERT_TRUE(toggle("RadioButton2")->click());
  EXPECT_FALSE(toggle("RadioButton1")->value());
  ASSERT_TRUE(triangle->click());
  EXPECT_EQ(w->contentHeight(), 345);
  EXPECT_EQ(w->minimumSize(), w->maximumSize());

  // Folded away, the orientation still applies to every export.
  const auto p = patterned(3, 2);
  // Each export writes 30 bytes: an 18-byte header plus 3 x 2 pixels at 2 bytes. Byte 17 must be
  // 0x01, the bottom-to-top descriptor.
  for (const char* name : {"PushButton1", "PushButton3", "PushButton5", "PushButton7"}) {
    SCOPED_TRACE(name);
    pushWith(name, cc2RasterBytes("MAPI", p));
    const std::string tga = readFile(dir.file("out"));
    ASSERT_EQ(tga.size(), 30u);
    EXPECT_EQ(tga[17], '\x01');
  }
}

TEST_F(TextureWindow, EachButtonCallsItsConverter) {
  const auto p = patterned(3, 2);
  const std::string tga = test::tgaBytes(p);
  struct Case {
    const char* button;
    std::string input;
    const char* title;  // of the open dialog
    std::string output;
  };
  const std::string zero = test::kZeroTag;
  // Each export reads a raster with its tag and must give the same TGA, and each import does the
  // reverse, so the picture makes a round trip through every format. MMMap and OVMap rasters use
  // the zero tag.
  const Case cases[] = {
      {"PushButton1", cc2RasterBytes("txtf", p), "Select a Txtr### for Input", tga},
      {"PushButton3", cc2RasterBytes("MAPI", p), "Select a BGMap### for Input", tga},
      {"PushButton5", cc2RasterBytes(zero, p), "Select a MMMap### for Input", tga},
      {"PushButton7", cc2RasterBytes(zero, p), "Select a OVMap### for Input", tga},
      {"PushButton2", tga, "Select TARGA-graphics File for Input", cc2RasterBytes("txtf", p)},
      {"PushButton4", tga, "Select TARGA-graphics File for Input", cc2RasterBytes("MAPI", p)},
      {"PushButton6", tga, "Select TARGA-graphics File for Input", cc2RasterBytes(zero, p)},
      {"PushButton8", tga, "Select TARGA-graphics File for Input", cc2RasterBytes(zero, p)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    dialogs.messages.clear();
    pushWith(c.button, c.input);
    // Each button asks for exactly two files: the input first, then the output.
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].request.title, c.title);
    EXPECT_EQ(readFile(dir.file("out")), c.output);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(w->find("ProgressBar1")->visible());
  }
  EXPECT_EQ(dialogs.requests[1].request.prompt, "enter name for the new file.");
}

TEST_F(TextureWindow, RoofAndBridgeButtonsPassTheirOptions) {
  namespace fs = std::filesystem;
  const std::string set = dir.file("set");
  auto files = [&] {
    std::map<std::string, std::string> found;
    for (const auto& e : fs::directory_iterator(set)) found[e.path().filename()] = readFile(e.path());
    return found;
  };
  // The defaults: rows top first, the corner in the names, numbering from 0.
  const std::string roofs = test::cc2RoofFile("ROOF", {test::roofAt(8, 10, 4, 6, 1)});
  fs::create_directory(set);
  writeFile(dir.file("roofs"), roofs);
  dialogs.answer(dir.file("roofs"));
  dialogs.answer(set);
  ASSERT_TRUE(button("PushButton9")->push());
  auto found = files();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found.begin()->first, "Ext0000.8.4.tga");
  EXPECT_EQ(found.begin()->second[17], '\x21');
  EXPECT_FALSE(w->find("ProgressBar1")->visible());

  // "TGA -> Roof###" builds the roof file again from that folder.
  dialogs.answer(set);
  dialogs.answer(dir.file("rebuilt"));
  ASSERT_TRUE(button("PushButton10")->push());
  // Rebuilding from the extracted folder must reproduce the roof file byte for byte.
  EXPECT_EQ(readFile(dir.file("rebuilt")), roofs);

  // The options below the fold apply to the bridge button too.
  ASSERT_TRUE(toggle("RadioButton2")->click());
  ASSERT_TRUE(toggle("CheckBoxRoofNames")->click());
  ASSERT_TRUE(w->control<ui::PopupMenu>("PopupMenuRoofNumbering")->choose(2));
  fs::remove_all(set);
  fs::create_directory(set);
  writeFile(dir.file("bridges"), test::cc2RoofFile("BRDG", {test::roofAt(0, 2, 0, 2, 1, false)}));
  dialogs.answer(dir.file("bridges"));
  dialogs.answer(set);
  ASSERT_TRUE(button("PushButton11")->push());
  found = files();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.begin()->first, "Brdg2000.tga");
  EXPECT_EQ(found.begin()->second[17], '\x01');
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace wendrake
