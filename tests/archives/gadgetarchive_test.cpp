#include "archives/gadgetarchive.h"

#include <gtest/gtest.h>

namespace wendrake {
namespace {

TEST(GadgetArchive, VersionFromTagAndFirstCountByte) {
  struct Case {
    std::string tag;
    int32_t firstByte;
    int32_t version;
  };
  const Case cases[] = {
      {"GADG", 0, 2},   {"gadg", 0, 2},   {"Gadg", 7, 3},     {"GADG", 1, 4},      {"GADG", 2, 3},
      {"GADG", 255, 3}, {"GADX", 0, -1},  {"GAD", 0, -1},     {"", 0, -1},         {"GADGE", 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(IdentifyGadgetVersion(c.tag, c.firstByte), c.version) << c.tag << " " << c.firstByte;
}

TEST(GadgetArchive, NamesCarryIdAndRunningNumber) {
  struct Case {
    int64_t id, number;
    const char* name;
  };
  const Case cases[] = {
      {0xAB, 12, "Gadget1-0AB-0012.tga"}, {0, 0, "Gadget1-000-0000.tga"},      {0xFFF, 2000, "Gadget1-FFF-2000.tga"},
      {0x1000, 7, "Gadget1-1000-0007.tga"}, {0xFFFF, 2065, "Gadget1-FFFF-2065.tga"}, {5, 12345, "Gadget1-005-12345.tga"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gadget::tgaName("Gadget1", c.id, c.number), c.name);
    if (c.number > 9999) continue;  // five digits do not read back: only four stand before ".tga"
    const gadget::NameFields back = gadget::readName(c.name);
    EXPECT_EQ(back.runningNumber, c.number) << c.name;
    EXPECT_EQ(back.id, c.id) << c.name;
  }
}

TEST(GadgetArchive, PrefixIsTheArchiveNameCutToTenCharacters) {
  EXPECT_EQ(gadget::namePrefix("Gadget0"), "Gadget0");
  EXPECT_EQ(gadget::namePrefix("0123456789"), "0123456789");
  EXPECT_EQ(gadget::namePrefix("0123456789abc"), "0123456789");
  // Characters, not bytes: ten two-byte letters stay whole.
  EXPECT_EQ(gadget::namePrefix("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6"),
            "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4");
}

TEST(GadgetArchive, NamesReadBackFromTheirTail) {
  struct Case {
    const char* name;
    int32_t number;
    int64_t id;
  };
  const Case cases[] = {
      {"Gadget1-0AB-0012.TGA", 12, 0xAB},
      {"A-0ab-0012.tga", 12, 0xAB},
      {"anything at all -0AB-0012.tga", 12, 0xAB},  // the prefix plays no part
      {"Gadget1-0AB--001.tga", -1, 0xAB},
      {"background-map.tga", 0, 0},                 // no number, no hexadecimal digit
      {"Gadget1-0AB-12.5.tga", 12, 0xAB},           // the number's fraction is dropped
      {"Gadget1-1ABC-0012.tga", 12, 0x1ABC},        // an id above 0xFFF comes back whole
      {"G-12345-0001.tga", 1, gadget::kIdTooLarge},  // and one above 0xFFFF as too large, however long
      {"G-FFFFFFFFFFFFFFFFFFFF-0001.tga", 1, gadget::kIdTooLarge},
      {"Gadget11ABC-0012.tga", 12, 0xABC},          // no dash before the run: its last three digits
      {"Gadget1-0Ax-0012.tga", 12, 0xA},            // digits up to the first that is none
  };
  for (const Case& c : cases) {
    const gadget::NameFields f = gadget::readName(c.name);
    EXPECT_EQ(f.runningNumber, c.number) << c.name;
    EXPECT_EQ(f.id, c.id) << c.name;
  }
}

}  // namespace
}  // namespace wendrake
