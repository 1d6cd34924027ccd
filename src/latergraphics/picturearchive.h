// The picture image archive "CCImages.pix" of CC4, CC5 and RtB: a 12-byte header ("PICS", a format
// field of 1, the entry count), a directory of 48-byte entries that give each image a name of up to
// 32 bytes, its size and its place, then the images. Little-endian Int32 throughout; the pixel
// words are the system's 16-bit words, the very values a 16-bit TGA holds.
//
//   entry: name (32 bytes, zero bytes after it), width, height, data size (width x height x 2),
//          offset (absolute position of the image's first pixel word)
//
// A stored name is bytes; as a file name its bytes 128-255 are the Windows-1252 characters (the
// games' own code page), and a file name is stored back through the same table, so a name survives
// extraction and rebuild unchanged.
//
// A typical writer:
//   std::vector<pics::Entry> entries = ...stored names, widths and heights in entry order...;
//   if (!pics::place(entries)) -> too large for Int32 offsets
//   pics::writeHeader(*out, entries);        // sets little-endian
//   ... each image's rows, in entry order ...
// A typical reader:
//   in->setLittleEndian(true); tag = in->read(4) ... pics::readCount ...
//   for (...) entries.push_back(pics::readEntry(*in));   // from byte 12, one after the other
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/binarystream.h"

namespace wendrake::pics {

// Header layout. Offsets are 64-bit so that positions computed from them never overflow.
inline constexpr int64_t kTagOffset = 0;
inline constexpr int64_t kFormatOffset = 4;
inline constexpr int64_t kCountOffset = 8;
inline constexpr int64_t kHeaderSize = 12;
inline constexpr size_t kTagSize = 4;
inline const std::string kTag{"PICS"};
inline constexpr int32_t kFormat = 1;  // written; readers ignore it

// Directory entry layout.
inline constexpr int64_t kEntrySize = 48;
inline constexpr size_t kNameSize = 32;
inline constexpr int64_t kEntryWidthOffset = 32;
inline constexpr int64_t kEntryHeightOffset = 36;
inline constexpr int64_t kEntryDataSizeOffset = 40;
inline constexpr int64_t kEntryImageOffset = 44;
inline constexpr int64_t kBytesPerPixel = 2;

// The most entries a reader takes.
inline constexpr int32_t kMaxEntries = 1500;

inline int64_t directoryEnd(int64_t count) { return kHeaderSize + kEntrySize * count; }

struct Entry {
  std::string name;  // the stored bytes, no zero byte, at most 32
  int32_t width = 0;
  int32_t height = 0;
  int32_t dataSize = 0;  // read and never used; written as width x height x 2
  int32_t offset = 0;

  // The image's bytes by its width and height; 0 when a side is not above 0.
  int64_t bytes() const;
  bool operator==(const Entry&) const = default;
};

// The name a 32-byte name field holds: its bytes other than zero, in their order.
std::string nameOfField(const std::string& field);
// The name field of a name: its first 32 bytes, filled up with zero bytes.
std::string fieldOfName(const std::string& name);

// Sets the stream little-endian and reads one entry at its position, each value only while the
// file still has bytes there (a value past the end stays 0, a name field past the end gives the
// empty name).
Entry readEntry(BinaryStream& in);
// Whether a file of `length` bytes cuts what entry `index` needs of its record: the name, width and
// height always, the offset only when the image has pixels (the data size is never used).
bool recordCut(const Entry& e, int64_t index, int64_t length);

// Sets the data sizes and places the images back to back behind the directory in entry order.
// False when a data size, an offset or the end of the last image does not fit an Int32.
bool place(std::vector<Entry>& entries);
// Sets the stream little-endian and writes the header and the directory.
void writeHeader(BinaryStream& out, const std::vector<Entry>& entries);

// A stored name as file name text (UTF-8), bytes 128-255 through Windows-1252.
std::string fileNameText(const std::string& storedName);
// A file name text stored back: nothing when it is not UTF-8 or holds a character Windows-1252
// does not have.
std::optional<std::string> storedNameOf(const std::string& fileNameText);

}  // namespace wendrake::pics
