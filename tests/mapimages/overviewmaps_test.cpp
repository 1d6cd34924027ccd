/*
 * Tests the generator that turns a background graphics file into an overview or mini map
 * (MMMapOVMapGenerateFromBGMap), along with the step chooser downscaleFor. `downscaled` is a
 * reference that redoes the downscaling over the whole picture in memory, and `zeroTagFile` builds
 * the exact file bytes that picture must produce. The fixture's `generate` writes the input,
 * answers the open and save dialogs, runs the generator and reads the output back. The tests
 * compare whole files, trace single averages with small rows, check dialog texts and suggested
 * names, and check that refused inputs leave no file.
 */
#include "mapimages/overviewmaps.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/bgmfiles.h"
#include "platform/io/macinfo.h"

namespace wendrake {
namespace {

using namespace test;

// The downscaling done the plain way over the whole picture in memory: each output pixel is the
// channel average of the sampled pixel and the three words stored before it, where positions
// before the first word repeat it.
Picture downscaled(const Picture& p, Edges e, int64_t step) {
  // An edge of -1 stands for the picture's own extent on that side.
  if (e.left == -1) e.left = 0;
  if (e.right == -1) e.right = p.width - 1;
  if (e.top == -1) e.top = 0;
  if (e.bottom == -1) e.bottom = p.height - 1;
  // Each side is the kept extent divided by the step, rounded down: left 5 to right 250 at step 2
  // gives 246 / 2 = 123 columns.
  Picture out{int32_t((e.right - e.left + 1) / step), int32_t((e.bottom - e.top + 1) / step), {}};
  for (int64_t oy = 0; oy < out.height; ++oy) {
    for (int64_t ox = 0; ox < out.width; ++ox) {
      // i is the row-major index of the bottom-right pixel of each step x step block. For step 3
      // from the origin of a 2280-wide picture, the first block gives i = 2 * 2280 + 2 = 4562. The
      // window i-3..i follows storage order, so for a block at the left edge it reaches back into
      // the end of the row above.
      int64_t i = (e.top + (oy + 1) * step - 1) * p.width + e.left + (ox + 1) * step - 1;
      unsigned r = 0, g = 0, b = 0;
      for (int64_t k = i - 3; k <= i; ++k) {
        // Indices below 0 are clamped to 0, so at the very start of the picture the first word
        // fills the rest of the window.
        uint16_t w = p.pixels[size_t(std::max<int64_t>(k, 0))];
        // The three 5-bit channels sit in bits 10-14, 5-9 and 0-4; bit 15 is never read.
        r += (w >> 10) & 31;
        g += (w >> 5) & 31;
        b += w & 31;
      }
      // Each channel sum is divided by 4 with truncation, and bit 15 of the result stays 0.
      out.pixels.push_back(uint16_t((r / 4) << 10 | (g / 4) << 5 | (b / 4)));
    }
  }
  return out;
}

// The expected map file is four zero bytes, then the pixel byte count, width and height, then the
// pixels. The numbers are big-endian in the CC2 form and little-endian otherwise.
std::string zeroTagFile(const Picture& p, bool cc2) {
  auto n = [&](uint32_t v) { return cc2 ? be32(v) : le32(v); };
  return std::string(4, '\0') + n(uint32_t(p.width * p.height * 2)) + n(p.width) + n(p.height) +
         pixelBytes(p.pixels, cc2);
}

class OverviewMaps : public EngineTest {
 protected:
  // outFormat 2 asks for the CC2 form and 3 for the CC3+ form. With -1, the cases show the output
  // taking the input's form: a CC2 input gives MAPM and a CC3+ input gives CC5O.
  void run(const std::string& kind, int32_t outFormat, Edges e, int32_t target) {
    MMMapOVMapGenerateFromBGMap(ctx, kind, -1, outFormat, e.left, e.right, e.top, e.bottom, target);
  }
  std::string generate(const std::string& input, const std::string& kind, int32_t outFormat, Edges e,
                       int32_t target) {
    // The first queued answer goes to the open dialog and the second to the save dialog.
    answer(put("in", input), dir.file("out"));
    run(kind, outFormat, e, target);
    // Every successful run must finish without a message dialog.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
    return readFile(dir.file("out"));
  }
  // A picture of one row with the given words, made at step 1 (the row is shorter than the target).
  Picture oneRow(const std::vector<uint16_t>& words) {
    Picture p{int32_t(words.size()), 1, words};
    // One row that is narrower than the target of 716 is made at step 1, so each output pixel
    // averages its own word with the three words stored before it.
    std::string out = generate(bgmBytes(p, true), "MM", 2, kWhole, 716);
    Picture made{p.width, 1, {}};
    // The pixels start after the 16 header bytes and are read as big-endian words; a trailing odd
    // byte is ignored.
    for (size_t i = 16; i + 1 < out.size(); i += 2) made.pixels.push_back(uint16_t(uint8_t(out[i]) << 8 | uint8_t(out[i + 1])));
    EXPECT_EQ(out.substr(0, 16), std::string(4, '\0') + be32(p.width * 2) + be32(p.width) + be32(1));
    return made;
  }
};

// The cases fit a step that is the largest value for which the width divided by it, rounded down,
// still reaches the target, and never less than 1. 2280 / 16 = 142 reaches 138 but 2280 / 17 = 134
// does not. 1432 / 2 = 716 gives step 2, while 1431 / 2 = 715 falls short and stays at step 1. A
// target of 0 also gives step 1. Both sides are then divided by the step, rounded down, so 2 rows
// at step 2 become 1.
TEST(Downscale, StepAndSize) {
  struct Case {
    int64_t w, h;
    int32_t target;
    int64_t step, outW, outH;
  };
  const Case cases[] = {
      {2280, 2280, 716, 3, 760, 760},  {2280, 2280, 138, 16, 142, 142}, {2280, 2280, 158, 14, 162, 162},
      {2281, 2280, 716, 3, 760, 760},  {716, 100, 716, 1, 716, 100},    {720, 480, 716, 1, 720, 480},
      {160, 120, 158, 1, 160, 120},    {1431, 2, 716, 1, 1431, 2},     {1432, 2, 716, 2, 716, 1},
      {100, 50, 716, 1, 100, 50},  // shorter than the target on both sides: taken as it is
      {10, 10, 0, 1, 10, 10},
  };
  for (const auto& c : cases) {
    Downscale d = downscaleFor(c.w, c.h, c.target);
    EXPECT_EQ(d.step, c.step) << c.w << "x" << c.h << "/" << c.target;
    EXPECT_EQ(d.width, c.outW);
    EXPECT_EQ(d.height, c.outH);
  }
}

TEST_F(OverviewMaps, MatchTheDownscalingDoneThePlainWay) {
  // 2280 pixels is 57 tiles of 40.
  const Picture big = patterned(2280, 2280, 3);
  const Picture small = patterned(300, 200, 5);
  const Picture wide = patterned(600001, 2, 9);  // rows made in several pieces
  struct Case {
    const char* what;
    const Picture& input;
    bool cc2Input;
    const char* kind;
    int32_t outFormat;
    Edges edges;
    int32_t target;
    int64_t step;
    int32_t outWidth, outHeight;
    bool cc2Output;
    const char* macType;
  };
  // In "windows into the row above", top is 1 and left is 0, so the window of each first column
  // takes the last word of the previous row.
  const Case cases[] = {
      {"57 x 57 tiles, CC3+ to CC2 overview map", big, false, "OV", 2, kWhole, 716, 3, 760, 760, true, "MAPO"},
      {"57 x 57 tiles, CC2 mini map", big, false, "MM", 2, kWhole, 138, 16, 142, 142, true, "MAPM"},
      {"57 x 57 tiles, CC3+ mini map", big, true, "MM", 3, kWhole, 158, 14, 162, 162, false, "CC5M"},
      {"range beside the left edge, step 2", small, true, "MM", -1, {5, 250, 7, 150}, 100, 2, 123, 72, true, "MAPM"},
      {"windows into the row above, step 3", small, false, "OV", -1, {0, 299, 1, 199}, 100, 3, 100, 66, false, "CC5O"},
      {"whole picture at step 1", small, true, "OV", 3, kWhole, 716, 1, 300, 200, false, "CC5O"},
      {"rows longer than a piece, step 2", wide, false, "OV", 2, kWhole, 300000, 2, 300000, 1, true, "MAPO"},
      {"rows longer than a piece, step 1", wide, true, "OV", 2, {3, 600000, 0, 1}, 700000, 1, 599998, 2, true, "MAPO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Picture expected = downscaled(c.input, c.edges, c.step);
    ASSERT_EQ(expected.width, c.outWidth);
    ASSERT_EQ(expected.height, c.outHeight);
    const std::string out = generate(bgmBytes(c.input, c.cc2Input), c.kind, c.outFormat, c.edges, c.target);
    // The whole file is checked as one boolean. The 16 header bytes are compared again on their
    // own so that a header mismatch is printed readably.
    EXPECT_TRUE(out == zeroTagFile(expected, c.cc2Output));
    EXPECT_EQ(out.substr(0, 16), zeroTagFile(expected, c.cc2Output).substr(0, 16));
    MacInfo info = readMacInfo(dir.file("out"));
    if (!info.type.empty()) {
      EXPECT_EQ(info.type, c.macType);
    }
    const auto& bar = ctx.progress["ProgressBarShrink"];
    // The progress bar counts input rows, ends on the last one and is hidden afterwards.
    EXPECT_EQ(bar.maximum, c.input.height);
    EXPECT_EQ(bar.value, c.input.height - 1);
    EXPECT_FALSE(ctx.visible("ProgressBarShrink"));
  }
}

TEST_F(OverviewMaps, ChannelsAreAveragedSeparatelyAndTheAttributeBitDropped) {
  struct Case {
    std::vector<uint16_t> words;
    uint16_t last;  // the average of all four
  };
  // Worked case: 0x7C1F, 0x03E0, 0x7C00 and 0x801F give red 62 / 4 = 15, green 31 / 4 = 7 and blue
  // 62 / 4 = 15. The attribute bit of 0x801F plays no part.
  const Case cases[] = {
      {{31 << 10, 31 << 10, 31 << 10, 30 << 10}, 30 << 10},
      {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0x7FFF},
      {{0x8000, 0x8000, 0x8000, 0x8000}, 0},
      {{0x001F, 0, 0, 0}, 7},
      {{0x03E0, 0x03E0, 0x0001, 0x0002}, 15 << 5},
      {{0x7C1F, 0x03E0, 0x7C00, 0x801F}, (15 << 10) | (7 << 5) | 15},
  };
  for (const auto& c : cases) EXPECT_EQ(oneRow(c.words).pixels.back(), c.last);
}

TEST_F(OverviewMaps, WindowsBeforeThePicturesFirstWordRepeatIt) {
  // Blue values 16, 4, 8, 12: a window filled with zeros or header bytes would give other values.
  EXPECT_EQ(oneRow({16, 4, 8, 12}).pixels, (std::vector<uint16_t>{16, 13, 11, 10}));
}

TEST_F(OverviewMaps, WindowsCrossIntoTheRowAbove) {
  // Each pixel's blue value is its position in the file (times 2 for step 2), so every output
  // pixel names the four words it averaged.
  Picture p2{4, 4, {}};
  for (uint16_t i = 0; i < 16; ++i) p2.pixels.push_back(uint16_t(i * 2));
  // A 4 x 4 picture with target 2 runs at step 2. Output format 3 writes little-endian numbers,
  // and substr(8) skips the four zero bytes and the size field.
  std::string out = generate(bgmBytes(p2, false), "OV", 3, kWhole, 2);
  EXPECT_EQ(out.substr(8), le32(2) + le32(2) + pixelBytes({7, 11, 23, 27}, false));  // (4+6+8+10)/4, ...

  Picture p3{6, 3, {}};
  for (uint16_t i = 0; i < 18; ++i) p3.pixels.push_back(i);
  // A 6 x 3 picture with target 2 runs at step 3, giving 2 x 1 output pixels whose windows end at
  // indices 14 and 17.
  out = generate(bgmBytes(p3, false), "OV", 3, kWhole, 2);
  EXPECT_EQ(out.substr(8), le32(2) + le32(1) + pixelBytes({12, 15}, false));  // (11+12+13+14)/4, (14+..+17)/4
}

TEST_F(OverviewMaps, DialogTextsAndSuggestedNames) {
  const std::string cc2 = bgmBytes(patterned(480, 360), true);
  const std::string cc3 = bgmBytes(patterned(480, 360), false);
  struct Case {
    const char* input;
    const std::string& start;
    const char* kind;
    int32_t outFormat;
    Edges edges;
    const char* phrase;
    const char* saveTitle;
    const char* suggested;
  };
  const Edges tiles12x9{0, 479, 0, 359};
  // The suggested name depends on the input name, the kind, the output form and whether a range is
  // chosen; the cases fix each combination.
  const Case cases[] = {
      {"BGMap005", cc2, "OV", 2, kWhole, "OVMap making in CC2-format", "Set Name for resulting CC2-OVMap-File",
       "OVMap000-BGMap005NEW"},
      {"BGMap005", cc2, "OV", 2, tiles12x9, "OVMap generating", "Set Name for resulting CC2-OVMap-File",
       "OVMap000-BGMap005-4x3"},
      {"Map5.bgm", cc3, "MM", 3, kWhole, "MMMap making in CC3-format", "Set Name for resulting CC3-MMMap-File",
       "Map5.bgmNEW.mmm"},
      // With the output form kept, the background map's form decides the name.
      {"BGMap005", cc2, "MM", -1, tiles12x9, "MMMap generating", "Set Name for resulting MMMap-File",
       "MMMap000-BGMap005-4x3"},
      {"x.mmm", cc3, "MM", -1, kWhole, "MMMap generating", "Set Name for resulting MMMap-File", "xNEW.mmm"},
      {"x.mmm", cc3, "OV", -1, kWhole, "OVMap generating", "Set Name for resulting OVMap-File", "x.mmmNEW.ovm"},
      {"old.OVM", cc2, "OV", 2, {0, 39, 0, -1}, "OVMap generating", "Set Name for resulting CC2-OVMap-File",
       "OVMap000-oldNEW.ovm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suggested);
    dialogs.requests.clear();
    dialogs.answer(put(c.input, c.start));
    // Cancelling the save dialog ends the run after both dialog texts have been shown.
    dialogs.cancel();
    run(c.kind, c.outFormat, c.edges, 716);
    ASSERT_EQ(dialogs.requests.size(), 2u);
    const std::string phrase = c.phrase;
    EXPECT_EQ(request(0).title, "Select Background-Graphics-File for " + phrase);
    EXPECT_EQ(request(0).prompt, "select a CC2-CC5-background-graphics file for " + phrase + ".");
    EXPECT_EQ(request(0).actionCaption, "Select");
    EXPECT_EQ(request(0).filter, "special/any");
    EXPECT_EQ(dialogs.requests[1].kind, DialogKind::SaveFile);
    EXPECT_EQ(request(1).title, c.saveTitle);
    EXPECT_EQ(request(1).prompt, "enter name for the new file from " + phrase + ".");
    EXPECT_EQ(request(1).actionCaption, "Save");
    EXPECT_EQ(request(1).filter, "special/any");
    EXPECT_EQ(request(1).suggestedName, c.suggested);
  }
  EXPECT_TRUE(dialogs.messages.empty());
  // Because every save was cancelled, no output file is written.
  EXPECT_FALSE(fileExists(dir.file("out")));
}

TEST_F(OverviewMaps, RefusedInputsLeaveNoFile) {
  const std::string good = bgmBytes(patterned(120, 80), true);
  const std::string notBgm =
      "no valid background graphics file found (MAPI header missing). YOU MUST SELECT A BGM-FILE for input, not a "
      "MMM/OVM-file !";
  const std::string tooShort =
      "input file \"" + dir.file("in") + "\" too short for the width and height in its header.";
  struct Case {
    const char* what;
    std::string bytes;
    Edges edges;
    std::string message;
  };
  // The 256-pixel CC3+ case has a size field of 512, whose little-endian bytes read as the CC2
  // marker. The picture is therefore taken as a CC2 one that its file cannot hold.
  const Case cases[] = {
      {"empty", "", kWhole, "empty input file."},
      {"an overview map", zeroTagFile(patterned(2, 3), true), kWhole, notBgm},
      {"only the tag", "MAPI", kWhole, "unexpected end of header."},
      {"ends before width and height", "MAPI" + le32(0), kWhole, tooShort},
      {"one pixel byte missing", good.substr(0, good.size() - 1), kWhole, tooShort},
      {"256 pixels in the CC3+ form", bgmBytes(patterned(8, 32), false), kWhole, tooShort},
      {"range past the right edge", good, {0, 159, 0, 79},
       "selected area lies outside the background graphics (120 x 80 pixels)."},
      {"range past the bottom edge", good, {0, 119, 40, 119},
       "selected area lies outside the background graphics (120 x 80 pixels)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    dialogs.requests.clear();
    dialogs.answer(put("in", c.bytes));
    run("OV", 2, c.edges, 716);
    // Every refusal happens before the save dialog: only the open dialog was shown, no queued
    // answer is left and no request went unanswered.
    EXPECT_EQ(dialogs.requests.size(), 1u);  // the whole input is checked before the save dialog
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
    EXPECT_EQ(dialogs.unanswered, 0);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_FALSE(fileExists(dir.file("out")));
  }
}

}  // namespace
}  // namespace wendrake
