/*
 * Checks that rotating and flipping a map data file swaps its X and Y sizes and moves its tile
 * lines to the transposed places, each with its 4x4 element grid (and, in the CC3+ form, its 4x4
 * heights) transposed. appendTransposedFields is compared both with hand-written results and with
 * a plain walk over NextWord's words. DataRotateAndFlip is driven through a fixture that writes
 * the input, answers the save dialog with a file "out" and reads back what was written. The
 * fixture's scripted context and dialogs record texts, progress, messages and requests, which the
 * tests compare along with the written bytes.
 */
#include "mapdata/datarotateandflip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string_view>
#include <vector>

#include "common/enginesteps.h"
#include "common/filetypes.h"
#include "common/textops.h"
#include "mapdata/mapdatafile.h"
#include "support/mapfixtures.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::fileExists;
using test::linesOf;
using test::mapFile;
using test::readFile;
using test::tileBodyOf;
using test::writeFile;

// The fields of `tile`'s body with the element grid (and, for the CC3+ form, the heights)
// transposed: what tileBodyOf() becomes.
std::string transposedBodyOf(int tile, int form) {
  std::vector<std::string> fields;
  std::string body = tileBodyOf(tile, form);
  // Starting at 1 skips the TAB that opens the body; a body ending in a TAB gives one last empty
  // field, since p then equals the size.
  size_t p = 1;
  while (p <= body.size()) {
    size_t end = body.find('\t', p);
    if (end == std::string::npos) end = body.size();
    fields.push_back(body.substr(p, end - p));
    p = end + 1;
  }
  std::string s;
  // Slot k takes the field at row k%4, column k/4 of the grid read row by row: k=1 takes field 4
  // and k=4 takes field 1, while the diagonal 0, 5, 10, 15 stays put.
  for (int k = 0; k < 16; ++k) s += "\t" + fields[4 * (k % 4) + k / 4];
  // Form 2 carries one height, copied as it is; any other form has a second 4x4 grid of heights at
  // offset 16, transposed the same way.
  if (form == 2) return s + "\t" + fields[16];
  for (int k = 0; k < 16; ++k) s += "\t" + fields[16 + 4 * (k % 4) + k / 4];
  return s;
}

class DataRotateTest : public testing::Test {
 protected:
  void SetUp() override { FileTypes::_Initialize(); }
  // Puts bytes under name in the temporary directory, marks it as the chosen valid input and
  // scripts the save dialog to answer "out"; an empty string comes back when no output file was
  // made.
  std::string run(const std::string& bytes, const std::string& name = "Map123") {
    writeFile(dir.file(name), bytes);
    state.InputFileName = dir.file(name);
    state.ValidFileSelected = true;
    dialogs.answer(dir.file("out"));
    DataRotateAndFlip(ctx, state);
    return fileExists(dir.file("out")) ? readFile(dir.file("out")) : std::string();
  }
  std::string result() const { return ctx.text("StaticTextRotateResult"); }

  test::TempDir dir;
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  MapWindowState state;
};

TEST(TransposedFields, ElementGridAndHeights) {
  std::string cc3 = "9";
  for (int i = 0; i < 32; ++i) cc3 += "\t" + std::to_string(i);
  std::string out;
  appendTransposedFields(out, cc3, false);
  EXPECT_EQ(out, "\t0\t4\t8\t12\t1\t5\t9\t13\t2\t6\t10\t14\t3\t7\t11\t15"
                 "\t16\t20\t24\t28\t17\t21\t25\t29\t18\t22\t26\t30\t19\t23\t27\t31");
  // The CC2 form's one height is copied; blanks become single TABs; missing words empty fields;
  // words behind the last field go.
  out.clear();
  appendTransposedFields(out, "9 a  b\t \tc d e f g h i j k l m n o p 7 extra", true);
  EXPECT_EQ(out, "\ta\te\ti\tm\tb\tf\tj\tn\tc\tg\tk\to\td\th\tl\tp\t7");
  out.clear();
  appendTransposedFields(out, "9\ta", true);
  // With only one word after the index, slot 0 gets "a" while the other 15 grid slots and the
  // height stay empty, giving the 16 TABs behind it.
  EXPECT_EQ(out, "\ta" + std::string(16, '\t'));
}

// Lines of words of every short length, most one separator apart as the games write them, some with
// runs of blanks, too few or too many words, or a word too long for the fast ways: each transposed as
// a plain walk over its words would transpose it.
TEST(TransposedFields, EveryLineAsAPlainWalkOverItsWordsGivesIt) {
  // A fixed seed draws the same lines on every run, so a failing line can be seen again.
  std::mt19937 random(11);
  const std::string letters = "0123456789abc-#\xE9";
  for (int n = 0; n < 4000; ++n) {
    const bool single = random() % 4 != 0;
    // Between 14 and 37 words gives lines short of both the 17 fields of CC2 and the 33 words of
    // CC3+, as well as lines with words to spare.
    const int wordCount = 14 + static_cast<int>(random() % 24);
    std::string line;
    for (int w = 0; w < wordCount; ++w) {
      // Three lines in four use one TAB or blank between words; the rest put up to two blanks
      // before each TAB.
      if (w > 0) line += single ? std::string(1, random() % 3 ? '\t' : ' ') : std::string(random() % 3, ' ') + "\t";
      // One word in twelve is 8 to 307 bytes long; the others have up to 8 bytes and can be empty
      // only when the separators are runs.
      const size_t size = random() % 12 == 0 ? 8 + random() % 300 : (single ? 1 : 0) + random() % 8;
      for (size_t i = 0; i < size; ++i) line += letters[random() % letters.size()];
    }
    for (const bool singleHeight : {true, false}) {
      SCOPED_TRACE(testing::PrintToString(line) + (singleHeight ? " CC2" : " CC3"));
      std::vector<std::string_view> words;
      size_t pos = 0;
      // Word 0 is the tile index, so the 32 fields follow from word 1 on.
      for (int i = 0; i < 33; ++i) words.push_back(NextWord(line, pos));
      // The "before" prefix checks that the fields are appended to out rather than written over
      // it.
      std::string expected = "before";
      for (int k = 0; k < 16; ++k) expected += "\t" + std::string(words[1 + 4 * (k % 4) + k / 4]);
      if (singleHeight)
        expected += "\t" + std::string(words[17]);
      else
        for (int k = 0; k < 16; ++k) expected += "\t" + std::string(words[17 + 4 * (k % 4) + k / 4]);
      std::string out = "before";
      appendTransposedFields(out, line, singleHeight);
      ASSERT_EQ(out, expected);
    }
  }
}

TEST_F(DataRotateTest, ThreeByTwoWithRecords) {
  std::string out = run(mapFile(2, 3, 2, {"4\tr4", "5\tr5", "2\tr2", "#", "4\ttail"}));
  std::vector<std::string> expected = {"41 test map", "2 X Max", "3 Y Max", "Idx\tE0\tElev", "&"};
  // Output tile n sits at column n%2, row n/2 of the 2-wide map and takes the input tile at column
  // n/2, row n%2 of the 3-wide map: n=1 takes input tile 0*3+1... that is, input index
  // (n/2)+3*(n%2), so n=1 takes 3.
  const int order[] = {0, 3, 1, 4, 2, 5};
  for (int n = 0; n < 6; ++n) expected.push_back(std::to_string(n) + transposedBodyOf(order[n], 2));
  const std::string empty(16, '\t');
  // Records get their 18 fields; the tail behind the second "#" stays as it was.
  for (const char* record : {"3\tr4", "5\tr5", "4\tr2"}) expected.push_back(record + empty);
  // The "#" that ends the tiles stands before the three records.
  expected.insert(expected.end() - 3, "#");
  expected.push_back("#");
  expected.push_back("4\ttail");
  EXPECT_EQ(linesOf(out), expected);
  // The 80x120 pixels are the new 2x3 tiles at 40 pixels each.
  EXPECT_EQ(result(),
            "additional datas behind first '#' found, will be written rotated, too, with correct numbering, but in "
            "the original line sequence.   Perhaps this are Bridg###-file informations !   6 tiles expected, 6 tiles "
            "written.  New dimensions  = 80x120 pixels. Sorry, the graphics must be rotated with an external tool.");
  EXPECT_FALSE(ctx.visible("ProgressBarRotate"));
  // The bar counts one step per expected tile, ends full and is hidden afterwards.
  EXPECT_EQ(ctx.progress["ProgressBarRotate"].maximum, 6);
  EXPECT_EQ(ctx.progress["ProgressBarRotate"].value, 6);
  EXPECT_EQ(state.OutputFilename, dir.file("out"));
  test::expectOneRequest(dialogs, DialogKind::SaveFile,
                         {"Set Name for rotated File", "enter name for the resulting rotated and flipped map data file.",
                          "Save", "Map123-rotated", "special/any"});
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DataRotateTest, TransposingTwiceGivesTheInput) {
  for (int form : {2, 3}) {
    SCOPED_TRACE(form);
    const std::vector<std::string> records = {"0" + tileBodyOf(40, form), "13" + tileBodyOf(41, form), "#", "tail"};
    const std::string in = mapFile(form, 5, 3, records);
    const std::string once = run(in);
    // A 5x3 map has its size lines swapped, so one pass cannot give back its input; the second
    // pass reads the first output under another name.
    EXPECT_NE(once, in);
    EXPECT_EQ(run(once, "once"), in);
  }
}

TEST_F(DataRotateTest, TileLinesOutOfOrderMissingDoubledOrOutsideTheMap) {
  // 2 x 2: tile 2 missing, tile 1 twice (the later counts), lines outside the map or without an index.
  const std::string in = "41\r2 X Max\r2 Y Max\r&\r3\td\r1\tfirst\r0\ta\r1\tsecond\r4\tspare row\r-1\tneg\r"
                         "\r  x\tno index\r#\r9\trecord outside\rx\tno index\r1\trecord\r";
  const std::string e15(15, '\t');
  // In the 2x2 map, output tile 1 takes input tile 2, which is missing, so it is written with all
  // 17 fields empty; output tile 2 takes the later line of input tile 1, "second". The record with
  // index 1 becomes 2 as well, while lines with index 4, -1 or 9, or with no number, do not
  // appear.
  EXPECT_EQ(run(in), "41\r2 X Max\r2 Y Max\r&\r0\ta" + e15 + "\t\r1" + std::string(17, '\t') + "\r2\tsecond" + e15 +
                         "\t\r3\td" + e15 + "\t\r#\r2\trecord" + e15 + "\t\r");
  // The counts say what the input held; a new file takes the result, which lacks a tile's line.
  EXPECT_TRUE(result().ends_with("4 tiles expected, 3 tiles written.  New dimensions  = 80x80 pixels. Sorry, the "
                                 "graphics must be rotated with an external tool. Input file \"Map123\" lacks 1 of "
                                 "the 4 tile lines its head names."))
      << result();
}

TEST_F(DataRotateTest, WarnsAboveTheKnownMaximumAndGoesOn) {
  std::string out = run("41\r1 X Max\r481 Y Max\r&\r#\r");
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"Warning: rotated map dimensions will be 481x1 elevation tiles, that is larger "
                                     "than the known maximum size of CC maps (480x480). Operation might fail (due to "
                                     "lack of memory ?)."});
  // Four head lines, one line for each of the 481 tiles, and the tile end line.
  EXPECT_EQ(linesOf(out).size(), 4u + 481 + 1);
  dialogs.messages.clear();
  run("41\r1 X Max\r480 Y Max\r&\r#\r");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DataRotateTest, SuggestedNames) {
  struct Case {
    std::string input, suggested;
  };
  const Case cases[] = {{"Map123", "Map123-rotated"},
                        {"Map1", "Map1-rotated"},
                        {"city.Txt", "city-3x5.txt"},
                        {"map.dat", "map.dat-rotated"}};
  // The tag counts the menu selections from one, so selections 2 and 4 give "-3x5".
  ctx.selections["PopupMenuDeployX"] = 2;
  ctx.selections["PopupMenuDeployY"] = 4;
  state.ValidFileSelected = true;
  for (const auto& c : cases) {
    writeFile(dir.file(c.input), mapFile(2, 3, 3));
    state.InputFileName = dir.file(c.input);
    // Cancelling the save leaves no output, which the count of four files and the empty result
    // text confirm.
    dialogs.cancel();
    DataRotateAndFlip(ctx, state);
    EXPECT_EQ(dialogs.requests.back().request.suggestedName, c.suggested);
  }
  EXPECT_EQ(FileItem(dir.path()).count(), 4);
  EXPECT_EQ(result(), "");
}

TEST_F(DataRotateTest, EarlyEndsAndRefusals) {
  // The head end line as the last line: the head with exchanged sizes stays, the texts do not change.
  ctx.setText("StaticTextRotateResult", "earlier");
  // Only the size lines are exchanged; the extra CC3+ head lines pass through unchanged.
  EXPECT_EQ(run("10 m\r\nextra\r\n3 X Max\r\n2 Y Max\r\nsecond\r\nthird\r\n&\r\n"),
            "10 m\r\nextra\r\n2 X Max\r\n3 Y Max\r\nsecond\r\nthird\r\n&\r\n");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"unexpected end of input file. " +
                                                       test::raised(endedEarlySentence(dir.file("Map123"), kNoTileLines))});
  EXPECT_EQ(result(), "earlier");
  // No tile end line: the tile lines are held but never written.
  std::filesystem::remove(dir.file("out"));
  EXPECT_EQ(run("41\r1 X Max\r1 Y Max\r&\r0\ta\t1\r"), "41\r1 X Max\r1 Y Max\r&\r");
  EXPECT_TRUE(result().starts_with("1 tiles expected, 0 tiles written.")) << result();
  EXPECT_TRUE(test::endsWithSaid(result(), endedEarlySentence("Map123", "its tile end line (\"#\") is missing"))) << result();

  // Maps without tiles, or larger than any check accepts, are refused before the save dialog.
  dialogs.messages.clear();
  dialogs.requests.clear();
  // A width of 0, an empty height line and a width of 4801 each end with the same message and no
  // save request.
  for (const char* head : {"41\r0 X Max\r3 Y Max\r&\r#\r", "41\r3 X Max\r\r&\r#\r", "41\r4801 X Max\r1 Y Max\r&\r#\r"}) {
    writeFile(dir.file("bad"), head);
    state.InputFileName = dir.file("bad");
    DataRotateAndFlip(ctx, state);
  }
  // A file that does not exist gets the cannot-read message rather than the message asking for a
  // valid file.
  state.InputFileName = dir.file("gone");
  DataRotateAndFlip(ctx, state);
  state.ValidFileSelected = false;
  DataRotateAndFlip(ctx, state);
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{"please select valid file for input.", "please select valid file for input.",
                                      "please select valid file for input.",
                                      cannotReadMessage(FileItem(dir.file("gone")), FileProblem::Missing),
                                      "please select valid file for input."}));
  EXPECT_TRUE(dialogs.requests.empty());
}

}  // namespace
}  // namespace wendrake
