/*
 * Checks the map window through its controls and its shared state. It covers the controls the
 * window opens with, the shared instance that lives until closed, and the page-1 file check with
 * its status text, lists and button states. It also covers what cancelling or picking a folder
 * resets, and how the edge and deployment popups of the kept rectangle move each other. The expand
 * page's size check and centring, the rotate page's check and the roof help window come last. File
 * dialogs are answered from the fixture's queue, in order.
 */
#include "mapwindow/windowmapdata.h"

#include <sys/stat.h>

#include "mapwindow/windowhelproofconvert.h"
#include "common/enginesteps.h"
#include "mapwindowfixture.h"

namespace wendrake {
namespace {

using test::TempDir;
using test::writeFile;
using ui::PopupMenu;
using ui::PushButton;
using ui::StaticText;

class MapWindowTest : public test::MapWindowFixture {
 protected:
  // Builds a CC2-style head: the "41" header line, a width line, a height line and two more, each
  // ended by a lone CR. The size lines carry trailing text, which the check reads past.
  static std::string cc2Head(int width, int height) {
    return "41 my map\r" + std::to_string(width) + " X Max\r" + std::to_string(height) + " Y Max\rIdx\r&\r";
  }

};

TEST_F(MapWindowTest, OpensWithAllControlsInTheirInitialState) {
  std::map<std::string, int> kinds;
  int hidden = 0;
  std::vector<std::string> disabled;
  for (ui::Control* c : w->controls()) {
    // Counted by dynamic type name, so each control counts only under its exact class.
    std::string kind = typeid(*c).name();
    ++kinds[kind];
    if (!c->visible()) ++hidden;
    if (!c->enabled()) disabled.push_back(c->name());
  }
  // The counted kinds sum to 41 + 68 + 12 + 6 + 4 + 5 = 136 of the 139 controls; the other three
  // are of kinds not counted here.
  EXPECT_EQ(w->controls().size(), 139u);
  EXPECT_EQ(kinds[typeid(PushButton).name()], 41);
  EXPECT_EQ(kinds[typeid(StaticText).name()], 68);
  EXPECT_EQ(kinds[typeid(PopupMenu).name()], 12);
  EXPECT_EQ(kinds[typeid(ui::ComboBox).name()], 6);
  EXPECT_EQ(kinds[typeid(ui::ProgressBar).name()], 4);
  EXPECT_EQ(kinds[typeid(ui::Separator).name()], 5);
  EXPECT_EQ(hidden, 11);
  // Sorted as strings, so "PushButton13" comes before "PushButton4". Only these push buttons start
  // disabled.
  std::sort(disabled.begin(), disabled.end());
  EXPECT_EQ(disabled, (std::vector<std::string>{"PushButton13", "PushButton4", "PushButton5", "PushButton6",
                                                "PushButton7", "PushButton8", "PushButton9",
                                                "PushButtonScenarioConvert2to6", "PushButtonScenarioConvert3to2",
                                                "PushButtonScenarioConvert4to2", "PushButtonShrinkBTD",
                                                "PushButtonShrinkScenario"}));
  auto* tabs = w->control<ui::TabPanel>("TabPanel1");
  EXPECT_EQ(tabs->pageCount(), 6);
  EXPECT_EQ(tabs->pageCaption(5), "Rotate");
  EXPECT_EQ(tabs->currentPage(), 1);
  EXPECT_EQ(w->title(), "Changing CC2-Map###-Data & CC3-*.txt-Files");
  EXPECT_EQ(w->contentWidth(), 608);
  EXPECT_EQ(w->contentHeight(), 578);

  EXPECT_EQ(rows("PopupMenuTranslation"), (std::vector<std::string>{"<none>", "<select external table>"}));
  EXPECT_EQ(popup("PopupMenuTranslation")->selectedRow(), 0);
  EXPECT_EQ(rows("PopupMenuOutputFormat").size(), 4u);
  auto heights = rows("PopupMenuNewHeightValue");
  // Each row index equals its height value, 0 to 255, and row 10 is preselected.
  ASSERT_EQ(heights.size(), 256u);
  EXPECT_EQ(heights[0], "0 - not recommended");
  EXPECT_EQ(heights[10], "10 - recommended CC2 minimum");
  EXPECT_EQ(heights[40], "40 - recommended CC2 maximum");
  EXPECT_EQ(heights[41], "41");
  EXPECT_EQ(heights[255], "255");
  EXPECT_EQ(popup("PopupMenuNewHeightValue")->selectedRow(), 10);
  EXPECT_EQ(popup("PopupMenuNewElementValue")->text(), "7 - Deep Water");
  EXPECT_EQ(popup("PopupMenuNewElementValue")->rowText(10), "NEW - <text instead of number>");
  EXPECT_EQ(popup("PopupMenuJoinPixelCorr")->text(), " 0 (original CC maps)");
  for (const char* name : {"ComboBoxJoinTop", "ComboBoxJoinLeft"}) {
    // The join offset combos hold 0 to 254, row index equal to value, and start at 0.
    EXPECT_EQ(combo(name)->rowCount(), 255);
    EXPECT_EQ(combo(name)->rowText(254), "254");
    EXPECT_EQ(combo(name)->text(), "0");
  }
  // The expand combos stay empty until a file is checked on the expand page.
  EXPECT_EQ(combo("ComboBoxExpTop")->rowCount(), 0);
  // The selected-file label starts red and turns black once a file is checked.
  EXPECT_EQ(text("StaticTextSelectedFile")->textColor(), QColor(237, 24, 30));
  EXPECT_TRUE(text("StaticTextRotateResult")->visible());  // on page 3, which is not shown
  EXPECT_EQ(w->state().UseTranslation, 0);
  EXPECT_FALSE(w->state().ValidFileSelected);
  EXPECT_EQ(w->control<ui::ProgressBar>("ProgressBarShrink")->bounds().left, 12);
  EXPECT_EQ(w->control<ui::ProgressBar>("ProgressBarShrink")->bounds().top, 385);
  // Resizing moves no control.
  w->userResize(64, 64);
  EXPECT_EQ(w->control<ui::ProgressBar>("ProgressBarShrink")->bounds().top, 385);
}

TEST_F(MapWindowTest, SharedInstanceKeepsItsStateUntilClosed) {
  // After a check, the shared instance is the fixture's window and carries the valid file.
  checkOnPage1(cc2Head(57, 57));
  EXPECT_EQ(WindowMapData::instance(), w);
  EXPECT_TRUE(w->state().ValidFileSelected);
  // Closing and flushing the deferred deletes makes instance() build a new window, whose state and
  // lists start over.
  w->close();
  flushDeletes();
  auto* fresh = WindowMapData::instance();
  EXPECT_FALSE(fresh->state().ValidFileSelected);
  EXPECT_EQ(fresh->state().maxx, 0);
  EXPECT_EQ(fresh->control<PopupMenu>("PopupMenuNewHeightValue")->selectedRow(), 10);
}

TEST_F(MapWindowTest, FileCheckOfTheConvertShrinkPage) {
  // Status pieces are joined in order: the line-end finding, then the header and file format, then
  // any size error.
  const std::string cr = "CC2-like end-of-line delimiter (CR) found.";
  const std::string crlf = "CC3-like end-of-line delimiter (CR+LF) found.";
  const std::string lf = "VUdaro-like end-of-line delimiter found.";
  const std::string noEol = "no valid end-of-line seperator found - action stopped!";
  const std::string noHeader = " - error: no valid CC2- or CC3-header found.";
  const std::string noSize = " - error: no valid map dimensions found!";
  const std::string cc2Mac = " CC2-fileheader detected. MAC-file format detected.";
  const std::string cc3Mac = " CC3-fileheader detected. MAC-file format detected.";
  struct Case {
    std::string name;
    std::string bytes;
    std::string status;
    bool valid;
    int maxx, maxy;
    int deployX;  // rows of the width's deployment list
  };
  const Case cases[] = {
      {"cc2 57", cc2Head(57, 57), cr + cc2Mac, true, 57, 57, 19},
      {"cc3 crlf", "10\r\n\r\n120 X Max\r\n90 Y Max\r\n0\r\n", crlf + " CC3-fileheader detected. DOS-file format detected.",
       true, 120, 90, 40},
      {"cc3 lf", "10\nx\n9\n6\n", lf + " CC3-fileheader detected. UNIX (old VUdaro)-file format detected.", true, 9, 6,
       3},
      {"cc2 header, dos ends", "41\r\n12\r\n3\r\n", crlf + " CC2-fileheader detected. DOS-file format detected.", true,
       12, 3, 4},
      {"empty", "", noEol, false, 0, 0, 0},
      {"last byte line end", "41\r", noEol, false, 0, 0, 0},
      {"no line end", "41 57 57", noEol, false, 0, 0, 0},
      {"blank before 41", " 41\r57\r57\r", cr + noHeader, false, 0, 0, 0},
      {"empty header", "\r57\r57\r", cr + noHeader, false, 0, 0, 0},
      {"one-character header", "4\r57\r57\r", cr + noHeader, false, 0, 0, 0},
      {"cc3 ends early", "10\rextra\r", cr + cc3Mac + noSize, false, 0, 0, 0},
      {"letters", "41\rabc\r57\r", cr + cc2Mac + noSize, false, 0, 57, 0},
      {"width 0", "41\r0 X Max\r57\r", cr + cc2Mac + noSize, false, 0, 57, 0},
      {"width 2", cc2Head(2, 5), cr + cc2Mac, true, 2, 5, 0},
      {"width 3", cc2Head(3, 5), cr + cc2Mac, true, 3, 5, 1},
      {"width 10", cc2Head(10, 5), cr + cc2Mac, true, 10, 5, 3},
      {"largest", cc2Head(4800, 3), cr + cc2Mac, true, 4800, 3, 1600},
      {"too wide", cc2Head(4801, 3), cr + cc2Mac + noSize, false, 4801, 3, 0},
      {"beyond int32", "41\r99999999999\r3\r", cr + cc2Mac + noSize, false, INT32_MAX, 3, 0},
      // A size line the reader gives up on gives no size, as the run would find none.
      {"NUL in the height line", "41\r12 X Max\r1" + std::string(1, '\0') + " Y Max\r",
       cr + cc2Mac + noSize + " The file is no text from its line 3 on (a NUL byte stands in it).", false, 12, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same window is rechecked on every pass; "letters" expecting maxx 0 after earlier valid
    // cases shows each check resets the sizes.
    checkOnPage1(c.bytes);
    EXPECT_EQ(text("StaticTextErrorMsg")->text(), c.status);
    EXPECT_TRUE(text("StaticTextErrorMsg")->visible());
    EXPECT_EQ(text("StaticTextSelectedFile")->text(), dir.file("map"));
    EXPECT_EQ(text("StaticTextSelectedFile")->textColor(), QColor(0, 0, 0));
    EXPECT_EQ(w->state().ValidFileSelected, c.valid);
    EXPECT_EQ(w->state().InputFileName, dir.file("map"));
    // A line end that is only the last byte counts as none. An unreadable width leaves maxx 0
    // while the height is still read. A width of 4801 fails but stays stored, and a number past
    // int32 is stored as INT32_MAX.
    EXPECT_EQ(w->state().maxx, c.maxx);
    EXPECT_EQ(w->state().maxy, c.maxy);
    EXPECT_EQ(button("PushButton4")->enabled(), c.valid);
    EXPECT_EQ(popup("PopupMenuLeft")->visible(), c.valid);
    EXPECT_FALSE(text("StaticTextShrinkResult")->visible());
    if (!c.valid) continue;
    EXPECT_EQ(popup("PopupMenuRight")->rowCount(), c.maxx);
    // After a good check the whole map is kept: left and top on row 0, right and bottom on the
    // last row.
    EXPECT_EQ(popup("PopupMenuRight")->selectedRow(), c.maxx - 1);
    EXPECT_EQ(popup("PopupMenuLeft")->selectedRow(), 0);
    EXPECT_EQ(popup("PopupMenuBottom")->selectedRow(), c.maxy - 1);
    EXPECT_EQ(popup("PopupMenuTop")->selectedRow(), 0);
    // Right after the check, the list holds the width divided by 3, rounded down: 57 gives 19, 10
    // gives 3, 2 gives 0 and 4800 gives 1600.
    EXPECT_EQ(popup("PopupMenuDeployX")->rowCount(), c.deployX);
    EXPECT_EQ(popup("PopupMenuDeployX")->selectedRow(), c.deployX - 1);
    // With no rows there is no selected text to compare.
    if (c.deployX > 0) {
      EXPECT_EQ(popup("PopupMenuDeployX")->text(), std::to_string(c.deployX));
    }
  }
}

TEST_F(MapWindowTest, FileFormDecidesTheScenarioButtons) {
  // The header decides: a CC2 header enables the first three and disables the second three, and a
  // CC3 header does the reverse.
  const char* cc2Buttons[] = {"PushButton7", "PushButtonShrinkScenario", "PushButtonScenarioConvert2to6"};
  const char* cc3Buttons[] = {"PushButtonShrinkBTD", "PushButtonScenarioConvert3to2", "PushButtonScenarioConvert4to2"};
  checkOnPage1(cc2Head(57, 57));
  for (const char* b : cc2Buttons) EXPECT_TRUE(button(b)->enabled()) << b;
  for (const char* b : cc3Buttons) EXPECT_FALSE(button(b)->enabled()) << b;
  for (const char* b : {"PushButton4", "PushButton5", "PushButton6", "PushButton8", "PushButton9", "PushButton13"})
    EXPECT_TRUE(button(b)->enabled()) << b;
  // The output format chosen beforehand plays no part.
  popup("PopupMenuOutputFormat")->setSelectedRow(1);
  checkOnPage1("10\r\n\r\n9\r\n9\r\n");
  for (const char* b : cc2Buttons) EXPECT_FALSE(button(b)->enabled()) << b;
  for (const char* b : cc3Buttons) EXPECT_TRUE(button(b)->enabled()) << b;
}

TEST_F(MapWindowTest, CancelOrFolderAfterAGoodCheck) {
  // Each pass starts from a fresh good check, then cancels or picks a folder in the page-1 open
  // dialog.
  for (bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "folder" : "cancel");
    checkOnPage1(cc2Head(57, 48));
    ASSERT_TRUE(w->state().ValidFileSelected);
    if (folder) dialogs.answer(dir.path());
    else dialogs.cancel();
    button("PushButton1")->push();
    // Either way the valid flag drops, but the file name and sizes from the earlier check stay.
    EXPECT_FALSE(w->state().ValidFileSelected);
    EXPECT_EQ(w->state().InputFileName, dir.file("map"));
    EXPECT_EQ(w->state().maxx, 57);
    EXPECT_EQ(w->state().maxy, 48);
    for (const char* name : {"StaticTextErrorMsg", "StaticTextSelectedFile"}) {
      EXPECT_FALSE(text(name)->visible());
      EXPECT_EQ(text(name)->text(), "");
    }
    for (const char* name : {"StaticText2", "PopupMenuLeft", "PopupMenuDeployY", "StaticTextCC2Warning", "StaticText5"})
      EXPECT_FALSE(w->find(name)->visible()) << name;
    // The page's rectangle and scenario controls end hidden and disabled, while the roof help and
    // translation controls stay shown.
    for (const char* name : {"PushButton4", "PushButton13", "PushButtonScenarioConvert2to6"}) {
      EXPECT_FALSE(button(name)->visible());
      EXPECT_FALSE(button(name)->enabled());
    }
    EXPECT_TRUE(button("PushButtonHelpRoof")->visible());
    EXPECT_TRUE(popup("PopupMenuTranslation")->visible());
  }
  // The last request is the second pass's page-1 open dialog, the only dialog each pass opens.
  const auto& r = dialogs.requests.back().request;
  EXPECT_EQ(r.title, "Select Map###-File for Shrinking");
  EXPECT_EQ(r.prompt, "select a CC-Map-Data file named 'Map###' for shrinking the map's dimensions.");
  EXPECT_EQ(r.actionCaption, "Select");
  EXPECT_EQ(r.filter, "special/any");
  // The cancel ends in silence; the folder is named.
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotReadMessage(FileItem(dir.path()), FileProblem::Folder)});
}

TEST_F(MapWindowTest, LaterCheckOnTheExpandPageWinsWhilePage1KeepsItsLists) {
  checkOnPage1(cc2Head(57, 57));
  writeFile(dir.file("other"), "10\r\n\r\n30\r\n12\r\n");
  dialogs.answer(dir.file("other"));
  // The expand page's check replaces the shared state with the other file's name and its 30 x 12
  // size. Page 1 keeps its 57-row list, its enabled button and its status, and the expand page
  // reports in its own status text.
  ASSERT_TRUE(button("PushButtonExpSelect")->push());
  EXPECT_EQ(w->state().InputFileName, dir.file("other"));
  EXPECT_EQ(w->state().maxx, 30);
  EXPECT_EQ(w->state().maxy, 12);
  EXPECT_TRUE(w->state().ValidFileSelected);
  EXPECT_EQ(popup("PopupMenuRight")->rowCount(), 57);
  EXPECT_TRUE(button("PushButton4")->enabled());
  EXPECT_EQ(text("StaticTextErrorMsg")->text(),
            "CC2-like end-of-line delimiter (CR) found. CC2-fileheader detected. MAC-file format detected.");
  EXPECT_EQ(text("StaticTextExpandErrorMsg")->text(),
            "CC3-like end-of-line delimiter (CR+LF) found. CC3-fileheader detected. DOS-file format detected.");
  EXPECT_EQ(dialogs.requests.back().request.title, "Select Map###-File for Expanding");
}

TEST_F(MapWindowTest, KeptRectangle) {
  checkOnPage1(cc2Head(57, 30));
  // The right edge on tile 20: the width list offers 1 to 7 deployment tiles, 7 chosen.
  ASSERT_TRUE(popup("PopupMenuRight")->choose(19));
  // 20 tiles / 3 gives 6 and a part, and the part tile counts, so there are 7 rows with the last
  // one chosen.
  EXPECT_EQ(popup("PopupMenuDeployX")->rowCount(), 7);
  EXPECT_EQ(popup("PopupMenuDeployX")->selectedRow(), 6);
  // Five deployment tiles: the right edge moves to tile 15, the left edge stays.
  ASSERT_TRUE(popup("PopupMenuDeployX")->choose(4));
  // Five deployment tiles make 5 x 3 = 15 elevation tiles counted from the left edge on tile 1.
  EXPECT_EQ(popup("PopupMenuRight")->selectedRow(), 14);
  EXPECT_EQ(popup("PopupMenuLeft")->selectedRow(), 0);
  // The list the user changed gives way.
  popup("PopupMenuLeft")->choose(30);
  // A left edge on tile 31 would pass the right edge on tile 15, so it is set back to tile 15;
  // that 1-tile width offers a single deployment row.
  EXPECT_EQ(popup("PopupMenuLeft")->selectedRow(), 14);
  EXPECT_EQ(rows("PopupMenuDeployX"), std::vector<std::string>{"1"});
  popup("PopupMenuLeft")->choose(9);
  popup("PopupMenuRight")->choose(2);
  // A right edge on tile 3 would lie left of the left edge on tile 10, so it is set to tile 10.
  EXPECT_EQ(popup("PopupMenuRight")->selectedRow(), 9);
  EXPECT_EQ(popup("PopupMenuDeployX")->selectedRow(), 0);
  // Widths 1 to 7 tiles offer Ceil(w / 3) rows.
  popup("PopupMenuLeft")->choose(0);
  const int expected[] = {1, 1, 1, 2, 2, 2, 3};
  for (int width = 1; width <= 7; ++width) {
    popup("PopupMenuRight")->choose(width - 1);
    EXPECT_EQ(popup("PopupMenuDeployX")->rowCount(), expected[width - 1]) << width;
    EXPECT_EQ(popup("PopupMenuDeployX")->selectedRow(), expected[width - 1] - 1) << width;
  }
  // Left edge on tile 5: n deployment tiles put the right edge on tile 4 + 3n.
  popup("PopupMenuRight")->choose(56);
  popup("PopupMenuLeft")->choose(4);
  EXPECT_EQ(popup("PopupMenuDeployX")->rowCount(), 18);
  popup("PopupMenuDeployX")->choose(2);
  // Row 2 asks for 3 deployment tiles: 4 + 3 x 3 = 13.
  EXPECT_EQ(popup("PopupMenuRight")->selectedRow() + 1, 4 + 3 * 3);
  // Vertically alike: top edge on tile 2, n deployment tiles put the bottom edge on tile 1 + 3n.
  popup("PopupMenuTop")->choose(1);
  popup("PopupMenuDeployY")->choose(3);
  EXPECT_EQ(popup("PopupMenuBottom")->selectedRow() + 1, 1 + 3 * 4);
  popup("PopupMenuBottom")->choose(7);
  EXPECT_EQ(popup("PopupMenuDeployY")->rowCount(), 3);  // 7 tiles: a part tile counts whole
  // Nothing here touches the stored rectangle or any text.
  EXPECT_EQ(w->state().x1, 0);
  EXPECT_EQ(w->state().x2, 0);
  EXPECT_EQ(text("StaticTextErrorMsg")->text(),
            "CC2-like end-of-line delimiter (CR) found. CC2-fileheader detected. MAC-file format detected.");
}

TEST_F(MapWindowTest, DeploymentChoicePastTheMapEdgeSelectsTheLastRow) {
  checkOnPage1(cc2Head(10, 10));
  // Choosing an edge rebuilds the list with the part tile counted, so width 10 gives four rows
  // here against three right after the check.
  popup("PopupMenuRight")->choose(8);
  popup("PopupMenuRight")->choose(9);  // width 10: four deployment rows
  ASSERT_EQ(popup("PopupMenuDeployX")->rowCount(), 4);
  ASSERT_TRUE(popup("PopupMenuDeployX")->choose(3));  // 12 tiles asked of a 10-tile map
  // Four deployment tiles ask for 12 elevation tiles, so the right edge stops on the map's last
  // row.
  EXPECT_EQ(popup("PopupMenuRight")->selectedRow(), 9);
  popup("PopupMenuBottom")->choose(9);
  // The same stop holds vertically: the bottom stays on row 9.
  popup("PopupMenuDeployY")->choose(3);
  EXPECT_EQ(popup("PopupMenuBottom")->selectedRow(), 9);
}

TEST_F(MapWindowTest, ExpandPageCheckAndNewSize) {
  writeFile(dir.file("map"), cc2Head(58, 48));
  dialogs.answer(dir.file("map"));
  // 58 is not a multiple of 3, so the new size warns and PushButtonExpand stays disabled while the
  // centring button is already usable.
  button("PushButtonExpSelect")->push();
  EXPECT_EQ(text("StaticTextExpandDimensions")->text(),
            "actual map size (in elevation tiles):     width=58     height=48");
  EXPECT_EQ(text("StaticTextExpandNewDimensions")->text(),
            "new map size (in elevation tiles):     width=58     height=48"
            "   WARNING: total number of tiles in each direction must be a multiple of 3!");
  EXPECT_FALSE(button("PushButtonExpand")->enabled());
  EXPECT_TRUE(button("PushButtonExpLorn")->enabled());
  // Two more tiles on the right make the width 60, which clears the warning and enables every
  // expand action.
  combo("ComboBoxExpRight")->type("2");
  EXPECT_EQ(text("StaticTextExpandNewDimensions")->text(),
            "new map size (in elevation tiles):     width=60     height=48");
  for (const char* b : {"PushButtonExpand", "PushButtonExpBGM", "PushButtonExpRFM", "PushButtonExpBridg"})
    EXPECT_TRUE(button(b)->enabled()) << b;
  // Centring a 58 x 48 map in 120 x 120 tiles.
  button("PushButtonExpLorn")->push();
  // Centring into 120 x 120 gives (120 - 58) / 2 = 31 per side across and (120 - 48) / 2 = 36
  // down, replacing the typed right margin.
  EXPECT_EQ(combo("ComboBoxExpLeft")->text(), "31");
  EXPECT_EQ(combo("ComboBoxExpRight")->text(), "31");
  EXPECT_EQ(combo("ComboBoxExpTop")->text(), "36");
  EXPECT_EQ(combo("ComboBoxExpBot")->text(), "36");
  EXPECT_EQ(text("StaticTextExpandNewDimensions")->text(),
            "new map size (in elevation tiles):     width=120     height=120");
  // Cancelling empties the labels and disables the page's actions.
  dialogs.cancel();
  button("PushButtonExpSelect")->push();
  EXPECT_EQ(text("StaticTextExpandDimensions")->text(), "");
  EXPECT_FALSE(combo("ComboBoxExpTop")->enabled());
  EXPECT_FALSE(button("PushButtonExpLorn")->enabled());
  EXPECT_FALSE(w->state().ValidFileSelected);
}

TEST_F(MapWindowTest, RotatePageCheckWritesToTheSingleActionsPage) {
  // A CC3 file is checked from the rotate page; its labels sit on page 3.
  writeFile(dir.file("map"), "10\r\n\r\n57\r\n48\r\n");
  dialogs.answer(dir.file("map"));
  button("PushButtonRotateData")->push();
  EXPECT_EQ(text("StaticTextRotateFile")->text(), dir.file("map"));
  EXPECT_EQ(text("StaticTextRotateDimensions")->text(),
            "original map size (in elevation tiles):     width=57     height=48");
  EXPECT_EQ(text("StaticTextRotateFile")->page(), 3);
  EXPECT_EQ(dialogs.requests.front().request.prompt,
            "select a CC-Map-Data file named 'Map###' or '*.txt' for rotating and flipping it.");
  dialogs.cancel();
  button("PushButtonRotateData")->push();
  // Cancelling clears both labels and the valid flag, while maxx keeps 57 from the earlier check.
  EXPECT_EQ(text("StaticTextRotateFile")->text(), "");
  EXPECT_EQ(text("StaticTextRotateDimensions")->text(), "");
  EXPECT_FALSE(w->state().ValidFileSelected);
  EXPECT_EQ(w->state().maxx, 57);
}

TEST_F(MapWindowTest, RoofHelpWindow) {
  // Two pushes still leave one help window open.
  button("PushButtonHelpRoof")->push();
  button("PushButtonHelpRoof")->push();
  auto* help = WindowHelpRoofConvert::instance();
  int count = 0;
  for (auto* open : ui::Window::openWindows()) count += open->className() == "WindowHelpRoofConvert" ? 1 : 0;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(help->title(), "Help for Roof-Conversions");
  auto* label = help->control<StaticText>("StaticText1");
  EXPECT_EQ(label->bounds().width, 538);
  EXPECT_EQ(label->bounds().height, 303);
  EXPECT_NE(label->text().find("\r\rSpecial problem:"), std::string::npos);
  help->userResize(549, 320);
  // The label keeps 8 pixels of width and 12 of height less than the window's content: 549 - 8 =
  // 541 and 320 - 12 = 308, and a 64 x 64 window gives 56 x 52.
  EXPECT_EQ(label->bounds().width, 541);
  EXPECT_EQ(label->bounds().height, 308);
  help->userResize(64, 64);
  EXPECT_EQ(label->bounds().width, 56);
  EXPECT_EQ(label->bounds().height, 52);
}

}  // namespace
}  // namespace wendrake
