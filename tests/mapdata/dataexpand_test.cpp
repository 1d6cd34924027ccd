#include "mapdata/dataexpand.h"

#include <gtest/gtest.h>


#include <filesystem>

#include "common/enginesteps.h"
#include "common/filetypes.h"
#include "mapdata/mapdatafile.h"
#include "platform/io/macinfo.h"
#include "support/mapfixtures.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::fileExists;
using test::linesOf;
using test::mapFile;
using test::readFile;
using test::repeated;
using test::tileBodyOf;
using test::writeFile;

class DataExpandTest : public testing::Test {
 protected:
  void SetUp() override { FileTypes::_Initialize(); }
  // Selects `bytes` as the checked input and expands it into "out".
  std::string run(const std::string& bytes, int32_t l, int32_t r, int32_t t, int32_t b,
                  const std::string& element = "7", int32_t height = 10, int32_t format = -1) {
    writeFile(dir.file("Map101"), bytes);
    state.InputFileName = dir.file("Map101");
    state.ValidFileSelected = true;
    dialogs.answer(dir.file("out"));
    DataExpand(ctx, state, -1, format, l, r, t, b, element, height);
    return fileExists(dir.file("out")) ? readFile(dir.file("out")) : std::string();
  }
  std::string result() const { return ctx.text("StaticTextExpandResult"); }

  test::TempDir dir;
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  MapWindowState state;
};

TEST(GenerateLine, FillerBodiesOfBothForms) {
  EXPECT_EQ(GenerateLine("7", 10, "\t", 2), repeated("\t7", 16) + "\t10");
  EXPECT_EQ(GenerateLine("NEW", 10, "\t", 3), repeated("\tNEW", 16) + repeated("\t10", 16));
  EXPECT_EQ(GenerateLine("0", 255, ",", 4), repeated(",0", 16) + repeated(",255", 16));
}

TEST_F(DataExpandTest, WorkedExampleWithRecordsAndTail) {
  // 3 x 2 tiles; one tile added on the left, two on the right, one row at the top.
  std::string out = run(mapFile(2, 3, 2, {"4\tbridge\t1", "#", "4\ttail"}), 1, 2, 1, 0);
  const std::string filler = repeated("\t7", 16) + "\t10";
  std::vector<std::string> expected = {"41 test map", "6 X Max", "3 Y Max", "Idx\tE0\tElev", "&"};
  const int input[18] = {-1, -1, -1, -1, -1, -1, -1, 0, 1, 2, -1, -1, -1, 3, 4, 5, -1, -1};
  for (int i = 0; i < 18; ++i)
    expected.push_back(std::to_string(i) + (input[i] < 0 ? filler : tileBodyOf(input[i], 2)));
  for (const char* line : {"#", "14\tbridge\t1", "#", "4\ttail"}) expected.push_back(line);
  EXPECT_EQ(linesOf(out), expected);
  EXPECT_EQ(out.find('\n'), std::string::npos);  // CR line ends throughout
  EXPECT_EQ(result(),
            "additional datas behind first '#' found, will be written with position correction.   Perhaps this are "
            "Bridg###-file informations !   18 tiles expected, 18 tiles written.  = 240x120 pixels.");
  EXPECT_FALSE(ctx.visible("ProgressBarExpand"));
  EXPECT_EQ(ctx.progress["ProgressBarExpand"].maximum, 18);
  EXPECT_EQ(ctx.progress["ProgressBarExpand"].value, 18);
  EXPECT_EQ(state.OutputFilename, dir.file("out"));
  test::expectOneRequest(dialogs, DialogKind::SaveFile,
                         {"Set Name for expanded File", "enter name for the expanded file.", "Save",
                          "Map101-expanded", "special/any"});
  EXPECT_EQ(dialogs.requests[0].request.folder, dir.path());
  MacInfo info = readMacInfo(dir.file("out"));
  if (!info.type.empty()) {
    EXPECT_EQ(info.type, "TEXT");
  }
}

TEST_F(DataExpandTest, ZeroMarginsKeepTheFileAndNegativeOnesCountAsZero) {
  for (int form : {2, 3}) {
    const std::string in = mapFile(form, 4, 3, {"7\trecord", "#", "tail"});
    EXPECT_EQ(run(in, 0, 0, 0, 0), in) << form;
    EXPECT_EQ(run(in, -5, -1, -2, -3), in) << form;
    EXPECT_TRUE(result().ends_with("12 tiles expected, 12 tiles written.  = 160x120 pixels.")) << result();
  }
}

TEST_F(DataExpandTest, OneColumnMapsGetBothMarginsOnEveryLine) {
  // CC3+ input, "NEW" filler: each tile line is first and last of its row.
  auto lines = linesOf(run(mapFile(3, 1, 2), 1, 1, 0, 1, "NEW", 3));
  const std::string filler = repeated("\tNEW", 16) + repeated("\t3", 16);
  ASSERT_EQ(lines.size(), 8u + 9 + 1);
  EXPECT_EQ(lines[2], "3 X Max");
  EXPECT_EQ(lines[3], "3 Y Max");
  const std::vector<std::string> tiles(lines.begin() + 8, lines.begin() + 17);
  EXPECT_EQ(tiles, (std::vector<std::string>{"0" + filler, "1" + tileBodyOf(0, 3), "2" + filler, "3" + filler,
                                             "4" + tileBodyOf(1, 3), "5" + filler, "6" + filler, "7" + filler,
                                             "8" + filler}));
}

TEST_F(DataExpandTest, SuggestedNamesUseTheDeploymentLists) {
  struct Case {
    std::string input;
    int rowX, rowY;
    std::string suggested;
  };
  const Case cases[] = {{"Map101", 3, 3, "Map101-expanded"},
                        {"river.TXT", 9, 4, "river-10x5.txt"},
                        {"river.txt", -1, -1, "river-0x0.txt"},
                        {".txt", 1, 1, ".txt-expanded"}};
  state.ValidFileSelected = true;
  for (const auto& c : cases) {
    writeFile(dir.file(c.input), mapFile(2, 3, 3));
    state.InputFileName = dir.file(c.input);
    ctx.selections["PopupMenuDeployX"] = c.rowX;
    ctx.selections["PopupMenuDeployY"] = c.rowY;
    dialogs.cancel();
    DataExpand(ctx, state, -1, -1, 0, 0, 0, 0, "0", 10);
    EXPECT_EQ(dialogs.requests.back().request.suggestedName, c.suggested);
  }
  EXPECT_EQ(FileItem(dir.path()).count(), 4);  // nothing written after a cancel
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DataExpandTest, RecordsMoveWithTheirTiles) {
  // An empty record is tile 0; a record without a TAB keeps only its new index.
  auto lines = linesOf(run(mapFile(3, 4, 2, {"", "5", "7\tlast", "-1\tleft of 0"}), 2, 0, 3, 1));
  const std::vector<std::string> records(lines.end() - 4, lines.end());
  EXPECT_EQ(records, (std::vector<std::string>{"20", "27", "29\tlast", "13\tleft of 0"}));
  EXPECT_EQ(result(), "additional datas behind first '#' found, will be written with position correction.  "
                      "36 tiles expected, 36 tiles written.  = 240x240 pixels.");
}

TEST_F(DataExpandTest, FormsOfTheOutput) {
  // An unrecognised header: CR LF, two blanks, sixteen heights, no CC3+ extra lines.
  std::string out = run("xx map\r1 X Max\r1 Y Max\r&\r0\ta\t1\r#\r", 1, 0, 0, 0, "5", 9);
  EXPECT_EQ(out, "   map\r\n2 X Max\r\n1 Y Max\r\n&\r\n0" + repeated("\t5", 16) + repeated("\t9", 16) +
                     "\r\n1\ta\t1\r\n#\r\n");
  // A CC2 input asked for in the CC3+ form: only the head, fillers and line ends change.
  out = run("41 m\r1 X Max\r1 Y Max\r&\r0\ta\t1\r#\r", 0, 1, 0, 0, "5", 9, 3);
  EXPECT_EQ(out, "10 m\r\n\r\n2 X Max\r\n1 Y Max\r\n0\r\n0\r\n&\r\n0\ta\t1\r\n1" + repeated("\t5", 16) +
                     repeated("\t9", 16) + "\r\n#\r\n");
  // Without a tile end line the bottom margin and "#" are missing, and the report says so.
  std::filesystem::remove(dir.file("out"));
  out = run("41\r1 X Max\r1 Y Max\r&\r0\ta\t1\r", 0, 0, 0, 2);
  EXPECT_EQ(out, "41\r1 X Max\r3 Y Max\r&\r0\ta\t1\r");
  EXPECT_EQ(result(), "3 tiles expected, 1 tiles written.  = 40x120 pixels. " +
                          test::raised(endedEarlySentence("Map101", "its tile end line (\"#\") is missing")));
}

TEST_F(DataExpandTest, EarlyEndsAndRefusals) {
  // A head without "&": the head is all that is written.
  ctx.setText("StaticTextExpandResult", "earlier");
  EXPECT_EQ(run("41\r2 X Max\r2 Y Max\rIdx\r", 1, 0, 0, 0), "41\r3 X Max\r2 Y Max\rIdx\r");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"unexpected end of input file. " +
                                                       test::raised(endedEarlySentence(dir.file("Map101"), kNoTileLines))});
  EXPECT_EQ(result(), "earlier");
  // A file emptied since its check: LF line ends, two blanks, sizes of the margins alone.
  std::filesystem::remove(dir.file("out"));
  EXPECT_EQ(run("", 1, 2, 3, 0), "  \n3 X Max\n3 Y Max\n");
  // A run that stops early leaves a file that stood under the chosen name as it was.
  writeFile(dir.file("out"), "earlier output");
  run("41\r2 X Max\r2 Y Max\rIdx\r", 1, 0, 0, 0);
  EXPECT_EQ(readFile(dir.file("out")), "earlier output");

  // A size no file check accepts: refused before the output is asked for, nothing written.
  dialogs.messages.clear();
  dialogs.requests.clear();
  EXPECT_EQ(run("41\r4801 X Max\r1 Y Max\r&\r#\r", 1, 0, 0, 0), "earlier output");
  run("41\r-3 X Max\r1 Y Max\r&\r#\r", 1, 0, 0, 0);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>(2, "please select valid file for input."));
  EXPECT_TRUE(dialogs.requests.empty());

  dialogs.messages.clear();
  state.ValidFileSelected = false;
  DataExpand(ctx, state, -1, -1, 0, 0, 0, 0, "0", 10);
  state.ValidFileSelected = true;
  state.InputFileName = dir.file("gone");
  DataExpand(ctx, state, -1, -1, 0, 0, 0, 0, "0", 10);
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{"please select valid file for input.",
                                      cannotReadMessage(FileItem(dir.file("gone")), FileProblem::Missing)}));
}

}  // namespace
}  // namespace wendrake
