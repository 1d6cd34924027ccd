// The TGA images we write, read back by two readers that share no code with ours: ImageMagick and
// Pillow (both installed by scripts/setup). Each must see every pixel's red, green and blue
// exactly, in the picture's own orientation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "cc2graphics/rastertga.h"
#include "cc2graphics/rooftga.h"
#include "support/rooffiles.h"
#include "support/tgafiles.h"

namespace wendrake {
namespace {

using namespace test;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kPython = "/usr/bin/python3";

// What a command writes to its standard output; empty when it failed.
std::string output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[65536];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

// Interleaved red, green and blue samples of `bits` bits each (8 or 16, big-endian), brought back
// to 5-bit values.
std::vector<uint16_t> fiveBitChannels(const std::string& samples, int bits) {
  std::vector<uint16_t> channels;
  const double top = bits == 16 ? 65535.0 : 255.0;
  for (size_t i = 0; i + bits / 8 <= samples.size(); i += bits / 8) {
    unsigned v = uint8_t(samples[i]);
    if (bits == 16) v = v << 8 | uint8_t(samples[i + 1]);
    channels.push_back(uint16_t(std::lround(v * 31.0 / top)));
  }
  return channels;
}

std::vector<uint16_t> channelsOf(const Picture& p) {
  std::vector<uint16_t> channels;
  for (uint16_t w : p.pixels) {
    channels.push_back((w >> 10) & 31);
    channels.push_back((w >> 5) & 31);
    channels.push_back(w & 31);
  }
  return channels;
}

class IndependentReaders : public EngineTest {};

TEST_F(IndependentReaders, SeeEveryPixelOfOurTgasExactly) {
  ASSERT_TRUE(std::filesystem::exists(kConvert)) << "ImageMagick is missing: run scripts/setup";
  ASSERT_TRUE(std::filesystem::exists(kPython)) << "python3 is missing: run scripts/setup";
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

  const std::string magick = output("for f in" + files + "; do " + kConvert +
                                    " \"$f\" -auto-orient -alpha off -depth 16 -endian MSB rgb:- || exit 1; done");
  EXPECT_EQ(fiveBitChannels(magick, 16), expected) << "ImageMagick";
  const std::string pillow = output(std::string(kPython) +
                                    " -c \"import sys; from PIL import Image\n"
                                    "for f in sys.argv[1:]: sys.stdout.buffer.write(Image.open(f).convert('RGB').tobytes())\"" +
                                    files);
  EXPECT_EQ(fiveBitChannels(pillow, 8), expected) << "Pillow";
}

}  // namespace
}  // namespace wendrake
