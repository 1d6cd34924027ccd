/*
 * Drives BGMapJoin, which lays a second background map over a first at a signed offset and writes
 * a map of the first's size and form. The step asks for the base map, the pasted map and the
 * output name in that order, so answer3 queues its three answers likewise and join runs the step
 * with the offset. joined computes the expected picture: each base pixel whose position minus the
 * offset falls inside the pasted map takes that pasted pixel. The tests cover offsets past every
 * edge and at the int32 limits, mixed forms, rebuilt headers, refusals and dialogs.
 */
#include "mapimages/bgmapjoin.h"

#include <gtest/gtest.h>

#include "support/bgmfiles.h"

namespace wendrake {
namespace {

using namespace test;

// `base` with `pasted` laid over it at (left, top), cut at the base's four edges.
Picture joined(const Picture& base, const Picture& pasted, int64_t left, int64_t top) {
  Picture j = base;
  for (int64_t y = 0; y < base.height; ++y)
    for (int64_t x = 0; x < base.width; ++x) {
      // Taken in 64 bits so offsets at the int32 limits, such as x minus -2147483648, cannot
      // overflow.
      const int64_t px = x - left, py = y - top;
      if (0 <= px && px < pasted.width && 0 <= py && py < pasted.height)
        j.pixels[size_t(y * base.width + x)] = pasted.at(px, py);
    }
  return j;
}

class BGMapJoinTest : public EngineTest {
 protected:
  void answer3(const std::string& base, const std::string& pasted, const std::string& out) {
    dialogs.answer(base);
    dialogs.answer(pasted);
    dialogs.answer(out);
  }
  std::string join(const std::string& base, const std::string& pasted, int32_t left, int32_t top) {
    answer3(put("base", base), put("pasted", pasted), dir.file("out"));
    BGMapJoin(ctx, left, top);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
    return readFile(dir.file("out"));
  }
};

TEST_F(BGMapJoinTest, PastedMapLandsAtItsOffsetCutAtEveryEdge) {
  const Picture base = patterned(7, 5, 1);
  const Picture pasted = patterned(4, 3, 2);
  // The last pair pushes the pasted map as far left and down as int32 allows, so it covers
  // nothing.
  const std::pair<int32_t, int32_t> offsets[] = {
      {0, 0},   {2, 1},  {3, 2},   // inside
      {5, 3},   {6, 4},           // over the right and bottom edges
      {-2, -1}, {-3, 0}, {1, -2},  // over the left and top edges: the first columns and rows are left out
      {7, 0},   {0, 5},  {-4, 0}, {0, -3},  // entirely outside
      {-2147483647 - 1, 2147483647},
  };
  for (auto [left, top] : offsets) {
    SCOPED_TRACE(testing::Message() << left << ", " << top);
    EXPECT_EQ(join(bgmBytes(base, false), bgmBytes(pasted, false), left, top),
              bgmBytes(joined(base, pasted, left, top), false));
  }
  const auto& bar = ctx.progress["ProgressBarJoin"];
  // The maximum is the base's height of 5 rows.
  EXPECT_EQ(bar.maximum, 5);
  EXPECT_EQ(bar.value, 5);  // row numbers count from 1
  EXPECT_FALSE(ctx.visible("ProgressBarJoin"));
}

TEST_F(BGMapJoinTest, OutputTakesTheBaseMapsFormAndKeepsThePastedColours) {
  const Picture base = patterned(6, 4, 3);
  const Picture pasted = patterned(3, 3, 4);
  // A pasted map in the other form is converted, so its pixel values rather than its raw bytes
  // reach the base's form.
  for (auto [baseCC2, pastedCC2] : {std::pair{true, false}, {false, true}, {true, true}}) {
    SCOPED_TRACE(testing::Message() << baseCC2 << pastedCC2);
    EXPECT_EQ(join(bgmBytes(base, baseCC2), bgmBytes(pasted, pastedCC2), -1, 2),
              bgmBytes(joined(base, pasted, -1, 2), baseCC2));
  }
}

TEST_F(BGMapJoinTest, BaseHeaderRebuiltPastedTagUntestedTrailingBytesDropped) {
  const Picture base = patterned(5, 4, 5);
  const Picture big = patterned(9, 9, 6);
  // The base's bytes 4-7 say 1 and four bytes trail its pixels; the output header is rebuilt and
  // the tail dropped.
  const std::string baseBytes = "MAPI" + le32(1) + bgmBytes(base, false).substr(8) + "tail";
  // The pasted map's tag is four zero bytes yet it is accepted, and at 9 x 9 it is cut to the 5 x
  // 4 base.
  const std::string pastedBytes = std::string(4, '\0') + bgmBytes(big, true).substr(4);
  EXPECT_EQ(join(baseBytes, pastedBytes, 0, 0), bgmBytes(joined(base, big, 0, 0), false));
  // The same file as both maps gives the base map's pixels.
  const std::string same = put("same", bgmBytes(base, true));
  answer3(same, same, dir.file("out"));
  BGMapJoin(ctx, 0, 0);
  EXPECT_EQ(readFile(dir.file("out")), bgmBytes(base, true));
}

TEST_F(BGMapJoinTest, RowsOfSeveralReadsKeepTheirPlaces) {
  const Picture base = patterned(900, 700, 7);  // more rows than one read takes
  const Picture pasted = patterned(300, 650, 8);
  // Pasted columns 700..999 and rows 100..749 are cut at the base's 900 x 700, leaving 200 columns
  // and 600 rows.
  const std::string out = join(bgmBytes(base, false), bgmBytes(pasted, true), 700, 100);
  EXPECT_TRUE(out == bgmBytes(joined(base, pasted, 700, 100), false));
}

TEST_F(BGMapJoinTest, RefusedInputsLeaveNoFile) {
  const std::string good = bgmBytes(patterned(4, 3), false);
  const std::string header = "MAPI" + le32(24) + le32(4) + le32(3);
  struct Case {
    const char* what;
    std::string base, pasted;
    std::string message;
  };
  // Each refusal names the file it refuses and why.
  const std::string base = " \"" + dir.file("base") + "\": ", pasted = " \"" + dir.file("pasted") + "\": ";
  // A 4 x 3 map names 16 + 4 x 3 x 2 = 40 bytes, so dropping two leaves 38 and a header plus xx
  // holds 18. The 16 x 16 CC3+ map's size field has the CC2 marker's bytes, so its width and
  // height are each read as 2^28: 16 + 2^28 x 2^28 x 2 = 144115188075855888 bytes named against
  // 528 held.
  const Case cases[] = {
      {"empty base", "", good, "empty input file(s)." + base + "it is empty."},
      {"empty pasted", good, "", "empty input file(s)." + pasted + "it is empty."},
      {"base not a background map", "MAPX" + good.substr(4), good,
       "no valid background graphics file found (MAPI header missing)."},
      {"base only a tag", "MAPI", good, "unexpected end after header of first file." + base + "it ends after 4 bytes."},
      {"base only a header", header, good,
       "unexpected end after header of first file." + base + "it ends after 16 bytes."},
      {"pasted only a header", good, header,
       "unexpected end after header of second file." + pasted + "it ends after 16 bytes."},
      {"pasted only a tag", good, "MAPI",
       "unexpected end after header of second file." + pasted + "it ends after 4 bytes."},
      {"base short", good.substr(0, good.size() - 2), good,
       "first file too short for the width and height in its header." + base +
           "it holds 38 of the 40 bytes its header names."},
      {"base of a negative width", "MAPI" + le32(24) + le32(uint32_t(-4)) + le32(3) + "xx", good,
       "first file too short for the width and height in its header." + base +
           "its header names a width or height below 0."},
      {"pasted short", good, header + "xx",
       "second file too short for the width and height in its header." + pasted +
           "it holds 18 of the 40 bytes its header names."},
      {"pasted of 256 pixels in the CC3+ form read as the CC2 form", good, bgmBytes(patterned(16, 16), false),
       "second file too short for the width and height in its header." + pasted +
           "it holds 528 of the 144115188075855888 bytes its header names."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    dialogs.requests.clear();
    dialogs.answer(put("base", c.base));
    // The pasted map is answered only if it is asked for: a base map refused alone never is.
    put("pasted", c.pasted);
    // The pasted map is answered only once the second open dialog is up, so a base refused alone
    // leaves no queued answer and unanswered stays 0.
    dialogs.whileOpen = [&](const DialogRecord&) {
      if (dialogs.requests.size() == 2) dialogs.answer(dir.file("pasted"));
    };
    BGMapJoin(ctx, 0, 0);
    dialogs.whileOpen = nullptr;
    // Refused before the output is asked for.
    for (const DialogRecord& r : dialogs.requests) EXPECT_EQ(r.kind, DialogKind::OpenFile);
    EXPECT_EQ(dialogs.unanswered, 0);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_FALSE(fileExists(dir.file("out")));
  }
  // No refusal ever showed the join bar.
  EXPECT_FALSE(ctx.visibility.count("ProgressBarJoin"));
}

TEST_F(BGMapJoinTest, DialogTextsAndSuggestedName) {
  dialogs.answer(put("Hill.bgm", bgmBytes(patterned(2, 2), false)));
  dialogs.answer(put("other", bgmBytes(patterned(2, 2), true)));
  dialogs.cancel();
  BGMapJoin(ctx, 0, 0);
  ASSERT_EQ(dialogs.requests.size(), 3u);
  const std::string prompt = "select a CC-background-graphics file for joining.";
  expectDialog(0, DialogKind::OpenFile, "Select first Background-Graphics-File for joining", prompt);
  expectDialog(1, DialogKind::OpenFile, "Select second Background-Graphics-File for joining", prompt);
  expectDialog(2, DialogKind::SaveFile, "Set Name for resulting Background-File",
               "enter name for the new file from joining.");
  // The name comes from the first map, with its .bgm extension replaced by JOINED.bgm.
  EXPECT_EQ(request(2).suggestedName, "HillJOINED.bgm");
  EXPECT_EQ(request(2).folder, dir.path());
  EXPECT_TRUE(dialogs.messages.empty());

  // A cancelled second choice ends the run before the save dialog.
  dialogs.requests.clear();
  dialogs.answer(dir.file("Hill.bgm"));
  dialogs.cancel();
  BGMapJoin(ctx, 0, 0);
  // Only the two open dialogs were shown.
  EXPECT_EQ(dialogs.requests.size(), 2u);
}

}  // namespace
}  // namespace wendrake
