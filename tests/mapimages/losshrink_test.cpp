#include "mapimages/losshrink.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/enginesteps.h"
#include "platform/io/macinfo.h"
#include "support/bgmfiles.h"

namespace wendrake {
namespace {

using namespace test;

// The kept deployment columns and rows of a run, and the grid they were taken from.
struct Grid {
  int columns, rows;
  int c1, c2, r1, r2;
  int tiles() const { return columns * rows; }
  int length() const { return (tiles() + 7) / 8; }
  int kept() const { return std::max(0, c2 - c1 + 1) * std::max(0, r2 - r1 + 1); }
  int keptLength() const { return (kept() + 7) / 8; }
  bool keeps(int t) const {
    int c = t % columns, r = t / columns;
    return c1 <= c && c <= c2 && r1 <= r && r <= r2;
  }
};

// An LOS body of the grid with bytes that differ from record to record.
std::string losBody(const Grid& g, uint32_t seed = 3) {
  std::string body(size_t(4 * g.tiles() * g.length()), '\0');
  uint32_t v = seed;
  for (char& c : body) {
    v = v * 1664525u + 1013904223u;
    c = char(v >> 24);
  }
  return body;
}

// What cropping `input` must give, bit by bit: each kept tile's records reduced to the bits of the
// kept tiles, each filled up with zero bytes to the kept record length; records past the input's
// end are left out.
std::string cropped(const std::string& input, const Grid& g) {
  std::string out;
  const size_t L = size_t(g.length());
  for (int t = 0; t < g.tiles(); ++t) {
    for (int k = 0; k < 4; ++k) {
      const size_t at = (4 * size_t(t) + size_t(k)) * L;
      if (!g.keeps(t) || at >= input.size()) continue;
      std::string rec;
      int n = 0;
      for (int u = 0; u < g.tiles(); ++u) {
        if (!g.keeps(u)) continue;
        const size_t byte = at + size_t(u / 8);
        const int bit = byte < input.size() && (input[byte] >> (u % 8)) & 1;
        if (n % 8 == 0) rec += '\0';
        rec.back() = char(rec.back() | (bit << (n % 8)));
        ++n;
      }
      rec.resize(std::max(rec.size(), size_t(g.keptLength())), '\0');
      out += rec;
    }
  }
  return out;
}

std::string report(int64_t expected, int64_t written, bool error = false) {
  return "   --- LOS: " + std::to_string(expected) + " bytes expected, " + std::to_string(written) +
         " bytes written." + (error ? ", error(s) occured in LOS row creating." : "");
}

class LOSShrinkTest : public EngineTest {
 protected:
  // Crops `input` as the map window does for a map of maxx x maxy elevation tiles and the kept
  // rectangle x1..x2, y1..y2 (1-based, inclusive); returns the output.
  std::string shrink(const std::string& input, int maxx, int maxy, int x1, int x2, int y1, int y2) {
    answer(put("los", input), dir.file("out"));
    LOSShrink(ctx, maxx * 40, maxy * 40, (x1 - 1) * 40, x2 * 40 - 1, (y1 - 1) * 40, y2 * 40 - 1);
    return readFile(dir.file("out"));
  }
  std::string status() const { return ctx.text("StaticTextErrorMsg"); }
};

TEST_F(LOSShrinkTest, KeepsTheDeploymentTilesWhoseMiddleLiesInTheRectangle) {
  struct Case {
    const char* what;
    int maxx, maxy, x1, x2, y1, y2;
    Grid grid;
    bool pastGrid, filledUp;
  };
  const Case cases[] = {
      {"whole 9 x 6 map", 9, 6, 1, 9, 1, 6, {3, 2, 0, 2, 0, 1}, false, false},
      {"columns 2..7 of 12: middles 2 and 5 inside, 8 not", 12, 6, 2, 7, 1, 6, {4, 2, 0, 1, 0, 1}, false, false},
      {"the single column 2 keeps deployment column 0", 12, 6, 2, 2, 1, 6, {4, 2, 0, 0, 0, 1}, false, false},
      {"the single column 3 keeps nothing", 12, 6, 3, 3, 1, 6, {4, 2, 1, 0, 0, 1}, false, false},
      {"a last column of two tiles counts", 50, 3, 1, 50, 1, 3, {17, 1, 0, 16, 0, 0}, false, false},
      {"a last column of one tile does not", 49, 3, 1, 49, 1, 3, {16, 1, 0, 15, 0, 0}, false, false},
      {"rows 4..9 and columns 7..12 of 12 x 12", 12, 12, 7, 12, 4, 9, {4, 4, 2, 3, 1, 2}, false, false},
      {"a map of one tile has no grid", 1, 1, 1, 1, 1, 1, {0, 0, 0, -1, 0, -1}, false, false},
      // A map 4 tiles wide has a grid of one column; the kept ranges still count two or three.
      {"columns 2..5 of a map 4 wide", 4, 6, 2, 5, 1, 6, {1, 2, 0, 1, 0, 1}, true, false},
      {"columns 2..8 of a map 4 wide: records filled up", 4, 12, 2, 8, 1, 12, {1, 4, 0, 2, 0, 3}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ctx.texts.clear();
    const std::string input = losBody(c.grid);
    const std::string out = shrink(input, c.maxx, c.maxy, c.x1, c.x2, c.y1, c.y2);
    const std::string body = cropped(input, c.grid);
    const int64_t expected = int64_t(c.grid.kept()) * 4 * c.grid.keptLength();
    EXPECT_EQ(out, body + "*Veln's Wendrake");
    EXPECT_EQ(status(), report(expected, int64_t(body.size()), c.filledUp));
    EXPECT_EQ(int64_t(body.size()) < expected, c.pastGrid);
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LOSShrinkTest, WholeCC2MapKeepsItsRecordsWithTheSpareBitsCleared) {
  const Grid g{19, 19, 0, 18, 0, 18};
  ASSERT_EQ(g.length(), 46);
  const std::string input = losBody(g, 11);
  const std::string out = shrink(input, 57, 57, 1, 57, 1, 57);
  ASSERT_EQ(out.size(), 66440u);
  EXPECT_EQ(status(), report(66424, 66424));
  std::string expected = input;
  for (size_t r = 0; r < 4 * 361; ++r) expected[r * 46 + 45] = char(expected[r * 46 + 45] & 0x01);
  EXPECT_TRUE(out == expected + "*Veln's Wendrake");

  // Its own output is a valid input: the trailer is ignored and the same file comes out.
  ctx.texts.clear();
  EXPECT_TRUE(shrink(out, 57, 57, 1, 57, 1, 57) == out);
  EXPECT_EQ(status(), report(66424, 66424));
}

TEST_F(LOSShrinkTest, ShortInputsWriteWhatTheyHold) {
  const Grid g{4, 4, 0, 1, 1, 3};  // 12 x 12 tiles, columns 1..6, rows 4..12
  const std::string whole = losBody(g);
  struct Case {
    const char* what;
    std::string input;
  };
  const Case cases[] = {
      {"half the tiles", whole.substr(0, whole.size() / 2)},
      {"cut inside a record", whole.substr(0, whole.size() / 2 + 5)},
      {"cut inside the second of four records", whole.substr(0, (4 * 4 + 1) * 2 + 1)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ctx.texts.clear();
    std::filesystem::remove(dir.file("out"));
    const std::string out = shrink(c.input, 12, 12, 1, 6, 4, 12);
    const std::string body = cropped(c.input, g);
    EXPECT_EQ(out, body + "*Veln's Wendrake");
    // The kept tiles' records that the input holds whole; the report names what it lacks.
    int whole = 0;
    for (int t = 0; t < g.tiles(); ++t)
      for (int k = 0; k < 4; ++k) whole += g.keeps(t) && size_t((4 * t + k + 1) * g.length()) <= c.input.size();
    const std::string lacking = whole == 0 ? "all 24" : std::to_string(24 - whole) + " of the 24";
    EXPECT_EQ(status(), report(6 * 4 * 1, int64_t(body.size())) + " " +
                            test::raised(endedEarlySentence(
                                "los", lacking + " LOS records the crop keeps are missing or cut short")));
    const auto& bar = ctx.progress["ProgressBarShrink"];
    EXPECT_EQ(bar.maximum, 16);
    EXPECT_EQ(bar.value, 15);  // the bar runs to the last tile
  }
}

TEST_F(LOSShrinkTest, ACutInputNeverReplacesAFileUnlessTheCropLiesInWhatItHolds) {
  const Grid g{4, 4, 0, 1, 1, 3};
  const std::string half = losBody(g).substr(0, 64);  // the records of tiles 0 to 7
  // Rows 4..12 need tiles 4 to 13: the existing output stays byte for byte.
  put("out", "earlier output");
  shrink(half, 12, 12, 1, 6, 4, 12);
  EXPECT_EQ(readFile(dir.file("out")), "earlier output");
  EXPECT_TRUE(status().ends_with(" LOS records the crop keeps are missing or cut short." +
                                 keptExistingSentence("out")))
      << status();
  // The input chosen as its own output.
  ctx.texts.clear();
  answer(dir.file("los"), dir.file("los"));
  LOSShrink(ctx, 480, 480, 0, 239, 120, 479);
  EXPECT_EQ(readFile(dir.file("los")), half);
  EXPECT_TRUE(status().ends_with(keptExistingSentence("los")));
  // Rows 4..6 need tiles 4 and 5 only, which the input holds: complete, and replaced as usual.
  ctx.texts.clear();
  const std::string out = shrink(half, 12, 12, 1, 6, 4, 6);
  EXPECT_EQ(out, cropped(half, Grid{4, 4, 0, 1, 1, 1}) + "*Veln's Wendrake");
  EXPECT_EQ(status(), report(2 * 4 * 1, 8));
}

TEST_F(LOSShrinkTest, ByteCountsOfTheWidestRangesArePrintedExactly) {
  struct Case {
    int32_t width, height, left, right, top, bottom;
    const char* expected;
  };
  // E = N' x 4 x Ceil(N' / 8): 17895697 x 17895697 kept tiles of a map of the largest size, and
  // 35791394 x 35791394 for the widest ranges over a small map.
  const Case cases[] = {
      {INT32_MAX, INT32_MAX, -1, -1, -1, -1, "51281943517666065148143767572"},
      {480, 480, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, "820511096282641670083686722320"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ctx.texts.clear();
    std::filesystem::remove(dir.file("out"));
    answer(put("los", ""), dir.file("out"));
    LOSShrink(ctx, c.width, c.height, c.left, c.right, c.top, c.bottom);
    EXPECT_TRUE(status().starts_with("   --- LOS: " + std::string(c.expected) + " bytes expected, 0 bytes written."))
        << status();
    EXPECT_EQ(readFile(dir.file("out")), "*Veln's Wendrake");
  }
}

// Zero bytes for kept tiles past the grid are bounded by the input's size (at least 1 MiB): the
// widest ranges over a small map would ask for some 10^14 bytes a record.
TEST_F(LOSShrinkTest, ZerosPastTheGridStopAtTheInputsSize) {
  put("out", "earlier output");
  answer(put("los", losBody(Grid{4, 4, 0, 3, 0, 3})), dir.file("out"));
  LOSShrink(ctx, 480, 480, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{zeroBudgetMessage(FileItem(dir.file("los")))});
  EXPECT_EQ(readFile(dir.file("out")), "earlier output");
  EXPECT_EQ(FileItem(dir.path()).count(), 2);
  // Past the grid within the budget the records are filled up as before.
  dialogs.messages.clear();
  EXPECT_EQ(shrink(losBody(Grid{1, 4, 0, 2, 0, 3}), 4, 12, 2, 8, 1, 12).size(), size_t(4 * 4 * 2 + 16));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LOSShrinkTest, DialogsStatusAndProgress) {
  ctx.texts["StaticTextErrorMsg"] = "CC2-like end-of-line delimiter (CR) found.";
  const Grid g{2, 2, 0, 1, 0, 1};
  const std::string in = put("LOS101.los", losBody(g));
  answer(in, dir.file("out"));
  LOSShrink(ctx, 240, 240, -1, -1, -1, -1);
  ASSERT_EQ(dialogs.requests.size(), 2u);
  expectDialog(0, DialogKind::OpenFile, "Select LOS-File for shrinking",
               "select a LOS-file (any CC version) for shrinking.");
  expectDialog(1, DialogKind::SaveFile, "Set Name for resulting LOS-File",
               "enter name for the new LOS-file from shrinking.");
  EXPECT_EQ(request(1).suggestedName, "LOS101.los-NEW LOS");
  EXPECT_EQ(request(1).folder, dir.path());
  // The report is appended to what the status text shows, without a line break.
  EXPECT_EQ(status(), "CC2-like end-of-line delimiter (CR) found." + report(16, 16));
  const auto& bar = ctx.progress["ProgressBarShrink"];
  EXPECT_EQ(bar.maximum, 4);
  EXPECT_EQ(bar.value, 3);
  EXPECT_EQ(bar.updates, 5);
  EXPECT_FALSE(ctx.visible("ProgressBarShrink"));
  EXPECT_TRUE(ctx.visibility.count("ProgressBarShrink"));
  MacInfo info = readMacInfo(dir.file("out"));
  if (!info.type.empty()) {
    EXPECT_EQ(info.type, "LOSM");
    EXPECT_EQ(info.creator, "ZIVO");
  }
}

TEST_F(LOSShrinkTest, CancelledChoicesEndSilentlyUnusableOnesAreNamed) {
  std::filesystem::create_directory(dir.file("folder"));
  dialogs.cancel();
  LOSShrink(ctx, 240, 240, -1, -1, -1, -1);
  dialogs.answer(dir.file("missing"));
  LOSShrink(ctx, 240, 240, -1, -1, -1, -1);
  dialogs.answer(dir.file("folder"));
  LOSShrink(ctx, 240, 240, -1, -1, -1, -1);
  EXPECT_EQ(dialogs.requests.size(), 3u);  // no save dialog after any of them
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{
                                  cannotReadMessage(FileItem(dir.file("missing")), FileProblem::Missing),
                                  cannotReadMessage(FileItem(dir.file("folder")), FileProblem::Folder)}));
  dialogs.messages.clear();
  dialogs.requests.clear();
  dialogs.answer(put("los", "x"));
  dialogs.cancel();
  LOSShrink(ctx, 240, 240, -1, -1, -1, -1);
  EXPECT_EQ(dialogs.requests.size(), 2u);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(ctx.texts.empty());
  EXPECT_EQ(FileItem(dir.path()).count(), 2);  // the folder and the input
}

}  // namespace
}  // namespace wendrake
