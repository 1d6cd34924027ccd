/*
 * Writes and reads TGA headers, builds the messages the converters stop or warn with, finds the
 * TGA images of a set folder and checks them, and moves pixel rows through RowPieces buffers.
 * readHeader works out where the pixel data starts from the id field and the colour map. prescan
 * opens every file of a set once and keeps the first failure of each kind, so a caller can refuse
 * before it writes anything. copyScannedImage reads a scanned image again and pads its slot with
 * zeros, so the output always gets the length the scan promised.
 */
#include "cc2graphics/tgaimage.h"

#include <algorithm>
#include <array>

#include "common/enginesteps.h"
#include "common/utilities.h"
#include "mapimages/rasterimage.h"
#include "platform/io/textnumber.h"

namespace wendrake::tga {

namespace {
// "<name> is a <depth>-bit <type text>. Operation stopped.", the tail both refusals share.
std::string refusalTail(const std::string& fileName, const Header& header) {
  return fileName + " is a " + std::to_string(header.depth) + "-bit " + gmTargaImageTypeToText(header.imageType) +
         ". Operation stopped.";
}
}  // namespace

// Only the type, sides, depth and descriptor are set; every other byte stays zero, so the header
// has no id field and no colour map. Each side is stored as its low 16 bits, low byte first: 300
// gives 0x2C, 0x01.
void writeHeader(BinaryStream& out, int64_t width, int64_t height, bool bottomToTop) {
  std::array<uint8_t, kHeaderSize> bytes{};
  bytes[kImageTypeOffset] = kTrueColour;
  bytes[kWidthOffset] = static_cast<uint8_t>(width);
  bytes[kWidthOffset + 1] = static_cast<uint8_t>(width >> 8);
  bytes[kHeightOffset] = static_cast<uint8_t>(height);
  bytes[kHeightOffset + 1] = static_cast<uint8_t>(height >> 8);
  bytes[kDepthOffset] = kDepth;
  bytes[kDescriptorOffset] = descriptorFor(bottomToTop);
  out.setLittleEndian(true);
  out.write(bytes.data(), bytes.size());
}

Header readHeader(BinaryStream& in) {
  Header h;
  in.setLittleEndian(true);
  // Every field is read at a fixed offset, so the stream's position before the call does not
  // matter.
  in.setPosition(kIdLengthOffset);
  h.idLength = in.readUInt8();
  h.colourMapType = in.readUInt8();
  h.imageType = in.readUInt8();
  h.pixelOffset = kHeaderSize + h.idLength;
  if (h.colourMapType != 0) {
    in.readUInt16();  // first colour map index
    h.colourMapLength = in.readUInt16();
    h.colourMapEntrySize = in.readUInt8();
    // Entries of 9 to 16 bits take two bytes each; a map that ends inside a byte takes that byte.
    const int64_t entryBits = h.colourMapEntrySize >= 9 && h.colourMapEntrySize <= 16 ? 16 : h.colourMapEntrySize;
    // For example, 256 entries of 24 bits take 768 bytes, 256 entries of 15 bits take 512, and 3
    // entries of 4 bits take (12 + 7) / 8 = 2.
    h.pixelOffset += (int64_t{h.colourMapLength} * entryBits + 7) / 8;
  }
  // The colour-map reads above moved the position, so the reads go back to the sides' offset.
  in.setPosition(kWidthOffset);
  h.width = in.readUInt16();
  h.height = in.readUInt16();
  in.setPosition(kDepthOffset);
  h.depth = in.readUInt8();
  h.descriptor = in.readUInt8();
  return h;
}

std::string notSixteenBitMessage(const std::string& fileName, const Header& header) {
  return "image is not 16-bit encoded: file " + refusalTail(fileName, header);
}

std::string setNotSixteenBitMessage(const std::string& fileName, const Header& header) {
  return "one or more images are not in 16-bit encoded: file " + refusalTail(fileName, header);
}

std::string incompleteMessage(const std::string& path) {
  return "file \"" + path + "\" holds fewer pixels than its header names. Operation stopped.";
}

std::string tooLargeMessage(const std::string& path, int64_t width, int64_t height) {
  return "file \"" + path + "\" names a picture of " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels; a TGA image holds 0 to 65535 in each direction. Operation stopped.";
}

std::string emptyFileMessage(const std::string& fileName) { return "empty file: " + fileName; }

std::string tagWarning(const std::string& tagRead) { return "file format may be wrong, header found: " + tagRead; }

// The tags are compared without regard to case, so "txtf" matches "TXTF".
bool sameTag(const std::string& a, const std::string& b) { return upperCase(a) == upperCase(b); }

// A name must be at least minNameLength characters long, and never shorter than 4, and must end in
// ".tga" in any case.
bool isSetName(const std::string& name, size_t minNameLength) {
  return name.size() >= std::max<size_t>(minNameLength, 4) && upperCase(name.substr(name.size() - 4)) == ".TGA";
}

std::vector<FileItem> listSet(const FileItem& folder, size_t minNameLength) {
  std::vector<FileItem> set;
  for (const FileItem& item : folder.children())
    if (isSetName(item.name(), minNameLength)) set.push_back(item);
  return set;
}

// Reads the number that begins the up to four characters in front of the last four. For
// Tile0012.tga this is "0012", which gives 12; a name shorter than 8 is read from its start.
int32_t numberBeforeExtension(const std::string& name) {
  if (name.size() < 4) return 0;
  const size_t from = name.size() >= 8 ? name.size() - 8 : 0;
  return leadingInt32(std::string_view(name).substr(from, name.size() - 4 - from));
}

SetScan prescan(const std::vector<FileItem>& files) {
  SetScan scan;
  std::string firstIncomplete;
  for (const FileItem& file : files) {
    ScannedImage image;
    image.file = file;
    if (auto in = file.openForReading(&image.problem)) {
      image.opened = true;
      image.header = readHeader(*in);
      image.length = in->length();
      if (!image.header.accepted()) {
        if (scan.kindRefusal.empty()) scan.kindRefusal = setNotSixteenBitMessage(file.name(), image.header);
      } else if (!image.header.pixelsPresent(image.length) && firstIncomplete.empty()) {
        firstIncomplete = incompleteMessage(file.absolutePath());
      }
    } else if (scan.stranger.empty()) {
      scan.stranger = cannotReadMessage(file, image.problem);
    }
    // Every file gets an entry, opened or not, so images[i] always belongs to files[i]; the roof
    // scan looks its records up by that index.
    scan.images.push_back(std::move(image));
  }
  // An unreadable file counts as a kind refusal when no image failed its depth check. A missing
  // pixel only becomes the refusal when neither of these did.
  if (scan.kindRefusal.empty()) scan.kindRefusal = scan.stranger;
  scan.refusal = scan.kindRefusal.empty() ? firstIncomplete : scan.kindRefusal;
  return scan;
}

bool copyScannedImage(const ScannedImage& scanned, BinaryStream& out) {
  const Header& was = scanned.header;
  // The end of the slot is fixed before the copy, so the slot is pixelBytes long whatever happens
  // to the file.
  const int64_t end = out.position() + was.pixelBytes();
  bool complete = false;
  if (auto in = scanned.file.openForReading()) {
    const Header now = readHeader(*in);
    // The file is checked again because it may have changed since the scan. A change of sides,
    // depth or length leaves its whole slot as zeros.
    if (now.accepted() && now.width == was.width && now.height == was.height && now.pixelsPresent(in->length()))
      complete = copyRows(*in, now.pixelOffset, now.width, now.height, !now.topLeft(), out, [](int64_t) {});
  }
  // This fills whatever the copy left unwritten; after a whole copy it writes no bytes.
  out.writeZeros(end - out.position());
  return complete;
}

std::string changedWhileWritingMessage(const std::string& path) {
  return "file \"" + path + "\" changed while the archive was written; its image is filled with zeros.";
}

// A piece holds as many rows as fit in 1 MiB and at least one; 1280-byte rows give 819 rows per
// piece. Rows of no bytes put the whole height into one piece. A negative width counts as 0, and
// the buffer is sized in two-byte words.
RowPieces::RowPieces(int64_t width, int64_t height) : rowBytes_(std::max<int64_t>(width, 0) * kBytesPerPixel) {
  constexpr int64_t kPieceBytes = 1 << 20;
  rowsPerPiece_ = rowBytes_ > 0 ? std::max<int64_t>(1, kPieceBytes / rowBytes_) : std::max<int64_t>(height, 1);
  words_.resize(static_cast<size_t>(std::min(rowsPerPiece_, std::max<int64_t>(height, 1)) * rowBytes_ / 2));
}

// Reads count rows, beginning at row first, into the buffer; count must stay within the rows the
// buffer was sized for. got_ can fall short of wanted_ at the end of the file, and only the whole
// words that were read are swapped.
void RowPieces::read(BinaryStream& in, int64_t start, int64_t first, int64_t count, bool swap) {
  wanted_ = static_cast<size_t>(count * rowBytes_);
  in.setPosition(start + first * rowBytes_);
  got_ = in.read(words_.data(), wanted_);
  if (swap) raster::swapPixelBytes(words_.data(), got_ / 2);
}

// Writes only the part of row k that was actually read, cut down to whole words. A row that begins
// past got_ writes nothing.
void RowPieces::writeRow(BinaryStream& out, int64_t k) const {
  const size_t from = static_cast<size_t>(k * rowBytes_);
  if (from >= got_) return;
  const size_t bytes = std::min(static_cast<size_t>(rowBytes_), got_ - from) & ~size_t{1};
  out.write(reinterpret_cast<const char*>(words_.data()) + from, bytes);
}

// Writes all whole words of the last read.
void RowPieces::writePiece(BinaryStream& out) const { out.write(words_.data(), got_ & ~size_t{1}); }

}  // namespace wendrake::tga
