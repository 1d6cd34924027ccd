// The WaR/TLD BTD text file: its reader's column scan and count, its writer, and round trips
// through the conversion.
#include "scenarios/btdtextfile.h"

#include <gtest/gtest.h>

#include "common/lineutils.h"
#include "scenarios/scenarioconvert.h"
#include "scenariofixture.h"

namespace wendrake {
namespace {

using namespace test;

// Fixture whose read parses bytes as BTD text without converting them, and whose convert runs the
// whole shrink with both dialogs answered in advance.
class BtdText : public ScenarioEngineTest {
 protected:
  ScenarioContent read(const std::string& bytes) {
    return readTextForm(bytes, [](LineReader& in, const std::string& date, ScenarioContent& content) {
      // A default ScenarioCut keeps the whole map, so every objective line read stays in the
      // content.
      readBtdText(in, date, ScenarioCut{}, content);
    });
  }
  // Converts `input` with the whole map kept into the form `outFormat`; the output's bytes.
  std::string convert(const std::string& input, int32_t outFormat) {
    answer(put("in", input), dir.file("out"));
    // Input form -1 lets the file's own bytes decide how it is read, so BTD text is recognised by
    // its date line.
    ScenarioConvertShrink(ctx, -1, outFormat, -40, -1, -40, -1);
    return readFile(dir.file("out"));
  }
};

std::string btdText(const std::vector<std::string>& objectives, const std::string& count = "",
                    const std::vector<std::string>& tail = {"MapName7", "Allied text", "Axis text"}) {
  // The count line is the number of objective lines unless a count is given, so a test can name
  // more or fewer objectives than follow; joinLines ends every line with CR LF, the last one
  // included.
  std::vector<std::string> lines{"19990326", "7", count.empty() ? std::to_string(objectives.size()) : count};
  lines.insert(lines.end(), objectives.begin(), objectives.end());
  lines.insert(lines.end(), tail.begin(), tail.end());
  return joinLines(lines, "\r\n");
}

TEST_F(BtdText, ColumnScanAndValueMapping) {
  struct Case {
    const char* what;
    std::string line;
    std::string name;
    int32_t value, x, y, flag;
  };
  // BTD values map to 10 up to 50, to 20 from 51 to 100 and to 40 above 100, and a missing value
  // reads as 10. Empty columns are skipped in the scan, yet with columns 2 to 30 empty the 5, 6
  // and -7 land in x, y and flag.
  const Case cases[] = {
      {"as written", "Farm\t100\t3\t4\t-1", "Farm", 20, 3, 4, -1},
      {"empty columns before fields", "Farm\t\t100\t3\t\t\t4\t-1", "Farm", 20, 3, 4, -1},
      {"name alone", "Lonely", "Lonely", 10, 0, 0, 0},
      {"empty line", "", "", 10, 0, 0, 0},
      {"columns 2 to 30 empty", "n" + std::string(30, '\t') + "5\t6\t-7", "n", 10, 5, 6, -7},
      {"no flag column", "n\t50\t1\t2", "n", 10, 1, 2, 0},
      {"value 0", "v\t0\t0\t0\t0", "v", 10, 0, 0, 0},
      {"value 51", "v\t51\t0\t0\t0", "v", 20, 0, 0, 0},
      {"value 101", "v\t101\t0\t0\t0", "v", 40, 0, 0, 0},
      {"value 200", "v\t200\t0\t0\t0", "v", 40, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScenarioContent s = read(btdText({c.line}));
    ASSERT_EQ(s.ObjectiveCount, 1);
    EXPECT_EQ(s.ObjectiveName[1], c.name);
    EXPECT_EQ(s.ObjectiveValue[1], c.value);
    EXPECT_EQ(s.ObjectiveX[1], c.x);
    EXPECT_EQ(s.ObjectiveY[1], c.y);
    EXPECT_EQ(s.ObjectiveFlag[1], c.flag);
    EXPECT_EQ(s.MapNumber, 7);
    // The map name is Map followed by 100 plus the map number in three digits: 7 gives Map107, -3
    // gives Map097.
    EXPECT_EQ(s.MapName, "Map107");
    EXPECT_EQ(s.BtdMapName, "MapName7");
    EXPECT_EQ(s.AxisBriefing, "Axis text");
  }
}

TEST_F(BtdText, CountDecidesWhereTheTextLinesStand) {
  // With a count of 0, the line after the count is already the BTD map name.
  ScenarioContent s = read(btdText({}, "0"));
  EXPECT_EQ(s.ObjectiveCount, 0);
  EXPECT_EQ(s.BtdMapName, "MapName7");
  EXPECT_EQ(s.AlliedBriefing, "Allied text");

  // A count beyond the file takes the lines that are there as objectives and stops at its end.
  s = read(btdText({"Farm\t100\t3\t4\t-1"}, "2000000000"));
  // The three tail lines became objectives 2 to 4, which leaves nothing for the map name and
  // briefings.
  ASSERT_EQ(s.ObjectiveCount, 4);
  EXPECT_EQ(s.ObjectiveName[4], "Axis text");
  EXPECT_EQ(s.BtdMapName, "");
  EXPECT_EQ(s.AxisBriefing, "");
}

TEST_F(BtdText, RoundTripsThroughTheConversion) {
  // BTD text to BTD text: the same file.
  const std::string original = btdText({"Farm\t100\t3\t4\t-1", "\t50\t18\t0\t5", "Hill\t200\t0\t18\t0"});
  // Form 6 is BTD text; a file written in its own form comes back byte for byte.
  EXPECT_EQ(convert(original, 6), original);

  // CC2 values 10, 20 and 40 survive the way through BTD text; 25 comes back as 40.
  const std::string cc2 = cc2ScenarioFile("Map 3", {cc2Objective("a", 1, 1, 10), cc2Objective("b", 2, 2, 20),
                                                    cc2Objective("c", 3, 3, 40), cc2Objective("d", 4, 4, 25)});
  const std::string btd = convert(cc2, 6);
  // CC2 values are multiplied by 5, so 25 gives 125. The missing map number, map name and
  // briefings get 0, MapName0 and fixed briefing texts.
  EXPECT_EQ(btd, "19990326\r\n0\r\n4\r\na\t50\t1\t1\t-1\r\nb\t100\t2\t2\t-1\r\nc\t200\t3\t3\t-1\r\nd\t125\t4\t4\t-1\r\n"
                 "MapName0\r\nAllied briefing text here.\r\nAxis briefing text here.\r\n");
  // Back in a CC2 scenario (form 2), 125 lies above 100 and becomes 40, and map number 0 names the
  // map Map100.
  auto lines = linesOf(convert(btd, 2));
  EXPECT_EQ(lines[1], "Map100\t\t\t\t\tMap Name");
  EXPECT_EQ(lines[2], "a\t\t1\t1\t10\tName, Location (X, Y) and Value of Objective");
  EXPECT_EQ(lines[3], "b\t\t2\t2\t20\tName, Location (X, Y) and Value of Objective");
  EXPECT_EQ(lines[5], "d\t\t4\t4\t40\tName, Location (X, Y) and Value of Objective");
  // Index 12 follows the version, the map name and ten objective slots; BTD text has no bridge
  // blow time, so 0 is written.
  EXPECT_EQ(lines[12], "0\t\t\t\t\tBridge Blow Time");
}

TEST_F(BtdText, WriterKeepsEveryTextOnItsOwnLine) {
  ScenarioContent content;
  content.ScenarioDate = "";
  content.MapNumber = -3;
  content.keepObjective({}, 2, 3);
  // Each CR, LF and TAB in a text becomes one blank, so CR LF turns into two blanks.
  content.ObjectiveName[1] = "two\r\nlines\tand tab";
  content.ObjectiveValue[1] = 40;
  // The BTD map name keeps eight characters, so "Long\nmapname" becomes "Long map".
  content.BtdMapName = "Long\nmapname";
  content.AlliedBriefing = "Hold\r\nthe\rline";
  content.AxisBriefing = "Take\tit";
  // written also leaves the bytes in the file named written, which the detection below inspects.
  const std::string bytes = written([&](BinaryStream& out) { writeBtdText(out, kEolCRLF, content); }, "special/BTD");
  EXPECT_EQ(bytes, "\r\n-3\r\n1\r\ntwo  lines and tab\t200\t2\t3\t-1\r\nLong map\r\nHold  the line\r\nTake it\r\n");
  // An empty date line still begins the file with CR LF, so it is recognised again.
  EXPECT_EQ(DetectScenarioForm(FileItem(dir.file("written"))), 6);
  ScenarioContent back = read(bytes);
  EXPECT_EQ(back.ObjectiveName[1], "two  lines and tab");
  EXPECT_EQ(back.AxisBriefing, "Take it");
  EXPECT_EQ(back.MapName, "Map097");
}

}  // namespace
}  // namespace wendrake
