// The roof graphics file and the bridge graphics file, in both forms: the CC2 form ("ROOF" or
// "BRDG", big-endian, 16-byte directory entries) and the CC3+ form (tag E0 02 F0 01, little-endian,
// 132-byte entries with the roof's outline polygon and a row stride).
//
// A file is a 16-byte header (tag, entry count, the header pair), the roof directory, then the
// images: each image (y2 - y1) rows of (x2 - x1) pixel words. This module owns the layout, the tags,
// the forms and their file kinds, the entry in one shape for both forms, and the packed placement of
// images that every writer uses. Engines keep their own checks, messages and order of steps.
//
// A typical reader and writer:
//   roof::Header head;
//   if (roof::readTag(*in, head) == roof::TagKind::Unknown) ...   // sets the input's byte order
//   roof::readCountAndPair(*in, head);                             // ... check head.count ...
//   for (...) entries.push_back(roof::readEntry(*in, head.form, head.bridge()));
//   auto out = file.createBinaryFile(roof::fileKindOf(outForm, head.bridge()));
//   roof::writeHeader(*out, outForm, roof::tagOf(outForm, head.bridge()), n, head.pair);
//   roof::ImagePlacement place(outForm, n);    // then per entry: e.offset1 = place.take(bytes) ...
//   for (...) roof::writeEntry(*out, outForm, e);
//   ... the images, in entry order, rows found with roof::rowPosition ...
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "mapimages/rasterimage.h"
#include "platform/io/binarystream.h"

namespace wendrake::roof {

// Header, both forms. Offsets are 64-bit so that positions computed from them never overflow.
inline constexpr int64_t kTagOffset = 0;
inline constexpr int64_t kCountOffset = 4;
inline constexpr int64_t kHeaderPairOffset = 8;  // two Int32 no reader interprets
inline constexpr int64_t kHeaderSize = 16;
inline constexpr size_t kTagSize = 4;

// Directory entry, CC2 form: Int16 x1, x2, y1, y2, then Int32 offset 1 and offset 2.
inline constexpr int64_t kCC2EntrySize = 16;
inline constexpr int64_t kCC2BoxOffset = 0;
inline constexpr int64_t kCC2Offset1Offset = 8;
inline constexpr int64_t kCC2Offset2Offset = 12;

// Directory entry, CC3+ form, all Int32: image count, vertex count, 12 vertex slots (x, y),
// stride, x1, y1, x2, y2, exterior offset, interior offset.
inline constexpr int64_t kCC3EntrySize = 132;
inline constexpr int64_t kCC3ImageCountOffset = 0;
inline constexpr int64_t kCC3VertexCountOffset = 4;
inline constexpr int64_t kCC3VerticesOffset = 8;
inline constexpr int64_t kCC3StrideOffset = 104;
inline constexpr int64_t kCC3BoxOffset = 108;
inline constexpr int64_t kCC3ExteriorOffsetOffset = 124;
inline constexpr int64_t kCC3InteriorOffsetOffset = 128;

inline constexpr int kVertexSlots = 12;
// Both words of every vertex slot from the vertex count on.
inline constexpr int32_t kUnusedVertex = static_cast<int32_t>(0xCDCDCDCDu);
// The empty roof file: a CC3+ header with count 0 and header pair 0, then this many UnusedVertex.
inline constexpr int kEmptyFileUnusedWords = 4;

// No reader of either form takes more entries than this, and each refuses a file with more.
inline constexpr int32_t kMaxEntries = 1500;
inline constexpr const char* kTooManyEntries = "out of bounds: can handle only 1500 entries max.";

inline constexpr int64_t kBytesPerPixel = 2;
// A roof image pixel outside the roof, where the map shows through.
inline constexpr uint16_t kTransparentPixel = 0x7FFF;

// Tags are byte sequences, the same in both byte orders.
inline const std::string kRoofTag{"ROOF", 4};
inline const std::string kBridgeTag{"BRDG", 4};
inline const std::string kCC3RoofTag{"\xE0\x02\xF0\x01", 4};

// The two forms are those of the raster image files: the CC2 form big-endian, the CC3+ form
// little-endian; format code 2 writes the CC2 form, every other code the CC3+ form.
using raster::codeOfForm;
using raster::differsFromHost;
using raster::Form;
using raster::formOfCode;
using raster::setByteOrder;

enum class TagKind { Roof, Bridge, CC3Roof, Unknown };
TagKind tagKindOf(const std::string& tag);
// The tag a file of `form` is written with: "BRDG" for a CC2 bridge file, "ROOF" for a CC2 roof
// file, the CC3+ roof tag for every CC3+ file (bridges exist only in the CC2 form).
const std::string& tagOf(Form form, bool bridge);
// The file-type registry kind of a new file: "special/CC2BRDG", "special/CC2RFM" or "special/RFM".
const char* fileKindOf(Form form, bool bridge);

struct Header {
  std::string tag;  // the first four bytes as read
  TagKind kind = TagKind::Unknown;
  Form form = Form::CC2;  // meaningful unless kind is Unknown
  int32_t count = 0;
  std::array<int32_t, 2> pair{};

  bool bridge() const { return kind == TagKind::Bridge; }
};

// Reads the tag, recognises it and sets the stream's byte order for its form (left unchanged for
// an unknown tag).
TagKind readTag(BinaryStream& in, Header& header);
// Reads the entry count and the header pair, each only while the input has not ended (0 otherwise).
void readCountAndPair(BinaryStream& in, Header& header);
// Sets the byte order for `form` and writes the 16-byte header.
void writeHeader(BinaryStream& out, Form form, const std::string& tag, int32_t count,
                 const std::array<int32_t, 2>& pair);

// Bytes of an image of `width` x `height` pixels, rows packed; 0 when either is not above 0, and
// the largest Int64 where the count would pass it.
int64_t imageBytes(int64_t width, int64_t height);

// The size of an image in pixel words.
struct ImageShape {
  int64_t width = 0;
  int64_t height = 0;
  int64_t bytes() const { return imageBytes(width, height); }
  bool empty() const { return bytes() == 0; }
};

struct Vertex {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Vertex&) const = default;
};

// One directory entry in the shape of the CC3+ form; a CC2 entry is read into the same shape.
struct Entry {
  int32_t imageCount = 0;  // 1: exterior image only; 2: exterior and interior image
  int32_t vertexCount = 0;
  std::array<Vertex, kVertexSlots> vertices{};
  int32_t stride = 0;  // bytes from one image row to the next
  // The box in map pixels: x1, y1 its first column and row, x2, y2 one past its last ones.
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  int32_t offset1 = 0;  // the exterior image (the only image of a bridge)
  int32_t offset2 = 0;  // the interior image; in a bridge file the 1-based bridge image number

  int64_t width() const { return int64_t{x2} - x1; }
  int64_t height() const { return int64_t{y2} - y1; }
  // Bytes of one image of the box with its rows packed; 0 for a box with no width or height.
  int64_t imageBytes() const;
  // The image as the file stores it, rows `stride` bytes apart. An entry whose stride holds fewer
  // words than its box is wide (stride / 2, truncated) is a short-stride entry: its box is one
  // pixel larger than its image on the right and at the bottom, and its image is stride / 2 words
  // wide and one row less high than the box. Every other entry's image is its box.
  ImageShape storedImage() const;
  // The vertex slots in use: the vertex count kept to 0 .. 12.
  int usedSlots() const;
  // Sets UnusedVertex in both words of every slot from the vertex count on.
  void markUnusedSlots();
  // The box as the polygon: vertex count 4, corners top left, top right, bottom right, bottom left.
  void setBoxPolygon();
  bool operator==(const Entry&) const = default;
};


// Reads one entry in `form`. A CC2 entry gets the shape a CC3+ entry of the same roof has: image
// count 2 (1 in a bridge file), its box as the polygon and the packed stride. A CC3+ entry is
// taken as stored, vertex slots past the vertex count included (markUnusedSlots clears them).
// Values past the end of the input read as 0.
Entry readEntry(BinaryStream& in, Form form, bool bridge);
// Writes one entry in `form` as it is held: the CC2 form keeps the box (the low 16 bits of each
// value) and the two offsets; the CC3+ form writes every field.
void writeEntry(BinaryStream& out, Form form, const Entry& entry);

// Moves the box and the used vertex slots by (dx, dy). False, with the entry unchanged, when a
// moved value does not fit the form's coordinate field: Int16 in the CC2 form, Int32 in the CC3+
// form (a value that would wrap around is refused, never written).
bool shiftEntry(Entry& entry, Form form, int64_t dx, int64_t dy);

// Reads an image of `shape` from `position` on, rows `stride` bytes apart, into `words`: the pixel
// words as stored, rows packed. False when the file does not hold every word of it (a negative
// position included); `words` then holds what was read and zeros.
bool readImage(BinaryStream& in, int64_t position, int64_t stride, const ImageShape& shape,
               std::vector<uint16_t>& words);
// Whether a file of `fileLength` bytes holds every row of that image whole: what readImage finds,
// known without reading, so a run can weigh what its input lacks before it writes anything.
bool imageHeld(int64_t fileLength, int64_t position, int64_t stride, const ImageShape& shape);

int64_t entrySize(Form form);
// The first byte after a directory of `count` entries.
inline int64_t directoryEnd(Form form, int64_t count) { return kHeaderSize + entrySize(form) * count; }
// Whether a file of `fileLength` bytes holds the whole directory that the header announces (a
// count of 0 needs none; a negative count announces nothing a file can hold).
inline bool directoryPresent(const Header& header, int64_t fileLength) {
  return header.count == 0 || (header.count > 0 && directoryEnd(header.form, header.count) <= fileLength);
}
// Where the stored image offsets count from: the image area behind the directory in the CC2 form,
// the start of the file in the CC3+ form.
inline int64_t offsetBase(Form form, int64_t count) { return form == Form::CC2 ? directoryEnd(form, count) : 0; }
// The byte position of row `row` of the image at `offset` of an entry with `stride`.
inline int64_t rowPosition(Form form, int64_t count, int32_t offset, int32_t stride, int64_t row) {
  return offsetBase(form, count) + offset + row * stride;
}

// The running image position of a writer that packs the images right behind the directory, in
// entry order: the offset value each next image gets (counted from the image area in the CC2
// form, from the start of the file in the CC3+ form).
class ImagePlacement {
 public:
  ImagePlacement(Form form, int64_t count) : next_(form == Form::CC2 ? 0 : directoryEnd(form, count)) {}
  int64_t next() const { return next_; }
  // The offset of an image of `bytes` bytes, placed at the running position.
  int64_t take(int64_t bytes) {
    int64_t at = next_;
    next_ += bytes;
    return at;
  }
  // Whether every offset given so far, and the end of the images, can be stored in an Int32.
  bool fitsOffsets() const { return next_ <= std::numeric_limits<int32_t>::max(); }

 private:
  int64_t next_;
};

// The suggested name of a file made from the roof file `inputName`: a name longer than 4
// characters ending in ".RFM" (any letter case) loses it and gets `insert` and ".rfm"; every other
// name gets `insert` appended.
std::string suggestedRoofName(const std::string& inputName, const std::string& insert);

}  // namespace wendrake::roof
