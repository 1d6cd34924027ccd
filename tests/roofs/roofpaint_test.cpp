#include "roofs/roofpaint.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/rooffiles.h"

namespace wendrake {
namespace {

using namespace test;

const std::string kBar = "ProgressBarJoin";
constexpr uint16_t kClear = 0x7FFF;

// The map with an image painted in, worked out here on its own: the image's words from `words`,
// rows `advance` words apart, over the box (x1, y1) .. (x1 + w - 1, y1 + h - 1); transparent words,
// words outside the map and words past the end of `words` leave the map as it is.
Picture painted(Picture map, int32_t x1, int32_t y1, int32_t w, int32_t h, int32_t advance,
                const std::vector<uint16_t>& words) {
  for (int32_t r = 0; r < h; ++r)
    for (int32_t c = 0; c < w; ++c) {
      const size_t k = size_t(r * advance + c);
      const int32_t x = x1 + c, y = y1 + r;
      if (k < words.size() && words[k] != kClear && x >= 0 && x < map.width && y >= 0 && y < map.height)
        map.pixels[size_t(y * map.width + x)] = words[k];
    }
  return map;
}

class RoofPaintTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ctx.selections["PopupMenuJoinPixelCorr"] = 3;
  }
  // Paints `roofs` into `map` (written as `name`) into "out"; the output's bytes, "" when there is
  // none.
  std::string paint(const std::string& map, const std::string& roofs, bool interior,
                    const std::string& name = "Alamo.bgm") {
    dialogs.answer(put(name, map));
    answer(put("roofs", roofs), dir.file("out"));
    JoinBGMapWithRoofGraphics(ctx, interior);
    EXPECT_FALSE(ctx.visible(kBar));
    return fileExists(dir.file("out")) ? readFile(dir.file("out")) : "";
  }
  // Paints where the run must refuse the inputs: only they are answered, the roof file only if it is
  // asked for (a map refused alone never is), and no save dialog may be shown for them.
  void refuse(const std::string& map, const std::string& roofs) {
    dialogs.requests.clear();
    dialogs.answer(put("Alamo.bgm", map));
    put("roofs", roofs);
    dialogs.whileOpen = [&](const DialogRecord&) {
      if (dialogs.requests.size() == 2) dialogs.answer(dir.file("roofs"));
    };
    JoinBGMapWithRoofGraphics(ctx, false);
    dialogs.whileOpen = nullptr;
    for (const DialogRecord& r : dialogs.requests) EXPECT_EQ(r.kind, DialogKind::OpenFile);
    EXPECT_EQ(dialogs.unanswered, 0);
    EXPECT_FALSE(fileExists(dir.file("out")));
  }
};

TEST_F(RoofPaintTest, PaintsOpaquePixelsInsideTheMap) {
  const Picture map = patterned(6, 5, 1);
  // A roof reaching past the right and bottom edges, with a transparent and a black pixel, and one
  // starting left of the map; the later roof is painted over the earlier.
  TestRoof edge = roofAt(4, 8, 2, 6, 2), left = roofAt(-2, 1, 3, 4, 3);
  edge.exterior[1] = kClear, edge.exterior[4] = 0;
  edge.interior[0] = kClear;
  const TestRoof over = roofAt(3, 5, 3, 5, 4);
  const std::vector<TestRoof> roofs = {edge, left, over};
  for (bool interior : {false, true}) {
    SCOPED_TRACE(interior ? "interior" : "exterior");
    Picture expected = map;
    for (const TestRoof& r : roofs)
      expected = painted(expected, r.x1, r.y1, r.width(), r.height(), r.width(), interior ? r.interior : r.exterior);
    EXPECT_EQ(paint(bgmBytes(map, true), cc2RoofFile("ROOF", roofs), interior), bgmBytes(expected, true));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(ctx.progress[kBar].maximum, 3);
    EXPECT_EQ(ctx.progress[kBar].value, 3);
  }
}

TEST_F(RoofPaintTest, PixelWordsChangeToTheMapsByteOrder) {
  TestRoof r = roofAt(1, 3, 0, 1, 1);
  r.exterior = {0x1234, 0x7FFF};
  r.interior = {0x0000, 0xABCD};
  const Picture map{4, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
  const Picture withExterior{4, 2, {1, 0x1234, 3, 4, 5, 6, 7, 8}};
  const Picture withInterior{4, 2, {1, 0, 0xABCD, 4, 5, 6, 7, 8}};
  // A CC2 roof (the word stored as 12 34) painted into a later-games map (34 12), and the other way.
  EXPECT_EQ(paint(bgmBytes(map, false), cc2RoofFile("ROOF", {r}), false), bgmBytes(withExterior, false));
  EXPECT_EQ(paint(bgmBytes(map, true), cc3RoofFile({r}), true), bgmBytes(withInterior, true));
  // A roof with one image has no interior to paint.
  r.interior.clear();
  EXPECT_EQ(paint(bgmBytes(map, true), cc3RoofFile({r}), true), bgmBytes(map, true));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RoofPaintTest, PixelCorrectionMovesTheRightAndBottomEdges) {
  // A later-games roof whose box (2..7 x 1..5) is one pixel larger than its stored 4 x 3 image.
  TestRoof r = roofAt(2, 6, 1, 4, 1, false);
  r.exterior[5] = kClear;
  std::string roofs = cc3RoofFile({r});
  roofs.replace(16 + 108, 16, le32(2) + le32(1) + le32(7) + le32(5));
  const Picture map = patterned(9, 7, 2);
  struct Case {
    int row;
    int32_t w, h, advance;
    int missing;  // pixels read past the end of the roof file
  };
  // Row 2 (-1) paints the stored image; row 3 (0) reads rows of the box's width, so the picture
  // shears and runs past the image's end; row 4 (+1) reads rows a further word longer.
  const Case cases[] = {{2, 4, 3, 4, 0}, {3, 5, 4, 5, 8}, {4, 6, 5, 6, 18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    dialogs.messages.clear();
    std::filesystem::remove(dir.file("out"));
    ctx.selections["PopupMenuJoinPixelCorr"] = c.row;
    const Picture expected = painted(map, 2, 1, c.w, c.h, c.advance, r.exterior);
    EXPECT_EQ(paint(bgmBytes(map, false), roofs, false), bgmBytes(expected, false));
    std::vector<std::string> said;
    if (c.missing > 0)
      said.push_back("input file \"" + dir.file("roofs") + "\" ends early: " + std::to_string(c.missing) +
                     " pixels of its roof images.");
    EXPECT_EQ(dialogs.messages, said);
  }
}

// A roof file that ends inside an image leaves those pixels unpainted: a result that never replaces
// an existing file (the map itself, say), and the message says what the roof file lacked.
TEST_F(RoofPaintTest, ACutRoofFileNeverReplacesAnExistingFile) {
  const Picture map = patterned(6, 5, 1);
  TestRoof r = roofAt(1, 4, 1, 3, 2);
  std::string roofs = cc2RoofFile("ROOF", {r});
  roofs.resize(roofs.size() - 12 - 4);  // the interior image and the last two words of the exterior one
  const std::string mapPath = put("Alamo.bgm", bgmBytes(map, false));
  dialogs.answer(mapPath);
  answer(put("roofs", roofs), mapPath);
  JoinBGMapWithRoofGraphics(ctx, false);
  EXPECT_EQ(readFile(mapPath), bgmBytes(map, false));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("roofs") +
                                                       "\" ends early: 2 pixels of its roof images. "
                                                       "The existing file \"" +
                                                       dir.file("Alamo.bgm") + "\" was kept unchanged."});
  // The interiors, none of which are there, under a new name.
  dialogs.messages.clear();
  EXPECT_EQ(paint(bgmBytes(map, false), roofs, true), bgmBytes(map, false));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("roofs") +
                                                       "\" ends early: 6 pixels of its roof images."});
}

TEST_F(RoofPaintTest, RefusesBeforeWritingAnything) {
  const std::string map = bgmBytes(patterned(3, 2, 1), true);
  const std::string roofs = cc2RoofFile("ROOF", {roofAt(0, 1, 0, 1, 1)});
  const std::string noValid = "no valid background graphics file found (MAPI header missing) or no roof entries found.";
  const std::string noRoofFile = "no valid roof graphics file found (roof header missing).";
  // Each refusal names the file it refuses and why.
  const std::string inMap = " \"" + dir.file("Alamo.bgm") + "\": ", inRoofs = " \"" + dir.file("roofs") + "\": ";
  struct Case {
    const char* what;
    std::string map, roofs;
    std::string message;
  };
  const Case cases[] = {
      {"empty map", "", roofs, "empty input file(s)." + inMap + "it is empty."},
      {"empty roof file", map, "", "empty input file(s)." + inRoofs + "it is empty."},
      {"not a background map", "MAPX" + map.substr(4), roofs, noValid + inMap + "it does not begin with the tag MAPI."},
      {"the empty roof file", map, kCC3Tag + std::string(12, '\0') + std::string(16, '\xCD'),
       noValid + inRoofs + "its header names 0 roofs."},
      {"a bridge file", map, cc2RoofFile("BRDG", {roofAt(0, 1, 0, 1, 1, false)}),
       noRoofFile + inRoofs + "it is a bridge file."},
      {"a foreign tag", map, "RUF!" + roofs.substr(4), noRoofFile + inRoofs + "it does not begin with a roof file's tag."},
      {"a map of only its header", map.substr(0, 16), roofs,
       "unexpected end after header of bgm file." + inMap + "it ends after 16 bytes."},
      {"a roof file of only its header", map, roofs.substr(0, 16),
       "unexpected end after header of roof file." + inRoofs + "it ends after 16 bytes."},
      {"a map shorter than its size", map.substr(0, 20), roofs,
       "bgm file too short for the width and height in its header." + inMap +
           "it holds 20 of the 28 bytes its header names."},
      {"a directory cut short", map, roofs.substr(0, 24),
       "roof file too short for the entries in its header." + inRoofs + "it holds 24 of the 32 bytes its header names."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    refuse(c.map, c.roofs);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
  }
}

TEST_F(RoofPaintTest, DialogsAndSuggestedNames) {
  const std::string map = bgmBytes(patterned(3, 2, 1), true);
  const std::string roofs = cc2RoofFile("ROOF", {roofAt(0, 1, 0, 1, 1)});
  paint(map, roofs, false, "Alamo.bgm");
  expectDialog(0, DialogKind::OpenFile, "Select Background-Graphics-File for Joining with Exteriors Graphics",
               "select a CC-background-graphics file for joining with CC-Roof-file's Exteriors.");
  expectDialog(1, DialogKind::OpenFile, "Select Roof-Graphics-File to import the Exteriors",
               "select a CC-roof-graphics file to import the Exteriors from.");
  expectDialog(2, DialogKind::SaveFile, "Set Name for resulting CC-Background-File",
               "enter name for the new file with imported Exteriors.");
  EXPECT_EQ(request(2).suggestedName, "AlamoExteriors.bgm");
  EXPECT_EQ(request(2).folder, dir.path());
  const std::tuple<const char*, bool, const char*> names[] = {
      {"BGMap012", true, "BGMap012Interiors"}, {"x.BGM", false, "xExteriors.bgm"}, {".bgm", false, ".bgmExteriors"}};
  for (auto [input, interior, suggested] : names) {
    dialogs.requests.clear();
    paint(map, roofs, interior, input);
    EXPECT_EQ(request(2).suggestedName, suggested);
  }
}

}  // namespace
}  // namespace wendrake
