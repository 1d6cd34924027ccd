// The TGA images we write, read back by two readers that share no code with ours: ImageMagick and
// Pillow. Each must see every pixel's red, green and blue exactly, in the picture's own
// orientation.
#include <gtest/gtest.h>

#include "cc2graphics/rastertga.h"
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
  // Both orientations, each read by one run of each reader (starting them is what takes time).
  std::string files;
  for (bool bottomToTop : {false, true}) {
    const std::string tga = dir.file(bottomToTop ? "bottom.tga" : "top.tga");
    answer(put("in", cc2RasterBytes("MAPI", p)), tga);
    TxtrToTGA(ctx, "MAPI", bottomToTop, "BGMap");
    ASSERT_TRUE(dialogs.messages.empty());
    files += " " + tga;
  }
  const auto once = channelsOf(p);
  auto expected = once;
  expected.insert(expected.end(), once.begin(), once.end());

  EXPECT_EQ(magickChannels(files), expected) << "ImageMagick";
  EXPECT_EQ(pillowChannels(files), expected) << "Pillow";
}

}  // namespace
}  // namespace wendrake
