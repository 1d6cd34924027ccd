/*
 * Holds the layout of the raster header: each member's tag and file kind, where the pixels start,
 * the form read from bytes 4-7, and header reads and writes field by field. The form decides the
 * stream's byte order, so setByteOrder runs before any Int32 is read or written.
 * readBackgroundMapStart and readHeaderAnyTag set it through readFormField before readDimensions
 * runs, and readHeaderInForm and writeHeader set it first. Pixel words need no stream order;
 * swapPixelBytes converts them in place when differsFromHost says so.
 */
#include "mapimages/rasterimage.h"

namespace wendrake::raster {

// Readers and writers go through the header field by field; the offsets must follow each other.
static_assert(kSizeFieldOffset == kTagOffset + int64_t{kTagSize});
static_assert(kWidthOffset == kSizeFieldOffset + int64_t{kSizeFieldSize});
static_assert(kHeightOffset == kWidthOffset + 4 && kHeaderSize == kHeightOffset + 4);
static_assert(kTextureValuesOffset == kHeaderSize && kTextureHeaderSize == kTextureValuesOffset + 8);

const std::string& tagOf(Member member) {
  switch (member) {
    case Member::BackgroundMap: return kBackgroundMapTag;
    case Member::Texture: return kTextureTag;
    case Member::OverviewMap:
    case Member::MiniMap: break;
  }
  // Overview and mini maps both get kZeroTag; a value outside the enum also ends here.
  return kZeroTag;
}

const char* fileKindOf(Member member, Form form) {
  bool cc2 = form == Form::CC2;
  switch (member) {
    case Member::BackgroundMap: return cc2 ? "special/CC2BGM" : "special/BGM";
    case Member::OverviewMap: return cc2 ? "special/CC2OVM" : "special/OVM";
    case Member::MiniMap: return cc2 ? "special/CC2MMM" : "special/MMM";
    case Member::Texture: break;
  }
  // Textures reach this line, as does any value the switch does not name.
  return cc2 ? "special/CC2TXTF" : "special/TXTF";
}

int64_t pixelOffset(Member member, Form form) {
  // Only a CC3+ texture carries the two extra Int32 texture values, which push its pixels from
  // byte 16 to 24.
  return member == Member::Texture && form == Form::CC3Plus ? kTextureHeaderSize : kHeaderSize;
}

Form detectForm(const std::string& sizeFieldBytes) {
  // The comparison is over all four bytes, so a field cut short by the file's end never matches
  // and gives CC3Plus.
  return sizeFieldBytes == kCC2FormMarker ? Form::CC2 : Form::CC3Plus;
}

void setByteOrder(BinaryStream& stream, Form form) { stream.setLittleEndian(form == Form::CC3Plus); }

int32_t sizeFieldValue(int32_t width, int32_t height) {
  // Wraps like the 32-bit arithmetic of the games instead of overflowing.
  return static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 2u);
}

int64_t Header::pixelBytes() const {
  if (width < 0 || height < 0) return -1;
  // In 64 bits even 2^31-1 squared times 2 stays below 2^63.
  return int64_t{width} * int64_t{height} * kBytesPerPixel;
}

bool pixelsPresent(const Header& header, Member member, int64_t fileLength) {
  int64_t bytes = header.pixelBytes();
  return bytes >= 0 && pixelOffset(member, header.form) + bytes <= fileLength;
}

StartStatus readBackgroundMapStart(BinaryStream& in, Header& header) {
  // Each early return leaves the header partly filled, and the byte order is set only after the
  // tag matches and more bytes follow.
  if (in.eof()) return StartStatus::Empty;
  header.tag = in.read(kTagSize);
  if (header.tag != kBackgroundMapTag) return StartStatus::NotBackgroundMap;
  if (in.eof()) return StartStatus::EndAfterTag;
  // Width and height are not read here; the caller reads them next with readDimensions.
  readFormField(in, header);
  return StartStatus::Ok;
}

void readFormField(BinaryStream& in, Header& header) {
  header.sizeField = in.read(kSizeFieldSize);
  header.form = detectForm(header.sizeField);
  setByteOrder(in, header.form);
}

void readHeaderAnyTag(BinaryStream& in, Header& header) {
  header.tag = in.read(kTagSize);
  readFormField(in, header);
  readDimensions(in, header);
}

void readDimensions(BinaryStream& in, Header& header) {
  header.width = in.eof() ? 0 : in.readInt32();
  header.height = in.eof() ? 0 : in.readInt32();
}

Header readHeaderInForm(BinaryStream& in, Member member, Form form) {
  Header header;
  header.form = form;
  setByteOrder(in, form);
  header.tag = in.read(kTagSize);
  header.sizeField = in.read(kSizeFieldSize);
  readDimensions(in, header);
  if (member == Member::Texture && form == Form::CC3Plus) {
    header.textureValues[0] = in.readInt32();
    header.textureValues[1] = in.readInt32();
  }
  return header;
}

void writeHeader(BinaryStream& out, Member member, Form form, int32_t width, int32_t height,
                 std::array<int32_t, 2> textureValues) {
  setByteOrder(out, form);
  out.write(tagOf(member));
  // CC2 background maps and CC2 textures store a fixed marker, every other member and form the
  // computed size field.
  if (form == Form::CC2 && member == Member::BackgroundMap) {
    out.write(kCC2FormMarker);
  } else if (form == Form::CC2 && member == Member::Texture) {
    out.write(kCC2TextureMarker);
  } else {
    out.writeInt32(sizeFieldValue(width, height));
  }
  out.writeInt32(width);
  out.writeInt32(height);
  if (member == Member::Texture && form == Form::CC3Plus) {
    out.writeInt32(textureValues[0]);
    out.writeInt32(textureValues[1]);
  }
}

void swapPixelBytes(uint16_t* words, size_t count) {
  for (size_t i = 0; i < count; ++i) words[i] = __builtin_bswap16(words[i]);
}

}  // namespace wendrake::raster
