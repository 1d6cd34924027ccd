#include "common/lineutils.h"

namespace wendrake {

int32_t gmDetermineFileDelimiter(const FileItem* file) {
  if (!file || !file->valid()) return kEolNone;
  auto stream = file->openForReading();
  if (!stream) return kEolNone;
  bool crSeen = false;
  bool lfSeen = false;
  int32_t result = kEolNone;
  while (!stream->eof()) {
    uint8_t b = stream->readUInt8();
    if (b == 13) {
      crSeen = true;
    } else if (b == 10) {
      lfSeen = true;
    } else if (crSeen || lfSeen) {
      result = crSeen && lfSeen ? kEolCRLF : (crSeen ? kEolCR : kEolLF);
      break;
    }
  }
  stream->close();
  return result;
}

std::string gmGetEOL(int32_t code) {
  if (code == kEolCR) return "\r";
  if (code == kEolLF) return "\n";
  return "\r\n";
}

void gmWriteLine(BinaryStream& stream, int32_t code, const std::string& text) {
  stream.write(text + gmGetEOL(code));
}

void gmReadLineAppend(BinaryStream& stream, int32_t code, std::string& out) {
  const bool lfEnds = code == kEolCRLF || code == kEolLF;
  const bool crEnds = code == kEolCR;
  const size_t limit = out.size() + kMaxLineBytes;
  while (!stream.eof()) {
    uint8_t b = stream.readUInt8();
    if (b == 10) {
      if (lfEnds) break;
      continue;
    }
    if (b == 13) {
      if (crEnds) break;
      continue;
    }
    if (out.size() < limit) out.push_back(static_cast<char>(b));
  }
}

std::string gmReadLine(BinaryStream& stream, int32_t code) {
  std::string line;
  gmReadLineAppend(stream, code, line);
  return line;
}

}  // namespace wendrake
