/*
 * Holds the shared layout helpers for roof and bridge files. They recognise tags, read and write
 * headers and directory entries in both forms, move entries within each form's coordinate range,
 * and read or check images whose rows lie `stride` bytes apart. Readers call readTag first because
 * it sets the byte order that readCountAndPair and readEntry depend on. Writers call writeHeader,
 * which sets the output's byte order before any writeEntry. A CC2 entry is widened into the CC3+
 * shape on reading and narrowed back on writing.
 */
#include "roofs/rooffile.h"

#include <algorithm>
#include <limits>

#include "common/utilities.h"

namespace wendrake::roof {

// Readers and writers go through the fields in order; the named offsets must follow each other.
static_assert(kCountOffset == kTagOffset + int64_t{kTagSize} && kHeaderPairOffset == kCountOffset + 4);
static_assert(kHeaderSize == kHeaderPairOffset + 8);
static_assert(kCC2Offset1Offset == kCC2BoxOffset + 4 * 2 && kCC2Offset2Offset == kCC2Offset1Offset + 4);
static_assert(kCC2EntrySize == kCC2Offset2Offset + 4);
static_assert(kCC3VertexCountOffset == kCC3ImageCountOffset + 4 && kCC3VerticesOffset == kCC3VertexCountOffset + 4);
static_assert(kCC3StrideOffset == kCC3VerticesOffset + kVertexSlots * 8 && kCC3BoxOffset == kCC3StrideOffset + 4);
static_assert(kCC3ExteriorOffsetOffset == kCC3BoxOffset + 4 * 4);
static_assert(kCC3InteriorOffsetOffset == kCC3ExteriorOffsetOffset + 4 && kCC3EntrySize == kCC3InteriorOffsetOffset + 4);

// The comparison is exact over all bytes, so a tag cut short at the end of the input matches no
// tag and gives Unknown.
TagKind tagKindOf(const std::string& tag) {
  if (tag == kRoofTag) return TagKind::Roof;
  if (tag == kBridgeTag) return TagKind::Bridge;
  if (tag == kCC3RoofTag) return TagKind::CC3Roof;
  return TagKind::Unknown;
}

const std::string& tagOf(Form form, bool bridge) {
  if (form == Form::CC3Plus) return kCC3RoofTag;
  return bridge ? kBridgeTag : kRoofTag;
}

const char* fileKindOf(Form form, bool bridge) {
  if (form == Form::CC3Plus) return "special/RFM";
  return bridge ? "special/CC2BRDG" : "special/CC2RFM";
}

// The byte order is set here, before the count is read, so the count and every later field are
// read in the file's order; an unknown tag leaves the stream as it was.
TagKind readTag(BinaryStream& in, Header& header) {
  header.tag = in.read(kTagSize);
  header.kind = tagKindOf(header.tag);
  if (header.kind != TagKind::Unknown) {
    header.form = header.kind == TagKind::CC3Roof ? Form::CC3Plus : Form::CC2;
    setByteOrder(in, header.form);
  }
  return header.kind;
}

void readCountAndPair(BinaryStream& in, Header& header) {
  header.count = in.eof() ? 0 : in.readInt32();
  for (int32_t& value : header.pair) value = in.eof() ? 0 : in.readInt32();
}

void writeHeader(BinaryStream& out, Form form, const std::string& tag, int32_t count,
                 const std::array<int32_t, 2>& pair) {
  setByteOrder(out, form);
  out.write(tag);
  out.writeInt32(count);
  out.writeInt32(pair[0]);
  out.writeInt32(pair[1]);
}

int64_t imageBytes(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return 0;
  // A box of a file's Int32 sides can name more bytes than an Int64 counts: the count stops at the
  // largest, which no file holds.
  int64_t bytes;
  if (__builtin_mul_overflow(width, height, &bytes) || __builtin_mul_overflow(bytes, kBytesPerPixel, &bytes))
    return std::numeric_limits<int64_t>::max();
  return bytes;
}

int64_t Entry::imageBytes() const { return roof::imageBytes(width(), height()); }

ImageShape Entry::storedImage() const {
  // For example, a box 10 wide with stride 18 gives half 9, below 10, so the image is 9 words wide
  // and one row less high. With stride 20, half is 10 and the image is the box.
  const int64_t half = stride / 2;
  if (half >= width()) return {width(), height()};
  return {half, height() - 1};
}

// Clamping keeps a negative or oversized vertex count taken from a file from indexing past the 12
// slots.
int Entry::usedSlots() const { return std::clamp(vertexCount, 0, kVertexSlots); }

void Entry::markUnusedSlots() {
  for (int j = usedSlots(); j < kVertexSlots; ++j) vertices[size_t(j)] = {kUnusedVertex, kUnusedVertex};
}

void Entry::setBoxPolygon() {
  vertexCount = 4;
  vertices[0] = {x1, y1};
  vertices[1] = {x2, y1};
  vertices[2] = {x2, y2};
  vertices[3] = {x1, y2};
  markUnusedSlots();
}

Entry readEntry(BinaryStream& in, Form form, bool bridge) {
  Entry e;
  if (form == Form::CC2) {
    // The CC2 box is stored as x1, x2, y1, y2, unlike the CC3+ order x1, y1, x2, y2.
    e.imageCount = bridge ? 1 : 2;
    e.x1 = in.readInt16();
    e.x2 = in.readInt16();
    e.y1 = in.readInt16();
    e.y2 = in.readInt16();
    e.offset1 = in.readInt32();
    e.offset2 = in.readInt32();
    // The packed stride, such as (50 - 10) * 2 = 80 bytes, makes storedImage return the whole box
    // for every CC2 entry.
    e.stride = (e.x2 - e.x1) * 2;
    e.setBoxPolygon();
    return e;
  }
  e.imageCount = in.readInt32();
  e.vertexCount = in.readInt32();
  for (Vertex& v : e.vertices) {
    v.x = in.readInt32();
    v.y = in.readInt32();
  }
  e.stride = in.readInt32();
  e.x1 = in.readInt32();
  e.y1 = in.readInt32();
  e.x2 = in.readInt32();
  e.y2 = in.readInt32();
  e.offset1 = in.readInt32();
  e.offset2 = in.readInt32();
  return e;
}

void writeEntry(BinaryStream& out, Form form, const Entry& e) {
  if (form == Form::CC2) {
    // The cast keeps only the low 16 bits; shiftEntry is what refuses values that would not fit.
    for (int32_t v : {e.x1, e.x2, e.y1, e.y2}) out.writeInt16(static_cast<int16_t>(v));
    out.writeInt32(e.offset1);
    out.writeInt32(e.offset2);
    return;
  }
  out.writeInt32(e.imageCount);
  out.writeInt32(e.vertexCount);
  for (const Vertex& v : e.vertices) {
    out.writeInt32(v.x);
    out.writeInt32(v.y);
  }
  for (int32_t v : {e.stride, e.x1, e.y1, e.x2, e.y2, e.offset1, e.offset2}) out.writeInt32(v);
}

bool shiftEntry(Entry& e, Form form, int64_t dx, int64_t dy) {
  const int64_t low = form == Form::CC2 ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
  const int64_t high = form == Form::CC2 ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
  // Moving a copy means a failed move leaves the entry untouched. Once `fits` turns false it stays
  // false. For example, a CC2 x2 of 32760 with dx 10 gives 32770, above 32767, so the result is
  // false.
  Entry moved = e;
  bool fits = true;
  auto move = [&](int32_t& value, int64_t by) {
    const int64_t v = int64_t{value} + by;
    fits = fits && low <= v && v <= high;
    value = static_cast<int32_t>(v);
  };
  move(moved.x1, dx);
  move(moved.x2, dx);
  move(moved.y1, dy);
  move(moved.y2, dy);
  // Only used slots move: the unused slots keep the kUnusedVertex marker in both words.
  for (int j = 0; j < e.usedSlots(); ++j) {
    move(moved.vertices[size_t(j)].x, dx);
    move(moved.vertices[size_t(j)].y, dy);
  }
  if (fits) e = moved;
  return fits;
}

bool readImage(BinaryStream& in, int64_t position, int64_t stride, const ImageShape& shape,
               std::vector<uint16_t>& words) {
  // The buffer is zero-filled first, so words the file lacks stay 0.
  words.assign(static_cast<size_t>(shape.bytes() / kBytesPerPixel), 0);
  if (shape.empty()) return true;
  const size_t rowBytes = static_cast<size_t>(shape.width * kBytesPerPixel);
  // When the stride equals the packed row size, the rows lie back to back and are read in one
  // call.
  if (stride == shape.width * kBytesPerPixel) {
    // Packed rows: the whole image in one read.
    if (position < 0) return false;
    in.setPosition(position);
    return in.read(words.data(), words.size() * 2) == words.size() * 2;
  }
  bool whole = true;
  for (int64_t r = 0; r < shape.height; ++r) {
    const int64_t at = position + r * stride;
    // A row before the file's start is skipped and its words stay 0. Later rows are still read,
    // since a negative stride can bring them back into the file.
    if (at < 0) {
      whole = false;
      continue;
    }
    in.setPosition(at);
    // The read comes before `&& whole` so that every row is still read after an earlier row fails.
    whole = in.read(words.data() + r * shape.width, rowBytes) == rowBytes && whole;
  }
  return whole;
}

bool imageHeld(int64_t fileLength, int64_t position, int64_t stride, const ImageShape& shape) {
  if (shape.empty()) return true;
  // The rows lie in a line from the first row's start to the last one's, whichever way the stride
  // runs; a line that leaves the 64-bit range leaves every file.
  int64_t span, last;
  // For example, position 100, stride -20 and height 3 give span -40 and last 60. Both starts must
  // lie in the file, and the later one must leave room for a full row.
  if (__builtin_mul_overflow(shape.height - 1, stride, &span) || __builtin_add_overflow(position, span, &last))
    return false;
  return std::min(position, last) >= 0 && std::max(position, last) <= fileLength - shape.width * kBytesPerPixel;
}

int64_t entrySize(Form form) { return form == Form::CC2 ? kCC2EntrySize : kCC3EntrySize; }

std::string suggestedRoofName(const std::string& inputName, const std::string& insert) {
  // Requiring more than 4 characters means a name of only ".RFM" just gets `insert` appended. For
  // example, "TOWN.Rfm" with "JOINED" gives "TOWNJOINED.rfm".
  if (inputName.size() > 4) {
    const std::string ending = upperCase(inputName.substr(inputName.size() - 4));
    if (ending == ".RFM") return inputName.substr(0, inputName.size() - 4) + insert + ".rfm";
  }
  return inputName + insert;
}

}  // namespace wendrake::roof
