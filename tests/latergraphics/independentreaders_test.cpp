// The TGA images the later-games converters write, read back by ImageMagick and Pillow: each must
// see every pixel's red, green and blue exactly, in the picture's own orientation, whichever
// converter wrote it and in which row order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "latergraphics/archivetga.h"
#include "latergraphics/cc3rastertga.h"
#include "latergraphics/cc3rooftga.h"
#include "support/archivefiles.h"
#include "support/independentreaders.h"
#include "support/rooffiles.h"
#include "support/tgafiles.h"

namespace wendrake {
namespace {

using namespace test;

class LaterIndependentReaders : public EngineTest {};

TEST_F(LaterIndependentReaders, SeeEveryPixelOfOurTgasExactly) {
  expectIndependentReaders();
  Picture p = patterned(37, 23, 3);
  // The extremes of each channel, with and without the attribute bit.
  const uint16_t extremes[] = {0x0000, 0x7FFF, 0x8000, 0xFFFF, 0x7C00, 0x03E0, 0x001F};
  std::copy(std::begin(extremes), std::end(extremes), p.pixels.begin());
  const std::string bgm = bgmBytes(p, false);
  const TestRoof roof = roofAt(10, 29, 5, 16, 4);
  const auto archived = archiveImages(1, 13, 7);

  std::string files;
  std::vector<uint16_t> expected;
  for (bool bottomToTop : {false, true}) {
    const std::string folder = dir.file(bottomToTop ? "bottom" : "top");
    std::filesystem::create_directory(folder);
    answer(put("map.bgm", bgm), folder + "/map.tga");
    CC3TxtrToTGA(ctx, "MAPI", bottomToTop, "bgm");
    answer(put("roofs.rfm", cc3RoofFile({roof})), folder);
    CC3RoofsToTGA(ctx, bottomToTop, "rfm");
    answer(put("CCImages.fx", fxArchiveBytes(archived)), folder);
    CC3fxImagesToTGA(ctx, bottomToTop, "fx");
    ASSERT_TRUE(dialogs.messages.empty());
    for (const char* name : {"/map.tga", "/Ext0000.tga", "/Int0000.tga", "/Img0000.tga"}) files += " " + folder + name;
    for (const std::vector<uint16_t>* words : {&std::as_const(p.pixels), &roof.exterior, &roof.interior, &archived[0].picture.pixels}) {
      const auto channels = channelsOf(*words);
      expected.insert(expected.end(), channels.begin(), channels.end());
    }
  }
  EXPECT_EQ(magickChannels(files), expected) << "ImageMagick";
  EXPECT_EQ(pillowChannels(files), expected) << "Pillow";
}

}  // namespace
}  // namespace wendrake
