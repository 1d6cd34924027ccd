/*
 * Converts the 16-bit words of CC2's interface archive to and from our TGA pixel words in place,
 * and builds and reads back the numbered names of the image set.
 */
#include "archives/intrfacearchive.h"

#include "cc2graphics/tgaimage.h"
#include "latergraphics/fixedtablearchive.h"
#include "latergraphics/tgaset.h"
#include "platform/io/textnumber.h"

namespace wendrake::intrface {

// A white word loses only the lowest green bit on the round trip: 0xFFFF becomes 0x7FFF, which
// goes back as 0xFFDF.
static_assert(toPixelWord(0xFFFF) == 0x7FFF && toInterfaceWord(0x7FFF) == 0xFFDF);

namespace {
template <uint16_t (*convert)(uint16_t)>
void convertWords(char* data, size_t bytes) {
  auto* p = reinterpret_cast<unsigned char*>(data);
  // The loop stops before an odd last byte, which stays unchanged.
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    // Words are little-endian, so the first byte is the low one.
    const uint16_t w = convert(static_cast<uint16_t>(p[i] | p[i + 1] << 8));
    p[i] = static_cast<unsigned char>(w);
    p[i + 1] = static_cast<unsigned char>(w >> 8);
  }
}
}  // namespace

std::string wrongCountMessage(int32_t count) {
  return "wrong number of entries found: " + decimal(count) + " - 19 entries expected.";
}

void toPixelWords(char* data, size_t bytes) { convertWords<toPixelWord>(data, bytes); }
void toInterfaceWords(char* data, size_t bytes) { convertWords<toInterfaceWord>(data, bytes); }

std::string tgaName(int32_t number) { return tgaset::numberedName(kNamePrefix, number); }

int32_t imageNumber(const std::string& fileName) {
  if (!tga::isSetName(fileName, kMinNameLength)) return -1;
  const int32_t number = tga::numberBeforeExtension(fileName);
  return number >= 0 && number < fixedtable::kMaxImages ? number : -1;
}

}  // namespace wendrake::intrface
