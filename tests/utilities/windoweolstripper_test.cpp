/*
 * Tests the end-of-line stripper window through its controls, its menu items and the dialog
 * fixture. They cover its table layout and grouped choices, how resizing stretches only the file
 * list, how long paths stay readable, and how single files and folder walks convert line ends and
 * add a row per file. Each test queues answers in `dialogs` before the action that asks, then
 * checks file contents, the list's rows and the messages shown. The window is a single instance,
 * so a test that opens it again gets the same object back.
 */
#include "utilities/windoweolstripper.h"

#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QTableWidget>

#include "support/drawntext.h"
#include "support/shellfixture.h"
#include "support/testfiles.h"
#include "utilities/eolconvert.h"
#include "utilities/eolfixtures.h"

namespace wendrake {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;
using ui::Window;

class EolWindow : public test::ShellTest {
 protected:
  // Opens the window the way a user does, through its menu item, and then returns the one instance
  // that menu item brought up.
  WindowEOLstripper* open() {
    app->choose("MenuItemLFentire");
    return WindowEOLstripper::instance();
  }
  static ui::ListBox* list(Window* w) { return w->control<ui::ListBox>(kListFilesDone); }
  // Collects each row's three cells (the "R", "W" and "Filename" columns) so that a whole list can
  // be compared in one expectation.
  static std::vector<std::vector<std::string>> rows(Window* w) {
    std::vector<std::vector<std::string>> r;
    for (int i = 0; i < list(w)->rowCount(); ++i)
      r.push_back({list(w)->cell(i, 0), list(w)->cell(i, 1), list(w)->cell(i, 2)});
    return r;
  }
  TempDir dir;
};

TEST_F(EolWindow, LaysOutItsListAndChoices) {
  auto* w = open();
  EXPECT_EQ(w->attributes().background, QColor(127, 175, 38));
  EXPECT_EQ(w->backdrop(), nullptr);
  EXPECT_EQ(w->minimumSize(), QSize(64, 64));
  auto* table = static_cast<QTableWidget*>(list(w)->widget());
  EXPECT_EQ(list(w)->columnCount(), 3);
  const char* headings[] = {"R", "W", "Filename"};
  for (int c = 0; c < 3; ++c) EXPECT_EQ(list(w)->heading(c), headings[c]);
  // The first two columns are fixed at 40 each, which is why the name column is expected to fill
  // the viewport width minus 80.
  EXPECT_EQ(table->columnWidth(0), 40);
  EXPECT_EQ(table->columnWidth(1), 40);
  EXPECT_EQ(table->columnWidth(2), table->viewport()->width() - 80);  // nothing beyond the list's edge
  EXPECT_FALSE(table->showGrid());
  EXPECT_EQ(list(w)->rowCount(), 0);

  // The radio buttons are one group; switching to all files leaves every check box as it was.
  const auto before = w->fileChoice();
  EXPECT_TRUE(before.scanOnlyNames);
  EXPECT_FALSE(before.maps);
  EXPECT_TRUE(before.baseNames && before.baseSol && before.baseTeams && before.battles && before.briefing &&
              before.campaign && before.ops);
  // After this click the choice may differ from before only in scanOnlyNames; setting that field
  // back and comparing the whole struct proves that no check box changed.
  ASSERT_TRUE(w->control<ui::RadioButton>("RadioButtonAll")->click());
  EXPECT_FALSE(w->control<ui::RadioButton>("RadioButtonScanOnlyNames")->value());
  auto after = w->fileChoice();
  EXPECT_FALSE(after.scanOnlyNames);
  after.scanOnlyNames = true;
  EXPECT_EQ(after, before);
  for (const char* box : {"CheckBoxBaseNames", "CheckBoxBaseSol", "CheckBoxBaseTeams", "CheckBoxBattles",
                          "CheckBoxBriefing", "CheckBoxCampaign", "CheckBoxOps", "CheckBoxMaps"})
    EXPECT_TRUE(w->control<ui::CheckBox>(box)->enabled()) << box;
}

TEST_F(EolWindow, ResizingStretchesTheListAlone) {
  auto* w = open();
  struct Case { int width, height; ui::Rect list; };
  // The list keeps left 20 and top 364, its width is the window width minus 40 and its height the
  // window height minus 368, e.g. 700 gives 332. The third case expects the second case's bounds,
  // so the order of the cases matters; at 366 the height would be -2 and is held at 0.
  const Case cases[] = {
      {440, 500, {20, 364, 400, 132}},
      {600, 700, {20, 364, 560, 332}},
      {300, 364, {20, 364, 560, 332}},  // at or below the list's top the list stays
      {300, 366, {20, 364, 260, 0}},    // no negative height
      {440, 368, {20, 364, 400, 0}},
  };
  for (const auto& c : cases) {
    w->userResize(c.width, c.height);
    const ui::Rect r = list(w)->bounds();
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.width, r.height}),
              std::vector<int>({c.list.left, c.list.top, c.list.width, c.list.height}))
        << c.width << " x " << c.height;
  }
  // Only the list moves or grows: the button keeps its left edge through every resize above.
  EXPECT_EQ(w->control<ui::PushButton>("PushButtonAddLF")->bounds().left, 255);
}

// Two files of one long folder must not read alike: the file's own name at the end of its path stays
// in view, the name column grows with the window, and a row shows its whole path on hover.
TEST_F(EolWindow, LongPathsKeepTheFileNameInView) {
  const std::string folder = dir.file("CC2/DATA/BATTLES/B01 The Bridge at Arnhem Road");
  test::writeTree(dir.path(), {"CC2/DATA/BATTLES/B01 The Bridge at Arnhem Road/Scenario",
                               "CC2/DATA/BATTLES/B01 The Bridge at Arnhem Road/AlOOB"},
                  "x\n");
  auto* w = open();
  for (const char* name : {"Scenario", "AlOOB"}) {
    dialogs.answer(folder + "/" + name);
    ASSERT_TRUE(app->choose("MenuItemLFcc3"));
  }
  auto* table = static_cast<QTableWidget*>(list(w)->widget());
  for (int width : {440, 900}) {
    SCOPED_TRACE(width);
    w->userResize(width, 500);
    QApplication::processEvents();
    EXPECT_EQ(table->columnWidth(2), table->viewport()->width() - 80);
    // What the list draws for each path: shortened in the middle, or whole in the wide window.
    QStringList paths;
    for (const QString& drawn : test::drawnTexts(table->viewport()))
      if (drawn.startsWith(QString::fromStdString(dir.path()).left(4))) paths << drawn;
    ASSERT_EQ(paths.size(), 2) << paths.join('|').toStdString();
    EXPECT_TRUE(paths[0].endsWith("/Scenario")) << paths[0].toStdString();
    EXPECT_TRUE(paths[1].endsWith("/AlOOB")) << paths[1].toStdString();
    // An ellipsis (U+2026) means the path was shortened in the middle, which is expected only in
    // the 440-wide window.
    EXPECT_EQ(paths[0].contains(QChar(0x2026)), width == 440) << paths[0].toStdString();
    for (int row = 0; row < 2; ++row)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(table->item(row, c)->toolTip().toStdString(), list(w)->cell(row, 2));
  }
}

TEST_F(EolWindow, MenuItemsConvertSingleFilesWithoutShowingTheWindow) {
  writeFile(dir.file("Scenario"), "a\r\nb\r\n");
  writeFile(dir.file("AlOOB"), "a\rb\r");
  // A named pipe stands for a path that exists but is not a regular file, and it must be reported
  // as "err".
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0666), 0);
  ASSERT_EQ(Window::findOpen(WindowEOLstripper::kClassName), nullptr);

  // No window open: one comes up, then the dialog asks.
  dialogs.answer(dir.file("Scenario"));
  // This item turns "a\r\nb\r\n" into "a\rb\r", while "MenuItemLFcc3" below adds a line feed after
  // each carriage return.
  ASSERT_TRUE(app->choose("MenuItemLFcc2"));
  auto* w = WindowEOLstripper::instance();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(readFile(dir.file("Scenario")), "a\rb\r");
  EXPECT_EQ(rows(w), (std::vector<std::vector<std::string>>{{"ok", "ok", dir.file("Scenario")}}));

  // An open window that is not shown stays so; rows are added below, a failure reads "err".
  w->hide();
  dialogs.answer(dir.file("AlOOB"));
  ASSERT_TRUE(app->choose("MenuItemLFcc3"));
  dialogs.answer(dir.file("pipe"));
  ASSERT_TRUE(app->choose("MenuItemLFcc3"));
  // A cancelled dialog adds no row and no message, so four choices below give only four rows and
  // two messages.
  dialogs.cancel();
  ASSERT_TRUE(app->choose("MenuItemLFcc3"));
  dialogs.answer(dir.path());
  ASSERT_TRUE(app->choose("MenuItemLFcc3"));
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(WindowEOLstripper::instance(), w);
  EXPECT_EQ(readFile(dir.file("AlOOB")), "a\r\nb\r\n");
  EXPECT_EQ(rows(w), (std::vector<std::vector<std::string>>{{"ok", "ok", dir.file("Scenario")},
                                                            {"ok", "ok", dir.file("AlOOB")},
                                                            {"err", "", dir.file("pipe")},
                                                            {"err", "", dir.path()}}));
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{
                "cannot read \"" + dir.file("pipe") + "\": it is a named pipe, a device or a socket, not a file.",
                "cannot read \"" + dir.path() + "\": it is a folder, not a file."}));

  // A folder run starts with an empty list.
  test::writeTree(dir.path(), {"OPS/Ops"}, "x\n");
  dialogs.answer(dir.file("OPS"));
  // A folder run empties the list first, so the rows from the single-file runs above are gone.
  ASSERT_TRUE(w->control<ui::PushButton>("PushButtonStripLF")->push());
  EXPECT_EQ(rows(w), (std::vector<std::vector<std::string>>{{"ok", "ok", dir.file("OPS/Ops")}}));
  EXPECT_EQ(readFile(dir.file("OPS/Ops")), "x\r");
}

TEST_F(EolWindow, ButtonsWalkTheChosenFolderWithTheWindowsChoice) {
  test::writeTree(dir.path(), {"DATA/MAPS/Map101", "DATA/MAPS/Map101.LOS", "DATA/OPS/Ops"}, "x\r");
  auto* w = open();
  // Each click toggles its box: maps goes from off to on and ops from on to off. With names-only
  // scanning, only "Map101" matches, so "Map101.LOS" and "Ops" stay untouched.
  ASSERT_TRUE(w->control<ui::CheckBox>("CheckBoxMaps")->click());
  ASSERT_TRUE(w->control<ui::CheckBox>("CheckBoxOps")->click());
  dialogs.answer(dir.file("DATA"));
  ASSERT_TRUE(w->control<ui::PushButton>("PushButtonAddLF")->push());
  EXPECT_EQ(rows(w), (std::vector<std::vector<std::string>>{{"ok", "ok", dir.file("DATA/MAPS/Map101")}}));
  EXPECT_EQ(readFile(dir.file("DATA/MAPS/Map101")), "x\r\n");
  EXPECT_EQ(readFile(dir.file("DATA/OPS/Ops")), "x\r");

  // With all files chosen, the walk takes every file, even the one under the cleared ops box. It
  // brings "Map101" back to "x\r", and the second request is expected to be a folder dialog.
  ASSERT_TRUE(w->control<ui::RadioButton>("RadioButtonAll")->click());
  dialogs.answer(dir.file("DATA"));
  ASSERT_TRUE(w->control<ui::PushButton>("PushButtonStripLF")->push());
  EXPECT_EQ(list(w)->rowCount(), 3);
  for (const char* f : {"DATA/MAPS/Map101", "DATA/MAPS/Map101.LOS", "DATA/OPS/Ops"}) EXPECT_EQ(readFile(dir.file(f)), "x\r");
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[1].kind, DialogKind::Folder);
}

}  // namespace
}  // namespace wendrake
