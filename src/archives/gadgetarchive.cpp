#include "archives/gadgetarchive.h"

#include <algorithm>
#include <cctype>

#include "cc2graphics/tgaimage.h"
#include "common/utilities.h"
#include "platform/io/textnumber.h"

namespace wendrake {

int32_t IdentifyGadgetVersion(const std::string& tag, int32_t firstByte) {
  if (upperCase(tag) != gadget::kTag) return gadget::kNone;
  // The count's first byte: the high byte of a CC2 count (always 0 up to 2000), the low byte of a
  // CC3 count, and 1 in the later games' ".gdg" files.
  if (firstByte == 0) return gadget::kCC2;
  if (firstByte == 1) return gadget::kLaterGames;
  return gadget::kCC3;
}

namespace gadget {

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// The hexadecimal number the digits from `from` on begin with; any value above what an id holds
// reads as kIdTooLarge, however many digits follow.
int64_t leadingHex(const std::string& text, size_t from, size_t end) {
  int64_t v = 0;
  for (size_t i = from; i < end && hexDigit(text[i]) >= 0; ++i)
    v = std::min<int64_t>((v << 4) | hexDigit(text[i]), kIdTooLarge);
  return v;
}
}  // namespace

void setByteOrder(BinaryStream& s, int32_t version) { s.setLittleEndian(version != kCC2); }

Entry readEntry(BinaryStream& in) {
  Entry e;
  e.id = in.readUInt16();
  e.height = in.readUInt16();
  e.rowBytes = in.readUInt16();
  e.offset = in.readUInt32();
  return e;
}

bool recordCut(const Entry& e, int64_t index, int64_t length) {
  const int64_t needed = e.pixelBytes() > 0 ? kEntrySize : kEntrySize - 4;
  return kDirectoryOffset + kEntrySize * index + needed > length;
}

void writeHeader(BinaryStream& out, int32_t version, int32_t count) {
  out.write(kTag, kTagSize);
  setByteOrder(out, version);
  out.writeInt32(count);
}

void writeEntry(BinaryStream& out, const Entry& e) {
  out.writeUInt16(e.id);
  out.writeUInt16(e.height);
  out.writeUInt16(e.rowBytes);
  out.writeUInt32(static_cast<uint32_t>(e.offset));
}

bool placeImages(std::vector<Entry>& entries) {
  int64_t at = kDirectoryOffset + kEntrySize * static_cast<int64_t>(entries.size());
  for (Entry& e : entries) {
    if (at > kMaxOffset) return false;
    e.offset = at;
    at += int64_t{e.rowBytes} * e.height;
  }
  return true;
}

std::string namePrefix(const std::string& archiveName) {
  size_t characters = 0;
  for (size_t i = 0; i < archiveName.size(); ++i) {
    // A byte that does not continue a UTF-8 sequence starts a character.
    if ((static_cast<unsigned char>(archiveName[i]) & 0xC0) != 0x80 && characters++ == kPrefixCharacters)
      return archiveName.substr(0, i);
  }
  return archiveName;
}

std::string tgaName(const std::string& prefix, int64_t id, int64_t runningNumber) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string idDigits;
  for (uint64_t v = static_cast<uint64_t>(id); v != 0 || idDigits.empty(); v >>= 4) idDigits.insert(0, 1, kHex[v & 15]);
  if (idDigits.size() < 3) idDigits.insert(0, 3 - idDigits.size(), '0');
  std::string number = decimal(runningNumber);
  if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
  return prefix + "-" + idDigits + "-" + number + ".tga";
}

NameFields readName(const std::string& name) {
  NameFields f;
  f.runningNumber = tga::numberBeforeExtension(name);
  const size_t length = name.size();
  if (length < 12) return f;
  // The id's three digits lie between the two "-" of the name's tail. An id above 0xFFF has more
  // digits: the whole run between the dashes then counts, so it comes back whole, or too large for
  // the archive's field, which the rebuild refuses rather than cut.
  const size_t dash = length - 9;
  size_t runStart = dash;
  while (runStart > 0 && hexDigit(name[runStart - 1]) >= 0) --runStart;
  if (name[dash] == '-' && dash - runStart > 3 && runStart > 0 && name[runStart - 1] == '-') {
    f.id = leadingHex(name, runStart, dash);
  } else {
    f.id = leadingHex(name, length - 12, length - 9);
  }
  return f;
}

}  // namespace gadget
}  // namespace wendrake
