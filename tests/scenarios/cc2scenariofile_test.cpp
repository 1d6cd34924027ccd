// The CC2 scenario file: its reader's column scan and filter, and the bytes its writer produces.
#include "scenarios/cc2scenariofile.h"

#include <gtest/gtest.h>

#include "scenarios/scenarioconvert.h"
#include "scenariofixture.h"

namespace wendrake {
namespace {

using namespace test;

const std::string kObjectiveCaption = "Name, Location (X, Y) and Value of Objective";
// An unused objective slot. The writer pads to ten slots with it, and the reader skips it when its
// value is 0.
const std::string kNoneLine = "None\t\t0\t0\t0\t" + kObjectiveCaption;

class CC2Scenario : public ScenarioEngineTest {
 protected:
  // Reads a CC2 scenario file, the whole map kept.
  ScenarioContent read(const std::string& bytes) {
    // A default ScenarioCut keeps the whole map; this form ignores the date argument.
    return readTextForm(bytes, [](LineReader& in, const std::string&, ScenarioContent& content) {
      readCC2Scenario(in, ScenarioCut{}, content);
    });
  }
};

// A row line: the index, then the given counts of "2", "0" and "1" cells.
std::string row(int r, int axis, int none, int allied) {
  std::string s = std::to_string(r);
  for (int i = 0; i < axis; ++i) s += "\t2";
  for (int i = 0; i < none; ++i) s += "\t0";
  for (int i = 0; i < allied; ++i) s += "\t1";
  return s;
}

TEST_F(CC2Scenario, WriterBytesForFourColumnsAndTwoRows) {
  ScenarioContent content;
  // The writer stores the objective as it stands: it neither shifts its position nor holds its
  // value 25.
  content.ObjectiveCount = 1;
  content.ObjectiveName[1] = "Bridge";
  content.ObjectiveX[1] = 2;
  content.ObjectiveY[1] = 1;
  content.ObjectiveValue[1] = 25;
  content.BridgeBlowTime = 7;
  content.InitialSide = 1;
  // Cut columns 3 to 6 and rows 5 to 6 give four Mega-X headings and two rows per setup block,
  // numbered from 0 and not from the cut's edges.
  const ScenarioCut cut{3, 6, 5, 6};
  // An empty map name is written as a fixed text.
  std::vector<std::string> lines = {"44\t\t\t\t\tVersion", "made with Wen-drake by Veln\t\t\t\t\tMap Name",
                                    "Bridge\t\t2\t1\t25\t" + kObjectiveCaption};
  for (int i = 0; i < 9; ++i) lines.push_back(kNoneLine);
  const std::string megaY = "& Mega-Y\t\t\t\t\tMega-Tile Setup (1- Allied, 2-Axis, 0 - None)";
  // For four columns, Allied rows hold two 2 cells and two 0 cells, and Axis rows hold one 2, two
  // 0 and one 1, as setupRow gives.
  lines.insert(lines.end(), {"7\t\t\t\t\tBridge Blow Time", "1\t\t\t\t\tSide to use for Initial Setup",
                             "Allied Starting Setup", "Mega-X\t1\t2\t3\t4", megaY, "0\t2\t2\t0\t0", "1\t2\t2\t0\t0",
                             "#", "Axis Starting Setup", "Mega-X\t1\t2\t3\t4", megaY, "0\t2\t0\t0\t1",
                             "1\t2\t0\t0\t1", "#"});
  EXPECT_EQ(written([&](BinaryStream& out) { writeCC2Scenario(out, kEolCR, content, cut); }), joinLines(lines, "\r"));
}

TEST_F(CC2Scenario, GeneratedRowsHaveOneCellPerColumn) {
  struct Case {
    int columns;
    std::array<int, 3> allied, axis;  // cells "2", "0", "1"
  };
  // Each array counts the 2, 0 and 1 cells of a row and sums to the column count. For 19 columns,
  // Allied has 9, 2 and 8 and Axis has 6, 2 and 11; below three columns only 2 and 0 cells remain.
  const Case cases[] = {
      {19, {9, 2, 8}, {6, 2, 11}}, {12, {6, 2, 4}, {4, 2, 6}}, {4, {2, 2, 0}, {1, 2, 1}}, {3, {1, 2, 0}, {1, 2, 0}},
      {2, {1, 1, 0}, {0, 2, 0}},   {1, {0, 1, 0}, {0, 1, 0}},  {0, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    EXPECT_EQ(setupRow(5, c.columns, true), row(5, c.allied[0], c.allied[1], c.allied[2]));
    EXPECT_EQ(setupRow(0, c.columns, false), row(0, c.axis[0], c.axis[1], c.axis[2]));
  }
}

TEST_F(CC2Scenario, WriterHoldsBlowTimeAndSideAndWritesTenObjectives) {
  struct Case {
    int32_t blowTime, side;
    const char* blowLine;
    const char* sideLine;
  };
  // A negative blow time is written as 0 and a side above 1 as 1, so -1 and 2 give 0 and 1.
  const Case cases[] = {{-5, -1, "0", "0"}, {250, 2, "250", "1"}, {0, 0, "0", "0"}};
  ScenarioContent content;
  // Twelve objectives with empty names stand at x 1 to 12; an empty name is written as None.
  for (int n = 1; n <= 12; ++n) content.keepObjective({}, n, 0);
  content.MapName = "Map 12";
  for (const auto& c : cases) {
    content.BridgeBlowTime = c.blowTime;
    content.InitialSide = c.side;
    // Bottom -1 lies above top 0, so there are no rows and each setup block is only its caption,
    // Mega-X, Mega-Y and #.
    auto lines = linesOf(written([&](BinaryStream& out) { writeCC2Scenario(out, kEolCR, content, ScenarioCut{0, 0, 0, -1}); }));
    ASSERT_EQ(lines.size(), 22u);  // no grid rows; each grid still closed by "#"
    EXPECT_EQ(lines[1], "Map 12\t\t\t\t\tMap Name");
    EXPECT_EQ(lines[11], "None\t\t10\t0\t0\t" + kObjectiveCaption);  // the tenth; 11 and 12 are not written
    EXPECT_EQ(lines[12], std::string(c.blowLine) + "\t\t\t\t\tBridge Blow Time");
    EXPECT_EQ(lines[13], std::string(c.sideLine) + "\t\t\t\t\tSide to use for Initial Setup");
    EXPECT_EQ(lines[16], "& Mega-Y\t\t\t\t\tMega-Tile Setup (1- Allied, 2-Axis, 0 - None)");
    EXPECT_EQ(lines[17], "#");
  }
}

TEST_F(CC2Scenario, ColumnScanFindsTheFieldsAcrossEmptyColumns) {
  struct Case {
    const char* what;
    std::string line;
    std::string name;
    int32_t x, y, value;
  };
  const std::string tabs27(27, '\t');
  // The scan skips empty columns but reads no further than column 30, so a value in column 32
  // falls back to 10. Values are held to the range rather than rounded, so 15 stays 15 and 45
  // becomes 40.
  const Case cases[] = {
      {"as written", cc2Objective("Hill 112", 4, 6, 20), "Hill 112", 4, 6, 20},
      {"empty columns between", "Obj\t\t\t\t7\t4\t\t30\tcaption", "Obj", 7, 4, 30},
      {"value beyond column 30", "Obj\t3\t\t\t5" + tabs27 + "30", "Obj", 3, 5, 10},
      {"name alone", "Lonely", "Lonely", 0, 0, 10},
      {"values held to 10..40", cc2Objective("High", 1, 1, 45), "High", 1, 1, 40},
      {"None with a value", cc2Objective("None", 0, 0, 20), "None", 0, 0, 20},
      {"empty name", "\t\t2\t3\t15", "", 2, 3, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScenarioContent s = read(cc2ScenarioFile("M", {c.line}));
    ASSERT_EQ(s.ObjectiveCount, 1);
    EXPECT_EQ(s.ObjectiveName[1], c.name);
    EXPECT_EQ(s.ObjectiveX[1], c.x);
    EXPECT_EQ(s.ObjectiveY[1], c.y);
    EXPECT_EQ(s.ObjectiveValue[1], c.value);
    // CC2 objectives carry no flag, so each one reads as -1.
    EXPECT_EQ(s.ObjectiveFlag[1], -1);
  }
}

TEST_F(CC2Scenario, ReaderTakesAnyLineEndAndSkipsEmptySlots) {
  // The None slot between A and B is skipped, which makes B the second objective.
  const std::vector<std::string> objectives = {cc2Objective("A", 1, 2, 20), kNoneLine, cc2Objective("B", 3, 4, 40)};
  for (const char* eol : {"\r", "\n", "\r\n"}) {
    ScenarioContent s = read(cc2ScenarioFile("Map 5", objectives, eol, "250", "1"));
    EXPECT_EQ(s.MapName, "Map 5");
    ASSERT_EQ(s.ObjectiveCount, 2);
    EXPECT_EQ(s.ObjectiveName[2], "B");
    EXPECT_EQ(s.BridgeBlowTime, 250);
    EXPECT_EQ(s.InitialSide, 1);
    // A CC2 scenario has no map number or BTD map name, so the defaults 0 and MapName0 are used.
    EXPECT_EQ(s.MapNumber, 0);
    EXPECT_EQ(s.BtdMapName, "MapName0");
  }
}

TEST_F(CC2Scenario, ReaderStopsTakingObjectivesAtTheEndOfTheFile) {
  // The file ends after one objective, so the count stops there and the blow time stays 0.
  ScenarioContent s = read("44\rShort\r" + cc2Objective("Only", 0, 0, 10) + "\r");
  EXPECT_EQ(s.MapName, "Short");
  EXPECT_EQ(s.ObjectiveCount, 1);
  EXPECT_EQ(s.BridgeBlowTime, 0);
  // No line end at all: the version line took the whole file.
  s = read("44\tVersion only");
  EXPECT_EQ(s.MapName, "");
  EXPECT_EQ(s.ObjectiveCount, 0);
}

TEST_F(CC2Scenario, ConversionCropsAndShiftsObjectives) {
  const std::string input = put("in", cc2ScenarioFile("Map 9", {cc2Objective("keep", 5, 2, 30), cc2Objective("left", 2, 4, 30),
                                                                cc2Objective("above", 5, 1, 30), cc2Objective("corner", 3, 2, 5)}));
  answer(input, dir.file("out"));
  // Elevation-tile columns 10..30 and rows 7..57: deployment tiles 3..9 and 2..18.
  ScenarioConvertShrink(ctx, 2, 2, 360, 1199, 240, 2279);
  auto lines = linesOf(readFile(dir.file("out")));
  // The output has 22 fixed lines plus 17 rows, deployment tiles 2 to 18, in each setup block.
  ASSERT_EQ(lines.size(), 22u + 2 * 17);
  EXPECT_EQ(lines[1], "Map 9\t\t\t\t\tMap Name");
  // keep at 5,2 moves by the cut's left 3 and top 2 to 2,0. left at x 2 and above at y 1 lie
  // outside the cut and are dropped.
  EXPECT_EQ(lines[2], "keep\t\t2\t0\t30\t" + kObjectiveCaption);
  // corner moves from 3,2 to 0,0, and its value 5 is raised to 10.
  EXPECT_EQ(lines[3], "corner\t\t0\t0\t10\t" + kObjectiveCaption);
  EXPECT_EQ(lines[4], kNoneLine);
  EXPECT_EQ(lines[12], "3\t\t\t\t\tBridge Blow Time");
  // Seven columns, for deployment tiles 3 to 9.
  EXPECT_EQ(lines[15], "Mega-X\t1\t2\t3\t4\t5\t6\t7");
  EXPECT_EQ(lines[17], row(0, 3, 2, 2));
}

TEST_F(CC2Scenario, LineBreaksAndTabsInNamesBecomeBlanks) {
  ScenarioContent content;
  content.MapName = "Two\rlines";
  content.keepObjective({}, 1, 1);
  content.ObjectiveName[1] = "a\tb\r\nc";
  content.ObjectiveValue[1] = 20;
  const std::string bytes = written([&](BinaryStream& out) { writeCC2Scenario(out, kEolCR, content, {}); });
  ScenarioContent back = read(bytes);
  EXPECT_EQ(back.MapName, "Two lines");
  ASSERT_EQ(back.ObjectiveCount, 1);
  // The tab becomes one blank and CR LF becomes two blanks.
  EXPECT_EQ(back.ObjectiveName[1], "a b  c");
  EXPECT_EQ(back.ObjectiveValue[1], 20);
}

}  // namespace
}  // namespace wendrake
