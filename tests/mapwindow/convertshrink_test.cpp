// The Convert/Shrink and Single Actions buttons and the translation table choice, driven through
// the map window's controls.
#include "common/enginesteps.h"
#include "support/mapfixtures.h"
#include "support/bgmfiles.h"
#include "mapwindow/windowmapdata.h"
#include "mapwindowfixture.h"

#include <sys/stat.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <optional>

#include "platform/ui/qtdialogs.h"
#include "shell/windowmain.h"
#include "support/boxplacement.h"

namespace wendrake {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

class ConvertShrinkPage : public test::MapWindowFixture {
 protected:
  void check(const std::string& name, const std::string& bytes) {
    checkOnPage1(bytes, name);
    ASSERT_TRUE(w->state().ValidFileSelected);
  }
  // A translation table whose rows map the Input Values to the New Values.
  std::string table(const std::string& name, const std::vector<std::pair<int, int>>& rows) {
    std::string t = name + "\rInput Element\tInput Value\tNew Value\tComment\r&\r";
    for (auto [from, to] : rows) t += "e\t" + std::to_string(from) + "\t" + std::to_string(to) + "\tc\r";
    t += "#\rtrailer\r";
    return t;
  }
};

TEST_F(ConvertShrinkPage, ShrinkWithoutACheckedFileSaysSo) {
  EXPECT_FALSE(button("PushButton4")->push());  // disabled until a check passes
  w->PushButton4_Action();
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"please select valid file for input."});
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(ConvertShrinkPage, ShrinkCropsToTheKeptRectangleInTheChosenForm) {
  check("Map7", test::mapFile(2, 9, 6));
  popup("PopupMenuLeft")->choose(3);    // columns 4 to 9
  popup("PopupMenuBottom")->choose(2);  // rows 1 to 3
  popup("PopupMenuOutputFormat")->choose(2);
  dialogs.answer(dir.file("out.txt"));
  ASSERT_TRUE(button("PushButton4")->push());
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[1].request.title, "Set Name for shrinked File");
  EXPECT_EQ(dialogs.requests[1].request.suggestedName, "Map7-2x1");
  EXPECT_EQ((std::array{w->state().x1, w->state().x2, w->state().y1, w->state().y2}), (std::array{4, 9, 1, 3}));
  EXPECT_EQ(w->state().OutputFilename, dir.file("out.txt"));
  auto lines = test::linesOf(readFile(dir.file("out.txt")));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "10 test map");
  EXPECT_EQ(lines[2], "6 X Max");
  EXPECT_EQ(lines[3], "3 Y Max");
  // Tile 3 of row 0 is the first kept tile; it gets the index 0 and sixteen heights.
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[4], "0");
  EXPECT_EQ(lines[7], "&");
  EXPECT_EQ(lines[8], "0" + test::tileBodyOf(3, 3));
  EXPECT_EQ(lines[9], "1" + test::tileBodyOf(4, 3));
  EXPECT_EQ(lines[14], "6" + test::tileBodyOf(12, 3));
  EXPECT_EQ(text("StaticTextShrinkResult")->text(), "18 tiles expected, 18 tiles written.");
  EXPECT_TRUE(text("StaticTextShrinkResult")->visible());
  EXPECT_FALSE(w->find("ProgressBarShrink")->visible());
}

// "Shrink..." counts each kept tile once, by its index, over a file that stood under the chosen name:
// a map lacking tile 3 (tile 0 given twice) is incomplete, so the dialog does not offer to replace the
// file and it stays, and the status names the missing tile; a map giving tile 1 twice is whole, its
// later line left out and said.
TEST_F(ConvertShrinkPage, ShrinkCountsEachKeptTileOnceByItsIndex) {
  struct Case {
    const char* what;
    std::string tiles;
    std::string written;  // the output's bytes
    std::string result;
  };
  const std::string head = "41\r2 X Max\r2 Y Max\r&\r";
  const Case cases[] = {
      {"tile 3 missing", "0\ta\t1\r0\tb\t1\r1\tc\t1\r2\td\t1\r", "earlier output",
       "4 tiles expected, 3 tiles made, none written. Input file \"Map2\" has 1 more tile line for a tile the crop "
       "keeps (tile 0, in line 6): only the first line of each tile was taken. Input file \"Map2\" lacks 1 of the 4 "
       "tile lines the crop keeps (tile 3)." + keptExistingSentence("out")},
      {"tile 1 twice", "0\ta\t1\r1\tb\t1\r1\tc\t1\r2\td\t1\r3\te\t1\r",
       head + "0\ta\t1\r1\tb\t1\r2\td\t1\r3\te\t1\r#\r",
       "4 tiles expected, 4 tiles written. Input file \"Map2\" has 1 more tile line for a tile the crop keeps (tile 1, "
       "in line 7): only the first line of each tile was taken."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    check("Map2", head + c.tiles + "#\r");
    writeFile(dir.file("out"), "earlier output");
    dialogs.answer(dir.file("out"));
    ASSERT_TRUE(button("PushButton4")->push());
    EXPECT_EQ(dialogs.requests.back().request.offersReplacing, c.written != "earlier output");
    EXPECT_EQ(readFile(dir.file("out")), c.written);
    EXPECT_EQ(text("StaticTextShrinkResult")->text(), c.result);
    EXPECT_TRUE(dialogs.messages.empty());
  }
}

// A map with records behind its "#" gives a result of four lines in a box of three, and each
// "Shrink LOS..." adds two lines to the error text. Each scrolls in its own box to its latest line,
// which holds what the user must see (the counts: fewer tiles written than expected is the only sign
// of a truncated map), shows its whole text on hover, and nothing of it lies under the text below.
TEST_F(ConvertShrinkPage, LongStatusTextsKeepTheirLatestLineInView) {
  check("Map24", test::mapFile(2, 24, 24, {"1\t2\t3", "4\t5\t6"}));
  popup("PopupMenuOutputFormat")->choose(1);
  dialogs.answer(dir.file("out"));
  ASSERT_TRUE(button("PushButton4")->push());
  for (int run = 0; run < 5; ++run) {
    writeFile(dir.file("LOS"), std::string(2048, '\xF0'));  // 8 x 8 deployment tiles
    dialogs.answer(dir.file("LOS"));
    dialogs.answer(dir.file("out LOS"));
    ASSERT_TRUE(button("PushButton13")->push());
  }
  ASSERT_TRUE(dialogs.messages.empty());
  auto* result = text("StaticTextShrinkResult");
  auto* errors = text("StaticTextErrorMsg");
  EXPECT_EQ(result->text(),
            "additional datas behind first '#' found, will be written without change.   Perhaps this are "
            "Bridg###-file informations !   576 tiles expected, 576 tiles written.");
  EXPECT_TRUE(errors->text().ends_with("   --- LOS: 2048 bytes expected, 2048 bytes written.")) << errors->text();
  for (ui::StaticText* t : {result, errors}) {
    SCOPED_TRACE(t->name());
    EXPECT_FALSE(t->wholeTextShown());
    const QLabel* label = t->label();
    const int lastLineEnds = label->y() + label->heightForWidth(label->width());
    EXPECT_LE(lastLineEnds, t->widget()->height());
    EXPECT_GT(lastLineEnds, t->widget()->height() - label->fontMetrics().height());
    const QString tip = QTextDocumentFragment::fromHtml(t->widget()->toolTip()).toPlainText();
    EXPECT_EQ(tip.simplified().toStdString(), QString::fromStdString(t->text()).simplified().toStdString());
  }
  // The error text ends where the result begins, and the file's path where the error text begins.
  const QRect shown = errors->widget()->geometry();
  EXPECT_EQ(shown.top(), result->widget()->geometry().top() - 139);
  EXPECT_EQ(shown.height(), 139);
  EXPECT_EQ(text("StaticTextSelectedFile")->widget()->geometry().height(), 60);
  // The next check hides the result: the error text has its whole box again.
  check("Map24", test::mapFile(2, 24, 24));
  EXPECT_EQ(errors->widget()->geometry().height(), 144);
  EXPECT_TRUE(errors->wholeTextShown());
}

TEST_F(ConvertShrinkPage, TranslationTableChoice) {
  check("Map3", test::mapFile(2, 3, 3));
  writeFile(dir.file("one"), table("CC3 to CC2", {{1, 7}}));
  writeFile(dir.file("two"), table("second table", {{2, 8}}));
  writeFile(dir.file("empty"), "");
  auto* list = popup("PopupMenuTranslation");
  auto shrinkFirstTile = [&] {
    dialogs.answer(dir.file("out"));
    button("PushButton4")->push();
    return test::linesOf(readFile(dir.file("out"))).at(5);
  };
  const std::string plain = "0" + test::tileBodyOf(0, 2);  // elements 0 1 2 ... 7

  // Cancelling the dialog: nothing changes, and the list shows "<none>" again.
  dialogs.cancel();
  ASSERT_TRUE(list->choose(1));
  EXPECT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->selectedRow(), 0);
  EXPECT_EQ(w->state().UseTranslation, 0);
  // A table loaded through the list is in use at once.
  dialogs.answer(dir.file("one"));
  ASSERT_TRUE(list->choose(1));
  EXPECT_EQ(rows("PopupMenuTranslation"), (std::vector<std::string>{"<none>", "<select external table>", "CC3 to CC2"}));
  EXPECT_EQ(list->selectedRow(), 2);
  EXPECT_EQ(w->state().UseTranslation, 2);
  EXPECT_EQ(w->state().TranslationTableSize, 1);
  EXPECT_EQ(w->control<ui::EditField>("EditFieldTranslationTable")->text(), "CC3 to CC2");
  EXPECT_EQ(w->control<ui::ListBox>("TranslationListBox")->cell(0, 2), "7");
  std::string translated = shrinkFirstTile();
  EXPECT_NE(translated, plain);
  EXPECT_EQ(translated.substr(0, 6), "0\t0\t7\t");
  // "<none>" switches it off without unloading; the table's row switches it on again.
  list->choose(0);
  EXPECT_EQ(w->state().UseTranslation, 0);
  EXPECT_EQ(shrinkFirstTile(), plain);
  list->choose(2);
  EXPECT_EQ(w->state().UseTranslation, 2);
  // An edit in the list acts on the next run without a reload.
  w->control<ui::ListBox>("TranslationListBox")->editCell(0, 2, "6");
  EXPECT_EQ(shrinkFirstTile().substr(0, 6), "0\t0\t6\t");
  // Cancelling keeps the table in use, and the list shows it.
  dialogs.cancel();
  list->choose(1);
  EXPECT_EQ(w->state().UseTranslation, 2);
  EXPECT_EQ(list->selectedRow(), 2);
  // A second table replaces the first one's row.
  dialogs.answer(dir.file("two"));
  list->choose(1);
  EXPECT_EQ(rows("PopupMenuTranslation"), (std::vector<std::string>{"<none>", "<select external table>", "second table"}));
  // A table that is no text from some line on is refused: the table in use stays in use, as after a
  // cancelled dialog.
  writeFile(dir.file("notext"), "broken\r&\re\t2" + std::string(1, '\0') + "4\t1\tc\r#\r");
  dialogs.answer(dir.file("notext"));
  list->choose(1);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"the translation table \"" + dir.file("notext") +
                                                       "\" is no text from its line 3 on (a NUL byte stands in it). "
                                                       "The table loaded before stays in use."});
  EXPECT_EQ(rows("PopupMenuTranslation"), (std::vector<std::string>{"<none>", "<select external table>", "second table"}));
  EXPECT_EQ(w->state().UseTranslation, 2);
  EXPECT_EQ(w->state().TranslationTableName, "second table");
  EXPECT_EQ(w->control<ui::ListBox>("TranslationListBox")->cell(0, 2), "8");
  dialogs.messages.clear();
  // A failed load leaves no table in use, and the list says so.
  dialogs.answer(dir.file("empty"));
  list->choose(1);
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{
                "empty file for input. The table in use, \"second table\", is dropped: no table is in use."});
  EXPECT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->selectedRow(), 0);
  EXPECT_EQ(w->state().UseTranslation, 0);
  // A folder is named and loads nothing.
  dialogs.messages.clear();
  dialogs.answer(dir.path());
  ASSERT_TRUE(button("PushButtonOpen")->push());
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotReadMessage(FileItem(dir.path()), FileProblem::Folder)});
  EXPECT_EQ(w->state().UseTranslation, 0);
  // "Open..." loads and selects the table like the list does.
  dialogs.answer(dir.file("one"));
  ASSERT_TRUE(button("PushButtonOpen")->push());
  EXPECT_EQ(list->selectedRow(), 2);
  EXPECT_EQ(w->state().UseTranslation, 2);
  const auto& r = dialogs.requests.back().request;
  EXPECT_EQ(r.title, "Select external Translation Table");
  EXPECT_EQ(r.actionCaption, "Open");
  EXPECT_EQ(r.prompt, "select a CC-Elements translation table (for example CC3 to CC2).");
  // "Save As..." writes the list under the name in the field; the list's row keeps its text.
  w->control<ui::EditField>("EditFieldTranslationTable")->type("renamed");
  dialogs.answer(dir.file("saved"));
  button("PushButtonSave")->push();
  EXPECT_EQ(readFile(dir.file("saved")).substr(0, 8), "renamed\r");
  EXPECT_EQ(list->rowText(2), "CC3 to CC2");
  EXPECT_EQ(w->state().TranslationTableName, "renamed");
  // "Open..." with an empty file takes the table's row, shown in the list, away: "<none>" is shown.
  dialogs.answer(dir.file("empty"));
  ASSERT_TRUE(button("PushButtonOpen")->push());
  EXPECT_EQ(rows("PopupMenuTranslation"), (std::vector<std::string>{"<none>", "<select external table>"}));
  EXPECT_EQ(list->selectedRow(), 0);
}

// After a refused table the drop-down shows what is in use, whichever row the user chose to load it:
// the table loaded before where it is in use, "<none>" where none is.
TEST_F(ConvertShrinkPage, ARefusedTableLeavesTheDropDownOnWhatIsInUse) {
  writeFile(dir.file("one"), table("CC3 to CC2", {{1, 7}}));
  writeFile(dir.file("notext"), "no text\r&\re\t4" + std::string(1, '\0') + "\t2\r#\r");
  writeFile(dir.file("cut"), "cut table\r&\re\t4\t2");
  const std::string said = "the translation table \"" + dir.file("notext") +
                           "\" is no text from its line 3 on (a NUL byte stands in it).";
  auto* list = popup("PopupMenuTranslation");
  const std::vector<std::string> noTable{"<none>", "<select external table>"};
  const std::vector<std::string> withTable{"<none>", "<select external table>", "CC3 to CC2"};
  struct Step {
    const char* what;
    int before;  // the row chosen before the load; -1 to load the table "one"
    std::vector<std::string> rows;
    int shown;
    int32_t use;
    std::string said;
  };
  const Step steps[] = {
      {"no table loaded", 0, noTable, 0, 0, said + " No table is in use."},
      {"the table in use", -1, withTable, 2, 2, said + " The table loaded before stays in use."},
      {"the table loaded, \"<none>\" chosen", 0, withTable, 0, 0, said + " No table is in use."},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.before < 0) {
      dialogs.answer(dir.file("one"));
      ASSERT_TRUE(list->choose(1));
    } else {
      list->choose(s.before);
    }
    dialogs.messages.clear();
    dialogs.answer(dir.file("notext"));
    ASSERT_TRUE(list->choose(1));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{s.said});
    EXPECT_EQ(rows("PopupMenuTranslation"), s.rows);
    EXPECT_EQ(list->selectedRow(), s.shown);
    EXPECT_EQ(w->state().UseTranslation, s.use);
  }
  // A table cut short is refused alike; "Open..." leaves the drop-down as it stood.
  list->choose(2);
  dialogs.answer(dir.file("cut"));
  ASSERT_TRUE(button("PushButtonOpen")->push());
  EXPECT_EQ(list->selectedRow(), 2);
  EXPECT_EQ(w->state().UseTranslation, 2);
  EXPECT_EQ(w->control<ui::ListBox>("TranslationListBox")->cell(0, 2), "7");
}

// The Conversion Table page shows the table loaded: a load that loads nothing drops the table loaded,
// in use or kept under "<none>", from the drop-down, the page and the translation alike, and its
// message names it as dropped (a refusal before the file is opened included). A table refused before
// anything changes leaves all three as they were.
TEST_F(ConvertShrinkPage, AFailedLoadLeavesThePageShowingNoTable) {
  writeFile(dir.file("one"), table("CC3 to CC2", {{1, 7}, {2, 8}}));
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0666), 0);
  writeFile(dir.file("empty"), "");
  writeFile(dir.file("name only"), "only a name\r");
  writeFile(dir.file("cut"), "cut table\r&\re\t4\t2");
  const std::string dropped = " The table in use, \"CC3 to CC2\", is dropped: no table is in use.";
  const std::string droppedUnused = " The table loaded before, \"CC3 to CC2\", is dropped: no table is in use.";
  const std::string unreadable = cannotReadMessage(FileItem(dir.file("pipe")), FileProblem::NotAFile);
  auto* list = popup("PopupMenuTranslation");
  auto* grid = w->control<ui::ListBox>("TranslationListBox");
  auto* name = w->control<ui::EditField>("EditFieldTranslationTable");
  struct Case {
    const char* what;
    std::string chosen;
    bool throughOpen;  // "Open..." on the page, else the drop-down's "<select external table>"
    bool inUse;        // the table loaded before is in use; else "<none>" is chosen
    std::string said;
    bool kept;  // the table loaded before stays, in use
  };
  const Case cases[] = {
      {"an unreadable table", dir.file("pipe"), true, true, unreadable + dropped, false},
      {"an unreadable table, \"<none>\" chosen", dir.file("pipe"), false, false, unreadable + droppedUnused, false},
      {"an empty table", dir.file("empty"), false, true, "empty file for input." + dropped, false},
      {"an empty table, \"<none>\" chosen", dir.file("empty"), true, false, "empty file for input." + droppedUnused,
       false},
      {"a table of a name alone", dir.file("name only"), true, true, "no header informations found." + dropped, false},
      // Named as loaded, not by the name line of the file that dropped it.
      {"a table of a name alone, \"<none>\" chosen", dir.file("name only"), false, false,
       "no header informations found." + droppedUnused, false},
      {"a table refused whole", dir.file("cut"), true, true,
       "the translation table \"" + dir.file("cut") +
           "\" ends early, after its line 3: it lacks its end line \"#\". The table loaded before stays in use.",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.answer(dir.file("one"));
    ASSERT_TRUE(list->choose(1));
    ASSERT_EQ(name->text(), "CC3 to CC2");
    ASSERT_EQ(grid->rowCount(), 2);
    if (!c.inUse) list->choose(0);
    dialogs.messages.clear();
    dialogs.answer(c.chosen);
    if (c.throughOpen)
      ASSERT_TRUE(button("PushButtonOpen")->push());
    else
      ASSERT_TRUE(list->choose(1));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.said});
    if (c.kept) {
      EXPECT_EQ(rows("PopupMenuTranslation"),
                (std::vector<std::string>{"<none>", "<select external table>", "CC3 to CC2"}));
      EXPECT_EQ(list->selectedRow(), 2);
      EXPECT_EQ(w->state().UseTranslation, 2);
      EXPECT_EQ(name->text(), "CC3 to CC2");
      EXPECT_EQ(grid->rowCount(), 2);
      EXPECT_EQ(grid->cell(1, 2), "8");
      EXPECT_EQ(grid->heading(2), "New Value");
      continue;
    }
    EXPECT_EQ(rows("PopupMenuTranslation"), (std::vector<std::string>{"<none>", "<select external table>"}));
    EXPECT_EQ(list->selectedRow(), 0);
    EXPECT_EQ(w->state().UseTranslation, 0);
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(grid->rowCount(), 0);
    for (int column = 0; column < grid->columnCount(); ++column) EXPECT_EQ(grid->heading(column), "");
    EXPECT_EQ(w->state().TranslationTableName, "");
    EXPECT_EQ(w->state().TranslationTableSize, 0);
  }
}

// A box shown right after the table dialog closed opens centred on the map window, wherever that
// stands and whichever window was active a moment before (the launcher here): while the run goes on
// no window is active, and the box must open neither at the screen's centre nor over the launcher.
// The dialog itself opens over the map window; so does a box of the window's own, without a dialog.
// (The offscreen screen is 800 x 600: the map window is made small to stand far from its centre.)
TEST_F(ConvertShrinkPage, ABoxAfterTheTableDialogOpensCentredOnTheMapWindow) {
  writeFile(dir.file("cut"), "cut\rWall\t7\t2\r#\r");
  writeFile(dir.file("empty"), "");
  app->_MakeDefaultView();
  auto* launcher = WindowMain::instance();
  w->resize(300, 200);
  w->move(430, 70);
  ui::QtDialogs desktop;
  setDialogs(&desktop);
  // Answers the file dialog with `chosen` and notes where it and the box after it opened.
  struct Seen {
    const QWidget* dialogParent = nullptr;
    std::optional<test::Placement> box;
    std::string said;
  };
  auto answering = [](QTimer& timer, Seen& seen, const std::string& chosen) {
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&seen, chosen] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        seen.dialogParent = dialog->parentWidget();
        dialog->selectFile(QString::fromStdString(chosen));
        QMetaObject::invokeMethod(dialog, "accept");
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.box = test::placementOf(box);
        seen.said = box->text().remove(QChar(0x200B)).toStdString();
        box->accept();
      }
    });
    timer.start();
  };
  struct Case {
    const char* what;
    std::string chosen;
    std::string said;
  };
  const Case cases[] = {
      {"a refused table", dir.file("cut"),
       "the translation table \"" + dir.file("cut") +
           "\" lacks the line \"&\" that begins its rows: its end line \"#\" (its line 3) follows its heading "
           "lines. No table is in use."},
      {"an empty file", dir.file("empty"), "empty file for input."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    launcher->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(launcher));
    Seen seen;
    QTimer timer;
    answering(timer, seen, c.chosen);
    ASSERT_TRUE(popup("PopupMenuTranslation")->choose(1));
    timer.stop();
    EXPECT_EQ(seen.dialogParent, w);
    ASSERT_TRUE(seen.box);
    test::expectCentred(*seen.box, w);
    EXPECT_EQ(seen.said, c.said);
    EXPECT_EQ(popup("PopupMenuTranslation")->selectedRow(), 0);  // "<none>"
  }
  launcher->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(launcher));
  Seen seen;
  QTimer timer;
  answering(timer, seen, "");
  w->PushButton4_Action();
  timer.stop();
  ASSERT_TRUE(seen.box);
  EXPECT_EQ(seen.said, "please select valid file for input.");
  test::expectCentred(*seen.box, w);
  setDialogs(&dialogs);
}

TEST_F(ConvertShrinkPage, OutputFormatDecidesTheFileFormButtons) {
  const char* names[] = {"PushButton7",         "PushButtonShrinkScenario",      "PushButtonShrinkBTD",
                         "PushButtonScenarioConvert3to2", "PushButtonScenarioConvert4to2",
                         "PushButtonScenarioConvert2to6"};
  auto states = [&] {
    std::vector<bool> v;
    for (const char* n : names) v.push_back(button(n)->enabled());
    return v;
  };
  // Without a checked file the list changes no button.
  popup("PopupMenuOutputFormat")->choose(3);
  EXPECT_EQ(states(), std::vector<bool>(6, false));
  check("Map3", test::mapFile(2, 3, 3));
  const std::vector<bool> cc2 = {true, true, false, false, false, true};
  EXPECT_EQ(states(), cc2);
  popup("PopupMenuOutputFormat")->choose(1);
  EXPECT_EQ(states(), (std::vector<bool>{true, true, false, true, true, false}));
  popup("PopupMenuOutputFormat")->choose(2);
  EXPECT_EQ(states(), std::vector<bool>(6, false));
  popup("PopupMenuOutputFormat")->choose(3);
  EXPECT_EQ(states(), (std::vector<bool>{false, false, true, false, false, true}));
  popup("PopupMenuOutputFormat")->choose(0);  // "same as input" restores nothing
  EXPECT_EQ(states(), (std::vector<bool>{false, false, true, false, false, true}));
}

TEST_F(ConvertShrinkPage, BackgroundMapButtonsCropToTheSameRectangle) {
  check("Map3", test::mapFile(2, 3, 3));
  popup("PopupMenuRight")->choose(1);
  popup("PopupMenuBottom")->choose(0);
  auto picture = test::patterned(120, 120);
  writeFile(dir.file("map.bgm"), test::bgmBytes(picture, false));
  popup("PopupMenuOutputFormat")->choose(1);
  dialogs.answer(dir.file("map.bgm"));
  dialogs.answer(dir.file("BGMap3"));
  ASSERT_TRUE(button("PushButton5")->push());
  std::string out = readFile(dir.file("BGMap3"));
  ASSERT_EQ(out.size(), 16u + 80 * 40 * 2);
  EXPECT_EQ(out.substr(0, 8), std::string("MAPI\0\x02\0\0", 8));
  EXPECT_EQ(out.substr(8, 8), test::be32(80) + test::be32(40));
  EXPECT_TRUE(dialogs.messages.empty());
  // The mini map of the same rectangle, in the CC2 form.
  dialogs.answer(dir.file("map.bgm"));
  dialogs.answer(dir.file("MMMap3"));
  ASSERT_TRUE(button("PushButton8")->push());
  EXPECT_EQ(readFile(dir.file("MMMap3")).substr(8, 8), test::be32(80) + test::be32(40));
  // The Single Actions conversion takes the whole picture.
  dialogs.answer(dir.file("map.bgm"));
  dialogs.answer(dir.file("whole"));
  ASSERT_TRUE(button("PushButton20")->push());
  EXPECT_EQ(readFile(dir.file("whole")).substr(8, 8), test::be32(120) + test::be32(120));
}

}  // namespace
}  // namespace wendrake
