#include "roofs/roofconvertshrink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "common/enginesteps.h"
#include "platform/io/macinfo.h"
#include "roofs/backgroundfill.h"
#include "support/rooffiles.h"

namespace wendrake {
namespace {

using namespace test;

constexpr uint16_t kClear = 0x7FFF;
const std::string kStatus = "StaticTextErrorMsg";
const std::string kBar = "ProgressBarShrink";

// What the crop must make of a roof, worked out here on its own: the box cut to the inclusive
// bounds and moved to the new origin, the images cut to the same part.
TestRoof clip(const TestRoof& r, Edges e) {
  int32_t l = e.left == -1 ? 0 : e.left, rt = e.right == -1 ? 120000 : e.right;
  int32_t t = e.top == -1 ? 0 : e.top, b = e.bottom == -1 ? 120000 : e.bottom;
  int32_t x1 = std::max(r.x1, l), x2 = std::min(r.x2, rt + 1), y1 = std::max(r.y1, t), y2 = std::min(r.y2, b + 1);
  TestRoof c{x1 - l, x2 - l, y1 - t, y2 - t, {}, {}, {}, 0, r.bridgeNumber};
  for (int32_t y = y1; y < y2; ++y)
    for (int32_t x = x1; x < x2; ++x) {
      size_t i = size_t((y - r.y1) * r.width() + (x - r.x1));
      c.exterior.push_back(r.exterior[i]);
      if (!r.interior.empty()) c.interior.push_back(r.interior[i]);
    }
  return c;
}

// The roof with its transparent pixels taken from the backgrounds at their map positions.
TestRoof filled(TestRoof r, const Picture& exterior, const Picture& interior) {
  auto fill = [&](std::vector<uint16_t>& words, const Picture& bg) {
    if (words.empty()) return;
    for (int32_t y = 0; y < r.height(); ++y)
      for (int32_t x = 0; x < r.width(); ++x) {
        uint16_t& w = words[size_t(y * r.width() + x)];
        if (w == kClear) w = bg.at(r.x1 + x, r.y1 + y);
      }
  };
  fill(r.exterior, exterior);
  fill(r.interior, interior);
  return r;
}

// A roof whose images are transparent around a diamond, as later games' roofs are.
TestRoof diamondRoof(int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint32_t seed) {
  TestRoof r = roofAt(x1, x2, y1, y2, seed);
  const int32_t w = r.width(), h = r.height();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (std::abs(2 * x - w + 1) * h + std::abs(2 * y - h + 1) * w > w * h) {
        r.exterior[size_t(y * w + x)] = kClear;
        r.interior[size_t(y * w + x)] = kClear;
      }
  r.polygon = {{x1 + w / 2, y1}, {x2, y1 + h / 2}, {x1 + w / 2, y2}, {x1, y1 + h / 2}};
  return r;
}

int32_t le32At(const std::string& s, size_t at) {
  return int32_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 | uint32_t(uint8_t(s[at + 3])) << 24);
}
int32_t be32At(const std::string& s, size_t at) {
  return int32_t(uint32_t(uint8_t(s[at])) << 24 | uint8_t(s[at + 1]) << 16 | uint8_t(s[at + 2]) << 8 | uint8_t(s[at + 3]));
}

class RoofConvertShrinkTest : public EngineTest {
 protected:
  void run(const std::string& kind, int32_t outFormat, Edges e) {
    RoofConvertShrink(ctx, kind, -1, outFormat, e.left, e.right, e.top, e.bottom);
  }
  // Crops `input` (written as `name`) into "out" and returns the output's bytes ("" when none).
  std::string crop(const std::string& input, int32_t outFormat, Edges e, const std::string& kind = "ROOF",
                   const std::string& name = "map.rfm") {
    answer(put(name, input), dir.file("out"));
    run(kind, outFormat, e);
    return fileExists(dir.file("out")) ? readFile(dir.file("out")) : "";
  }
  // Crops `input` where the run must refuse it: only the input is answered, and no save dialog
  // may be shown for it.
  void refuse(const std::string& input, int32_t outFormat, Edges e, const std::string& name = "map.rfm") {
    dialogs.requests.clear();
    dialogs.answer(put(name, input));
    run("ROOF", outFormat, e);
    for (const DialogRecord& r : dialogs.requests) EXPECT_NE(r.kind, DialogKind::SaveFile);
    EXPECT_EQ(dialogs.unanswered, 0);
  }
  void expectNoMessages() { EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front(); }
  void expectKind(const char* macType) {
    MacInfo info = readMacInfo(dir.file("out"));
    if (!info.type.empty()) {  // where extended attributes exist
      EXPECT_EQ(info.type, macType);
    }
  }

  Picture ground = patterned(400, 200, 7);
  Picture inside = patterned(400, 200, 8);
};

TEST_F(RoofConvertShrinkTest, KeptRoofsAndTheirNewBoxes) {
  struct Case {
    const char* what;
    roof::CropBounds bounds;
    int32_t x1, x2, y1, y2;
    bool kept, whole;
    roof::NewBox box;
  };
  const Case cases[] = {
      {"first column exactly right: dropped", {0, 119, 0, 119}, 119, 130, 10, 20, false, false, {}},
      {"first column right - 1: kept", {0, 119, 0, 119}, 118, 130, 10, 20, true, false, {118, 120, 10, 20}},
      {"x2 equal to left: dropped", {40, 119, 0, 79}, 20, 40, 10, 20, false, false, {}},
      {"x2 = left + 1: one column inside", {40, 119, 0, 79}, 20, 41, 10, 20, true, false, {0, 1, 10, 20}},
      {"first row exactly bottom: dropped", {0, 119, 0, 79}, 10, 20, 79, 90, false, false, {}},
      {"the crop example", {40, 119, 0, 79}, 100, 150, 10, 30, true, false, {60, 80, 10, 30}},
      {"inside: whole, shifted", {40, 119, 40, 119}, 50, 60, 45, 55, true, true, {10, 20, 5, 15}},
      {"ending at right + 1: clipped, nothing cut", {40, 119, 40, 119}, 100, 120, 45, 55, true, false, {60, 80, 5, 15}},
      {"ending at bottom + 1: clipped", {40, 119, 40, 119}, 50, 60, 100, 120, true, false, {10, 20, 60, 80}},
      {"starting above the top", {0, 119, 40, 119}, 50, 60, 30, 50, true, false, {50, 60, 0, 10}},
      {"no limit", roof::cropBounds(-1, -1, -1, -1), 5, 9000, 0, 7, true, true, {5, 9000, 0, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    roof::Entry e;
    e.x1 = c.x1, e.x2 = c.x2, e.y1 = c.y1, e.y2 = c.y2;
    ASSERT_EQ(roof::isKept(e, c.bounds), c.kept);
    if (!c.kept) continue;
    EXPECT_EQ(roof::isWhole(e, c.bounds), c.whole);
    roof::NewBox n = roof::newBox(e, c.bounds);
    EXPECT_EQ((std::array{n.x1, n.x2, n.y1, n.y2}), (std::array{c.box.x1, c.box.x2, c.box.y1, c.box.y2}));
  }
  const roof::CropBounds b = roof::cropBounds(-1, -1, -1, -1);
  EXPECT_EQ((std::array{b.left, b.right, b.top, b.bottom}), (std::array{0, 120000, 0, 120000}));
  const roof::CropBounds other = roof::cropBounds(-2, 5, -1, 7);  // only -1 means no limit
  EXPECT_EQ((std::array{other.left, other.right, other.top, other.bottom}), (std::array{-2, 5, 0, 7}));
}

TEST_F(RoofConvertShrinkTest, WholeFilesAcrossTheForms) {
  const std::vector<TestRoof> roofs = {roofAt(0, 6, 0, 4, 1), roofAt(30, 33, 10, 17, 2), roofAt(10, 11, 5, 6, 3)};
  std::vector<TestRoof> bridges = roofs;
  for (size_t i = 0; i < bridges.size(); ++i) {
    bridges[i].interior.clear();
    bridges[i].bridgeNumber = int32_t(i + 1);
  }
  std::vector<TestRoof> withHoles = {diamondRoof(0, 6, 0, 4, 4), roofAt(20, 24, 8, 12, 5, false)};
  struct Case {
    const char* what;
    std::string input;
    std::string kind;
    int32_t outFormat;
    std::string output;
    const char* macType;
  };
  const Case cases[] = {
      {"CC2 roof kept", cc2RoofFile("ROOF", roofs, 5, 6), "ROOF", -1, cc2RoofFile("ROOF", roofs, 5, 6), "ROOF"},
      {"CC2 roof to CC2", cc2RoofFile("ROOF", roofs, 5, 6), "rfm", 2, cc2RoofFile("ROOF", roofs, 5, 6), "ROOF"},
      {"CC2 roof to CC3+", cc2RoofFile("ROOF", roofs, 5, 6), "ROOF", 3, cc3RoofFile(roofs, 5, 6), "CC5R"},
      {"CC2 bridge kept", cc2RoofFile("BRDG", bridges), "BRDG", -1, cc2RoofFile("BRDG", bridges), "BRDG"},
      // A bridge file through the roof button with a CC3+ output: a CC3+ roof file of one-image
      // entries, each keeping its bridge image number as its interior offset.
      {"CC2 bridge to CC3+", cc2RoofFile("BRDG", bridges), "ROOF", 3, "", "CC5R"},
      // Whole CC3+ roofs kept in the CC3+ form keep their transparent pixels: no background needed.
      {"CC3+ kept", cc3RoofFile(withHoles, 1, 2), "ROOF", -1, cc3RoofFile(withHoles, 1, 2), "CC5R"},
      {"CC3+ bridge wording", cc3RoofFile(withHoles, 1, 2), "BRDG", -1, cc3RoofFile(withHoles, 1, 2), "CC5R"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.requests.clear();
    std::string out = crop(c.input, c.outFormat, kWhole, c.kind);
    expectNoMessages();
    EXPECT_EQ(dialogs.requests.size(), 2u);  // no background asked for
    expectKind(c.macType);
    if (!c.output.empty()) {
      EXPECT_EQ(out, c.output);
      continue;
    }
    std::string expected = cc3RoofFile(bridges);
    for (size_t i = 0; i < bridges.size(); ++i) {
      size_t entry = 16 + 132 * i;
      EXPECT_EQ(le32At(out, entry), 1);            // image count
      EXPECT_EQ(le32At(out, entry + 128), int32_t(i + 1));  // bridge image number
      expected.replace(entry + 128, 4, le32(uint32_t(i + 1)));
    }
    EXPECT_EQ(out, expected);
  }
}

TEST_F(RoofConvertShrinkTest, OffsetsPlaceThePackedImages) {
  // CC3+ output, image counts 2, 1, 2 and image sizes 800, 200, 400.
  std::vector<TestRoof> roofs = {roofAt(0, 20, 0, 20, 1), roofAt(50, 60, 0, 10, 2, false), roofAt(80, 100, 0, 10, 3)};
  std::string out = crop(cc3RoofFile(roofs), -1, kWhole);
  ASSERT_EQ(out.size(), 2612u + 400);
  const int32_t offsets[3][2] = {{412, 1212}, {2012, 2212}, {2212, 2612}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(le32At(out, 16 + 132 * i + 124), offsets[i][0]);
    EXPECT_EQ(le32At(out, 16 + 132 * i + 128), offsets[i][1]);
  }
  EXPECT_EQ(out.substr(2612), pixelBytes(roofs[2].interior, false));

  // A CC2 bridge file with image sizes 300 and 500 and image numbers 1 and 2: offsets (0, 1) and
  // (300, 2), counted from the image area at byte 48. A crop that drops the first keeps number 2.
  TestRoof a = roofAt(0, 15, 0, 10, 4, false), b = roofAt(200, 225, 100, 110, 5, false);
  a.bridgeNumber = 1;
  b.bridgeNumber = 2;
  out = crop(cc2RoofFile("BRDG", {a, b}), 2, kWhole, "BRDG");
  EXPECT_EQ(out.substr(0, 8), "BRDG" + be32(2));
  EXPECT_EQ(out.substr(24, 8) + out.substr(40, 8), be32(0) + be32(1) + be32(300) + be32(2));
  EXPECT_EQ(out.size(), 48u + 800);
  out = crop(cc2RoofFile("BRDG", {a, b}), 2, {120, 399, 40, 199}, "BRDG");
  b.bridgeNumber = 2;
  EXPECT_EQ(out, cc2RoofFile("BRDG", {clip(b, {120, 399, 40, 199})}));
  expectNoMessages();
}

TEST_F(RoofConvertShrinkTest, ClippedRoofsKeepTheirPartInBounds) {
  // Crop 40..119 x 0..79: the CC2 roof 100..150 x 10..30 is read as 20 rows of 50 words, of which
  // columns 100 to 119 are written: two images of 800 bytes at the new box 60..80 x 10..30.
  const Edges e{40, 119, 0, 79};
  TestRoof r = roofAt(100, 150, 10, 30, 1);
  TestRoof above = roofAt(45, 50, 0, 10, 2);  // above the top bound once it moves down
  TestRoof dropped = roofAt(0, 40, 0, 10, 3);
  std::string out = crop(cc2RoofFile("ROOF", {dropped, r, above}, 3, 4), -1, e);
  expectNoMessages();
  ASSERT_EQ(out.size(), 16u + 32 + 1600 + 200);
  EXPECT_EQ(out.substr(16, 8), be16(60) + be16(80) + be16(10) + be16(30));
  EXPECT_EQ(out, cc2RoofFile("ROOF", {clip(r, e), clip(above, e)}, 3, 4));

  const Edges lower{0, 399, 5, 199};
  out = crop(cc2RoofFile("ROOF", {r, above}), 3, lower);
  EXPECT_EQ(out, cc3RoofFile({clip(r, lower), clip(above, lower)}));
  EXPECT_EQ(le32At(out, 16 + 132 + 108 + 4), 0);  // the roof that began above the top: y1' 0
  EXPECT_EQ(dialogs.requests.size(), 4u);          // a CC2 input is never filled
}

TEST_F(RoofConvertShrinkTest, CC3RoofsAreFilledWhereTheyChangeFormOrAreCut) {
  put("map.bgm", bgmBytes(ground, false));
  TestRoof r = diamondRoof(100, 120, 40, 60, 1);
  TestRoof one = diamondRoof(150, 160, 50, 56, 2);
  one.interior.clear();
  r.exterior[0] = 0xFFFF;  // only 0x7FFF is replaced
  const std::string input = cc3RoofFile({r, one});

  // To the CC2 form, uncropped: both roofs whole, the background lookup once.
  std::string out = crop(input, 2, kWhole);
  expectNoMessages();
  TestRoof expectedOne = filled(one, ground, ground);
  expectedOne.interior = expectedOne.exterior;  // stands in for the entry's missing interior image
  std::string expected = cc2RoofFile("ROOF", {filled(r, ground, ground), expectedOne});
  // A roof with one image gets no interior image: its interior offset points at its exterior one.
  expected.replace(16 + 16 + 12, 4, be32(1600));
  expected.resize(expected.size() - 120);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(be32At(out, 32 + 8), be32At(out, 32 + 12));

  // Cut while staying in the CC3+ form: the cut roof is filled at its input map position and gets
  // its new box as its polygon; the whole one keeps its transparent pixels and its polygon.
  const Edges e{110, 399, 0, 199};
  out = crop(input, -1, e);
  expectNoMessages();
  TestRoof movedOne = one;
  movedOne.x1 -= 110, movedOne.x2 -= 110;
  for (auto& v : movedOne.polygon) v.first -= 110;
  EXPECT_EQ(out, cc3RoofFile({clip(filled(r, ground, ground), e), movedOne}));
  EXPECT_EQ(out.substr(16 + 8, 8), le32(0) + le32(40));  // first corner of the rectangle

  // A roof that ends exactly at right + 1 is clipped although nothing is cut: filled.
  out = crop(cc3RoofFile({r}), 3, {0, 119, 0, 199});
  TestRoof rectangle = filled(r, ground, ground);
  rectangle.polygon.clear();
  EXPECT_EQ(out, cc3RoofFile({rectangle}));
}

TEST_F(RoofConvertShrinkTest, CompanionBackgroundMaps) {
  TestRoof r = diamondRoof(10, 30, 20, 36, 1);
  const Picture other = patterned(400, 200, 9);
  const std::string extImages = cc2RoofFile("ROOF", {filled(r, ground, ground)});
  const std::string pairImages = cc2RoofFile("ROOF", {filled(r, ground, inside)});
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, Picture>> files;
    bool dialog;
    std::string output;
  };
  const Case cases[] = {
      {"extbgm and intbgm: a.bgm not looked at",
       {{"a.extbgm", ground}, {"a.intbgm", inside}, {"a.bgm", other}}, false, pairImages},
      {"only extbgm: bgm serves both", {{"a.extbgm", other}, {"a.bgm", ground}}, false, extImages},
      {"intbgm and bgm: bgm serves both", {{"a.intbgm", other}, {"a.bgm", ground}}, false, extImages},
      {"only extbgm and no bgm: the dialog", {{"a.extbgm", other}}, true, extImages},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    std::string input = folder.file("a.rfm");
    writeFile(input, cc3RoofFile({r}));
    for (const auto& [name, picture] : c.files) writeFile(folder.file(name), bgmBytes(picture, false));
    writeFile(folder.file("chosen"), bgmBytes(ground, false));
    dialogs.requests.clear();
    dialogs.answer(input);
    // The background is an input: it is found (or asked for) before the output's name.
    if (c.dialog) dialogs.answer(folder.file("chosen"));
    dialogs.answer(dir.file("out"));
    run("rfm", 2, kWhole);
    expectNoMessages();
    EXPECT_EQ(readFile(dir.file("out")), c.output);
    ASSERT_EQ(dialogs.requests.size(), c.dialog ? 3u : 2u);
    EXPECT_EQ(dialogs.requests.back().kind, DialogKind::SaveFile);
    if (c.dialog) {
      const FileRequest& q = request(1);
      EXPECT_EQ(q.title, "Where is the *.bgm-File");
      EXPECT_EQ(q.prompt, "searching for the ORIGINAL background graphics *.bgm-file.");
      EXPECT_EQ(q.actionCaption, "Select");
      EXPECT_EQ(q.filter, "special/any");
    }
  }
  // Companion names replace the extension of the name, never part of the folder path.
  EXPECT_EQ(roof::companionFile(FileItem("/maps/v1.2/Roof001"), "bgm").absolutePath(), "/maps/v1.2/Roof001.bgm");
  EXPECT_EQ(roof::companionFile(FileItem("/maps/a.RFM"), "intbgm").absolutePath(), "/maps/a.intbgm");
}

TEST_F(RoofConvertShrinkTest, UnusableBackgroundsStopTheRunBeforeTheOutputIsNamed) {
  TestRoof r = diamondRoof(10, 30, 20, 36, 1);
  const std::string good = bgmBytes(ground, false);
  const std::string notOpen = "background file not open for input - stopped.";
  TempDir folder;
  const std::string input = folder.file("a.rfm");
  // Two roofs: the first, CC2-bound, needs the fill at once.
  writeFile(input, cc3RoofFile({r, roofAt(40, 41, 0, 1, 2)}));
  const std::string bgm = folder.file("a.bgm");
  struct Case {
    const char* what;
    std::string bgm;     // "dir" makes a folder, "pipe" a named pipe, "none" nothing (the dialog asks)
    bool cancel;         // the dialog is cancelled, else answered with a folder
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"dialog cancelled", "none", true, {notOpen}},
      {"a folder chosen in the dialog", "none", false,
       {cannotReadMessage(FileItem(folder.path()), FileProblem::Folder), notOpen}},
      {"a folder named a.bgm: no dialog", "dir", false,
       {cannotReadMessage(FileItem(bgm), FileProblem::Folder), notOpen}},
      {"a pipe named a.bgm: no dialog, no wait", "pipe", false,
       {cannotReadMessage(FileItem(bgm), FileProblem::NotAFile), notOpen}},
      {"empty exterior", "", false, {"empty background graphics file.", notOpen}},
      {"header alone", good.substr(0, 16), false, {"empty background file - shrinking stopped."}},
      {"tag alone", "MAPI", false, {"empty background file - shrinking stopped."}},
      {"not MAPI", "mapi" + good.substr(4), false, {"seems to be no valid background graphics file.", notOpen}},
      {"fewer pixels than its header declares", good.substr(0, good.size() - 2), false,
       {"seems to be no valid background graphics file.", notOpen}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(bgm);
    if (c.bgm == "dir") std::filesystem::create_directory(bgm);
    else if (c.bgm == "pipe") ASSERT_EQ(mkfifo(bgm.c_str(), 0666), 0);
    else if (c.bgm != "none") writeFile(bgm, c.bgm);
    writeFile(dir.file("out"), "old");
    dialogs.messages.clear();
    dialogs.requests.clear();
    dialogs.answer(input);
    const bool asked = c.bgm == "none";
    if (asked && c.cancel) dialogs.cancel();
    if (asked && !c.cancel) dialogs.answer(folder.path());
    run("rfm", 2, kWhole);
    EXPECT_EQ(dialogs.messages, c.messages);
    // No save dialog: the run stops before the output is named, and the old file stays.
    EXPECT_EQ(dialogs.requests.size(), asked ? 2u : 1u);
    EXPECT_EQ(dialogs.unanswered, 0);
    EXPECT_EQ(readFile(dir.file("out")), "old");
    EXPECT_FALSE(ctx.visible(kBar));
  }
  EXPECT_EQ(FileItem(dir.path()).count(), 1);  // no temporary file left behind
}

TEST_F(RoofConvertShrinkTest, FillDetails) {
  TestRoof r = diamondRoof(100, 120, 40, 60, 1);
  // An unusable interior background next to a good exterior one: interiors filled from the exterior.
  put("map.extbgm", bgmBytes(ground, false));
  put("map.intbgm", "");
  std::string out = crop(cc3RoofFile({r}), 2, kWhole);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"empty background graphics file."});
  EXPECT_EQ(out, cc2RoofFile("ROOF", {filled(r, ground, ground)}));

  // A CC2-form background is read in its own byte order.
  TempDir other;
  writeFile(other.file("a.rfm"), cc3RoofFile({r}));
  writeFile(other.file("a.bgm"), bgmBytes(ground, true));
  dialogs.messages.clear();
  answer(other.file("a.rfm"), dir.file("out"));
  run("rfm", 2, kWhole);
  expectNoMessages();
  EXPECT_EQ(readFile(dir.file("out")), cc2RoofFile("ROOF", {filled(r, ground, ground)}));

  // Pixels past the background's end stay transparent; a column past its width is taken from a
  // later row, as the games read maps.
  TempDir small;
  const Picture narrow = patterned(110, 50, 3);
  writeFile(small.file("a.rfm"), cc3RoofFile({r}));
  writeFile(small.file("a.bgm"), bgmBytes(narrow, false));
  answer(small.file("a.rfm"), dir.file("out"));
  run("rfm", 2, kWhole);
  expectNoMessages();
  TestRoof expected = r;
  for (int32_t y = 0; y < r.height(); ++y)
    for (int32_t x = 0; x < r.width(); ++x) {
      int64_t index = int64_t(r.y1 + y) * narrow.width + r.x1 + x;
      for (auto* words : {&expected.exterior, &expected.interior}) {
        uint16_t& w = (*words)[size_t(y * r.width() + x)];
        if (w == kClear && index < int64_t(narrow.pixels.size())) w = narrow.pixels[size_t(index)];
      }
    }
  EXPECT_EQ(readFile(dir.file("out")), cc2RoofFile("ROOF", {expected}));
}

TEST_F(RoofConvertShrinkTest, MissingInputPixelsAreZeroAndReported) {
  ctx.setText(kStatus, "checked.");
  // Cut off inside the exterior image of the last roof, a whole roof: full length, zero words.
  TestRoof a = roofAt(0, 4, 0, 2, 1), b = roofAt(10, 14, 0, 3, 2);
  std::string input = cc2RoofFile("ROOF", {a, b});
  const size_t cut = input.size() - 24 - 10;  // the last 5 words of b's exterior image, its interior
  std::string out = crop(input.substr(0, cut), -1, kWhole);
  ASSERT_EQ(out.size(), input.size());
  EXPECT_EQ(out.substr(0, cut), input.substr(0, cut));
  EXPECT_EQ(out.substr(cut), std::string(34, '\0'));
  EXPECT_EQ(ctx.text(kStatus), "checked. --- error Roof: 17 pixels missing in input file.");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("map.rfm") +
                                                       "\" ends early: 17 pixels of its roof images."});

  // A clipped roof counts every position of its box past the end, also those outside the bounds.
  ctx.setText(kStatus, "");
  dialogs.messages.clear();
  std::filesystem::remove(dir.file("out"));
  const Edges e{0, 1, 0, 99};  // keeps columns 0 and 1 of each row
  input = cc2RoofFile("ROOF", {a}).substr(0, 32 + 6);  // 3 words of the exterior image
  out = crop(input, -1, e);
  TestRoof c = clip(a, e);
  c.exterior = {a.exterior[0], a.exterior[1], 0, 0};
  c.interior.assign(4, 0);
  EXPECT_EQ(out, cc2RoofFile("ROOF", {c}));
  EXPECT_EQ(ctx.text(kStatus), " --- error Roof: 13 pixels missing in input file.");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("map.rfm") +
                                                       "\" ends early: 13 pixels of its roof images."});

  // Pixels missing only outside the bounds leave the output whole: it replaces the old file, and
  // only the status text counts them.
  ctx.setText(kStatus, "");
  dialogs.messages.clear();
  const Edges twoRows{0, 99, 0, 1};
  writeFile(dir.file("out"), "old");
  input = cc2RoofFile("ROOF", {b}).substr(0, 32 + 24 + 16);  // b's interior image lacks its last row
  EXPECT_EQ(crop(input, -1, twoRows), cc2RoofFile("ROOF", {clip(b, twoRows)}));
  EXPECT_EQ(ctx.text(kStatus), " --- error Roof: 4 pixels missing in input file.");
  expectNoMessages();
}

// A cut input never replaces a file: a 26-byte roof file, its one entry cut, cropped over an
// existing Roof107 leaves it as it was, and the message says which input ended, what it lacked and
// that the old file was kept. Where no file stood, the degraded result is written.
TEST_F(RoofConvertShrinkTest, ACutInputNeverReplacesAnExistingFile) {
  const std::string cut =
      std::string("ROOF") + be32(1) + be32(0) + be32(0) + be16(0) + be16(5) + be16(0) + be16(7) + be16(0);
  ASSERT_EQ(cut.size(), 26u);
  const std::string lacks = "input file \"" + dir.file("Roof107.cut") +
                            "\" ends early: 1 of the 1 entries of its roof directory and 70 pixels of its roof "
                            "images.";
  writeFile(dir.file("Roof107"), "the old roof file");
  answer(put("Roof107.cut", cut), dir.file("Roof107"));
  run("ROOF", -1, kWhole);
  EXPECT_EQ(readFile(dir.file("Roof107")), "the old roof file");
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{lacks + " The existing file \"" + dir.file("Roof107") + "\" was kept unchanged."});
  EXPECT_EQ(ctx.text(kStatus), " --- error Roof: 70 pixels missing in input file.");
  // The run knew before it asked: its save dialog does not offer to replace a file.
  EXPECT_FALSE(dialogs.requests.back().request.offersReplacing);

  // The input chosen as its own output stays as well.
  dialogs.messages.clear();
  answer(dir.file("Roof107.cut"), dir.file("Roof107.cut"));
  run("ROOF", -1, kWhole);
  EXPECT_EQ(readFile(dir.file("Roof107.cut")), cut);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{lacks + " The existing file \"" + dir.file("Roof107.cut") +
                                                       "\" was kept unchanged."});

  // A new name gets the degraded result, one roof of zero pixels, and the same report.
  dialogs.messages.clear();
  answer(dir.file("Roof107.cut"), dir.file("new"));
  run("ROOF", -1, kWhole);
  EXPECT_EQ(readFile(dir.file("new")), std::string("ROOF") + be32(1) + be32(0) + be32(0) + be16(0) + be16(5) +
                                           be16(0) + be16(7) + be32(0) + be32(70) + std::string(140, '\0'));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{lacks});
  EXPECT_EQ(FileItem(dir.path()).count(), 3);  // no temporary file left behind
}

// A tiny file must not write gigabytes: 148 bytes whose one entry names a 16000 x 16000 box would
// take 1,024,000,000 bytes of zeros. The run stops before the output is named.
TEST_F(RoofConvertShrinkTest, ZerosForMissingPixelsStayWithinTheInputsSize) {
  const std::string tiny = kCC3Tag + le32(1) + le32(0) + le32(0) + cc3Entry(TestRoof{0, 16000, 0, 16000}, 2, 148, 148);
  ASSERT_EQ(tiny.size(), 148u);
  writeFile(dir.file("Roof107"), "the old roof file");
  refuse(tiny, -1, kWhole, "huge.rfm");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{zeroBudgetMessage(FileItem(dir.file("huge.rfm")))});
  EXPECT_EQ(readFile(dir.file("Roof107")), "the old roof file");
  EXPECT_EQ(ctx.text(kStatus), "");
  EXPECT_EQ(FileItem(dir.path()).count(), 2);

  // Within the budget (a mebibyte for a small file) the zeros are written.
  dialogs.messages.clear();
  const std::string small = kCC3Tag + le32(1) + le32(0) + le32(0) + cc3Entry(TestRoof{0, 512, 0, 512}, 2, 148, 148);
  answer(put("small.rfm", small), dir.file("out"));
  run("ROOF", -1, kWhole);
  EXPECT_EQ(readFile(dir.file("out")).size(), 148u + 2 * 512 * 512 * 2);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("small.rfm") +
                                                       "\" ends early: 524288 pixels of its roof images."});
}

TEST_F(RoofConvertShrinkTest, AnAbsurdBoxCostsNoMoreThanTheFileHolds) {
  // Four billion rows, of which two lie in the file and two are kept: the run reads what is there
  // and counts the rest without going through it.
  put("map.bgm", bgmBytes(ground, false));
  TestRoof tall{0, 4, -2000000000, 2000000000};
  const std::string input = kCC3Tag + le32(1) + le32(0) + le32(0) + cc3Entry(tall, 1, 148, 0) + std::string(16, '\x11');
  std::string out = crop(input, -1, {0, 3, 0, 1});
  EXPECT_EQ(out.size(), 16u + 132 + 16);
  EXPECT_EQ(out.substr(148), std::string(16, '\0'));
  EXPECT_EQ(ctx.text(kStatus), " --- error Roof: 15999999992 pixels missing in input file.");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("map.rfm") +
                                                       "\" ends early: 15999999992 pixels of its roof images."});
}

// Bounds that cross each other keep a roof without pixels; what its images lack still counts.
TEST_F(RoofConvertShrinkTest, MissingPixelsOfARoofCutToNothingAreCounted) {
  const std::string input = std::string("ROOF") + be32(1) + be32(0) + be32(0) + be16(0) + be16(1) +
                            be16(uint16_t(-3)) + be16(3) + be32(0) + be32(12);
  crop(input, -1, {-1, -1, -1, -2});
  EXPECT_EQ(ctx.text(kStatus), " --- error Roof: 12 pixels missing in input file.");
  expectNoMessages();  // the output needs none of them
}

TEST_F(RoofConvertShrinkTest, InputRowsAreReadWithTheirStride) {
  put("map.bgm", bgmBytes(ground, false));
  TestRoof wide = diamondRoof(10, 16, 4, 8, 1);
  wide.stride = 20;  // 8 bytes between the rows, never written
  TestRoof packed = wide;
  packed.stride = 0;
  EXPECT_EQ(crop(cc3RoofFile({wide}), -1, kWhole), cc3RoofFile({packed}));
  EXPECT_EQ(crop(cc3RoofFile({wide}), 2, kWhole), cc2RoofFile("ROOF", {filled(packed, ground, ground)}));
  expectNoMessages();
}

TEST_F(RoofConvertShrinkTest, EmptyBoxesTakeNoPlace) {
  TestRoof flat = roofAt(10, 10, 0, 5, 1);  // no width
  TestRoof inverted{30, 20, 8, 4};  // kept, but no pixels
  TestRoof after = roofAt(40, 42, 0, 1, 3);
  std::string out = crop(cc2RoofFile("ROOF", {flat, inverted, after}), 3, kWhole);
  expectNoMessages();
  ASSERT_EQ(out.size(), 16u + 3 * 132 + 8);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(le32At(out, 16 + 132 * i + 124), 412) << i;
  EXPECT_EQ(ctx.text(kStatus), "");
}

TEST_F(RoofConvertShrinkTest, RefusedInputsWriteNothing) {
  const TestRoof r = roofAt(0, 2, 0, 2, 1);
  const std::string noRoofs = "no roofs in file, no output generated.";
  const std::string end = "unexpected end of file.";
  // One roof, both images present (issue example of an output form below 1).
  const std::string one = std::string("ROOF") + be32(1) + be32(0) + be32(0) + be16(0) + be16(1) + be16(0) + be16(1) +
                          be32(0) + be32(2) + be16(0x1234) + be16(0x5678);
  struct Case {
    const char* what;
    std::string bytes;
    int32_t outFormat;
    Edges edges;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"empty", "", -1, kWhole, {"Empty input file: map.rfm"}},
      {"unknown tag", "roof" + cc2RoofFile("ROOF", {r}).substr(4), -1, kWhole,
       {"no roof or bridge graphics file (unknown header), no output generated."}},
      {"random bytes", std::string("\x8f\x13\xa2\x07\x5c\xe1\x00\x9b\x44\xd0\x3e\x71\xfa\x02\x6d\xb8\x19", 17), 2,
       kWhole, {"no roof or bridge graphics file (unknown header), no output generated."}},
      {"an output form below 1 writes nothing and says nothing", one, -2, {0, 9, 0, 9}, {}},
      {"only the tag", "ROOF", -1, kWhole, {end}},
      {"tag, count 3 and the first header value", "ROOF" + be32(3) + be32(0), -1, kWhole, {end}},
      {"16 bytes with count 1", "ROOF" + be32(1) + be32(0) + be32(0), -1, kWhole, {end}},
      {"count 1501, ending after it", "ROOF" + be32(1501), -1, kWhole,
       {"out of bounds: can handle only 1500 entries max."}},
      {"count 0", "ROOF" + be32(0) + be32(0) + be32(0) + std::string(16, '\xCD'), -1, kWhole, {noRoofs}},
      {"count -5", kCC3Tag + le32(uint32_t(-5)) + std::string(40, 'x'), -1, kWhole, {noRoofs}},
      {"images beyond the reach of 32-bit offsets",
       kCC3Tag + le32(1) + le32(0) + le32(0) + cc3Entry(TestRoof{0, 40000, 0, 30000}, 2, 148, 0), -1, kWhole,
       {"roof images too large for one roof file, no output generated."}},
      {"every roof outside", cc2RoofFile("ROOF", {r}), -1, {40, 79, 0, 39},
       {"all roofs are outside of the new area, no new roof file will be written. You can generate an empty roof "
        "file in the 'Single Actions' section."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    ctx.visibility.clear();
    refuse(c.bytes, c.outFormat, c.edges);
    EXPECT_EQ(dialogs.messages, c.messages);
    EXPECT_FALSE(ctx.visible(kBar));
    EXPECT_EQ(ctx.text(kStatus), "");
  }
  EXPECT_EQ(FileItem(dir.path()).count(), 1);  // the input; no output, no temporary file
  // The same roof with an output form of 3 is written.
  EXPECT_EQ(crop(one, 3, kWhole).size(), 152u);
}

TEST_F(RoofConvertShrinkTest, AnOutputFormBelowOneWritesNothing) {
  const std::string one = std::string("ROOF") + be32(1) + be32(0) + be32(0) + be16(0) + be16(1) + be16(0) + be16(1) +
                          be32(0) + be32(2) + be16(0x1234) + be16(0x5678);
  answer(put("Roof1", one), dir.file("out"));
  RoofConvertShrink(ctx, "ROOF", -1, 0, -1, -1, -1, -1);
  EXPECT_FALSE(fileExists(dir.file("out")));
  expectNoMessages();
}

TEST_F(RoofConvertShrinkTest, BoxesBeyondTheCC2FormAreNotConvertedToIt) {
  // Rows 40000 to 40002 are no 16-bit values: in the CC2 form they would name another box.
  const std::string input = cc3RoofFile({roofAt(0, 2, 40000, 40002, 1, false)});
  put("map.bgm", bgmBytes(patterned(40, 40), false));
  refuse(input, 2, kWhole);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"roof coordinates too large for a CC2 roof file, no output generated."});
  dialogs.messages.clear();
  // The CC3+ form keeps them, and a crop that moves them near the origin fits the CC2 form.
  EXPECT_NE(crop(input, 3, kWhole), "");
  EXPECT_NE(crop(input, 2, {0, 39, 39960, 40039}), "");
  expectNoMessages();
}

TEST_F(RoofConvertShrinkTest, EntryCountsUpTo1500AndAShortDirectory) {
  std::vector<TestRoof> many;
  for (int i = 0; i < 1500; ++i) many.push_back(roofAt(i, i + 1, 0, 1, uint32_t(i)));
  std::string out = crop(cc2RoofFile("ROOF", many), 3, kWhole);
  expectNoMessages();
  EXPECT_EQ(le32At(out, 4), 1500);
  EXPECT_EQ(ctx.progress[kBar].maximum, 1500);
  EXPECT_EQ(ctx.progress[kBar].value, 1499);

  // Count 5, the file ending after the third entry: the rest are dropped, and that is said.
  std::string input = cc2RoofFile("ROOF", {roofAt(0, 1, 0, 1, 1), roofAt(1, 2, 0, 1, 2), roofAt(2, 3, 0, 1, 3)});
  input.replace(4, 4, be32(5));
  std::filesystem::remove(dir.file("out"));
  out = crop(input.substr(0, 16 + 48), 2, kWhole);
  EXPECT_EQ(be32At(out, 4), 3);
  EXPECT_EQ(out.size(), 16u + 48 + 12);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("map.rfm") +
                                                       "\" ends early: 2 of the 5 entries of "
                                                       "its roof directory and 6 pixels of its roof images."});
}

TEST_F(RoofConvertShrinkTest, DialogsSuggestedNamesAndProgress) {
  ctx.selections["PopupMenuDeployX"] = 5;
  ctx.selections["PopupMenuDeployY"] = 7;
  const std::string input = cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1), roofAt(50, 52, 0, 2, 2)});
  crop(input, -1, {0, 39, 0, 39}, "BRDG", "Roof001");
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[0].kind, DialogKind::OpenFile);
  EXPECT_EQ(request(0).title, "Select Bridg###-File for Shrinking");
  EXPECT_EQ(request(0).prompt, "select a CC2-Bridge-Graphics file for correcting the graphics' coordinates.");
  EXPECT_EQ(request(0).actionCaption, "Select");
  EXPECT_EQ(request(0).filter, "special/any");
  EXPECT_EQ(dialogs.requests[1].kind, DialogKind::SaveFile);
  EXPECT_EQ(request(1).title, "Set Name for corrected Bridge-File");
  EXPECT_EQ(request(1).prompt, "enter name for the corrected bridge-graphics file.");
  EXPECT_EQ(request(1).actionCaption, "Save");
  EXPECT_EQ(request(1).suggestedName, "Roof001-6x8");
  EXPECT_EQ(request(1).folder, dir.path());
  // Three passes over both entries, the bar hidden at the end.
  EXPECT_EQ(ctx.progress[kBar].updates, 3 * 3);
  EXPECT_EQ(ctx.refreshes, 3 * 2);
  EXPECT_FALSE(ctx.visible(kBar));

  dialogs.requests.clear();
  ctx.selections.clear();
  crop(input, -1, kWhole, "rfm", "map.RfM");
  EXPECT_EQ(request(0).title, "Select Roof-File for Shrinking/Converting");
  EXPECT_EQ(request(0).prompt, "select a CC2-CC5-Roof-Graphics file for correcting the roofs' coordinates or conversion.");
  EXPECT_EQ(request(1).title, "Set Name for corrected Roof-File");
  EXPECT_EQ(request(1).prompt, "enter name for the corrected roof-graphics file.");
  EXPECT_EQ(request(1).suggestedName, "map-0x0.rfm");

  // A cancelled dialog still hides the bar; a folder chosen as input ends the run with its name.
  ctx.setVisible(kBar, true);
  dialogs.cancel();
  run("ROOF", -1, kWhole);
  EXPECT_FALSE(ctx.visible(kBar));
  dialogs.requests.clear();
  dialogs.answer(dir.path());
  run("ROOF", -1, kWhole);
  EXPECT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{cannotReadMessage(FileItem(dir.path()), FileProblem::Folder)});
}

TEST_F(RoofConvertShrinkTest, TheInputChosenAsOutputIsReplacedWhenDone) {
  const std::string input = cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1)});
  std::string path = put("Roof1", input);
  answer(path, path);
  run("ROOF", 3, kWhole);
  expectNoMessages();
  EXPECT_EQ(readFile(path), cc3RoofFile({roofAt(0, 2, 0, 2, 1)}));
}

}  // namespace
}  // namespace wendrake
