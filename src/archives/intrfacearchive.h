// CC2's interface archive "Intrface.cc2" and its TGA image set. The archive is a fixed-table image
// archive (latergraphics/fixedtablearchive.h) whose 16-bit words are 5-6-5 colours with no attribute
// bit: red in bits 15-11, green in 10-5, blue in 4-0. The TGA side holds our pixel word (attribute,
// then 5 bits each of red, green and blue), so each direction moves red and the upper five green
// bits by one place; the lowest green bit and the attribute bit are lost on the way.
//
// Set names: "Intrface-" + the image's slot as four digits + ".tga". A rebuild reads the number back
// from the four characters before the extension and looks at nothing else of the name.
//
// A typical extraction of one image:
//   const int32_t count = fixedtable::readCount(*in);    // 1..100, else kOutOfBounds
//   ... fixedtable::readImages(*in, count); for each image: tga::writeHeader, then rows:
//   intrface::toPixelWords(row.data(), row.size());      // little-endian words in place
// and a rebuild the reverse with toInterfaceWords.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wendrake::intrface {

// The file kind of a rebuilt archive.
inline constexpr const char* kFileKind = "special/intrface";
// The game's own archive holds this many images.
inline constexpr int32_t kGameCount = 19;
inline constexpr const char* kNamePrefix = "Intrface-";
// The shortest name a rebuild takes: four digits and the extension.
inline constexpr size_t kMinNameLength = 8;

inline constexpr const char* kOutOfBounds = "out of bounds: can handle only 100 entries max.";
std::string wrongCountMessage(int32_t count);

// The interface word `v` as our pixel word: red and the upper five green bits move down one bit.
constexpr uint16_t toPixelWord(uint16_t v) { return static_cast<uint16_t>(((v >> 1) & 0x7FE0) | (v & 0x001F)); }
// Our pixel word `t` as an interface word: red and green move up one bit, the attribute is dropped.
constexpr uint16_t toInterfaceWord(uint16_t t) {
  return static_cast<uint16_t>(((t << 1) & 0xFFC0) | (t & 0x001F));
}

// The same over `bytes` bytes of little-endian words, in place (an odd last byte stays).
void toPixelWords(char* data, size_t bytes);
void toInterfaceWords(char* data, size_t bytes);

// "Intrface-0000.tga" for image 0.
std::string tgaName(int32_t number);
// The image number a file name carries in a rebuild, 0 to 99; -1 when the name is no interface
// image's: shorter than eight characters, not ending in ".tga" (any case), or a number outside.
int32_t imageNumber(const std::string& fileName);

}  // namespace wendrake::intrface
