/*
 * Drives BGMapConvertShrink through scripted open and save dialogs and checks the bytes it writes,
 * the messages it shows and its progress bar. Each test writes an input with put, queues the
 * dialog answers, runs the step with an input kind, an output format and four inclusive edges,
 * then reads the output or the recorded dialogs. Expected files come from bgmBytes and pixelBytes,
 * where true gives the CC2 byte order and false the CC3+ one; crop cuts expected pictures out of
 * patterned ones.
 */
#include "mapimages/bgmapconvert.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/enginesteps.h"
#include "support/bgmfiles.h"
#include "platform/io/macinfo.h"

namespace wendrake {
namespace {

using namespace test;

class BGMapConvert : public EngineTest {
 protected:
  // A CC3+ background map of width x height black pixels, as a sparse file.
  std::string putBlankPicture(const std::string& name, int32_t width, int32_t height) {
    // Writes only the 16-byte header: the tag, the pixel byte count width x height x 2, then the
    // width and the height, shaped like the CC3+ headers built below.
    const std::string path = put(name, "MAPI" + le32(uint32_t(width * height * 2)) + le32(width) + le32(height));
    // Extending the file pads the pixel area with zero bytes; the size is taken in 64 bits, and
    // for the 2280 x 2280 maps below it is 16 + 10,396,800 bytes.
    std::filesystem::resize_file(path, 16 + uint64_t(width) * uint64_t(height) * 2);
    return path;
  }
  void run(int32_t inKind, int32_t outFormat, Edges e) {
    BGMapConvertShrink(ctx, inKind, outFormat, e.left, e.right, e.top, e.bottom);
  }
  // Converts `input` (written as "in") into "out" and returns the output's bytes.
  std::string convert(const std::string& input, int32_t inKind, int32_t outFormat, Edges e) {
    // The input path answers the open dialog and "out" the save dialog, in the order the step asks
    // for them.
    answer(put("in", input), dir.file("out"));
    run(inKind, outFormat, e);
    // The streamed front() is evaluated only when the expectation fails, so an empty vector is
    // never read.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
    return readFile(dir.file("out"));
  }
};

// Edges are inclusive, so left 40 and right 79 give a width of 40.
Picture crop(const Picture& p, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  Picture c{right - left + 1, bottom - top + 1, {}};
  for (int32_t y = top; y <= bottom; ++y)
    for (int32_t x = left; x <= right; ++x) c.pixels.push_back(p.at(x, y));
  return c;
}

TEST_F(BGMapConvert, TwoByThreeInBothDirections) {
  const Picture p{2, 3, {0x0102, 0x0304, 0x8506, 0x7FFF, 0x0000, 0xA5C3}};
  const std::string cc2Head = "MAPI" + std::string("\0\x02\0\0", 4) + be32(2) + be32(3);
  const std::string cc3Head = "MAPI" + le32(12) + le32(2) + le32(3);
  const std::string cc2 = cc2Head + pixelBytes(p.pixels, true);
  const std::string cc3 = cc3Head + pixelBytes(p.pixels, false);
  // Pins pixelBytes' order: true writes 0x0102 as 01 02 and false as 02 01, so the cases below
  // check a byte swap per pixel.
  ASSERT_EQ(cc2.substr(16, 4), std::string("\x01\x02\x03\x04"));
  ASSERT_EQ(cc3.substr(16, 4), std::string("\x02\x01\x04\x03"));
  struct Case {
    const char* what;
    const std::string& input;
    int32_t inKind, outFormat;
    const std::string& output;
    const char* macType;
    const char* creator;
  };
  // Input kind -1 accepts either form, as the CC2 and CC3+ inputs show; output format -1 keeps the
  // input's form, 2 writes CC2 and 3 writes CC3+. The expected Mac type and creator follow the
  // output's form.
  const Case cases[] = {
      {"CC3+ to CC2, Single Actions", cc3, 3, 2, cc2, "MAPI", "ZIVO"},
      {"CC2 to CC3+", cc2, -1, 3, cc3, "CC5M", "Q7TZ"},
      {"CC2 kept", cc2, -1, -1, cc2, "MAPI", "ZIVO"},
      {"CC3+ kept", cc3, -1, -1, cc3, "CC5M", "Q7TZ"},
      {"CC2 to CC2", cc2, -1, 2, cc2, "MAPI", "ZIVO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(convert(c.input, c.inKind, c.outFormat, kWhole), c.output);
    MacInfo info = readMacInfo(dir.file("out"));
    if (info.type.empty()) continue;  // no extended attributes here
    EXPECT_EQ(info.type, c.macType);
    EXPECT_EQ(info.creator, c.creator);
  }
}

TEST_F(BGMapConvert, CropsToTheRangeOpenEdgesTakingThePicturesOwn) {
  const Picture p = patterned(120, 80);
  struct Case {
    Edges edges;
    Picture expected;
  };
  // -1 is an open edge: in the second case, left 0, right 79, top 0 and an open bottom on the 120
  // x 80 picture give rows 0..79; in the last, an open right and top give the single pixel (119,
  // 0).
  const Case cases[] = {
      {{40, 79, 40, 79}, crop(p, 40, 79, 40, 79)},
      {{-1, 79, 0, -1}, crop(p, 0, 79, 0, 79)},
      {{0, 119, 79, 79}, crop(p, 0, 119, 79, 79)},
      {{119, -1, -1, 0}, crop(p, 119, 119, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edges.left << "," << c.edges.right << "," << c.edges.top << ","
                                    << c.edges.bottom);
    EXPECT_EQ(convert(bgmBytes(p, false), -1, -1, c.edges), bgmBytes(c.expected, false));
    EXPECT_EQ(convert(bgmBytes(p, false), -1, 2, c.edges), bgmBytes(c.expected, true));
  }
}

TEST_F(BGMapConvert, ProgressRunsOverTheInputRows) {
  // A 3 x 5 map cut to column 1, rows 1 to 2, still steps the bar over all five input rows.
  convert(bgmBytes(patterned(3, 5), true), -1, 3, {1, 1, 1, 2});
  const auto& bar = ctx.progress["ProgressBarShrink"];
  // The maximum is the input's row count and the last value the index of its last row, 4; the bar
  // was shown, then hidden.
  EXPECT_EQ(bar.maximum, 5);
  EXPECT_EQ(bar.value, 4);
  EXPECT_EQ(bar.updates, 6);  // 0 when shown, then one per row
  EXPECT_EQ(ctx.refreshes, 5);
  EXPECT_TRUE(ctx.visibility.count("ProgressBarShrink"));
  EXPECT_FALSE(ctx.visible("ProgressBarShrink"));
}

TEST_F(BGMapConvert, RefusedInputsLeaveNoFile) {
  const Picture p = patterned(120, 80);
  const std::string good = bgmBytes(p, false);
  const std::string outside = "selected area lies outside the background graphics (120 x 80 pixels).";
  const std::string tooShort =
      "input file \"" + dir.file("in") + "\" too short for the width and height in its header.";
  struct Case {
    const char* what;
    std::string bytes;
    Edges edges;
    std::string message;
  };
  // Eight bytes already give the too-short message rather than the header one. The 16 x 16 CC3+
  // map's size field le32(512) has the bytes 00 02 00 00, the same as the CC2 header's bytes 4-7,
  // so it is read as CC2 and asks for more bytes than it holds. Right 120 on a 120-wide picture is
  // past its last column, 119.
  const Case cases[] = {
      {"empty", "", kWhole, "empty input file."},
      {"overview map", std::string(4, '\0') + be32(12) + be32(2) + be32(3) + std::string(12, 'x'), kWhole,
       "no valid background graphics file found (MAPI header missing)."},
      {"tag in lower case", "mapi" + good.substr(4), kWhole,
       "no valid background graphics file found (MAPI header missing)."},
      {"only the tag", "MAPI", kWhole, "unexpected end of header."},
      {"ends after bytes 4-7", "MAPI" + le32(0), kWhole, tooShort},
      {"one pixel byte missing", good.substr(0, good.size() - 1), kWhole, tooShort},
      {"256 pixels in the CC3+ form", bgmBytes(patterned(16, 16), false), kWhole, tooShort},
      {"right edge past the picture", good, {0, 120, 0, 79}, outside},
      {"bottom edge past the picture", good, {0, 119, 40, 80}, outside},
      {"left after right", good, {80, 40, 0, 79}, outside},
      {"open right edge left of the left one", good, {200, -1, 0, 79}, outside},
      {"edge below -1", good, {-2, 79, 0, 79}, outside},
      {"empty picture", "MAPI" + le32(0) + le32(0) + le32(0), kWhole,
       "selected area lies outside the background graphics (0 x 0 pixels)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    dialogs.requests.clear();
    dialogs.answer(put("in", c.bytes));
    run(-1, 2, c.edges);
    // The input is examined before the output is asked for: no save dialog for a refused one.
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_FALSE(fileExists(dir.file("out")));
    EXPECT_FALSE(ctx.visibility.count("ProgressBarShrink"));
  }
  EXPECT_EQ(FileItem(dir.path()).count(), 1);  // no temporary file left behind either
}

TEST_F(BGMapConvert, DialogTextsAndSuggestedNames) {
  struct Case {
    const char* input;
    int32_t inKind, outFormat;
    Edges edges;
    const char* openTitle;
    const char* openPrompt;
    const char* saveTitle;
    const char* savePrompt;
    const char* suggested;
  };
  const char* shrinkTitle = "Select Background-Graphics-File for shrinking";
  const char* shrinkPrompt = "select a CC2-CC5-background-graphics file for shrinking.";
  const char* shrinkSave = "enter name for the new file from shrinking.";
  // A size in a suggested name is the selected span in 120-pixel units: 0..2279 gives 2280 / 120 =
  // 19 each way, and columns 120..359 by rows 0..119 give 2 x 1. A CC2 output is prefixed with
  // BGMap000-.
  const Case cases[] = {
      {"BGMap012", -1, -1, {0, 2279, 0, 2279}, shrinkTitle, shrinkPrompt, "Set Name for resulting Background-File",
       shrinkSave, "BGMap012-19x19"},
      {"BGMap012", -1, 2, {0, 2279, 0, 2279}, shrinkTitle, shrinkPrompt,
       "Set Name for resulting CC2-Background-File", shrinkSave, "BGMap000-BGMap012-19x19"},
      {"field.bgm", -1, 3, {120, 359, 0, 119}, shrinkTitle, shrinkPrompt,
       "Set Name for resulting CC3-Background-File", shrinkSave, "field-2x1.bgm"},
      {"field.bgm", 3, 2, kWhole, "Select Background-Graphics-File for converting into CC2-format",
       "select a CC3/CC5-background-graphics file for converting into CC2-format.",
       "Set Name for resulting CC2-Background-File", "enter name for the new file from converting into CC2-format.",
       "BGMap000-fieldNEW.bgm"},
      // A whole map with the output form kept is "shrinking"; one open edge gives "NEW".
      {"Map.BGM", 2, -1, kWhole, shrinkTitle, "select a CC2-background-graphics file for shrinking.",
       "Set Name for resulting Background-File", shrinkSave, "MapNEW.bgm"},
      {".bgm", -1, 3, {0, 39, -1, 39}, shrinkTitle, shrinkPrompt, "Set Name for resulting CC3-Background-File",
       shrinkSave, ".bgmNEW.bgm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suggested);
    dialogs.requests.clear();
    // Each input is a 2280 x 2280 blank map, so all edges above lie inside it.
    dialogs.answer(putBlankPicture(c.input, 2280, 2280));
    dialogs.cancel();
    run(c.inKind, c.outFormat, c.edges);
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].kind, DialogKind::OpenFile);
    EXPECT_EQ(request(0).title, c.openTitle);
    EXPECT_EQ(request(0).prompt, c.openPrompt);
    EXPECT_EQ(request(0).actionCaption, "Select");
    EXPECT_EQ(request(0).filter, "special/any");
    EXPECT_EQ(dialogs.requests[1].kind, DialogKind::SaveFile);
    EXPECT_EQ(request(1).title, c.saveTitle);
    EXPECT_EQ(request(1).prompt, c.savePrompt);
    EXPECT_EQ(request(1).actionCaption, "Save");
    EXPECT_EQ(request(1).filter, "special/any");
    EXPECT_EQ(request(1).suggestedName, c.suggested);
    EXPECT_EQ(request(1).folder, dir.path());  // beside its input
  }
  EXPECT_TRUE(dialogs.messages.empty());  // a cancelled save dialog ends without a word
}

TEST_F(BGMapConvert, UnusableOpenChoicesAreNamed) {
  const std::string folder = dir.file("folder");
  std::filesystem::create_directory(folder);
  // A cancelled open dialog, a missing path and a folder each end the run before any save dialog;
  // only the last two give a message.
  dialogs.cancel();
  run(-1, 2, kWhole);
  dialogs.answer(dir.file("missing"));
  run(-1, 2, kWhole);
  dialogs.answer(folder);
  run(-1, 2, kWhole);
  EXPECT_EQ(dialogs.requests.size(), 3u);  // no save dialog after any of them
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{
                                  cannotReadMessage(FileItem(dir.file("missing")), FileProblem::Missing),
                                  cannotReadMessage(FileItem(folder), FileProblem::Folder)}));
}

TEST_F(BGMapConvert, ReplacesAnExistingFileAndMayOverwriteItsOwnInput) {
  const Picture p = patterned(40, 40);
  put("out", "old contents");
  EXPECT_EQ(convert(bgmBytes(p, false), 3, 2, kWhole), bgmBytes(p, true));

  // The input is read to its end before the output takes its name.
  const std::string in = put("self", bgmBytes(p, true));
  answer(in, in);
  // Keeping rows 0..19 of 40 writes 16 + 40 x 20 x 2 = 1616 bytes over the 3216-byte input it was
  // read from.
  run(-1, 3, {0, 39, 0, 19});
  EXPECT_EQ(readFile(in), bgmBytes(crop(p, 0, 39, 0, 19), false));
}

TEST_F(BGMapConvert, OutputThatCannotBeCreatedIsReported) {
  // The save path runs through folders that do not exist, so creating the output fails and is
  // reported as Missing.
  answer(put("in", bgmBytes(patterned(4, 4), true)), dir.file("no/such/folder/out"));
  run(-1, 3, kWhole);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotCreateMessage(FileItem(dir.file("no/such/folder/out")),
                                                                          FileProblem::Missing)});
}

TEST_F(BGMapConvert, LargePictureToCC2IsAStraightSwapOfThePixelArea) {
  const std::string input = bgmBytes(patterned(4000, 4000, 7), false);
  // The CC2 header is built by hand, the CC3+ pixel area copied, then each two-byte pixel swapped;
  // 4000 x 4000 x 2 = 32,000,000 bytes follow the header.
  std::string expected = "MAPI" + std::string("\0\x02\0\0", 4) + be32(4000) + be32(4000) + input.substr(16);
  for (size_t i = 16; i + 1 < expected.size(); i += 2) std::swap(expected[i], expected[i + 1]);
  const std::string output = convert(input, 3, 2, kWhole);
  ASSERT_EQ(output.size(), expected.size());
  EXPECT_TRUE(output == expected);  // not EXPECT_EQ: a mismatch would print 32 MB
}

}  // namespace
}  // namespace wendrake
