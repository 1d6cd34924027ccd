#include "mapdata/dataconvertshrink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <filesystem>
#include <limits>

#include "mapdata/mapdatafile.h"
#include "mapdata/tilelinetranslation.h"
#include "support/mapfixtures.h"
#include "platform/io/macinfo.h"
#include "common/enginesteps.h"
#include "common/filetypes.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::fileExists;
using test::linesOf;
using test::mapFile;
using test::readFile;
using test::repeated;
using test::TempDir;
using test::tileBodyOf;
using test::writeFile;

class DataConvertShrinkTest : public testing::Test {
 protected:
  void SetUp() override {
    FileTypes::_Initialize();
    ctx.selections["PopupMenuDeployX"] = 3;
    ctx.selections["PopupMenuDeployY"] = 1;
  }
  // Selects `bytes` as the checked input and runs the engine with the output answered as "out".
  std::string run(const std::string& bytes, int32_t outFormat, int32_t left = -1, int32_t right = -1,
                  int32_t top = -1, int32_t bottom = -1, const std::string& inputName = "Map101") {
    writeFile(dir.file(inputName), bytes);
    state.InputFileName = dir.file(inputName);
    state.ValidFileSelected = true;
    dialogs.answer(dir.file("out"));
    DataConvertShrink(ctx, state, -1, outFormat, left, right, top, bottom);
    return fileExists(dir.file("out")) ? readFile(dir.file("out")) : std::string();
  }
  std::string result() const { return ctx.text("StaticTextShrinkResult"); }

  TempDir dir;
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  MapWindowState state;
};

TEST_F(DataConvertShrinkTest, CropsTheKeptRectangleAndItsRecords) {
  // 30 x 20 tiles, columns 11 to 20 and rows 6 to 10 kept.
  const std::vector<std::string> records = {"160\tr\t1", "161\tr\t2", "150\tr\t3", "170\tr\t4", "310\tr\t5",
                                            "#", "x\ty", "175\tr\t6"};
  std::string out = run(mapFile(2, 30, 20, records), -1, 400, 799, 200, 399);
  auto lines = linesOf(out);
  ASSERT_EQ(lines.size(), 5u + 50 + 1 + 2);
  EXPECT_EQ(lines[1], "10 X Max");
  EXPECT_EQ(lines[2], "5 Y Max");
  EXPECT_EQ(lines[5], "0" + tileBodyOf(160, 2));
  EXPECT_EQ(lines[5 + 9], "9" + tileBodyOf(169, 2));
  EXPECT_EQ(lines[5 + 10], "10" + tileBodyOf(190, 2));
  EXPECT_EQ(lines[5 + 49], "49" + tileBodyOf(289, 2));
  EXPECT_EQ(lines[55], "#");
  // Records of tiles 160 and 161 follow their tiles; 150, 170, 310, the second "#" and the line
  // without a number go, and so does a record after them that names a tile outside the rectangle.
  EXPECT_EQ(lines[56], "0\tr\t1");
  EXPECT_EQ(lines[57], "1\tr\t2");
  EXPECT_EQ(result(),
            "additional datas behind first '#' found, will be written without change.   Perhaps this are "
            "Bridg###-file informations !   50 tiles expected, 50 tiles written.");
  EXPECT_FALSE(ctx.visible("ProgressBarShrink"));
  EXPECT_TRUE(ctx.visible("StaticTextShrinkResult"));
  EXPECT_EQ(ctx.progress["ProgressBarShrink"].maximum, 50);
  EXPECT_EQ(ctx.progress["ProgressBarShrink"].value, 50);
  EXPECT_EQ(ctx.refreshes, 51);
  EXPECT_EQ(state.OutputFilename, dir.file("out"));
  test::expectOneRequest(dialogs, DialogKind::SaveFile,
                         {"Set Name for shrinked File", "enter name for the shrinked file.", "Save", "Map101-4x2",
                          "special/any"});
}

TEST_F(DataConvertShrinkTest, KeepsTheRecordOfTheFirstKeptTile) {
  std::string out = run(mapFile(3, 4, 3, {"0\tfirst", "1\tsecond", "4\tnext row"}), -1, 0, 79, 0, 79);
  auto lines = linesOf(out);
  ASSERT_EQ(lines.size(), 8u + 4 + 1 + 3);
  EXPECT_EQ(lines[13], "0\tfirst");
  EXPECT_EQ(lines[14], "1\tsecond");
  EXPECT_EQ(lines[15], "2\tnext row");
  EXPECT_EQ(result(), "additional datas behind first '#' found, will be written without change.  4 tiles expected, 4 tiles written.");
}

TEST_F(DataConvertShrinkTest, WholeMapInItsOwnFormIsUnchanged) {
  for (int form : {2, 3}) {
    std::string in = mapFile(form, 7, 5, {"12\tbridge\t1", "34\tbridge\t2"});
    EXPECT_EQ(run(in, -1), in) << form;
    EXPECT_EQ(result(),
              std::string("additional datas behind first '#' found, will be written without change.  ") +
                  (form == 2 ? " Perhaps this are Bridg###-file informations !   " : "") +
                  "35 tiles expected, 35 tiles written.");
  }
  // A tile end line as the last line: written, and no note about records.
  std::string in = mapFile(2, 3, 3);
  EXPECT_EQ(run(in, 2), in);
  EXPECT_EQ(result(), "9 tiles expected, 9 tiles written.");
}

// The CC3+ file that a CC2 file of mapFile() becomes: empty first extra line, "0" twice.
std::string asConvertedToCC3(std::string cc3) {
  cc3.replace(cc3.find("first extra"), 11, "");
  cc3.replace(cc3.find("second\r\nthird"), 13, "0\r\n0");
  return cc3;
}

TEST_F(DataConvertShrinkTest, ConvertsBetweenTheFormsAndBack) {
  std::string cc2 = mapFile(2, 6, 4, {"3" + tileBodyOf(57, 2)});
  std::string cc3 = run(cc2, 3);
  EXPECT_EQ(cc3, asConvertedToCC3(mapFile(3, 6, 4, {"3" + tileBodyOf(57, 3)})));
  MacInfo info = readMacInfo(dir.file("out"));
  if (!info.type.empty()) { EXPECT_EQ(info.type, "CC5T"); }

  // Back to the CC2 form: the same file again.
  std::string back = run(cc3, 2, -1, -1, -1, -1, "map7.TXT");
  EXPECT_EQ(dialogs.requests.back().request.suggestedName, "map7-4x2.txt");
  EXPECT_EQ(dialogs.requests.back().request.folder, dir.path());  // beside its input
  EXPECT_EQ(back, cc2);
  info = readMacInfo(dir.file("out"));
  if (!info.type.empty()) { EXPECT_EQ(info.type, "TEXT"); }

  // A CC3+ file of its own loses its three extra lines.
  EXPECT_EQ(run(mapFile(3, 2, 2), 2), mapFile(2, 2, 2));
}

TEST_F(DataConvertShrinkTest, AppliesTheTranslationTableInUse) {
  ctx.lists[kTranslationListBox].rows = {{"a", "0", "100", ""}, {"b", "8", "-2", ""}};
  const std::string tile = "0\t8" + repeated("\t0", 15) + "\t3";
  const std::string input = "41\r1 X Max\r1 Y Max\r&\r" + tile + "\r#\r";
  state.UseTranslation = 2;
  EXPECT_EQ(linesOf(run(input, 3))[7], "0\t8" + repeated("\t100", 15) + repeated("\t3", 16));
  state.UseTranslation = 0;
  EXPECT_EQ(linesOf(run(input, -1))[4], "0\t8" + repeated("\t0", 15) + "\t3");
}

TEST_F(DataConvertShrinkTest, InputEndingBeforeTheHeadEndLine) {
  const std::string ended = "unexpected end of input file. " + test::raised(endedEarlySentence(dir.file("Map101"), kNoTileLines));
  ctx.setText("StaticTextShrinkResult", "earlier result");
  std::string out = run("10 t\r\nextra\r\n5 X Max\r\n5 Y Max\r\n0\r\n0\r\nIdx\r\n", 2);
  EXPECT_EQ(out, "41 t\r5 X Max\r5 Y Max\rIdx\r");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{ended});
  EXPECT_EQ(result(), "earlier result");
  EXPECT_EQ(ctx.refreshes, 0);

  // A file emptied since its check: two blanks, LF line ends, the plain text kind.
  dialogs.messages.clear();
  std::filesystem::remove(dir.file("out"));
  out = run("", -1);
  EXPECT_EQ(out, "  \n0 X Max\n0 Y Max\n");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{ended});
}

TEST_F(DataConvertShrinkTest, RunStoppedEarlyNeverReplacesAnExistingFile) {
  const std::string shortInput = "10 t\r\nextra\r\n5 X Max\r\n5 Y Max\r\n0\r\n0\r\nIdx\r\n";
  const std::string ended = "unexpected end of input file. " + test::raised(endedEarlySentence(dir.file("Map101"), kNoTileLines));
  // The input chosen as the output.
  writeFile(dir.file("Map101"), shortInput);
  state.InputFileName = dir.file("Map101");
  state.ValidFileSelected = true;
  dialogs.answer(dir.file("Map101"));
  DataConvertShrink(ctx, state, -1, 2, -1, -1, -1, -1);
  EXPECT_EQ(readFile(dir.file("Map101")), shortInput);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{ended + keptExistingSentence(dir.file("Map101"))});
  // Another file that stood under the chosen name.
  writeFile(dir.file("out"), "earlier output");
  EXPECT_EQ(run(shortInput, 2), "earlier output");
  EXPECT_EQ(dialogs.messages.back(), ended + keptExistingSentence(dir.file("out")));
  EXPECT_EQ(FileItem(dir.path()).count(), 2);
}

TEST_F(DataConvertShrinkTest, RefusesWithoutAUsableInput) {
  state.ValidFileSelected = false;
  DataConvertShrink(ctx, state, -1, 2, -1, -1, -1, -1);
  state.ValidFileSelected = true;
  state.InputFileName = dir.file("gone");
  DataConvertShrink(ctx, state, -1, 2, -1, -1, -1, -1);
  state.InputFileName = dir.path();
  DataConvertShrink(ctx, state, -1, 2, -1, -1, -1, -1);
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{"please select valid file for input.",
                                      cannotReadMessage(FileItem(dir.file("gone")), FileProblem::Missing),
                                      cannotReadMessage(FileItem(dir.path()), FileProblem::Folder)}));
  EXPECT_TRUE(dialogs.requests.empty());

  // A cancelled save dialog writes nothing and keeps the last output name.
  writeFile(dir.file("Map1"), mapFile(2, 2, 2));
  state.InputFileName = dir.file("Map1");
  state.OutputFilename = "earlier";
  dialogs.cancel();
  DataConvertShrink(ctx, state, -1, 2, -1, -1, -1, -1);
  EXPECT_EQ(state.OutputFilename, "earlier");
  EXPECT_EQ(FileItem(dir.path()).count(), 1);
}

TEST_F(DataConvertShrinkTest, OutputsThatCannotBeWrittenAreReported) {
  writeFile(dir.file("Map1"), mapFile(2, 2, 2));
  state.InputFileName = dir.file("Map1");
  state.ValidFileSelected = true;
  // No folder to create the output in, and a folder of the chosen name, which is not replaced.
  std::filesystem::create_directory(dir.file("folder"));
  dialogs.answer(dir.file("missing/out"));
  dialogs.answer(dir.file("folder"));
  DataConvertShrink(ctx, state, -1, 2, -1, -1, -1, -1);
  DataConvertShrink(ctx, state, -1, 2, -1, -1, -1, -1);
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{cannotCreateMessage(FileItem(dir.file("missing/out")), FileProblem::Missing),
                                      cannotCreateMessage(FileItem(dir.file("folder")), FileProblem::Folder)}));
  EXPECT_TRUE(FileItem(dir.file("folder")).isFolder());
  EXPECT_EQ(result(), "");
}

TEST_F(DataConvertShrinkTest, OddSizesAndRangesKeepNothingAndNeverFail) {
  // A width of 0: nothing is kept, and nothing divides by it.
  std::string out = run("41\r0 X Max\r3 Y Max\r&\r0\ta\t1\r1\tb\t2\r#\r4\trec\r", -1);
  EXPECT_EQ(out, "41\r0 X Max\r3 Y Max\r&\r#\r");
  EXPECT_EQ(result(),
            "additional datas behind first '#' found, will be written without change.   Perhaps this are "
            "Bridg###-file informations !   0 tiles expected, 0 tiles written.");
  // A right edge left of the left edge keeps an empty rectangle.
  out = run(mapFile(2, 4, 4), -1, 80, 39, -1, -1);
  EXPECT_EQ(linesOf(out)[1], "0 X Max");
  EXPECT_EQ(result(), "0 tiles expected, 0 tiles written.");
  // Bounds and sizes at the ends of the 32-bit range. Kept tiles without a line make the result
  // degraded: it goes only where no file stands.
  const int32_t big = std::numeric_limits<int32_t>::max();
  const int32_t small = std::numeric_limits<int32_t>::min();
  std::remove(dir.file("out").c_str());
  out = run("41\r3 X Max\r3 Y Max\r&\r4\ta\t1\r#\r4\tr\r", -1, small, big, small, big);
  EXPECT_EQ(linesOf(out)[1], "107374182 X Max");
  EXPECT_EQ(linesOf(out)[4], "0\ta\t1");
  EXPECT_EQ(linesOf(out)[6], "5764607641145836\tr");
  EXPECT_TRUE(result().ends_with("11529214960169124 tiles expected, 1 tiles written. Input file \"Map101\" lacks "
                                 "11529214960169123 of the 11529214960169124 tile lines the crop keeps (the first: the "
                                 "tile in column -53687090, row -53687090, which no tile index names)."))
      << result();
  std::remove(dir.file("out").c_str());
  run("41\r2147483647 X Max\r2147483647 Y Max\r&\r2147483646\ta\t1\r#\r", -1);
  EXPECT_TRUE(result().starts_with("4611686014132420609 tiles expected, 1 tiles written. Input file")) << result();
  // Tiles beyond the map's size do not count; a tile the crop keeps whose line is missing leaves the
  // existing file as it was, and the counts never say it was written.
  writeFile(dir.file("out"), "old");
  out = run("41\r2 X Max\r2 Y Max\r&\r0\ta\t1\r9\tb\t2\r3\tc\t3\r#\r", -1);
  EXPECT_EQ(out, "old");
  EXPECT_EQ(result(), "4 tiles expected, 2 tiles made, none written. Input file \"Map101\" lacks 2 of the 4 tile "
                      "lines the crop keeps (the first: tile 1). The existing file \"out\" was kept unchanged.");
  std::remove(dir.file("out").c_str());
  out = run("41\r2 X Max\r2 Y Max\r&\r0\ta\t1\r9\tb\t2\r3\tc\t3\r#\r", -1);
  EXPECT_EQ(out, "41\r2 X Max\r2 Y Max\r&\r0\ta\t1\r1\tc\t3\r#\r");
}

// The look before the save dialog counts the kept tile lines by their index, as the run does, so the
// dialog offers to replace a file exactly where the run replaces it: tile lines out of order, numbered
// twice or misnumbered (2 x 2 tiles, the whole map or its left column kept).
TEST_F(DataConvertShrinkTest, TheDialogOffersToReplaceExactlyWhereTheRunReplaces) {
  struct Case {
    const char* what;
    std::vector<int> indices;
    int32_t right;  // the kept rectangle's right pixel: -1 for the whole map, 39 for the left column
    bool whole;
  };
  const Case cases[] = {
      {"in order", {0, 1, 2, 3}, -1, true},
      {"out of order", {0, 1, 3, 2}, 39, true},
      {"a number twice, one missing in the crop", {0, 1, 3, 3}, 39, false},
      {"a misnumbered line in the crop", {0, 1, 9, 3}, 39, false},
      {"a misnumbered line outside the crop", {0, 9, 2, 3}, 39, true},
      {"a number twice, another missing", {0, 0, 1, 2}, -1, false},
      {"a number twice, none missing", {0, 1, 1, 2, 3}, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string map = "41\r2 X Max\r2 Y Max\r&\r";
    for (int i : c.indices) map += std::to_string(i) + "\tt" + std::to_string(i) + "\t1\r";
    writeFile(dir.file("out"), "earlier output");
    run(map + "#\r", -1, c.right == -1 ? -1 : 0, c.right);
    EXPECT_EQ(dialogs.requests.back().request.offersReplacing, c.whole);
    EXPECT_EQ(readFile(dir.file("out")) != "earlier output", c.whole) << result();
  }
}

// Each kept tile counts once, by its index: a tile line whose tile an earlier line gave is left out and
// said, so the output holds one line per tile, numbered in the order read; a kept tile without a line
// leaves the result incomplete, named. Each case runs over a file that stood, then where none did.
TEST_F(DataConvertShrinkTest, EachKeptTileCountsOnceByItsIndex) {
  struct Case {
    const char* what;
    std::vector<int> indices;  // of the tile lines of a 2 x 2 map, in file order
    int32_t right;             // the kept rectangle's right pixel: -1 for the whole map, 39 for the left column
    std::string tiles;         // the tile lines written, each ended by CR
    std::string result;
  };
  const std::string keptOut = keptExistingSentence("out");
  const Case cases[] = {
      {"tile 3 missing, tile 0 twice", {0, 0, 1, 2}, -1, "0\tt0\t1\r1\tt1\t1\r2\tt2\t1\r",
       "4 tiles expected, 3 tiles made, none written. Input file \"Map101\" has 1 more tile line for a tile the crop "
       "keeps (tile 0, in line 6): only the first line of each tile was taken. Input file \"Map101\" lacks 1 of the "
       "4 tile lines the crop keeps (tile 3)." + keptOut},
      {"tile 1 twice", {0, 1, 1, 2, 3}, -1, "0\tt0\t1\r1\tt1\t1\r2\tt2\t1\r3\tt3\t1\r",
       "4 tiles expected, 4 tiles written. Input file \"Map101\" has 1 more tile line for a tile the crop keeps "
       "(tile 1, in line 7): only the first line of each tile was taken."},
      {"the left column out of order, each tile twice", {2, 0, 2, 1, 0, 3}, 39, "0\tt2\t1\r1\tt0\t1\r",
       "2 tiles expected, 2 tiles written. Input file \"Map101\" has 2 more tile lines for tiles the crop keeps (the "
       "first for tile 2, in line 7): only the first line of each tile was taken."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string map = "41\r2 X Max\r2 Y Max\r&\r";
    std::vector<int> seen;
    for (int i : c.indices) {
      // A later line of a tile has a body of its own: "b" behind the first's.
      const bool again = std::find(seen.begin(), seen.end(), i) != seen.end();
      map += std::to_string(i) + "\tt" + std::to_string(i) + (again ? "b" : "") + "\t1\r";
      seen.push_back(i);
    }
    map += "#\r";
    const std::string whole = "41\r" + std::string(c.right == -1 ? "2" : "1") + " X Max\r2 Y Max\r&\r" + c.tiles + "#\r";
    const bool complete = c.result.find(keptOut) == std::string::npos;
    writeFile(dir.file("out"), "earlier output");
    EXPECT_EQ(run(map, -1, c.right == -1 ? -1 : 0, c.right), complete ? whole : "earlier output");
    EXPECT_EQ(result(), c.result);
    std::filesystem::remove(dir.file("out"));
    EXPECT_EQ(run(map, -1, c.right == -1 ? -1 : 0, c.right), whole);
  }
}

// Where the dialog did not offer to replace a file, the run replaces none, whatever it finds itself: a
// crop in row 2 of a head naming 4 x 1 tiles over 6 tile lines finds its 2 tiles, but the file that
// stood stays, and the status says why. Where no file stands, the result is written.
TEST_F(DataConvertShrinkTest, AFileTheDialogDidNotOfferToReplaceStays) {
  const std::string map = "41\r4 X Max\r1 Y Max\r&\r0\ta\t1\r1\tb\t1\r2\tc\t1\r3\td\t1\r4\te\t1\r5\tf\t1\r#\r";
  writeFile(dir.file("out"), "earlier output");
  EXPECT_EQ(run(map, -1, 0, 79, 40, 79), "earlier output");
  EXPECT_FALSE(dialogs.requests.back().request.offersReplacing);
  EXPECT_EQ(result(), "2 tiles expected, 2 tiles made, none written. " +
                          notOfferedSentence("the crop reaches past the 4 x 1 tiles the head of input file \"Map101\" "
                                             "names") +
                          keptExistingSentence("out"));
  std::filesystem::remove(dir.file("out"));
  EXPECT_EQ(run(map, -1, 0, 79, 40, 79), "41\r2 X Max\r1 Y Max\r&\r0\te\t1\r1\tf\t1\r#\r");
  EXPECT_EQ(result(), "2 tiles expected, 2 tiles written.");
}

}  // namespace
}  // namespace wendrake
