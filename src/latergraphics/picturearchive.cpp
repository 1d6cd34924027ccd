/*
 * Encodes and decodes the header and 48-byte directory records of the "PICS" archive, and converts
 * between stored names and file-name text. readEntry reads one record at the stream's current
 * position, so the caller seeks to byte 12 and reads the entries in order. place fills in the data
 * sizes and offsets that writeHeader then writes, so it must run first. Names pass through
 * fieldOfName and nameOfField for the 32-byte field, and through the Windows-1252 table for UTF-8.
 */
#include "latergraphics/picturearchive.h"

#include <limits>

#include "platform/io/codepage.h"

namespace wendrake::pics {

// These checks keep the named offsets consistent with the field order: tag, format, count, then
// name, width, height, data size, offset.
static_assert(kFormatOffset == kTagOffset + int64_t{kTagSize} && kCountOffset == kFormatOffset + 4);
static_assert(kHeaderSize == kCountOffset + 4);
static_assert(kEntryWidthOffset == int64_t{kNameSize} && kEntryHeightOffset == kEntryWidthOffset + 4);
static_assert(kEntryDataSizeOffset == kEntryHeightOffset + 4 && kEntryImageOffset == kEntryDataSizeOffset + 4);
static_assert(kEntrySize == kEntryImageOffset + 4);

namespace {

// Windows-1252: from 0x80 to 0x9F its own characters, its five unassigned bytes standing for the
// control characters of their own value so that every byte has a character and back; from 0xA0 on
// Latin-1.
constexpr codepage::HighHalf kWindows1252 = [] {
  constexpr char16_t k80To9F[] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  codepage::HighHalf high{};
  // Index i stands for byte 0x80 + i. The first 32 entries come from the list; from index 32 on,
  // each byte maps to its own value.
  for (size_t i = 0; i < high.size(); ++i) high[i] = i < 32 ? k80To9F[i] : static_cast<char16_t>(0x80 + i);
  return high;
}();

// A value whose position the stream reports as past the end stays 0 instead of being read.
int32_t readValue(BinaryStream& in) { return in.eof() ? 0 : in.readInt32(); }

}  // namespace

int64_t Entry::bytes() const { return width > 0 && height > 0 ? int64_t{width} * height * kBytesPerPixel : 0; }

std::string nameOfField(const std::string& field) {
  std::string name;
  // Every zero byte is dropped, not only the trailing padding: a field holding "ab", a zero, then
  // "c" gives "abc".
  for (char c : field)
    if (c != '\0') name += c;
  return name;
}

std::string fieldOfName(const std::string& name) {
  // Longer names are cut to 32 bytes; a 5-byte name gets 27 zero bytes appended.
  std::string field = name.substr(0, kNameSize);
  field.resize(kNameSize, '\0');
  return field;
}

Entry readEntry(BinaryStream& in) {
  in.setLittleEndian(true);
  Entry e;
  e.name = nameOfField(in.read(kNameSize));
  e.width = readValue(in);
  e.height = readValue(in);
  e.dataSize = readValue(in);
  e.offset = readValue(in);
  return e;
}

bool recordCut(const Entry& e, int64_t index, int64_t length) {
  // For entry 0 with pixels the file must reach 12 + 48 = 60 bytes. Without pixels, the name,
  // width and height suffice: 12 + 40 = 52.
  const int64_t needed = e.bytes() > 0 ? kEntrySize : kEntryHeightOffset + 4;
  return directoryEnd(index) + needed > length;
}

bool place(std::vector<Entry>& entries) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // The images start right behind the directory: with 3 entries, at 12 + 3 × 48 = 156.
  int64_t next = directoryEnd(static_cast<int64_t>(entries.size()));
  for (Entry& e : entries) {
    // The size is checked before it is narrowed into dataSize, so no truncated size is ever
    // stored.
    if (next > kMax || e.bytes() > kMax) return false;
    e.dataSize = static_cast<int32_t>(e.bytes());
    e.offset = static_cast<int32_t>(next);
    next += e.bytes();
  }
  return next <= kMax;
}

void writeHeader(BinaryStream& out, const std::vector<Entry>& entries) {
  out.setLittleEndian(true);
  out.write(kTag);
  out.writeInt32(kFormat);
  out.writeInt32(static_cast<int32_t>(entries.size()));
  for (const Entry& e : entries) {
    out.write(fieldOfName(e.name));
    for (int32_t v : {e.width, e.height, e.dataSize, e.offset}) out.writeInt32(v);
  }
}

std::string fileNameText(const std::string& storedName) { return codepage::toUtf8(storedName, kWindows1252); }

std::optional<std::string> storedNameOf(const std::string& fileNameText) {
  return codepage::fromUtf8(fileNameText, kWindows1252);
}

}  // namespace wendrake::pics
