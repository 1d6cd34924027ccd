/*
 * Drives the Generate Map-Data window the way a user does: opening it from the map window's
 * button, choosing from its popup menus and pressing "Generate...". Each press answers the save
 * dialog with a temporary path and reads back the written lines. The tests check the window's
 * layout and defaults, that every popup choice reaches the file and the suggested name, and that
 * Return presses the default button. They also check that only one generator window exists at a
 * time and that generating reopens a closed map window.
 */
#include "mapdata/windowgenerate.h"

#include <QFontMetrics>
#include <QTest>

#include "mapwindow/windowmapdata.h"
#include "support/mapfixtures.h"
#include "support/shellfixture.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

class GeneratorWindowTest : public test::ShellTest {
 protected:
  // Looks up a popup menu control by its name in the window.
  ui::PopupMenu* popup(WindowGenerate* w, const char* name) { return w->control<ui::PopupMenu>(name); }
  // Opens the generator as the map window's Single Actions button does.
  WindowGenerate* open() {
    // The button push is expected to succeed. The generator is then fetched as the shared
    // instance, so a second open returns the same window.
    EXPECT_TRUE(WindowMapData::instance()->control<ui::PushButton>("PushButtonGeneratePlain")->push());
    return WindowGenerate::instance();
  }
  // Presses "Generate..." with the output answered and returns the lines written.
  std::vector<std::string> generate(WindowGenerate* w) {
    dialogs.answer(dir.file("out"));
    // The save dialog must be answered before the push, since generating asks for the output path
    // straight away.
    EXPECT_TRUE(w->control<ui::PushButton>("PushButton1")->push());
    return test::linesOf(test::readFile(dir.file("out")));
  }
  test::TempDir dir;
};

TEST_F(GeneratorWindowTest, FreshWindowAndItsDefaults) {
  WindowGenerate* w = open();
  EXPECT_EQ(w->title(), "Generate Map-Data file");
  EXPECT_EQ(w->contentWidth(), 300);
  EXPECT_EQ(w->contentHeight(), 262);
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_FALSE(w->attributes().menuBar);
  EXPECT_EQ(w->backdrop(), CC2upperleftbackground());
  EXPECT_EQ(w->controls().size(), 13u);
  EXPECT_EQ(w->control<ui::StaticText>("StaticText3")->text(),
            "(counted in deployment tiles \r (deployment tile = 120x120 pixels))");
  EXPECT_EQ(w->control<ui::StaticText>("StaticText5")->textColor(), QColor(0xCC, 0xCC, 0xCC));
  EXPECT_FALSE(w->find("ProgressBar1")->visible());
  EXPECT_EQ(popup(w, "PopupMenu1")->text(), "CloseCombat 2");
  EXPECT_EQ(popup(w, "PopupMenuGenerateTerrain")->text(), "0 - Grass");
  EXPECT_EQ(popup(w, "PopupMenuGenerateTerrain")->rowText(14), "Veln's special Dirt/Sand");
  for (const char* list : {"PopupMenuGenerateX", "PopupMenuGenerateY"}) {
    EXPECT_EQ(popup(w, list)->rowCount(), 256);
    // Both size lists have rows 0 to 255, with row 10 selected, so the default map is 10 x 10
    // deployment tiles.
    EXPECT_EQ(popup(w, list)->selectedRow(), 10);
    EXPECT_EQ(popup(w, list)->rowText(0), "0 - empty file");
    EXPECT_EQ(popup(w, list)->rowText(120), "120 - Tarnholm's 3x3");
    EXPECT_EQ(popup(w, list)->rowText(121), "121");
  }
  EXPECT_EQ(popup(w, "PopupMenuGenerateElevation")->selectedRow(), 20);
  EXPECT_EQ(popup(w, "PopupMenuGenerateElevation")->rowText(40), "40 - recommended CC2 maximum");

  // "Generate..." at once: 10 x 10 deployment tiles in the CC2 form, grass, elevation 20.
  auto lines = generate(w);
  EXPECT_EQ(dialogs.requests.back().request.suggestedName, "Map10x10");
  // 10 x 10 deployment tiles are 30 x 30 = 900 tile lines, between 5 header lines and the "#"
  // line.
  ASSERT_EQ(lines.size(), 5u + 900 + 1);
  EXPECT_EQ(lines[0], "41");
  EXPECT_EQ(lines[1], "30 X Max");
  EXPECT_EQ(lines[5], "0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t20");
  EXPECT_FALSE(w->find("ProgressBar1")->visible());
  // The progress bar is hidden but keeps its last value, one step per tile.
  EXPECT_EQ(w->control<ui::ProgressBar>("ProgressBar1")->value(), 900);
}

// "Generate..." is drawn as the default button, so Return must press it.
TEST_F(GeneratorWindowTest, ReturnPressesGenerate) {
  WindowGenerate* w = open();
  EXPECT_TRUE(w->control<ui::PushButton>("PushButton1")->isDefault());
  ASSERT_TRUE(popup(w, "PopupMenuGenerateX")->choose(3));
  dialogs.answer(dir.file("out"));
  // The key goes to a popup menu, not to the button, so only the window's default button can start
  // generating.
  QTest::keyClick(popup(w, "PopupMenuGenerateTerrain")->widget(), Qt::Key_Return);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].request.suggestedName, "Map3x10");
  // 3 x 10 deployment tiles are 9 x 30 tile lines.
  EXPECT_EQ(test::linesOf(test::readFile(dir.file("out"))).size(), 5u + 9 * 30 + 1);
}

TEST_F(GeneratorWindowTest, ChoicesReachTheFile) {
  WindowGenerate* w = open();
  // Form row 2 gives the "10" header and a ".txt" name. A width of 0 leaves the header, heading,
  // "&" and "#" lines only.
  ASSERT_TRUE(popup(w, "PopupMenu1")->choose(2));
  ASSERT_TRUE(popup(w, "PopupMenuGenerateX")->choose(0));
  ASSERT_TRUE(popup(w, "PopupMenuGenerateTerrain")->choose(14));
  ASSERT_TRUE(popup(w, "PopupMenuGenerateElevation")->choose(255));
  auto lines = generate(w);
  EXPECT_EQ(dialogs.requests.back().request.suggestedName, "Map0x10.txt");
  EXPECT_EQ(lines, (std::vector<std::string>{"10", "", "0 X Max", "30 Y Max", "0", "0",
                                             "Idx\tE0\tE1\tE2\tE3\tE4\tE5\tE6\tE7\tE8\tE9\tE10\tE11\tE12\tE13\tE14\tE15\tElev",
                                             "&", "#"}));
  // The selections stay for the next press; form "CC3" keeps the CC3 codes of the special rows.
  ASSERT_TRUE(popup(w, "PopupMenu1")->choose(1));
  ASSERT_TRUE(popup(w, "PopupMenuGenerateX")->choose(255));
  ASSERT_TRUE(popup(w, "PopupMenuGenerateY")->choose(0));
  generate(w);
  EXPECT_EQ(dialogs.requests.back().request.suggestedName, "Map255x0.txt");
  ASSERT_TRUE(popup(w, "PopupMenuGenerateY")->choose(1));
  ASSERT_TRUE(popup(w, "PopupMenuGenerateX")->choose(1));
  // For a 1 x 1 map lines[8] is tile 0, after 8 header lines. Terrain 14 and elevation 255 are
  // still selected, and form row 1 gives the same element codes as format 3 in
  // plainTerrainElements.
  EXPECT_EQ(generate(w)[8], "0\t76\t76\t2\t2\t2\t2\t2\t76\t2\t76\t2\t2\t2\t2\t76\t2" + test::repeated("\t255", 16));
}

TEST_F(GeneratorWindowTest, OneSharedWindowAndTheMapWindowItAsks) {
  WindowGenerate* w = open();
  open();
  int count = 0;
  // The count is over all open windows, so a second open must not create a second generator.
  for (auto* win : ui::Window::openWindows()) count += win->className() == WindowGenerate::kClassName;
  EXPECT_EQ(count, 1);
  popup(w, "PopupMenuGenerateX")->choose(3);
  // Closed and asked for again: a new window with the defaults.
  w->close();
  // Closing only schedules deletion; flushing it makes the next open build a fresh window with the
  // default selections.
  flushDeletes();
  w = open();
  EXPECT_EQ(popup(w, "PopupMenuGenerateX")->selectedRow(), 10);
  // With the map window closed, generating opens a new one for the header indicator.
  WindowMapData::instance()->close();
  flushDeletes();
  ASSERT_EQ(ui::Window::findOpen(WindowMapData::kClassName), nullptr);
  // The header indicator comes from the map window, so generating without one must open a new map
  // window and leave it visible.
  EXPECT_EQ(generate(w)[0], "41");
  auto* map = ui::Window::findOpen(WindowMapData::kClassName);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->isVisible());
}

}  // namespace
}  // namespace wendrake
