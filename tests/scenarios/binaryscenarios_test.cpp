// The readers of the binary scenario forms: the CC3 scenario and the CC4/CC5 BTD file.
#include <gtest/gtest.h>

#include "scenarios/btdfile.h"
#include "scenarios/cc3scenariofile.h"
#include "scenarios/scenarioconvert.h"
#include "scenariofixture.h"

namespace wendrake {
namespace {

using namespace test;

// A CC3 scenario: the 40-byte name field, the rest of the 328-byte header, the ten records.
std::string cc3File(const std::string& mapName, std::vector<std::string> recs) {
  // Builds a CC3 scenario for the reader: the map name, NUL-padded to 328 bytes, then ten records,
  // with absent ones filled by all-zero records, then trailing bytes after the tenth record.
  std::string s = mapName;
  s.resize(328, '\0');
  while (recs.size() < 10) recs.push_back(objectiveRecord(0, 0, 0, ""));
  for (const auto& r : recs) s += r;
  return s + "rest of the file";
}

class BinaryScenarios : public ScenarioEngineTest {
 protected:
  ScenarioContent readCC3(const std::string& bytes, const ScenarioCut& cut = {}) {
    ScenarioContent content;
    readCC3Scenario(*streamOf(bytes), cut, content);
    return content;
  }
  // Starts the BTD reader at byte 4, so it never sees the file's first four bytes.
  ScenarioContent readBtd(const std::string& bytes, int32_t form, const ScenarioCut& cut = {}) {
    ScenarioContent content;
    auto in = streamOf(bytes);
    in->setPosition(4);
    readBtdFile(*in, form, cut, content);
    return content;
  }
};

// Values are held to 10..40: 0 and 9 read as 10, 41 and 255 as 40. Zero bytes inside a name are
// skipped, so "AB\0CD" reads as "ABCD".
TEST_F(BinaryScenarios, CC3NamesSkipZeroBytesAndValuesAreHeld) {
  const int values[] = {0, 9, 10, 25, 40, 41, 255};
  const int expected[] = {10, 10, 10, 25, 40, 40, 40};
  std::vector<std::string> recs;
  for (int v : values) recs.push_back(objectiveRecord(1, 2, uint8_t(v), std::string("N\0o", 3)));
  recs.push_back(objectiveRecord(3, 4, 20, std::string(24, 'z')));
  ScenarioContent s = readCC3(cc3File(std::string("AB\0CD", 5), recs));
  EXPECT_EQ(s.MapName, "ABCD");
  ASSERT_EQ(s.ObjectiveCount, 10);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(s.ObjectiveValue[i + 1], expected[i]) << values[i];
  EXPECT_EQ(s.ObjectiveName[1], "No");
  // A 24-byte name comes back as its first 20 characters.
  EXPECT_EQ(s.ObjectiveName[8], std::string(20, 'z'));
  EXPECT_EQ(s.ObjectiveName[9], "VL #9");  // an all-zero record inside the file is an objective at 0, 0
  EXPECT_EQ(s.ObjectiveX[8], 3);
  EXPECT_EQ(s.ObjectiveY[8], 4);
  EXPECT_EQ(s.ObjectiveFlag[8], -1);
  EXPECT_EQ(s.MapNumber, 0);
}

TEST_F(BinaryScenarios, DroppedRecordsTakeNoNumber) {
  const std::vector<std::string> recs = {objectiveRecord(1, 0, 20, "west"), objectiveRecord(2, 0, 20, ""),
                                         objectiveRecord(6, 0, 20, "east"), objectiveRecord(5, 0, 20, ""),
                                         objectiveRecord(4, 0, 20, "kept")};
  // With this cut, the records at X 1 and 6 are dropped. The kept X values 2, 5 and 4 read as 0, 3
  // and 2, and unnamed records are numbered by their place among the kept ones, not in the file.
  const ScenarioCut cut{2, 5, 0, 18};
  ScenarioContent cc3 = readCC3(cc3File("m", recs), cut);
  ScenarioContent btd = readBtd(btdFile(0, recs, 10, "", "", ""), 4, cut);
  for (const ScenarioContent& s : {cc3, btd}) {
    ASSERT_EQ(s.ObjectiveCount, 3);
    EXPECT_EQ(s.ObjectiveName[1], "VL #1");
    EXPECT_EQ(s.ObjectiveX[1], 0);
    EXPECT_EQ(s.ObjectiveName[2], "VL #2");
    EXPECT_EQ(s.ObjectiveX[2], 3);
    EXPECT_EQ(s.ObjectiveName[3], "kept");
  }
}

TEST_F(BinaryScenarios, ShortFilesAreReadAsFarAsTheyGo) {
  // Two whole records and the first 8 bytes of a third (no name); the seven records past the end are no objectives.
  std::string cc3 = cc3File("short", {objectiveRecord(1, 1, 20, "a"), objectiveRecord(2, 2, 20, "b"),
                                      objectiveRecord(3, 3, 30, "c")});
  // Records are 32 bytes, so 64 bytes hold two. The third's first 8 bytes carry its value but no
  // name, which gives "VL #3" with value 30.
  ScenarioContent s = readCC3(cc3.substr(0, 328 + 64 + 8));
  ASSERT_EQ(s.ObjectiveCount, 3);
  EXPECT_EQ(s.ObjectiveName[3], "VL #3");
  EXPECT_EQ(s.ObjectiveValue[3], 30);
  // A file shorter than the header still yields its bytes as the map name and no objectives.
  s = readCC3("Tiny");
  EXPECT_EQ(s.MapName, "Tiny");
  EXPECT_EQ(s.ObjectiveCount, 0);

  // The map byte 9 gives "Map109", as 0 gives "Map100" and 255 "Map355". With nothing after the
  // one record, the texts stay empty.
  s = readBtd(kBtdMagic + char(9) + objectiveRecord(1, 1, 60, "x"), 4);
  EXPECT_EQ(s.MapName, "Map109");
  EXPECT_EQ(s.ObjectiveCount, 1);
  EXPECT_EQ(s.BtdMapName, "");
  EXPECT_EQ(s.AlliedBriefing, "");
}

TEST_F(BinaryScenarios, BtdValuesFlagsAndTexts) {
  const int values[] = {0, 50, 51, 100, 101, 255};
  // BTD values fall into three bands: up to 50 reads as 10, 51..100 as 20, above 100 as 40.
  const int expected[] = {10, 10, 20, 20, 40, 40};
  const uint8_t flags[] = {0xFF, 0x80, 0x7F, 0, 1, 2};
  // Flag bytes are read as signed, so 0xFF is -1 and 0x80 is -128.
  const int32_t expectedFlags[] = {-1, -128, 127, 0, 1, 2};
  std::vector<std::string> recs;
  for (int i = 0; i < 6; ++i) recs.push_back(objectiveRecord(1, 1, uint8_t(values[i]), "o", flags[i]));
  const std::string briefing(4096, 'b');
  ScenarioContent s = readBtd(btdFile(0, recs, 10, std::string("ABC\0XYZZY", 9), "Hold\r\nthe line", briefing), 4);
  EXPECT_EQ(s.MapNumber, 0);
  EXPECT_EQ(s.MapName, "Map100");
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s.ObjectiveValue[i + 1], expected[i]) << values[i];
    EXPECT_EQ(s.ObjectiveFlag[i + 1], expectedFlags[i]);
  }
  // The BTD map name stops at its first NUL, unlike CC3 names, which skip zero bytes. A nine-byte
  // name with no NUL is kept whole.
  EXPECT_EQ(s.BtdMapName, "ABC");
  // Briefings keep their CR LF and their full 4096 bytes.
  EXPECT_EQ(s.AlliedBriefing, "Hold\r\nthe line");
  EXPECT_EQ(s.AxisBriefing, briefing);
  EXPECT_EQ(s.BridgeBlowTime, 0);
  EXPECT_EQ(readBtd(btdFile(255, {}, 10, "NINEBYTES", "", ""), 4).BtdMapName, "NINEBYTES");
  EXPECT_EQ(readBtd(btdFile(255, {}, 10, "", "", ""), 4).MapName, "Map355");
}

TEST_F(BinaryScenarios, LengthAloneChoosesCC4OrCC5) {
  // A CC4 file (8526 bytes) padded to 8717 stays CC4; one byte more and records 11 to 16, the map
  // name and the briefings are taken from the places of the CC5 form.
  std::vector<std::string> recs;
  for (int i = 0; i < 16; ++i) recs.push_back(objectiveRecord(uint8_t(i), 0, 200, "r" + std::to_string(i)));
  const std::string cc5 = btdFile(3, recs, 16, "CC5 name", "allied", "axis");
  // 8718 bytes is one byte more than the padded CC4 file, the least length read as the CC5 form.
  ASSERT_EQ(cc5.size(), 8718u);
  std::string cc4 = btdFile(3, {recs.begin(), recs.begin() + 10}, 10, "CC4 name", "a4", "x4");
  cc4.resize(8717, '\0');
  struct Case {
    std::string bytes;
    int32_t form;
    int32_t objectives;
    const char* mapName;
  };
  for (const Case& c : {Case{cc4, 4, 10, "CC4 name"}, Case{cc5, 5, 16, "CC5 name"}}) {
    SCOPED_TRACE(c.form);
    answer(put("in", c.bytes), dir.file("out"));
    ScenarioConvertShrink(ctx, 4, 6, -40, -1, -40, -1);
    auto lines = linesOf(readFile(dir.file("out")));
    // The output has six lines besides the objectives: three before them and the map name after
    // them, cut to 8 characters.
    ASSERT_EQ(lines.size(), size_t(6 + c.objectives));
    EXPECT_EQ(lines[0], "19990326");
    EXPECT_EQ(lines[1], "3");
    EXPECT_EQ(lines[2], std::to_string(c.objectives));
    EXPECT_EQ(lines[3], "r0\t200\t0\t0\t0");
    EXPECT_EQ(lines[3 + c.objectives], std::string(c.mapName).substr(0, 8));
  }
}

}  // namespace
}  // namespace wendrake
