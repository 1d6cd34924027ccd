// The gadget archive of CC2 and CC3 ("Gadget0", "Gadget1"): series of 16-bit images, each with a
// numeric id, and the TGA names that carry an image's id and place through an unpack and a rebuild.
//
// A file is the tag "GADG", the entry count, the directory (10-byte entries: id, height, row bytes,
// offset) and the pixel words. Everything after the tag is big-endian in the CC2 form (version 2)
// and little-endian in the CC3 form (version 3); the file does not say which, so a reader takes the
// byte order of the version the user asked for once IdentifyGadgetVersion agrees with it.
//
// A typical writer:
//   auto out = file.createBinaryFile(gadget::kFileKind);
//   gadget::writeHeader(*out, version, count);        // sets the byte order
//   for (...) gadget::writeEntry(*out, entry);        // offsets from gadget::placeImages
//   ... the images in directory order, top row first, words in the archive's byte order ...
// A typical reader:
//   if (IdentifyGadgetVersion(tag, byte4) != version) ...
//   gadget::setByteOrder(*in, version); in->setPosition(gadget::kCountOffset);
//   const int32_t count = in->readInt32();   // gadget::countAccepted(count)
//   for (...) entries.push_back(gadget::readEntry(*in));
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/binarystream.h"

namespace wendrake {

// The gadget version code: -1 no gadget archive, 2 CC2, 3 CC3, 4 a later game's ".gdg" file.
// `tag` is the file's first four bytes, `firstByte` the byte at offset 4 (the count's first byte).
int32_t IdentifyGadgetVersion(const std::string& tag, int32_t firstByte);

namespace gadget {

inline constexpr int32_t kNone = -1;
inline constexpr int32_t kCC2 = 2;
inline constexpr int32_t kCC3 = 3;
inline constexpr int32_t kLaterGames = 4;

// Layout. Offsets are 64-bit so that positions computed from them never overflow.
inline constexpr const char* kTag = "GADG";
inline constexpr int64_t kTagSize = 4;
inline constexpr int64_t kCountOffset = 4;
inline constexpr int64_t kDirectoryOffset = 8;
inline constexpr int64_t kEntrySize = 10;  // Int16 id, Int16 height, Int16 row bytes, Int32 offset

// Readers take 1 to 2000 entries; a rebuild's running numbers go from 0 to 2000.
inline constexpr int32_t kMaxEntries = 2000;
inline constexpr int32_t kMaxRunningNumber = 2000;
// What the 16-bit fields and the 32-bit offset can hold: a row of 2 x 32767 bytes, 65535 rows, and
// an image that starts before 2^31 (the game reads the offset as a signed number).
inline constexpr int64_t kMaxWidth = 0xFFFF / 2;
inline constexpr int64_t kMaxHeight = 0xFFFF;
inline constexpr int64_t kMaxOffset = INT32_MAX;

// The file kind of an archive the system writes.
inline constexpr const char* kFileKind = "special/gadget";

// The shortest name a rebuild takes: the tail "000-0000.tga" behind a prefix and a "-".
inline constexpr size_t kMinNameLength = 14;
// The prefix of a set's names: the archive's name cut to this many characters.
inline constexpr size_t kPrefixCharacters = 10;

// One directory entry; the 16-bit fields are unsigned, the offset a 32-bit field read unsigned.
struct Entry {
  uint16_t id = 0;
  uint16_t height = 0;
  uint16_t rowBytes = 0;
  int64_t offset = 0;

  // A row of an odd byte count holds only its whole pixel words.
  int64_t width() const { return rowBytes / 2; }
  int64_t pixelBytes() const { return width() * 2 * height; }
};

// Big-endian for the CC2 form, little-endian for every other version.
void setByteOrder(BinaryStream& s, int32_t version);
// Whether a count read from an archive is one the readers take.
inline bool countAccepted(int64_t count) { return count >= 1 && count <= kMaxEntries; }
// Reads one entry where the stream stands; fields the file does not hold (any more) read as 0.
Entry readEntry(BinaryStream& in);
// Whether a file of `length` bytes cuts what entry `index` needs of its record: the id, height and
// row bytes always, the offset only when the image has pixels.
bool recordCut(const Entry& e, int64_t index, int64_t length);

// The tag and the count, in the byte order of `version` (which the stream keeps).
void writeHeader(BinaryStream& out, int32_t version, int32_t count);
void writeEntry(BinaryStream& out, const Entry& e);
// Gives each image its offset, back to back behind the directory in the given order. False when
// an image would start past what the offset field holds.
bool placeImages(std::vector<Entry>& entries);

// The name prefix of a set unpacked from the archive `archiveName`: its first ten characters
// (UTF-8 characters, so a name is never cut inside one).
std::string namePrefix(const std::string& archiveName);
// prefix "-" id in hexadecimal (at least 3 digits) "-" running number (at least 4 digits) ".tga".
std::string tgaName(const std::string& prefix, int64_t id, int64_t runningNumber);

// The largest id an entry holds, and what a name's id reads as beyond it.
inline constexpr int64_t kMaxId = 0xFFFF;
inline constexpr int64_t kIdTooLarge = kMaxId + 1;

// What a rebuild reads from a file name: the running number (the four characters in front of the
// extension) and the id (the hexadecimal digits in front of the "-" before them; kIdTooLarge for any
// number above kMaxId).
struct NameFields {
  int32_t runningNumber = 0;
  int64_t id = 0;
};
NameFields readName(const std::string& name);

}  // namespace gadget
}  // namespace wendrake
