// The 16-bit raster image file family: background maps, overview maps, mini maps and textures, each
// in the CC2 form (big-endian) and the CC3+ form (little-endian).
//
// A file is a 16-byte header (24 bytes for a CC3+ texture) followed directly by the pixel words, row
// after row from the top, each row from left to right. This module owns the layout, the tags and
// markers, the form detection and the file kinds; every engine that reads or writes one of these
// files goes through it and keeps only its own checks, messages and order of steps.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/io/binarystream.h"

namespace wendrake::raster {

// Layout. Offsets are 64-bit so that pixel offsets computed from them never overflow.
inline constexpr int64_t kTagOffset = 0;
inline constexpr int64_t kSizeFieldOffset = 4;  // form marker or byte count, by member and form
inline constexpr int64_t kWidthOffset = 8;
inline constexpr int64_t kHeightOffset = 12;
inline constexpr int64_t kTextureValuesOffset = 16;  // two Int32, CC3+ textures only
inline constexpr int64_t kHeaderSize = 16;
inline constexpr int64_t kTextureHeaderSize = 24;  // CC3+ textures
inline constexpr size_t kTagSize = 4;
inline constexpr size_t kSizeFieldSize = 4;
inline constexpr int64_t kBytesPerPixel = 2;

// Tags and markers are byte sequences, the same in both forms ("MAPI" is never reversed).
inline const std::string kBackgroundMapTag{"MAPI", 4};
inline const std::string kZeroTag{"\0\0\0\0", 4};  // overview and mini maps
inline const std::string kTextureTag{"txtf", 4};
inline const std::string kCC2FormMarker{"\0\x02\0\0", 4};     // bytes 4-7 of a CC2 background map
inline const std::string kCC2TextureMarker{"\0\x01\0\0", 4};  // bytes 4-7 of a CC2 texture

// Pixel word: attribute bit 15, then 5 bits each of red, green and blue.
inline constexpr int kRedShift = 10;
inline constexpr int kGreenShift = 5;
inline constexpr int kBlueShift = 0;
inline constexpr uint16_t kChannelMask = 0x1F;

enum class Form { CC2, CC3Plus };
enum class Member { BackgroundMap, OverviewMap, MiniMap, Texture };

// Format code 2 is the CC2 form; every other code writes the CC3+ form.
inline Form formOfCode(int32_t formatCode) { return formatCode == 2 ? Form::CC2 : Form::CC3Plus; }
inline int32_t codeOfForm(Form form) { return form == Form::CC2 ? 2 : 3; }

const std::string& tagOf(Member member);
// The file-type registry kind a writer creates its output with.
const char* fileKindOf(Member member, Form form);
// Where the pixels start: byte 16, or 24 in a CC3+ texture.
int64_t pixelOffset(Member member, Form form);

// Bytes 4-7 decide the form: exactly the CC2 form marker means the CC2 form, anything else the
// CC3+ form. Nothing else decides it; a CC3+ size field is never compared with width and height.
Form detectForm(const std::string& sizeFieldBytes);
void setByteOrder(BinaryStream& stream, Form form);

// The size field's value: width x height x 2, computed in 32 bits as the games do.
int32_t sizeFieldValue(int32_t width, int32_t height);

struct Header {
  std::string tag;        // four bytes as stored
  std::string sizeField;  // bytes 4-7 as stored
  Form form = Form::CC2;
  int32_t width = 0;
  int32_t height = 0;
  std::array<int32_t, 2> textureValues{};  // CC3+ textures only

  // Bytes of pixel data that width and height declare (negative dimensions give -1).
  int64_t pixelBytes() const;
};

// True when width and height are not negative and `fileLength` holds the header and every pixel
// they declare. Checking this before a header value drives a loop keeps a short or misdetected
// file from being read as a picture of hundreds of millions of pixels.
bool pixelsPresent(const Header& header, Member member, int64_t fileLength);

// Reading a background map, in the steps its readers report on one by one.
enum class StartStatus { Ok, Empty, NotBackgroundMap, EndAfterTag };
// Reads the tag (which must be "MAPI", letter case included) and bytes 4-7 from the stream's
// start, detects the form and sets the stream's byte order for it.
StartStatus readBackgroundMapStart(BinaryStream& in, Header& header);
// Reads width and height in the stream's byte order; a value the file does not hold counts as 0.
void readDimensions(BinaryStream& in, Header& header);
// Reads bytes 4-7 (none when the file ends before them, which means the CC3+ form), detects the form
// and sets the stream's byte order for it.
void readFormField(BinaryStream& in, Header& header);
// For a picture whose tag nobody tests (the map pasted by a join): the tag, bytes 4-7 with the form
// and byte order, width and height, each as far as the file holds it.
void readHeaderAnyTag(BinaryStream& in, Header& header);

// For readers that know the form beforehand (the TGA tools): sets the byte order, reads the tag,
// passes over bytes 4-7, reads width and height and, for a CC3+ texture, the two texture values.
Header readHeaderInForm(BinaryStream& in, Member member, Form form);

// Sets the byte order for `form` and writes the member's tag, bytes 4-7, width, height and (CC3+
// texture) the two texture values. The pixels follow.
void writeHeader(BinaryStream& out, Member member, Form form, int32_t width, int32_t height,
                 std::array<int32_t, 2> textureValues = {});

// True when pixel words stored in `form` must be byte-swapped to be used as numbers on this host.
inline bool differsFromHost(Form form) { return (form == Form::CC2) != (std::endian::native == std::endian::big); }

// Swaps the two bytes of `count` pixel words in place: the whole of a form conversion.
void swapPixelBytes(uint16_t* words, size_t count);

}  // namespace wendrake::raster
