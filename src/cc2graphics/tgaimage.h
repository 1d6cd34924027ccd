// The 16-bit TGA image, the interchange form in which every graphics converter hands the games'
// 16-bit pictures to an image editor and takes them back: the header as written and as read, the
// acceptance test, the refusal texts, the row locator, the row copy between a game file and a TGA,
// and the listing and pre-scan of a folder of TGA images (a TGA image set).
//
// A TGA is little-endian: an 18-byte header, then width x height pixel words (bit 15 attribute,
// 5 bits each of red, green and blue), row after row, each row left to right. The descriptor's bit
// 0x20 says whether the first stored row is the picture's top row. Pixel words keep their value;
// only their byte order changes between a game file and a TGA.
//
// A typical writer (a game file whose rows lie top row first from `start`):
//   auto out = item.createBinaryFile(tga::kFileKind);
//   tga::writeHeader(*out, width, height, bottomToTop);      // sets little-endian
//   tga::copyRows(*in, start, width, height, bottomToTop, *out, [&](int64_t row) { ...progress... });
//   out->commit();
// A typical reader:
//   tga::Header h = tga::readHeader(*in);                   // sets little-endian
//   if (!h.accepted()) -> tga::notSixteenBitMessage(name, h)
//   if (!h.pixelsPresent(in->length())) -> tga::incompleteMessage(path)
//   ... create the game file ...
//   tga::copyRows(*in, h.pixelOffset, h.width, h.height, !h.topLeft(), *out, onRow);
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/binarystream.h"
#include "platform/io/fileitem.h"

namespace wendrake::tga {

// Header layout. Offsets are 64-bit so that pixel offsets computed from them never overflow.
inline constexpr int64_t kIdLengthOffset = 0;
inline constexpr int64_t kColourMapTypeOffset = 1;
inline constexpr int64_t kImageTypeOffset = 2;
inline constexpr int64_t kColourMapIndexOffset = 3;      // 16 bits, never used
inline constexpr int64_t kColourMapLengthOffset = 5;     // 16 bits, entries
inline constexpr int64_t kColourMapEntrySizeOffset = 7;  // 8 bits, bits per entry
inline constexpr int64_t kOriginOffset = 8;              // x and y origin, 16 bits each, never used
inline constexpr int64_t kWidthOffset = 12;
inline constexpr int64_t kHeightOffset = 14;
inline constexpr int64_t kDepthOffset = 16;
inline constexpr int64_t kDescriptorOffset = 17;
inline constexpr int64_t kHeaderSize = 18;
inline constexpr int64_t kBytesPerPixel = 2;

inline constexpr uint8_t kTrueColour = 2;  // the only image type accepted and written
inline constexpr uint8_t kDepth = 16;      // written; 15 is read alike
inline constexpr uint8_t kTopLeftBit = 0x20;
// Low four bits 1: one attribute bit per pixel.
inline constexpr uint8_t kDescriptorTopLeft = 0x21;
inline constexpr uint8_t kDescriptorBottomLeft = 0x01;
// Width and height are 16-bit fields.
inline constexpr int64_t kMaxSide = 65535;

// The file kind every TGA is created with.
inline constexpr const char* kFileKind = "image/x-targa";

// The descriptor of the chosen row order: bottom row first (0x01) or top row first (0x21).
inline uint8_t descriptorFor(bool bottomToTop) { return bottomToTop ? kDescriptorBottomLeft : kDescriptorTopLeft; }

// True when a picture side fits the 16-bit field of the header.
inline bool sideFits(int64_t side) { return side >= 0 && side <= kMaxSide; }

// Sets the stream little-endian and writes the 18 header bytes: type 2, depth 16, no id, no colour
// map, the low 16 bits of width and height, and the descriptor of the row order.
void writeHeader(BinaryStream& out, int64_t width, int64_t height, bool bottomToTop);

struct Header {
  uint8_t idLength = 0;
  uint8_t colourMapType = 0;
  uint8_t imageType = 0;
  uint16_t colourMapLength = 0;
  uint8_t colourMapEntrySize = 0;
  int32_t width = 0;   // the unsigned 16-bit field
  int32_t height = 0;  // the unsigned 16-bit field
  uint8_t depth = 0;
  uint8_t descriptor = 0;
  // Behind the header, the image id and the colour map.
  int64_t pixelOffset = kHeaderSize;

  bool topLeft() const { return (descriptor & kTopLeftBit) == kTopLeftBit; }
  // The acceptance test: uncompressed true colour of depth 15 or 16.
  bool accepted() const { return imageType == kTrueColour && (depth == 15 || depth == 16); }
  int64_t rowBytes() const { return int64_t{width} * kBytesPerPixel; }
  int64_t pixelBytes() const { return rowBytes() * height; }
  // The row locator: where row `r` of the picture (0 = top) starts in the file.
  int64_t rowOffset(int64_t r) const { return pixelOffset + (topLeft() ? r : height - 1 - r) * rowBytes(); }
  // True when a file of `fileLength` bytes holds every pixel the header names, its pixel data
  // starting inside the file or right at its end.
  bool pixelsPresent(int64_t fileLength) const { return pixelOffset + pixelBytes() <= fileLength; }
  // The same, except that a picture of no pixels lacks none, wherever its pixel data would start:
  // an id field cut short takes nothing from it.
  bool lacksNoPixel(int64_t fileLength) const { return pixelBytes() == 0 || pixelsPresent(fileLength); }
};

// Sets the stream little-endian and reads the header from the start of the file. A file shorter
// than the header reads as zeros where it ends (so it fails the acceptance test).
Header readHeader(BinaryStream& in);

// Texts of the TGA converters.
// Refusal of a single image that is not 16-bit ("message A").
std::string notSixteenBitMessage(const std::string& fileName, const Header& header);
// Refusal of an image set naming its first image that is not 16-bit ("message B").
std::string setNotSixteenBitMessage(const std::string& fileName, const Header& header);
inline constexpr const char* kEndAfterHeader = "unexpected end of file after header.";
// Refusals of pictures whose header promises more than the file holds or a TGA can name; they come
// before any output exists, so a few bytes claiming 65535 x 65535 never produce gigabytes. Each names
// the file by its whole path.
std::string incompleteMessage(const std::string& path);
std::string tooLargeMessage(const std::string& path, int64_t width, int64_t height);
// Texts the converters between game files and TGA images share.
std::string emptyFileMessage(const std::string& fileName);
inline constexpr const char* kEndInHeader = "unexpected end of file in header.";
// The warning for a game file whose first four bytes are not the expected tag.
std::string tagWarning(const std::string& tagRead);
// Tags compare without regard to letter case.
bool sameTag(const std::string& a, const std::string& b);

// A TGA image set: the items of `folder` whose names have at least `minNameLength` characters and
// end in ".TGA" in any letter case, sorted byte-wise by name. Items that are no readable file (a
// folder, a link to nothing, a pipe) are listed too: passed over, they would leave an archive one
// image short, with its later images moved up a place, so the pre-scan refuses them by name.
bool isSetName(const std::string& name, size_t minNameLength);
std::vector<FileItem> listSet(const FileItem& folder, size_t minNameLength);
// The number a set's rebuild reads from an image's name: the leading number of the four characters
// in front of the four-character extension, made whole; 0 when they do not begin with one.
int32_t numberBeforeExtension(const std::string& name);

// The pre-scan of a set, before anything is written: every image's header and length.
struct ScannedImage {
  FileItem file;
  bool opened = false;
  FileProblem problem = FileProblem::None;  // why it could not be opened
  Header header;
  int64_t length = 0;
};
struct SetScan {
  std::vector<ScannedImage> images;
  // The first item that is no readable file, named with its reason; empty when there is none. A
  // rebuild names it before it counts the images: counted among them, it would only show in a
  // number one too high.
  std::string stranger;
  // What no rebuild takes, whichever images it uses: message B for the first image that is not
  // 16-bit; otherwise the stranger. Empty when there is none. Judged after the count.
  std::string kindRefusal;
  // The refusal of the set, empty when every image can be used: the kind refusal; otherwise the
  // first image that is incomplete.
  std::string refusal;
};
SetScan prescan(const std::vector<FileItem>& files);
// Copies a pre-scanned image's rows to the end of `out`, top row first, as the file holds them now.
// A file that changed since its pre-scan still takes its full size, the missing part as zeros, so
// that the images after it stay at their offsets; false then.
bool copyScannedImage(const ScannedImage& scanned, BinaryStream& out);
// Said after the run for each image copyScannedImage filled with zeros, naming its file by its path.
std::string changedWhileWritingMessage(const std::string& path);

// Copies the rows of a picture `width` pixels wide and `height` rows high whose rows lie one after
// the other from `start` in `in` (first stored row first) to the end of `out`: in stored order, or
// last stored row first when `reverse` is set. Each word changes its byte order when the two
// streams' orders differ. `onRow(i)` runs before output row i (0-based) is written. Returns false
// when the input ends early; each row then gives only the whole words the input holds of it.
//
// Rows move in pieces of about a megabyte, read and written straight between the files and one
// buffer, so a big map costs a few hundred system calls and no copy through the streams' buffers.
class RowPieces {
 public:
  RowPieces(int64_t width, int64_t height);
  int64_t rowsPerPiece() const { return rowsPerPiece_; }
  // Reads the stored rows first .. first + count - 1 and puts their words in `out`'s byte order.
  void read(BinaryStream& in, int64_t start, int64_t first, int64_t count, bool swap);
  // Writes row `k` of the piece read last (only the whole words the input held of it).
  void writeRow(BinaryStream& out, int64_t k) const;
  // Writes the whole piece read last.
  void writePiece(BinaryStream& out) const;
  bool complete() const { return got_ == wanted_; }

 private:
  int64_t rowBytes_;
  int64_t rowsPerPiece_;
  std::vector<uint16_t> words_;
  size_t wanted_ = 0;
  size_t got_ = 0;
};

template <class OnRow>
bool copyRows(BinaryStream& in, int64_t start, int64_t width, int64_t height, bool reverse, BinaryStream& out,
              OnRow&& onRow) {
  RowPieces pieces(width, height);
  const bool swap = in.littleEndian() != out.littleEndian();
  bool complete = true;
  for (int64_t i = 0; i < height;) {
    const int64_t n = std::min(pieces.rowsPerPiece(), height - i);
    // Output rows i .. i + n - 1 are stored rows i .. i + n - 1, or, reversed, the stored rows
    // height - i - n .. height - i - 1 taken last first.
    pieces.read(in, start, reverse ? height - i - n : i, n, swap);
    complete = complete && pieces.complete();
    if (!reverse && pieces.complete()) {
      for (int64_t k = 0; k < n; ++k) onRow(i + k);
      pieces.writePiece(out);
    } else {
      for (int64_t k = 0; k < n; ++k) {
        onRow(i + k);
        pieces.writeRow(out, reverse ? n - 1 - k : k);
      }
    }
    i += n;
  }
  return complete;
}

}  // namespace wendrake::tga
