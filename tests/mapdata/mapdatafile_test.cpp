#include "mapdata/mapdatafile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/enginesteps.h"
#include "common/lineutils.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Carries the head of `input` into `formatCode` with the input's own size, as every map data
// writer does, and returns the bytes written.
std::string carryHead(const std::string& input, int32_t formatCode, MapHead* headOut = nullptr) {
  TempDir dir;
  writeFile(dir.file("in"), input);
  FileItem file(dir.file("in"));
  auto stream = file.openForReading();
  MapDataReader in(*stream, gmDetermineFileDelimiter(file));
  MapHead head = readMapHeader(in, formatCode);
  auto output = OutputFile::create(dir.file("out"), "", "");
  MapDataWriter out(*output, head.outputForm);
  carryHeadToSizes(in, out, head);
  carryHeadFromSizes(in, out, head, head.width, head.height);
  EXPECT_TRUE(output->replace().outcome == OutputOutcome::Written);
  if (headOut) *headOut = head;
  return readFile(dir.file("out"));
}

const std::string kCC2Head = "41 Stalingrad v2\r57 X Max\r40 Y Max\rIdx\tE0\tElev\r&\r0\t1\r";
const std::string kCC3Head =
    "10 Stalingrad v2\r\nsome extra\r\n57 X Max\r\n40 Y Max\r\nsecond\r\nthird\r\nIdx\tE0\tElev\r\n&\r\n0\t1\r\n";

TEST(MapDataFile, HeaderIndicator) {
  struct Case { std::string line; int32_t code; };
  const Case cases[] = {
      {"41", 2}, {"10", 3}, {"41 7 9", 2}, {"4", -1}, {"", -1}, {" 41", -1}, {"01", -1}, {"1041", 3}, {"411", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(DetermineHeaderIndicator(c.line), c.code) << c.line;
  EXPECT_EQ(DetermineHeaderIndicator("x"), int32_t(-1));
  struct Back { int32_t code; const char* text; };
  const Back back[] = {{2, "41"}, {3, "10"}, {4, "10"}, {7, "10"}, {-1, "  "}, {0, "  "}, {1, "  "}, {8, "  "}};
  for (const auto& b : back) EXPECT_EQ(GetMapDataHeaderIndicator(b.code), b.text) << b.code;
}

TEST(MapDataHead, CarriedInEachOfTheFourDirections) {
  struct Case { const std::string* input; int32_t format; std::string expected; };
  const Case cases[] = {
      {&kCC2Head, 2, "41 Stalingrad v2\r57 X Max\r40 Y Max\rIdx\tE0\tElev\r&\r"},
      {&kCC2Head, 3, "10 Stalingrad v2\r\n\r\n57 X Max\r\n40 Y Max\r\n0\r\n0\r\nIdx\tE0\tElev\r\n&\r\n"},
      {&kCC3Head, 2, "41 Stalingrad v2\r57 X Max\r40 Y Max\rIdx\tE0\tElev\r&\r"},
      {&kCC3Head, 3,
       "10 Stalingrad v2\r\nsome extra\r\n57 X Max\r\n40 Y Max\r\nsecond\r\nthird\r\nIdx\tE0\tElev\r\n&\r\n"},
      {&kCC2Head, -1, "41 Stalingrad v2\r57 X Max\r40 Y Max\rIdx\tE0\tElev\r&\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(carryHead(*c.input, c.format), c.expected) << c.format;
}

TEST(MapDataHead, ReadingRulesAndEarlyEnds) {
  MapHead head;
  // LF line ends read like the others; a size line without " X Max" reads the same.
  EXPECT_EQ(carryHead("41\n12\n7 Y Max\n&\nx\n", -1, &head), "41\r12 X Max\r7 Y Max\r&\r");
  EXPECT_EQ(head.width, 12);
  EXPECT_EQ(head.height, 7);
  // A size line that begins with no number reads as 0; a header of one character is no form, and
  // its output takes CR LF line ends and no extra lines.
  EXPECT_EQ(carryHead("4\rX 5\r&\rx\r", -1, &head), "  \r\n0 X Max\r\n0 Y Max\r\nx\r\n");
  EXPECT_EQ(head.inputForm, -1);
  // A CC3+ input that ends after line 1: the missing lines count as empty, 0 and "0".
  EXPECT_EQ(carryHead("10abc\r\n", 3, &head), "10abc\r\n\r\n0 X Max\r\n0 Y Max\r\n0\r\n0\r\n");
  // An empty input has form 0: two blanks and LF line ends.
  EXPECT_EQ(carryHead("", -1, &head), "  \n0 X Max\n0 Y Max\n");
  EXPECT_EQ(head.inputForm, 0);
}

TEST(MapDataHead, TileLineIndexAndBody) {
  struct Case { const char* line; int32_t index; bool number; const char* body; };
  const Case cases[] = {
      {"12\t1\t2", 12, true, "\t1\t2"},
      {"  12   x\t1", 12, true, "\t1"},
      {"12", 12, true, ""},
      {"7.9\tx", 7, true, "\tx"},
      {"2e2\tx", 200, true, "\tx"},
      {"99999999999\tx", 2147483647, true, "\tx"},
      {"-4\tx", -4, true, "\tx"},
      {"#", 0, false, ""},
      {"abc\tx", 0, false, "\tx"},
      {".5\tx", 0, true, "\tx"},
      {"", 0, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tileIndex(c.line), c.index) << c.line;
    EXPECT_EQ(startsWithNumber(c.line), c.number) << c.line;
    EXPECT_EQ(tileBody(c.line), c.body) << c.line;
  }
  // Both at once, found in one word of the line where it can: as each alone finds them.
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(c.line);
  for (const char* start : {"0", "7", "1234567", "12345678", "123456789", "0000012", "12a", "1 2", "-12", "+3", "\x80"})
    for (const char* rest : {"\t1\t2\t3\t4\t5", "\t", " \t1\t2\t3\t4", "x\t1\t2\t3\t4\t5", "\t1"})
      lines.push_back(std::string(start) + rest);
  for (const std::string& line : lines) {
    const TileLineParts parts = tileLineParts(line);
    EXPECT_EQ(parts.index, tileIndex(line)) << line;
    EXPECT_EQ(parts.body, tileBody(line)) << line;
  }
}

// The writer counts the index text on from line to line: every index, in order or not, must come out as
// its decimal text, in both ways of writing tile lines.
TEST(MapDataWriter, TileLineIndexesAsTheirDecimalText) {
  std::vector<int64_t> indexes;
  for (int64_t i = 0; i <= 1100; ++i) indexes.push_back(i);
  const int64_t largest = std::numeric_limits<int64_t>::max(), smallest = std::numeric_limits<int64_t>::min();
  for (int64_t i : std::initializer_list<int64_t>{5, 4, 4, 99, 100, 100, -1, 0, -10, -9, 999999, 1000000, 0, 9, 10,
                                                  largest - 1, largest, smallest, 1})
    indexes.push_back(i);
  TempDir dir;
  auto output = OutputFile::create(dir.file("out"), "", "");
  MapDataWriter out(*output, 0);
  std::string expected;
  TileLineBlock block(out);
  for (size_t k = 0; k < indexes.size(); ++k) {
    expected += std::to_string(indexes[k]) + "\tb\n";
    if (k % 2) {
      block.write();
      out.writeTileLine(indexes[k], "\tb");
    } else {
      char* at = block.beginLine(indexes[k], 8);
      std::memcpy(at, "\tb", 2);
      block.endLine(at + 2);
    }
  }
  block.write();
  ASSERT_TRUE(output->replace().outcome == OutputOutcome::Written);
  EXPECT_EQ(readFile(dir.file("out")), expected);
}

TEST(MapDataHead, SuggestedNames) {
  const std::string tag = deploymentTag(3, 1);
  EXPECT_EQ(tag, "-4x2");
  EXPECT_EQ(deploymentTag(-1, -1), "-0x0");
  struct Case { const char* name; const char* shrink; const char* expand; };
  const Case cases[] = {
      {"Map1", "Map1-4x2", "Map1-expanded"},
      {"map7.TXT", "map7-4x2.txt", "map7-4x2.txt"},
      {"map7.tXt", "map7-4x2.txt", "map7-4x2.txt"},
      {"Map101", "Map101-4x2", "Map101-expanded"},
      {".TXT", ".TXT-4x2", ".TXT-expanded"},
      {"a.txt", "a-4x2.txt", "a-4x2.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(suggestedMapDataName(c.name, tag, tag), c.shrink) << c.name;
    EXPECT_EQ(suggestedMapDataName(c.name, tag, "-expanded"), c.expand) << c.name;
  }
}

}  // namespace
}  // namespace wendrake
