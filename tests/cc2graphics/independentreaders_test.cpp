// The TGA images we write, read back by two readers that share no code with ours: ImageMagick and
// Pillow. Each must see every pixel's red, green and blue exactly, in the picture's own
// orientation.
#include <gtest/gtest.h>

#include <filesystem>

#include "cc2graphics/rastertga.h"
#include "cc2graphics/rooftga.h"
#include "support/rooffiles.h"
#include "support/independentreaders.h"
#include "support/tgafiles.h"

namespace wendrake {
namespace {

using namespace test;

class IndependentReaders : public EngineTest {};

TEST_F(IndependentReaders, SeeEveryPixelOfOurTgasExactly) {
  expectIndependentReaders();
  Picture p = patterned(37, 23, 3);
  // The extremes of each channel, with and without the attribute bit.
  p.pixels[0] = 0x0000;
  p.pixels[1] = 0x7FFF;
  p.pixels[2] = 0x8000;
  p.pixels[3] = 0xFFFF;
  p.pixels[4] = 0x7C00;
  p.pixels[5] = 0x03E0;
  p.pixels[6] = 0x001F;
  // The roof set's interior image: another picture of the same size.
  const Picture q = patterned(37, 23, 4);
  TestRoof roof = roofAt(5, 5 + 37, 9, 9 + 23, 0);
  roof.exterior = p.pixels;
  roof.interior = q.pixels;
  // Both orientations of a map picture and of a roof set, each TGA read by one run of each reader
  // (starting them is what takes time).
  std::string files;
  std::vector<uint16_t> expected;
  auto add = [&](const std::string& tga, const Picture& picture) {
    files += " " + tga;
    const auto channels = channelsOf(picture);
    expected.insert(expected.end(), channels.begin(), channels.end());
  };
  for (bool bottomToTop : {false, true}) {
    const std::string tga = dir.file(bottomToTop ? "bottom.tga" : "top.tga");
    answer(put("in", cc2RasterBytes("MAPI", p)), tga);
    TxtrToTGA(ctx, "MAPI", bottomToTop, "BGMap");
    ASSERT_TRUE(dialogs.messages.empty());
    add(tga, p);

    const std::string set = dir.file(bottomToTop ? "bottomset" : "topset");
    std::filesystem::create_directory(set);
    answer(put("roofs", cc2RoofFile("ROOF", {roof})), set);
    RoofToTGA(ctx, "ROOF", bottomToTop, "Roof", true);
    ASSERT_TRUE(dialogs.messages.empty());
    add(set + "/Ext0000.5.9.tga", p);
    add(set + "/Int0000.5.9.tga", q);
  }

  EXPECT_EQ(magickChannels(files), expected) << "ImageMagick";
  EXPECT_EQ(pillowChannels(files), expected) << "Pillow";
}

}  // namespace
}  // namespace wendrake
