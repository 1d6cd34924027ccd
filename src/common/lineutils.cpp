#include "common/lineutils.h"

namespace wendrake {

namespace {
// The first run of CR and LF bytes; it is decided by the first byte of another value after it.
struct FirstEolRun {
  bool crSeen = false;
  bool lfSeen = false;

  // Feeds bytes; true once the run is decided.
  bool feed(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (bytes[i] == 13) {
        crSeen = true;
      } else if (bytes[i] == 10) {
        lfSeen = true;
      } else if (crSeen || lfSeen) {
        return true;
      }
    }
    return false;
  }
  int32_t code() const {
    if (crSeen) return lfSeen ? kEolCRLF : kEolCR;
    return lfSeen ? kEolLF : kEolNone;
  }
};
}  // namespace

int32_t gmDetermineFileDelimiter(const FileItem* file) {
  if (!file || !file->valid()) return kEolNone;
  auto stream = file->openForReading();
  if (!stream) return kEolNone;
  int32_t result = eolCodeOf(*stream, false);
  stream->close();
  return result;
}

int32_t gmDetermineFileDelimiter(BinaryStream& stream) {
  const int64_t at = stream.position();
  stream.setPosition(0);
  const int32_t result = eolCodeOf(stream, false);
  stream.setPosition(at);
  return result;
}

int32_t eolCodeOf(std::string_view bytes, bool decideAtEnd) {
  FirstEolRun run;
  bool decided = run.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return decided || decideAtEnd ? run.code() : kEolNone;
}

int32_t eolCodeOf(BinaryStream& stream, bool decideAtEnd) {
  FirstEolRun run;
  uint8_t chunk[4096];
  while (size_t n = stream.read(chunk, sizeof chunk))
    if (run.feed(chunk, n)) return run.code();
  return decideAtEnd ? run.code() : kEolNone;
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
