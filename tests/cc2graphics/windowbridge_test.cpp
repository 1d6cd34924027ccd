/*
 * Tests the bridge window, which turns one or two 16-bit TGA images into a BRDG file. The
 * fixture's dialog stub answers file dialogs from a queue and records requests and messages, so
 * each push runs synchronously against files in a temporary folder. Choosing an image updates the
 * window's BridgeState and its size labels, and positions come from edit fields. Save first checks
 * every chosen image, then asks for a name. It writes a 16-byte file head, one 16-byte entry per
 * image, and the pixels as big-endian words.
 */
#include "cc2graphics/windowbridge.h"

#include <QApplication>
#include <QTest>

#include "cc2graphics/windowtexture.h"
#include "common/enginesteps.h"
#include "platform/io/macinfo.h"
#include "support/rooffiles.h"
#include "support/shellfixture.h"
#include "support/tgafiles.h"

namespace wendrake {
namespace {

using namespace test;

class BridgeWindow : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Each test works on the window instance, created after the shell fixture's own set-up.
    w = WindowBridge::instance();
  }
  std::string text(const std::string& name) { return w->control<ui::StaticText>(name)->text(); }
  ui::EditField* field(const std::string& name) { return w->control<ui::EditField>(name); }
  // Chooses the file `name` (written with `bytes` unless empty) for image n + 1.
  void choose(int n, const std::string& name, const std::string& bytes) {
    if (!bytes.empty()) writeFile(dir.file(name), bytes);
    dialogs.answer(dir.file(name));
    ASSERT_TRUE(w->control<ui::PushButton>(n == 0 ? "PushButton1" : "PushButton2")->push());
  }
  // The user types into a field and moves on to the drop-down list.
  void typeAndLeave(const std::string& name, const std::string& text) {
    w->showInFront();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    field(name)->widget()->setFocus();
    field(name)->type(text);
    w->control<ui::PopupMenu>("PopupMenu1")->widget()->setFocus();
  }
  // "Save As..." with the save dialog answered by "out"; the file's bytes ("" when none).
  std::string save() {
    // The old output is removed first, so an empty result means the save wrote nothing.
    std::remove(dir.file("out").c_str());
    dialogs.answer(dir.file("out"));
    EXPECT_TRUE(w->control<ui::PushButton>("PushButtonSave")->push());
    return fileExists(dir.file("out")) ? readFile(dir.file("out")) : "";
  }
  // Builds one 16-byte image entry. It holds x0, x1, y0 and y1 as big-endian 16-bit values, then
  // the 32-bit offset of the image's pixels within the pixel area, then its number.
  static std::string entry(int x1, int x2, int y1, int y2, uint32_t offset, uint32_t number) {
    return be16(uint32_t(x1)) + be16(uint32_t(x2)) + be16(uint32_t(y1)) + be16(uint32_t(y2)) + be32(offset) +
           be32(number);
  }

  TempDir dir;
  WindowBridge* w = nullptr;
};

TEST_F(BridgeWindow, SettingsAndControlsAsBuilt) {
  EXPECT_EQ(w->title(), "Bridg###-file making");
  EXPECT_EQ(w->contentWidth(), 417);
  EXPECT_EQ(w->contentHeight(), 429);
  EXPECT_TRUE(w->attributes().resizable);
  EXPECT_EQ(w->attributes().minWidth, 64);
  EXPECT_EQ(w->attributes().maxHeight, 32000);
  EXPECT_EQ(w->backdrop(), CC2upperleftbackground());
  EXPECT_TRUE(w->menuBar());
  EXPECT_EQ(w->defaultButton(), nullptr);

  struct Row {
    const char* name;
    const char* text;
  };
  const Row rows[] = {
      {"StaticText0", "Number of images in Bridg-file:"},
      {"PopupMenu1", nullptr},
      {"PushButton1", "TGA import for image #1..."},
      {"StaticText1", ""},
      {"StaticTextX1", "image x0 = "},
      {"StaticTextY1", "image y0 = "},
      {"EditFieldX1", ""},
      {"EditFieldY1", ""},
      {"StaticTextWidth1", "image x1 = "},
      {"StaticTextHeight1", "image y1 = "},
      {"StaticText3", "(image coordinates offset from (0,0) = upper left edge of the map)"},
      {"PushButton2", "TGA import for image #2..."},
      {"StaticText2", ""},
      {"StaticTextX2", "image x0 = "},
      {"StaticTextY2", "image y0 = "},
      {"EditFieldX2", ""},
      {"EditFieldY2", ""},
      {"StaticTextWidth2", "image x1 = "},
      {"StaticTextHeight2", "image y1 = "},
      {"Separator1", nullptr},
      {"Separator2", nullptr},
      {"Separator3", nullptr},
      {"StaticText4", "(you must ensure to have the graphics stored as 16-bit uncompressed TARGA-files.)"},
      {"PushButtonCancel", "Cancel"},
      {"PushButtonSave", "Save As..."},
  };
  // The controls are checked in order, each by name and, where given, by caption. All must be
  // shown and enabled.
  ASSERT_EQ(w->controls().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const ui::Control* c = w->controls()[i];
    EXPECT_EQ(c->name(), rows[i].name);
    EXPECT_TRUE(c->visible());
    EXPECT_TRUE(c->enabled());
    if (!rows[i].text) continue;
    std::string shown;
    if (auto* b = dynamic_cast<const ui::PushButton*>(c)) shown = b->caption();
    if (auto* t = dynamic_cast<const ui::StaticText*>(c)) shown = t->text();
    if (auto* e = dynamic_cast<const ui::EditField*>(c)) shown = e->text();
    EXPECT_EQ(shown, rows[i].text);
  }
  auto* count = w->control<ui::PopupMenu>("PopupMenu1");
  ASSERT_EQ(count->rowCount(), 2);
  EXPECT_EQ(count->rowText(0), "1 - blown bridge image only");
  EXPECT_EQ(count->rowText(1), "2 - with \"Bailey Bridge\" image");
  EXPECT_EQ(count->selectedRow(), 0);
  EXPECT_EQ(w->control<ui::StaticText>("StaticText0")->textColor(), QColor(204, 204, 204));
  EXPECT_EQ(w->control<ui::StaticText>("StaticText4")->textColor(), QColor(170, 170, 170));

  // A fresh window has one image, no chosen files, and zero positions and sizes.
  const BridgeState& s = w->state();
  EXPECT_EQ(s.NumberOfImages, 1);
  EXPECT_FALSE(s.ImgF[0] || s.ImgF[1]);
  EXPECT_EQ(s.ImgX0, (std::array<int32_t, 2>{}));
  EXPECT_EQ(s.ImgWidth, (std::array<int32_t, 2>{}));
}

TEST_F(BridgeWindow, ChoosingAnImageShowsItsSize) {
  choose(0, "a.tga", tgaBytes(patterned(64, 32)));
  EXPECT_EQ(dialogs.requests.at(0).kind, DialogKind::OpenFile);
  EXPECT_EQ(dialogs.requests[0].request.title, "Select TARGA-graphics File for Image #1");
  EXPECT_EQ(dialogs.requests[0].request.prompt, "select a file for input from TARGA graphics to CC2-Bridg-file");
  EXPECT_EQ(dialogs.requests[0].request.actionCaption, "Select");
  EXPECT_EQ(dialogs.requests[0].request.filter, "special/any");
  // After a choice, the size labels change from "image x1 = " to the width and height values.
  EXPECT_EQ(text("StaticText1"), "selected file = " + dir.file("a.tga"));
  EXPECT_EQ(text("StaticTextWidth1"), "image width = 64");
  EXPECT_EQ(text("StaticTextHeight1"), "image height = 32");
  EXPECT_EQ(w->state().ImgF[0], FileItem(dir.file("a.tga")));

  // A cancel empties the choice but leaves the texts of the earlier one.
  dialogs.cancel();
  w->control<ui::PushButton>("PushButton1")->push();
  EXPECT_FALSE(w->state().ImgF[0]);
  EXPECT_EQ(text("StaticTextWidth1"), "image width = 64");

  // Any file of 16 bytes shows the two values at 12 to 15; one of 14 bytes counts as none.
  choose(1, "b", std::string(12, 'x') + "\x05\x01\x07\x00");
  EXPECT_EQ(dialogs.requests.back().request.title, "Select TARGA-graphics File for Image #2");
  EXPECT_EQ(text("StaticTextWidth2"), "image width = 261");
  EXPECT_EQ(text("StaticTextHeight2"), "image height = 7");
  // A 14-byte file is too short for those bytes, so the choice is dropped, the labels reset and no
  // message is shown.
  choose(1, "c", std::string(14, 'x'));
  EXPECT_EQ(text("StaticText2"), "no file selected");
  EXPECT_EQ(text("StaticTextWidth2"), "image width = 0");
  EXPECT_EQ(text("StaticTextHeight2"), "image height = 0");
  EXPECT_FALSE(w->state().ImgF[1]);
  EXPECT_EQ(w->state().ImgWidth[1], 0);
  EXPECT_TRUE(dialogs.messages.empty());

  // A folder stays chosen, as the dialog gave it, and is named with the reason it cannot be read.
  dialogs.answer(dir.path());
  ASSERT_TRUE(w->control<ui::PushButton>("PushButton2")->push());
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotReadMessage(FileItem(dir.path()), FileProblem::Folder)});
  EXPECT_EQ(w->state().ImgF[1], FileItem(dir.path()));
  EXPECT_EQ(text("StaticText2"), "no file selected");
}

// Values come from the leading number: "15 pixels" yields 15, "2.9e1" yields 29, "-5" shows as 0
// and the untouched X1 as 0. Each field is rewritten with the value taken.
TEST_F(BridgeWindow, PositionsAreTakenWhenAFieldIsLeft) {
  field("EditFieldX2")->type("15 pixels");
  field("EditFieldY1")->type("2.9e1");
  typeAndLeave("EditFieldY2", "-5");
  for (auto [name, shown] : {std::pair{"EditFieldX1", "0"}, {"EditFieldY1", "29"}, {"EditFieldX2", "15"},
                             {"EditFieldY2", "0"}})
    EXPECT_EQ(field(name)->text(), shown) << name;
  EXPECT_EQ(w->state().ImgY0, (std::array<int32_t, 2>{29, 0}));
  EXPECT_EQ(w->state().ImgX0, (std::array<int32_t, 2>{0, 15}));
}

TEST_F(BridgeWindow, SaveWritesOneEntryPerImage) {
  // One 64 x 32 image at (100, 50), its position still in a field that has the focus.
  const Picture p = patterned(64, 32, 1);
  choose(0, "a.tga", tgaBytes(p));
  field("EditFieldX1")->type("100");
  field("EditFieldY1")->type("50");
  // x1 and y1 are x0 + width and y0 + height: 100 + 64 = 164 and 50 + 32 = 82. The pixel area
  // holds 64 * 32 words, which is 4096 bytes.
  std::string expected = "BRDG" + be32(1) + be32(0) + be32(0) + entry(100, 164, 50, 82, 0, 1) + pixelBytes(p.pixels, true);
  ASSERT_EQ(expected.size(), 16u + 16u + 4096u);
  EXPECT_EQ(save(), expected);
  EXPECT_TRUE(dialogs.messages.empty());
  const FileRequest& r = dialogs.requests.back().request;
  EXPECT_EQ(dialogs.requests.back().kind, DialogKind::SaveFile);
  EXPECT_EQ(r.title, "Enter Name for new Bridg-File");
  EXPECT_EQ(r.prompt, "enter name for the new Bridg-file.");
  EXPECT_EQ(r.actionCaption, "Save");
  EXPECT_EQ(r.suggestedName, "BridgNEW");
  EXPECT_EQ(r.filter, "special/any");
  EXPECT_EQ(r.folder, dir.path());
  const MacInfo info = readMacInfo(dir.file("out"));
  // The file type is checked only where the platform reports one.
  if (!info.type.empty()) {
    EXPECT_EQ(info.type, "BRDG");
  }

  // Two images: 10 x 20 (a bottom-left TGA with an id field), then 30 x 5 (behind a colour map).
  const Picture a = patterned(10, 20, 2), b = patterned(30, 5, 3);
  choose(0, "a.tga", tgaBytes(a, {0, 0, 0x01, 2, 16, "an image id"}));
  choose(1, "b.tga", tgaBytes(b, {0, 0, 0x21, 2, 15, "", 1, 4, 24}));
  ASSERT_TRUE(w->control<ui::PopupMenu>("PopupMenu1")->choose(1));
  field("EditFieldX1")->type("");
  field("EditFieldY1")->type("");
  field("EditFieldX2")->type("7");
  field("EditFieldY2")->type("9");
  // The second offset, 400, is the first image's 10 * 20 pixels at 2 bytes each. Empty position
  // fields count as 0.
  expected = "BRDG" + be32(2) + be32(0) + be32(0) + entry(0, 10, 0, 20, 0, 1) + entry(7, 37, 9, 14, 400, 2) +
             pixelBytes(a.pixels, true) + pixelBytes(b.pixels, true);
  ASSERT_EQ(expected.size(), 16u + 32u + 400u + 300u);
  EXPECT_EQ(save(), expected);

  // Back to one image: the second stays chosen but is not written.
  ASSERT_TRUE(w->control<ui::PopupMenu>("PopupMenu1")->choose(0));
  EXPECT_EQ(save(), "BRDG" + be32(1) + be32(0) + be32(0) + entry(0, 10, 0, 20, 0, 1) + pixelBytes(a.pixels, true));
  EXPECT_TRUE(dialogs.messages.empty());
}

// Each case must end with exactly one message and no save dialog, so every check runs before a
// name is asked for.
TEST_F(BridgeWindow, ImagesAreCheckedBeforeTheFileIsNamed) {
  const Picture p = patterned(4, 3);
  const std::string good = tgaBytes(p);
  struct Case {
    const char* what;
    int count;
    std::string first;   // the first image's bytes, "" for none chosen
    std::string second;
    std::string message;
  };
  const Case cases[] = {
      {"no first image", 1, "", good, "no valid TARGA graphics file selected for first image."},
      {"no second image", 2, good, "", "no valid TARGA graphics file selected for second image."},
      {"run-length encoded", 1, tgaBytes(p, {0, 0, 0x21, 10}), "",
       "image is not 16-bit encoded: file 1.tga is a 16-bit RLE-compressed, True-color Image. Operation stopped."},
      {"24-bit second image", 2, good, tgaBytes(p, {0, 0, 0x21, 2, 24}),
       "image is not 16-bit encoded: file 2.tga is a 24-bit Uncompressed, True-color Image. Operation stopped."},
      {"header alone", 1, tgaHeader({4, 3}), "", "unexpected end of file after header in " + dir.file("1.tga")},
      {"pixels missing", 1, good.substr(0, good.size() - 2), "",
       "file \"" + dir.file("1.tga") + "\" holds fewer pixels than its header names. Operation stopped."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    // The window is closed and its deletion flushed, so each case starts from a fresh instance
    // with no earlier choices.
    w->close();
    flushDeletes();
    w = WindowBridge::instance();
    if (!c.first.empty()) choose(0, "1.tga", c.first);
    if (!c.second.empty()) choose(1, "2.tga", c.second);
    // The list rows are zero-based, so count 1 selects row 0.
    w->control<ui::PopupMenu>("PopupMenu1")->choose(c.count - 1);
    dialogs.requests.clear();
    ASSERT_TRUE(w->control<ui::PushButton>("PushButtonSave")->push());
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(dialogs.requests.empty());
  }

  // A file gone since it was chosen.
  dialogs.messages.clear();
  // The file is valid when chosen and deleted before Save, so the check at save time must notice
  // it is missing.
  choose(0, "gone.tga", good);
  std::remove(dir.file("gone.tga").c_str());
  w->control<ui::PopupMenu>("PopupMenu1")->choose(0);
  dialogs.requests.clear();
  ASSERT_TRUE(w->control<ui::PushButton>("PushButtonSave")->push());
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{cannotReadMessage(FileItem(dir.file("gone.tga")), FileProblem::Missing)});
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(BridgeWindow, OpenedFromTheTexturesWindowAndStartedAfresh) {
  choose(0, "a.tga", tgaBytes(patterned(2, 2)));
  field("EditFieldX1")->type("12");
  auto* textures = WindowTexture::instance();
  // PushButton12 on the textures window opens the bridge window, or brings forward the one already
  // open.
  ASSERT_TRUE(textures->control<ui::PushButton>("PushButton12")->push());
  EXPECT_EQ(WindowBridge::instance(), w);  // the same window, brought to the front
  // Cancel closes the window. After the deletes are flushed no open instance remains, so the next
  // push builds fresh state.
  ASSERT_TRUE(w->control<ui::PushButton>("PushButtonCancel")->push());
  flushDeletes();
  EXPECT_EQ(ui::Window::findOpen(WindowBridge::kClassName), nullptr);
  ASSERT_TRUE(textures->control<ui::PushButton>("PushButton12")->push());
  w = WindowBridge::instance();
  EXPECT_FALSE(w->state().ImgF[0]);
  EXPECT_EQ(field("EditFieldX1")->text(), "");
  EXPECT_EQ(text("StaticTextWidth1"), "image x1 = ");
  EXPECT_EQ(w->control<ui::PopupMenu>("PopupMenu1")->selectedRow(), 0);
}

}  // namespace
}  // namespace wendrake
