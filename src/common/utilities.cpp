/*
 * Unrelated small helpers, each working on its argument alone; only DetermineBTDType reads a
 * stream, and it puts the position back where it found it, so the caller can go on reading from
 * there.
 */
#include "common/utilities.h"

namespace wendrake {

std::string gmTargaImageTypeToText(int32_t code) {
  switch (code) {
    case 0: return "No Image Data Included";
    case 1: return "Uncompressed, Color-mapped Image";
    case 2: return "Uncompressed, True-color Image";
    case 3: return "Uncompressed, Black-and-white Image";
    case 9: return "RLE-compressed, Color-mapped Image";
    case 10: return "RLE-compressed, True-color Image";
    case 11: return "RLE-compressed, Black-and-white Image";
    default: return "unknown Image Type";
  }
}

std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

int32_t gmStringStoredToLongWord(const std::string& bytes) {
  uint32_t value = 0;
  // Most significant byte first: bytes 01 02 03 04 give 0x01020304, a two-byte text 01 02 gives
  // 0x01020000, and bytes past the fourth are ignored.
  for (size_t i = 0; i < 4; ++i) {
    uint8_t b = i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0;
    value = value * 256u + b;
  }
  return static_cast<int32_t>(value);
}

std::string gmIntegerToStringStored(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  std::string out(4, '\0');
  // Fills from the last byte back, lowest byte last, so the text reads back unchanged through
  // gmStringStoredToLongWord.
  for (int i = 3; i >= 0; --i) {
    out[i] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
  return out;
}

std::string gmAddPathDelimiter(const std::string& path) {
  // An empty path stays empty rather than becoming "/".
  if (path.empty() || path.back() == '/') return path;
  return path + '/';
}

int32_t DetermineBTDType(const FileItem& file) {
  auto stream = file.openForReading();
  return stream ? DetermineBTDType(*stream) : -1;
}

int32_t DetermineBTDType(BinaryStream& stream) {
  const int64_t at = stream.position();
  stream.setPosition(0);
  const std::string head = stream.read(4);
  const int64_t length = stream.length();
  stream.setPosition(at);
  // Both binary kinds share this four-byte head; only the length tells them apart, 8718 bytes or
  // more giving 5 rather than 4.
  if (head == std::string("\x36\x07\x31\x01", 4)) return length >= 8718 ? 5 : 4;
  if (head == "1999") return 6;
  if (head.size() >= 2 && head[0] == '\r' && head[1] == '\n') return 6;
  if (head == "\t\t\t\t") return 6;
  return -1;
}

}  // namespace wendrake
