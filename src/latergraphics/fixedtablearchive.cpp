/*
 * Reads and writes the header of the fixed-table archive. readCount and readImages take the count
 * and the three 100-slot tables from fixed positions, and slotsCut tells whether a short file cuts
 * the slots an image depends on. For a new archive, place and writeHeader lay out the header.
 * Every read seeks to an absolute position, so the tables can be read in any order. A writer calls
 * place before writeHeader, so that the offsets written are the packed ones.
 */
#include "latergraphics/fixedtablearchive.h"

#include <cassert>
#include <limits>

namespace wendrake::fixedtable {

// The derived table starts must match the documented layout: 4 + 100 × 4 = 404, then 804, then
// 1204.
static_assert(kWidthTableOffset == 404 && kHeightTableOffset == 804 && kHeaderSize == 1204);

int64_t Image::bytes() const {
  // The product is taken in 64 bits, so even two sides near the Int32 maximum cannot overflow.
  return width > 0 && height > 0 ? int64_t{width} * height * kBytesPerPixel : 0;
}

int32_t readCount(BinaryStream& in) {
  in.setLittleEndian(true);
  in.setPosition(kCountOffset);
  // When the stream reports its end at byte 0, the count reads as 0, which callers then reject as
  // empty.
  return in.eof() ? 0 : in.readInt32();
}

int32_t readSlot(BinaryStream& in, Table table, int slot) {
  in.setLittleEndian(true);
  in.setPosition(slotPosition(table, slot));
  return in.eof() ? 0 : in.readInt32();
}

std::vector<Image> readImages(BinaryStream& in, int count) {
  assert(count >= 0 && count <= kSlots);
  std::vector<Image> images(static_cast<size_t>(count));
  // Each value comes from its own slot position, so the three passes could run in any order.
  for (int s = 0; s < count; ++s) images[size_t(s)].offset = readSlot(in, Table::Offsets, s);
  for (int s = 0; s < count; ++s) images[size_t(s)].width = readSlot(in, Table::Widths, s);
  for (int s = 0; s < count; ++s) images[size_t(s)].height = readSlot(in, Table::Heights, s);
  return images;
}

bool slotsCut(const Image& image, int slot, int64_t length) {
  // The height table lies behind the other two.
  return slotPosition(Table::Heights, slot) + kSlotSize > length ||
         (image.bytes() > 0 && slotPosition(Table::Offsets, slot) + kSlotSize > length);
}

bool place(std::vector<Image>& images) {
  int64_t next = kHeaderSize;
  for (Image& image : images) {
    // The start is tested before the cast. Two 40000 × 30000 images (2.4e9 bytes) push the second
    // image's start past 2147483647.
    if (next > std::numeric_limits<int32_t>::max()) return false;
    image.offset = static_cast<int32_t>(next);
    next += image.bytes();
  }
  // The end of the last image must also fit, so every pixel lies at an Int32-addressable position.
  return next <= std::numeric_limits<int32_t>::max();
}

void writeHeader(BinaryStream& out, const std::vector<Image>& images) {
  assert(images.size() <= size_t(kSlots));
  out.setLittleEndian(true);
  out.writeInt32(static_cast<int32_t>(images.size()));
  // Writes the offsets, then the widths, then the heights, each padded with zeros to 100 slots: 4
  // + 3 × 400 = 1204 bytes.
  for (int32_t Image::*field : {&Image::offset, &Image::width, &Image::height}) {
    for (const Image& image : images) out.writeInt32(image.*field);
    for (size_t s = images.size(); s < size_t(kSlots); ++s) out.writeInt32(0);
  }
}

}  // namespace wendrake::fixedtable
