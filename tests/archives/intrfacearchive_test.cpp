/*
 * Checks the two word conversions between archive words and pixel words, one word at a time and in
 * bulk, and the mapping between image numbers and TGA file names. The cases show what a round trip
 * loses: the lowest green bit going one way and the top bit going the other.
 */
#include "archives/intrfacearchive.h"

#include <gtest/gtest.h>

namespace wendrake {
namespace {

using namespace intrface;

TEST(IntrfaceWords, ConvertBothWaysLosingOnlyTheLowGreenAndAttributeBits) {
  struct Case {
    uint16_t from, to;
  };
  // Red moves down one bit and green drops its lowest bit. So 0x07E0 gives 0x03E0, and 0x0020, the
  // low green bit on its own, gives zero.
  const Case extract[] = {{0xFFFF, 0x7FFF}, {0xF800, 0x7C00}, {0x07E0, 0x03E0}, {0x001F, 0x001F},
                          {0x0020, 0x0000}, {0xFFDF, 0x7FFF}, {0x0000, 0x0000}};
  for (const Case& c : extract) EXPECT_EQ(toPixelWord(c.from), c.to) << std::hex << c.from;
  // Rebuilding moves red and green up one bit, keeps blue and drops the top bit. For example,
  // 0x7FFF gives 0xF800 | 0x07C0 | 0x001F = 0xFFDF, so bit 0x0020 is never set.
  const Case rebuild[] = {{0x7FFF, 0xFFDF}, {0x8000, 0x0000}, {0x7C00, 0xF800}, {0x03E0, 0x07C0},
                          {0x001F, 0x001F}, {0xFFFF, 0xFFDF}, {0x0000, 0x0000}};
  for (const Case& c : rebuild) EXPECT_EQ(toInterfaceWord(c.from), c.to) << std::hex << c.from;

  // In bulk over little-endian bytes; an odd last byte stays.
  std::string bytes("\xFF\xFF\x00\xF8\x20\x00\x7F", 7);
  toPixelWords(bytes.data(), bytes.size());
  EXPECT_EQ(bytes, std::string("\xFF\x7F\x00\x7C\x00\x00\x7F", 7));
  toInterfaceWords(bytes.data(), bytes.size());
  EXPECT_EQ(bytes, std::string("\xDF\xFF\x00\xF8\x00\x00\x7F", 7));
}

TEST(IntrfaceNames, NumbersGoOutAsFourDigitsAndComeBackFromTheFourBeforeTheExtension) {
  EXPECT_EQ(tgaName(0), "Intrface-0000.tga");
  EXPECT_EQ(tgaName(9), "Intrface-0009.tga");
  EXPECT_EQ(tgaName(10), "Intrface-0010.tga");
  EXPECT_EQ(tgaName(99), "Intrface-0099.tga");

  // Only the four characters before a case-insensitive .tga extension are read, and any prefix is
  // ignored. Fewer than four characters, a value above 99, another extension or no extension gives
  // -1. "Intrface-0003 copy.tga" gives 0, not 3.
  const std::pair<const char*, int32_t> names[] = {
      {"Intrface-0012.tga", 12}, {"Intrface-0012.TGA", 12}, {"Intrface-0012.tGa", 12},
      {"0012.tga", 12},          {"012.tga", -1},           {"Intrface-0099.tga", 99},
      {"Intrface-0100.tga", -1}, {"Intrface--012.tga", -1}, {"Picture-0005.tga", 5},
      {"Intrface-0003 copy.tga", 0}, {"Intrface-0012.png", -1}, {"Intrface-0012", -1},
  };
  for (const auto& [name, number] : names) EXPECT_EQ(imageNumber(name), number) << name;
}

}  // namespace
}  // namespace wendrake
