#include "roofs/roofrotate.h"

#include <gtest/gtest.h>

#include "common/enginesteps.h"
#include "support/rooffiles.h"

namespace wendrake {
namespace {

using namespace test;

const std::string kBar = "ProgressBarRotate";

std::string words(std::initializer_list<uint16_t> w, bool bigEndian) { return pixelBytes(w, bigEndian); }

class RoofRotateTest : public EngineTest {
 protected:
  // Transposes `input` (written as `name`) into `output`; the output's bytes, "" when there is none.
  std::string rotate(const std::string& input, const std::string& kind = "Roof", const std::string& name = "Roof12",
                     const std::string& output = "out") {
    answer(put(name, input), dir.file(output));
    RoofRotateAndFlip(ctx, kind);
    EXPECT_FALSE(ctx.visible(kBar));
    return fileExists(dir.file(output)) ? readFile(dir.file(output)) : "";
  }
  // Transposes `input` where the run must refuse it: only the input is answered, and no save
  // dialog may be shown for it.
  void refuse(const std::string& input) {
    dialogs.requests.clear();
    dialogs.answer(put("Roof12", input));
    RoofRotateAndFlip(ctx, "Roof");
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.unanswered, 0);
    EXPECT_FALSE(fileExists(dir.file("out")));
  }
};

TEST_F(RoofRotateTest, TurnsBoxesAndImagesOfACC2RoofFile) {
  // One roof 10..14 x 20..23: a 4 x 3 exterior image, then a 4 x 3 interior image.
  const std::string input = std::string("ROOF") + be32(1) + be32(7) + be32(8) +  //
                            be16(10) + be16(14) + be16(20) + be16(23) + be32(0) + be32(24) +
                            words({0xA100, 0xA101, 0xA102, 0xA103,  //
                                   0xA110, 0xA111, 0xA112, 0xA113,  //
                                   0xA120, 0xA121, 0xA122, 0xA123},
                                  true) +
                            words({0xB100, 0xB101, 0xB102, 0xB103,  //
                                   0xB110, 0xB111, 0xB112, 0xB113,  //
                                   0xB120, 0xB121, 0xB122, 0xB123},
                                  true);
  const std::string expected = std::string("ROOF") + be32(1) + be32(7) + be32(8) +  //
                               be16(20) + be16(23) + be16(10) + be16(14) + be32(0) + be32(24) +
                               words({0xA100, 0xA110, 0xA120,  //
                                      0xA101, 0xA111, 0xA121,  //
                                      0xA102, 0xA112, 0xA122,  //
                                      0xA103, 0xA113, 0xA123},
                                     true) +
                               words({0xB100, 0xB110, 0xB120,  //
                                      0xB101, 0xB111, 0xB121,  //
                                      0xB102, 0xB112, 0xB122,  //
                                      0xB103, 0xB113, 0xB123},
                                     true);
  EXPECT_EQ(rotate(input), expected);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(ctx.progress[kBar].maximum, 1);
}

TEST_F(RoofRotateTest, TransposingTwiceGivesTheFileBack) {
  std::vector<TestRoof> bridges = {roofAt(0, 5, 3, 5, 1, false), roofAt(40, 41, 0, 9, 2, false)};
  bridges[0].bridgeNumber = 1, bridges[1].bridgeNumber = 7;
  TestRoof shaped = roofAt(12, 20, 7, 10, 3);
  shaped.polygon = {{12, 7}, {20, 7}, {20, 10}};
  const std::string cases[] = {
      cc2RoofFile("ROOF", {roofAt(10, 14, 20, 23, 1), roofAt(0, 7, 100, 102, 2)}, 1, 2),
      cc2RoofFile("BRDG", bridges),
      cc3RoofFile({shaped, roofAt(0, 3, 0, 6, 4, false), roofAt(5, 6, 5, 6, 5)}, -1, 9),
  };
  for (const std::string& input : cases) {
    const std::string once = rotate(input, "Roof", "in", "once");
    ASSERT_NE(once, input);
    EXPECT_EQ(rotate(once, "Roof", "once", "twice"), input);
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RoofRotateTest, CC3EntriesAreReadAtTheirStride) {
  // A short-stride entry: its box is 5 x 4, its stride holds 4 words, so its image is 4 x 3.
  TestRoof narrow = roofAt(100, 105, 50, 54, 1, false);
  narrow.exterior = patterned(4, 3, 1).pixels;
  narrow.x2 = 104, narrow.y2 = 53;  // the image's own size, for storing it
  const std::string narrowImage = storedImage(narrow, narrow.exterior, false);
  // A padded entry: rows of 3 words, 6 words apart.
  TestRoof padded = roofAt(0, 3, 0, 2, 2, false);
  padded.stride = 12;
  const std::string paddedImage = storedImage(padded, padded.exterior, false);
  narrow.x2 = 105, narrow.y2 = 54;
  narrow.stride = 8;
  const uint32_t start = 16 + 2 * 132;
  const std::string input = kCC3Tag + le32(2) + le32(0) + le32(0) + cc3Entry(narrow, 1, start, 0) +
                            cc3Entry(padded, 1, start + uint32_t(narrowImage.size()), 0) + narrowImage + paddedImage;
  const std::string out = rotate(input);
  ASSERT_TRUE(dialogs.messages.empty());

  // The short-stride entry turned: box 50..54 x 100..105, image 3 wide and 4 high, stride 6.
  const std::string e1 = out.substr(16, 132);
  EXPECT_EQ(e1.substr(104), le32(6) + le32(50) + le32(100) + le32(54) + le32(105) + le32(start) + le32(0));
  EXPECT_EQ(e1.substr(8, 8), le32(50) + le32(100));  // its first vertex (100, 50)
  std::vector<uint16_t> turned;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) turned.push_back(narrow.exterior[size_t(r * 4 + c)]);
  EXPECT_EQ(out.substr(start, 24), pixelBytes(turned, false));
  // The padded entry's image is packed: 2 wide, 3 high, stride 4.
  const std::string e2 = out.substr(16 + 132, 132);
  EXPECT_EQ(e2.substr(104, 4), le32(4));
  EXPECT_EQ(e2.substr(124, 4), le32(start + 24));
  turned.clear();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) turned.push_back(padded.exterior[size_t(r * 3 + c)]);
  EXPECT_EQ(out.substr(start + 24), pixelBytes(turned, false));
}

TEST_F(RoofRotateTest, ImagesAreFoundWhereverTheOffsetsPointAndPackedAnew) {
  // Two roofs of 2 x 1 pixels (turned: 1 x 2, the same words): the first shows image Q inside and
  // out, the second P outside and R inside.
  const std::string P = words({0x1111, 0x1112}, true), Q = words({0x2221, 0x2222}, true),
                    R = words({0x3331, 0x3332}, true);
  const std::string head = std::string("ROOF") + be32(2) + be32(0) + be32(0);
  const std::string input = head + be16(0) + be16(2) + be16(0) + be16(1) + be32(4) + be32(4) +  //
                            be16(5) + be16(7) + be16(3) + be16(4) + be32(0) + be32(8) + P + Q + R;
  const std::string expected = head + be16(0) + be16(1) + be16(0) + be16(2) + be32(0) + be32(4) +  //
                               be16(3) + be16(4) + be16(5) + be16(7) + be32(8) + be32(12) + Q + Q + P + R;
  EXPECT_EQ(rotate(input), expected);
}

TEST_F(RoofRotateTest, AnImageTheFileDoesNotHoldIsWrittenAsZeros) {
  // Images one pixel wide or high keep their words when turned.
  const TestRoof r2 = roofAt(0, 3, 0, 1, 2), r3 = roofAt(9, 10, 9, 11, 3);
  std::string input = cc2RoofFile("ROOF", {roofAt(0, 2, 0, 3, 1), r2, r3});
  // The second roof's interior image lies past the end of the file.
  input.replace(16 + 16 + 12, 4, be32(5000));
  const std::string out = rotate(input);
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{
                                  "Roof interior graphics #1 was not read completely into RAM. Filled with zero bytes.",
                                  "input file \"" + dir.file("Roof12") + "\" ends early: 1 of its 6 roof images."}));
  // Packed: 12 + 12 bytes for the first roof, 6 + 6 for the second, 4 + 4 for the third.
  const size_t images = 16 + 3 * 16;
  ASSERT_EQ(out.size(), images + 44);
  EXPECT_EQ(out.substr(16 + 16 + 8, 8), be32(24) + be32(30));
  EXPECT_EQ(out.substr(images + 24, 12), pixelBytes(r2.exterior, true) + std::string(6, '\0'));
  EXPECT_EQ(out.substr(images + 36), pixelBytes(r3.exterior, true) + pixelBytes(r3.interior, true));
}

// A cut input never replaces a file: transposed over an existing file (the input itself, say), that
// file stays as it was, and the message says so.
TEST_F(RoofRotateTest, ACutInputLeavesAnExistingOutputAsItWas) {
  std::string input = cc2RoofFile("ROOF", {roofAt(0, 2, 0, 3, 1), roofAt(5, 8, 0, 1, 2)});
  input.resize(input.size() - 1);
  writeFile(dir.file("out"), "old");
  rotate(input);
  EXPECT_EQ(readFile(dir.file("out")), "old");
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{
                                  "Roof interior graphics #1 was not read completely into RAM. Filled with zero bytes.",
                                  "input file \"" + dir.file("Roof12") +
                                      "\" ends early: 1 of its 4 roof images. The existing file \"" + dir.file("out") +
                                      "\" was kept "
                                      "unchanged."}));
  dialogs.messages.clear();
  answer(dir.file("Roof12"), dir.file("Roof12"));
  RoofRotateAndFlip(ctx, "Roof");
  EXPECT_EQ(readFile(dir.file("Roof12")), input);
  EXPECT_EQ(dialogs.messages.back(), "input file \"" + dir.file("Roof12") +
                                         "\" ends early: 1 of its 4 roof images. The existing file \"" +
                                         dir.file("Roof12") + "\" was kept unchanged.");
  EXPECT_EQ(FileItem(dir.path()).count(), 2);
}

// The zeros written for missing images stay within the input's size (a mebibyte at least): 300
// entries each naming two images of 2,400 bytes past the end of a 4,816-byte file would take
// 1,440,000 bytes of zeros.
TEST_F(RoofRotateTest, ZerosForMissingImagesStayWithinTheInputsSize) {
  std::string input = std::string("ROOF") + be32(300) + be32(0) + be32(0);
  for (int i = 0; i < 300; ++i) input += be16(0) + be16(40) + be16(0) + be16(30) + be32(0) + be32(2400);
  refuse(input);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{zeroBudgetMessage(FileItem(dir.file("Roof12")))});
}

// A turned entry's stride is twice its new width, the stored image's height, also where the image
// has no columns.
TEST_F(RoofRotateTest, TheTurnedStrideOfAnImageWithoutColumns) {
  struct Case {
    const char* what;
    TestRoof box;
    uint32_t stride;
    uint32_t turned;
  };
  const Case cases[] = {
      {"a box of no width", TestRoof{5, 5, 0, 1}, 0, 2},
      {"a stride of one byte: a short-stride entry of no columns", TestRoof{5, 6, 0, 3}, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestRoof box = c.box;
    box.stride = int32_t(c.stride);
    const std::string out = rotate(kCC3Tag + le32(1) + le32(0) + le32(0) + cc3Entry(box, 1, 148, 0));
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(out.size(), 148u);
    EXPECT_EQ(out.substr(120, 4), le32(c.turned));
  }
  // A box of negative width whose height counts billions of rows: no image, nothing to turn, and a
  // turned stride that no Int32 holds is written as the nearest one, never wrapped.
  TestRoof none{100, 0, -2000000000, 2000000000};
  const std::string out = rotate(kCC3Tag + le32(1) + le32(0) + le32(0) + cc3Entry(none, 1, 148, 0));
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(out.size(), 148u);
  EXPECT_EQ(out.substr(16 + 104, 24), le32(0x7FFFFFFFu) + le32(uint32_t(-2000000000)) + le32(100) +
                                          le32(2000000000) + le32(0) + le32(148));
}

// A file the roof transposition's fuzz target found: entry 0 has a box of no width whose height is
// -2^30 and a stride below 0, a short-stride entry whose stored image is one row less high still.
// Its turned stride, twice that height, is no Int32: taken as 0, it left the output an entry whose
// box is its image, and transposed twice that entry came back with the stride -2^31. The nearest
// Int32 keeps what the stride tells, so the output's entries turn back into themselves.
TEST_F(RoofRotateTest, TheOutputOfAFuzzFindingTransposedTwiceIsItself) {
  const std::string input = readFile(WENDRAKE_SOURCE_DIR "/fuzz/cases/roof-transposed-twice.bin");
  ASSERT_EQ(input.size(), 326u);
  const std::string once = rotate(input, "Roof", "in", "once");
  ASSERT_FALSE(once.empty());
  EXPECT_EQ(once.substr(16 + 104, 4), le32(0x80000000u));  // entry 0's stride
  const std::string twice = rotate(once, "Roof", "once", "twice");
  EXPECT_EQ(rotate(twice, "Roof", "twice", "thrice"), once);
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
}

TEST_F(RoofRotateTest, RefusesBeforeWritingAnything) {
  std::vector<TestRoof> most(2000, roofAt(0, 1, 0, 1, 1));
  // Rows of 3 words in a box 5 wide: turned, the entry would claim rows of 4.
  TestRoof tooShort = roofAt(0, 5, 0, 4, 1, false);
  tooShort.stride = 6;
  std::string hugeImage = cc2RoofFile("ROOF", {roofAt(0, 1, 0, 1, 1), roofAt(0, 100, 0, 100, 2)});
  hugeImage.resize(16 + 32 + 4);
  struct Case {
    const char* what;
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      {"empty", "", "Empty input file: Roof12"},
      {"foreign tag", std::string("MAPI") + be32(1), "No roof file header found: MAPI"},
      {"the empty roof file", kCC3Tag + std::string(12, '\0') + std::string(16, '\xCD'),
       "No roof entries in file. No output file created."},
      {"ends before its count", "ROOF", "No roof entries in file. No output file created."},
      {"2001 entries", std::string("BRDG") + be32(2001),
       "Operation stopped, we can handle only 2000 entries, but there have been 2001 entries found."},
      {"directory cut short", cc2RoofFile("ROOF", {roofAt(0, 1, 0, 1, 1), roofAt(0, 1, 0, 1, 2)}).substr(0, 40),
       "Roof directory cut short, no output file created: " + dir.file("Roof12")},
      {"rows more than a word shorter than the box", cc3RoofFile({roofAt(0, 2, 0, 2, 2), tooShort}),
       "Roof graphics #1: box and stride do not match. No output file created."},
      {"an image larger than the file", hugeImage,
       "Roof graphics #1 is larger than its whole file. No output file created."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    refuse(c.input);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
  }
  dialogs.messages.clear();
  EXPECT_EQ(rotate(cc2RoofFile("ROOF", most)), cc2RoofFile("ROOF", most));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RoofRotateTest, DialogsAndSuggestedNames) {
  const std::string file = cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1)});
  rotate(file, "CC2-Bridge", "Bridg3");
  expectDialog(0, DialogKind::OpenFile, "Select CC2-Bridge-File for rotating",
               "select a CC-CC2-Bridge file for rotating.");
  expectDialog(1, DialogKind::SaveFile, "Set Name for resulting CC2-Bridge-File",
               "enter name for the new file from rotating.");
  EXPECT_EQ(request(1).folder, dir.path());
  const std::pair<const char*, const char*> names[] = {{"Roof12", "Roof12ROTATED"},
                                                       {"Map1.rfm", "Map1ROTATED.rfm"},
                                                       {"Map1.RFM", "Map1ROTATED.rfm"},
                                                       {".rfm", ".rfmROTATED"}};
  for (auto [input, suggested] : names) {
    dialogs.requests.clear();
    rotate(file, "Roof", input);
    EXPECT_EQ(request(0).title, "Select Roof-File for rotating");
    EXPECT_EQ(request(1).suggestedName, suggested);
  }
}

}  // namespace
}  // namespace wendrake
