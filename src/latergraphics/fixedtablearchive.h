// The fixed-table image archive: CC3's "CCImages.fx" and, with 5-6-5 pixel words, CC2's interface
// archive "Intrface.cc2". No tag and no names: a count, three tables of 100 slots (offsets, widths,
// heights) and the images behind them, all little-endian Int32 except the pixels. An image is known
// only by its slot.
//
//   byte 0     count N (1 to 100)
//   byte 4     offset table: 100 slots, the absolute position of each image's first pixel word
//   byte 404   width table: 100 slots
//   byte 804   height table: 100 slots
//   byte 1204  the images, each height rows of width 16-bit words, top row first
//
// Slots N to 99 hold 0 in archives we write. What the words mean is the archive user's business.
//
// A typical writer:
//   std::vector<fixedtable::Image> images = ...widths and heights in slot order...;
//   if (!fixedtable::place(images)) -> too large for Int32 offsets
//   fixedtable::writeHeader(*out, images);          // sets little-endian; 1204 bytes
//   ... each image's rows, in slot order ...
// A typical reader:
//   const int32_t n = fixedtable::readCount(*in);    // sets little-endian; check 1..100
//   std::vector<fixedtable::Image> images = fixedtable::readImages(*in, n);
//   ... each image from its own offset ...
#pragma once

#include <cstdint>
#include <vector>

#include "platform/io/binarystream.h"

namespace wendrake::fixedtable {

// Layout. Offsets are 64-bit so that positions computed from them never overflow.
inline constexpr int kSlots = 100;
inline constexpr int64_t kSlotSize = 4;
inline constexpr int64_t kCountOffset = 0;
inline constexpr int64_t kOffsetTableOffset = 4;
inline constexpr int64_t kWidthTableOffset = kOffsetTableOffset + kSlots * kSlotSize;   // 404
inline constexpr int64_t kHeightTableOffset = kWidthTableOffset + kSlots * kSlotSize;   // 804
inline constexpr int64_t kHeaderSize = kHeightTableOffset + kSlots * kSlotSize;         // 1204
inline constexpr int64_t kBytesPerPixel = 2;

// The most images the tables have room for.
inline constexpr int kMaxImages = kSlots;

enum class Table { Offsets, Widths, Heights };

// Where slot `slot` (0-based) of a table lies.
inline int64_t slotPosition(Table table, int slot) {
  const int64_t start = table == Table::Offsets  ? kOffsetTableOffset
                        : table == Table::Widths ? kWidthTableOffset
                                                 : kHeightTableOffset;
  return start + slot * kSlotSize;
}

struct Image {
  int32_t offset = 0;  // absolute position of the first pixel word
  int32_t width = 0;
  int32_t height = 0;

  // The image's bytes; 0 when a side is not above 0.
  int64_t bytes() const;
  bool operator==(const Image&) const = default;
};

// Sets the stream little-endian and reads the count; 0 from an empty file.
int32_t readCount(BinaryStream& in);
// One slot's value, read little-endian; 0 when the file ends before the slot begins (a slot the
// file cuts keeps the bytes it holds).
int32_t readSlot(BinaryStream& in, Table table, int slot);
// Slots 0 to count - 1 of the three tables, each read from its fixed place (count at most 100).
std::vector<Image> readImages(BinaryStream& in, int count);
// Whether a file of `length` bytes cuts the slots the image of slot `slot` needs: its width and
// height always, its offset only when it has pixels.
bool slotsCut(const Image& image, int slot, int64_t length);

// Places the images back to back from byte 1204 in slot order. False when an offset or the end
// of the last image does not fit an Int32 (the offsets are then unusable).
bool place(std::vector<Image>& images);
// Sets the stream little-endian and writes the count and the three tables, each with the slots of
// `images` (at most 100) and 0 in the rest: always 1204 bytes.
void writeHeader(BinaryStream& out, const std::vector<Image>& images);

}  // namespace wendrake::fixedtable
