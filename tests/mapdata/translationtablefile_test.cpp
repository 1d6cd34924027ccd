#include "mapdata/translationtablefile.h"

#include <gtest/gtest.h>

#include "common/enginesteps.h"
#include "mapdata/tilelinetranslation.h"
#include "support/mapfixtures.h"
#include "common/filetypes.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

using Rows = std::vector<std::vector<std::string>>;
using Headings = std::vector<std::string>;

class TranslationTableFileTest : public testing::Test {
 protected:
  void SetUp() override { FileTypes::_Initialize(); }
  bool load(const std::string& bytes) {
    writeFile(dir.file("table"), bytes);
    FileItem f(dir.file("table"));
    return ReadTranslationTable(ctx, state, &f);
  }
  ScriptedContext::ListBox& list() { return ctx.lists[kTranslationListBox]; }

  TempDir dir;
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  MapWindowState state;
};

TEST_F(TranslationTableFileTest, SavedTableLoadsBackTheSame) {
  list().headings = {"Input Element", "Input Value", "New Value", "Comment"};
  list().rows = {{"Wall", "7", "2", "stone wall"}, {"", "", "", ""}, {"Tree", "8", "-1", "kept"}};
  ctx.setText("EditFieldTranslationTable", "CC3 to CC2 (edited)");
  dialogs.answer(dir.file("saved"));
  SaveTranslationTable(ctx, state);
  EXPECT_EQ(state.TranslationTableName, "CC3 to CC2 (edited)");
  test::expectOneRequest(dialogs, DialogKind::SaveFile,
                         {"Set Name for changed Translation Table", "enter filename for the changed Translation Table.",
                          "Save", "my new CC-translation", "special/any"});

  const std::string bytes = readFile(dir.file("saved"));
  const std::string body =
      "CC3 to CC2 (edited)\rInput Element\tInput Value\tNew Value\tComment\t\r\r&\r"
      "Wall\t7\t2\tstone wall\r\t\t\t\rTree\t8\t-1\tkept\r#\rcreated with Veln's Wendrake at: ";
  ASSERT_EQ(bytes.substr(0, body.size()), body);
  EXPECT_GT(bytes.size(), body.size() + 1);  // a date
  EXPECT_EQ(bytes.back(), '\r');
  EXPECT_EQ(bytes.find('\n'), std::string::npos);

  ScriptedContext fresh;
  MapWindowState loaded;
  FileItem saved(dir.file("saved"));
  ASSERT_TRUE(ReadTranslationTable(fresh, loaded, &saved));
  EXPECT_EQ(loaded.TranslationTableName, "CC3 to CC2 (edited)");
  EXPECT_EQ(loaded.TranslationTableSize, 3);
  EXPECT_EQ(fresh.lists[kTranslationListBox].headings, list().headings);
  EXPECT_EQ(fresh.lists[kTranslationListBox].rows, list().rows);
}

TEST_F(TranslationTableFileTest, HeadingsAreTheFirstTextOfEachColumn) {
  ASSERT_TRUE(load("name\rA\t\tC\rX\tB\tY\tD\r&\r#\r"));
  EXPECT_EQ(list().headings, (Headings{"A", "B", "C", "D"}));
  // A heading line that proposes a column's own placeholder leaves room for a later one.
  ASSERT_TRUE(load("name\r\t2\r\tB\r&\r#\r"));
  EXPECT_EQ(list().headings, (Headings{"1", "B", "3", "4"}));
}

TEST_F(TranslationTableFileTest, LinesEndAtCROnly) {
  const std::string fourLines = "CC3 to CC2\r&\rWall\t7\t2\tnote\r#\r";
  ASSERT_TRUE(load(fourLines));
  EXPECT_EQ(state.TranslationTableName, "CC3 to CC2");
  EXPECT_EQ(state.TranslationTableSize, 1);
  EXPECT_EQ(list().headings, (Headings{"1", "2", "3", "4"}));
  EXPECT_EQ(list().rows, (Rows{{"Wall", "7", "2", "note"}}));

  ASSERT_TRUE(load("CC3 to CC2\r\n&\r\nWall\t7\t2\tnote\r\n#\r\n"));
  EXPECT_EQ(state.TranslationTableName, "CC3 to CC2");
  EXPECT_EQ(list().rows, (Rows{{"Wall", "7", "2", "note"}}));

  // LF alone ends no line: the whole file is the name.
  EXPECT_FALSE(load("CC3 to CC2\n&\nWall\t7\t2\n#\n"));
  EXPECT_EQ(state.TranslationTableName, "CC3 to CC2&Wall\t7\t2#");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"no header informations found."});
  EXPECT_TRUE(list().rows.empty());
}

TEST_F(TranslationTableFileTest, RowLines) {
  // An empty row line, a short one, extra columns, a table without "#", and lines after "#".
  ASSERT_TRUE(load("t\r&\r\rWall\t7\rA\tB\tC\tD\tE\r#\rLater\t1\t2\t3\r"));
  EXPECT_EQ(list().rows, (Rows{{"", "", "", ""}, {"Wall", "7", "", ""}, {"A", "B", "C", "D"}}));
  EXPECT_EQ(state.TranslationTableSize, 3);
  // No rows between "&" and "#": an empty table.
  ASSERT_TRUE(load("t\rA\r&\r#\r"));
  EXPECT_TRUE(list().rows.empty());
  EXPECT_EQ(list().headings, (Headings{"A", "2", "3", "4"}));
}

TEST_F(TranslationTableFileTest, FilesThatHoldNoTable) {
  list().rows = {{"kept", "1", "2", "3"}};
  state.TranslationTableName = "before";
  state.TranslationTableSize = 1;
  EXPECT_FALSE(ReadTranslationTable(ctx, state, nullptr));
  FileItem missing(dir.file("missing"));
  EXPECT_FALSE(ReadTranslationTable(ctx, state, &missing));
  FileItem folder(dir.path());
  EXPECT_FALSE(ReadTranslationTable(ctx, state, &folder));
  // Each refusal names the file and why; the table shown stays.
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{cannotReadMessage(missing, FileProblem::Missing),
                                                        cannotReadMessage(folder, FileProblem::Folder)}));
  EXPECT_EQ(list().rows.size(), 1u);
  EXPECT_EQ(state.TranslationTableSize, 1);

  dialogs.messages.clear();
  EXPECT_FALSE(load(""));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"empty file for input."});
  EXPECT_TRUE(list().rows.empty());
  EXPECT_EQ(state.TranslationTableSize, 0);
  EXPECT_EQ(state.TranslationTableName, "before");

  EXPECT_FALSE(load("only a name\r"));
  EXPECT_EQ(dialogs.messages.back(), "no header informations found.");
  EXPECT_EQ(state.TranslationTableName, "only a name");
}

// A table that is no text from some line on, or that ends before its end line (a cut download), would
// load the rows before that place, the row it stops in cut short (24 read as 2): it is refused whole,
// naming the file and what it lacks, and the table loaded before stays as it was, in use where it was.
TEST_F(TranslationTableFileTest, ATableNotWholeIsRefused) {
  const std::string path = FileItem(dir.file("table")).absolutePath();
  const std::string nul(1, '\0');
  // Ten rows mapping 0 .. 9 to 20 .. 29; row 4 stands in line 9.
  std::string whole = "CC3 to CC2\rInput Element\tInput Value\tNew Value\tComment\t\r\r&\r";
  for (int i = 0; i < 10; ++i) whole += "e\t" + std::to_string(i) + "\t" + std::to_string(20 + i) + "\tc\r";
  whole += "#\rcreated with Veln's Wendrake at: 1/2/03\r";
  auto upTo = [&](const std::string& text) { return whole.substr(0, whole.find(text) + text.size()); };
  const std::string noEndLine = ": it lacks its end line \"#\".";
  const std::string noRows = ": it lacks the line \"&\" that begins its rows, and its end line \"#\".";
  auto noRowsBeforeEnd = [](int line) {
    return " lacks the line \"&\" that begins its rows: its end line \"#\" (its line " + std::to_string(line) +
           ") follows its heading lines.";
  };
  struct Case {
    std::string bytes;
    std::string said;
  };
  const Case cases[] = {
      {"CC3 to CC2\r&\rWall\t7\t2\rTree\t8\t2" + nul + "4\rRock\t9\t1\r#\r",
       "the translation table \"" + path + "\" is no text from its line 4 on (a NUL byte stands in it)."},
      {"CC3 to CC2\rA\tB\r&\rWall\t7\t2\r" + std::string(70000, 'x') + "\rRock\t9\t1\r#\r",
       "the translation table \"" + path + "\" is no text from its line 5 on (it has no line end within 64 KiB)."},
      {"na" + nul + "me\r&\r#\r",
       "the translation table \"" + path + "\" is no text from its line 1 on (a NUL byte stands in it)."},
      // Cut after row 4, inside its New Value, after "&", and among the heading lines.
      {upTo("e\t4\t24\tc\r"), "the translation table \"" + path + "\" ends early, after its line 9" + noEndLine},
      {upTo("e\t4\t2"), "the translation table \"" + path + "\" ends early, after its line 9" + noEndLine},
      {upTo("&\r"), "the translation table \"" + path + "\" ends early, after its line 4" + noEndLine},
      {"t\r&\rWall\t7\t2", "the translation table \"" + path + "\" ends early, after its line 3" + noEndLine},
      {upTo("Comment\t"), "the translation table \"" + path + "\" ends early, after its line 2" + noRows},
      // Without "&" the "#" line is one more heading line: the table lacks the "&" line alone, whatever
      // follows its "#" line.
      {"t\rWall\t7\t2\r#\r", "the translation table \"" + path + "\"" + noRowsBeforeEnd(3)},
      {"t\rWall\t7\t2\r#\rcreated with Veln's Wendrake at: 1/2/03\r#\r",
       "the translation table \"" + path + "\"" + noRowsBeforeEnd(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    list().headings = {"a", "b", "c", "d"};
    list().rows = {{"kept", "1", "2", "3"}};
    state.TranslationTableName = "before";
    state.TranslationTableSize = 1;
    state.UseTranslation = 2;
    dialogs.messages.clear();
    EXPECT_FALSE(load(c.bytes));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.said + " The table loaded before stays in use."});
    EXPECT_EQ(list().rows, (Rows{{"kept", "1", "2", "3"}}));
    EXPECT_EQ(list().headings, (Headings{"a", "b", "c", "d"}));
    EXPECT_EQ(state.TranslationTableName, "before");
    EXPECT_EQ(state.TranslationTableSize, 1);
    EXPECT_EQ(state.UseTranslation, 2);
  }
  // Where no table is in use, the message says so rather than speak of one.
  state.UseTranslation = 0;
  dialogs.messages.clear();
  EXPECT_FALSE(load(upTo("e\t4\t2")));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"the translation table \"" + path +
                                                       "\" ends early, after its line 9" + noEndLine +
                                                       " No table is in use."});
  // The whole file, which the cases cut, loads: row 4 maps 4 to 24.
  ASSERT_TRUE(load(whole));
  EXPECT_EQ(state.TranslationTableSize, 10);
  EXPECT_EQ(list().rows[4], (std::vector<std::string>{"e", "4", "24", "c"}));
  // What stands behind the "#" line is never read, whatever it holds.
  ASSERT_TRUE(load("t\r&\rWall\t7\t2\r#\rtrailer " + nul + "\r"));
  EXPECT_EQ(list().rows, (Rows{{"Wall", "7", "2", ""}}));
  // A heading line may begin with "#": the "&" line after it begins the rows.
  ASSERT_TRUE(load("t\r# from CC3\r&\rWall\t7\t2\r#\r"));
  EXPECT_EQ(list().rows, (Rows{{"Wall", "7", "2", ""}}));
}

TEST_F(TranslationTableFileTest, SavingFillsMissingHeadings) {
  list().headings = {"", "1", "X", "3"};
  dialogs.answer(dir.file("a"));
  SaveTranslationTable(ctx, state);
  EXPECT_EQ(list().headings, (Headings{"Input Element", "Input Value", "X", "Comment"}));
  EXPECT_TRUE(readFile(dir.file("a")).starts_with("\rInput Element\tInput Value\tX\tComment\t\r\r&\r#\rcreated"));

  // The placeholders of a table loaded without heading lines are saved as they stand.
  list().headings = {"1", "2", "3", "4"};
  dialogs.answer(dir.file("b"));
  SaveTranslationTable(ctx, state);
  EXPECT_TRUE(readFile(dir.file("b")).starts_with("\r1\t2\t3\t4\t\r\r&\r#\rcreated"));

  dialogs.cancel();
  dialogs.answer(dir.file("missing/c"));
  state.TranslationTableName = "unchanged";
  SaveTranslationTable(ctx, state);
  SaveTranslationTable(ctx, state);
  EXPECT_EQ(state.TranslationTableName, "unchanged");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotCreateMessage(FileItem(dir.file("missing/c")), FileProblem::Missing)});
}

}  // namespace
}  // namespace wendrake
