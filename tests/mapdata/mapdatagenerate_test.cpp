/*
 * Tests MapDataGenerate, which asks for an output file through a save dialog and writes a map data
 * file of empty tiles. The file holds a header, a heading line, "&", one line per tile and a
 * closing "#". The fixture answers the dialog with one temporary path and counts how often the
 * header indicator is asked for. The tests check the exact bytes of each form, the suggested file
 * names, the progress bar and what happens on cancel or when the file cannot be created.
 */
#include "mapdata/mapdatagenerate.h"

#include <gtest/gtest.h>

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
using test::readFile;
using test::repeated;

const std::string kHeading =
    "Idx\tE0\tE1\tE2\tE3\tE4\tE5\tE6\tE7\tE8\tE9\tE10\tE11\tE12\tE13\tE14\tE15\tElev";

class MapDataGenerateTest : public testing::Test {
 protected:
  void SetUp() override { FileTypes::_Initialize(); }
  // Each call answers the next save dialog with the same path, so a later run replaces the earlier
  // file; the indicator callback passes the code through to GetMapDataHeaderIndicator and counts
  // the request.
  std::string run(int32_t x, int32_t y, int32_t format, int32_t elevation, int32_t terrain) {
    dialogs.answer(dir.file("out"));
    MapDataGenerate(ctx, x, y, format, elevation, terrain, [&](int32_t code) {
      ++indicatorRequests;
      return GetMapDataHeaderIndicator(code);
    });
    // A missing file gives an empty string, so a cancelled or failed run compares unequal to any
    // expected text instead of failing inside readFile.
    return fileExists(dir.file("out")) ? readFile(dir.file("out")) : std::string();
  }

  test::TempDir dir;
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  int indicatorRequests = 0;
};

TEST_F(MapDataGenerateTest, OneByOneInBothForms) {
  std::string cc2 = "41\r3 X Max\r3 Y Max\r" + kHeading + "\r&\r";
  // One deployment tile is 3 x 3 tiles, so 9 lines with indices 0 to 8; in format 2 each has 16
  // element fields and a single elevation.
  for (int i = 0; i < 9; ++i) cc2 += std::to_string(i) + repeated("\t2", 16) + "\t20\r";
  EXPECT_EQ(run(1, 1, 2, 20, 2), cc2 + "#\r");
  test::expectOneRequest(dialogs, DialogKind::SaveFile,
                         {"Set Name for new File", "enter name for the new file.", "Create", "Map1x1", "special/any"});
  MacInfo info = readMacInfo(dir.file("out"));
  // The type is only checked where the platform reports one; an empty type means no type
  // information is kept.
  if (!info.type.empty()) {
    EXPECT_EQ(info.type, "TEXT");
  }

  std::string cc3 = "10\r\n\r\n3 X Max\r\n3 Y Max\r\n0\r\n0\r\n" + kHeading + "\r\n&\r\n";
  // Formats 3 and 4 end lines with CR LF and carry 16 heights per tile, the elevation repeated 16
  // times.
  for (int i = 0; i < 9; ++i) cc3 += std::to_string(i) + repeated("\t2", 16) + repeated("\t20", 16) + "\r\n";
  EXPECT_EQ(run(1, 1, 3, 20, 2), cc3 + "#\r\n");
  EXPECT_EQ(dialogs.requests.back().request.suggestedName, "Map1x1.txt");
  // Format 4 writes the same for the plain rows.
  EXPECT_EQ(run(1, 1, 4, 20, 2), cc3 + "#\r\n");
  // These reflect the last run (format 4, 1 x 1): one step per tile, 9 of 9, and the bar is hidden
  // once writing ends.
  EXPECT_EQ(ctx.progress["ProgressBar1"].maximum, 9);
  EXPECT_EQ(ctx.progress["ProgressBar1"].value, 9);
  EXPECT_FALSE(ctx.visible("ProgressBar1"));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MapDataGenerateTest, TerrainRows) {
  struct Case {
    int row, format;
    std::string fields;  // the sixteen element fields, joined by blanks
  };
  const Case cases[] = {
      {0, 2, repeated("0 ", 15) + "0"},
      {8, 4, repeated("8 ", 15) + "8"},
      {9, 3, repeated("255 ", 15) + "255"},
      {10, 2, repeated("NEW ", 15) + "NEW"},
      {11, 2, "16 2 2 2 2 2 2 2 2 2 16 2 2 2 2 2"},
      {11, 4, "30 2 2 2 2 2 2 2 2 2 30 2 2 2 2 2"},
      {12, 3, "32 2 2 2 2 2 2 2 2 2 32 2 2 2 2 2"},
      {12, 4, "12 2 2 2 2 2 2 2 2 2 12 2 2 2 2 2"},
      {13, 2, "32 2 2 2 2 2 2 32 2 32 2 2 2 2 2 2"},
      {14, 3, "76 76 2 2 2 2 2 76 2 76 2 2 2 2 76 2"},
      {14, 4, "15 15 2 2 2 2 2 15 2 15 2 2 2 2 15 2"},
  };
  for (const auto& c : cases) {
    // plainTerrainElements gives the sixteen element fields for a terrain row in a given format;
    // the same row can give different codes per format, as rows 11, 12 and 14 show.
    auto fields = plainTerrainElements(c.row, c.format);
    std::string joined;
    for (const auto& f : fields) joined += (joined.empty() ? "" : " ") + f;
    EXPECT_EQ(joined, c.fields) << c.row << " " << c.format;
  }
  // In a file: every tile line alike apart from its index.
  auto lines = linesOf(run(1, 1, 4, 7, 14));
  // Format 4 has 8 header lines, so lines[8] is the first tile, index 0.
  EXPECT_EQ(lines[8], "0\t15\t15\t2\t2\t2\t2\t2\t15\t2\t15\t2\t2\t2\t2\t15\t2" + repeated("\t7", 16));
}

TEST_F(MapDataGenerateTest, SizesAndNames) {
  // Size 0: no tile lines, "#" right after "&".
  EXPECT_EQ(run(0, 5, 2, 10, 0), "41\r0 X Max\r15 Y Max\r" + kHeading + "\r&\r#\r");
  // With a width of 0 there are no tiles, so the progress bar's maximum is 0.
  EXPECT_EQ(ctx.progress["ProgressBar1"].maximum, 0);
  EXPECT_EQ(dialogs.requests.back().request.suggestedName, "Map0x5");
  // 19 x 19 in the CC2 form, replacing the earlier file.
  auto lines = linesOf(run(19, 19, 2, 10, 0));
  EXPECT_EQ(dialogs.requests.back().request.suggestedName, "Map19x19");
  EXPECT_EQ(lines[1], "57 X Max");
  // 19 deployment tiles give 57 tiles a side and 57 x 57 = 3249 tile lines, between 5 header lines
  // and the "#" line.
  ASSERT_EQ(lines.size(), 5u + 3249 + 1);
  EXPECT_EQ(lines[5 + 3248], "3248" + repeated("\t0", 16) + "\t10");
}

TEST_F(MapDataGenerateTest, CancelledOrUncreatableOutputs) {
  dialogs.cancel();
  MapDataGenerate(ctx, 1, 1, 2, 10, 0, [&](int32_t) {
    ++indicatorRequests;
    return std::string("41");
  });
  EXPECT_EQ(FileItem(dir.path()).count(), 0);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(ctx.visible("ProgressBar1"));
  // A file that cannot be created is reported; the map window is not asked for anything.
  dialogs.answer(dir.file("missing/out"));
  MapDataGenerate(ctx, 1, 1, 2, 10, 0, [&](int32_t) {
    ++indicatorRequests;
    return std::string("41");
  });
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotCreateMessage(FileItem(dir.file("missing/out")), FileProblem::Missing)});
  // The counter is not reset after the cancelled run, so 0 shows that neither run asked for the
  // header indicator.
  EXPECT_EQ(indicatorRequests, 0);
}

}  // namespace
}  // namespace wendrake
