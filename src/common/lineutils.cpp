#include "common/lineutils.h"

namespace wendrake {

namespace {
// The first run of CR and LF bytes; it is decided by the first byte of another value after it. For
// the game formats (`textOnly`) the scan gives up where the bytes show that they are no text.
struct FirstEolRun {
  bool textOnly = false;
  bool crSeen = false;
  bool lfSeen = false;
  bool noText = false;
  size_t firstLineBytes = 0;

  // Feeds bytes; true once the run is decided or the scan gave up.
  bool feed(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (bytes[i] == 13) {
        crSeen = true;
      } else if (bytes[i] == 10) {
        lfSeen = true;
      } else if (textOnly && (bytes[i] == 0 || (!crSeen && !lfSeen && ++firstLineBytes > kMaxTextLineBytes))) {
        noText = true;
        return true;
      } else if (crSeen || lfSeen) {
        return true;
      }
    }
    return false;
  }
  int32_t code() const {
    if (noText) return kEolNone;
    if (crSeen) return lfSeen ? kEolCRLF : kEolCR;
    return lfSeen ? kEolLF : kEolNone;
  }
};

int32_t scanForEol(BinaryStream& stream, bool decideAtEnd, bool textOnly) {
  FirstEolRun run;
  run.textOnly = textOnly;
  uint8_t chunk[4096];
  while (size_t n = stream.read(chunk, sizeof chunk))
    if (run.feed(chunk, n)) return run.code();
  return decideAtEnd ? run.code() : kEolNone;
}

// What follows a NUL byte or an endless line is no text of the game formats: the readers meet the
// end of their input there instead of reading the rest one line at a time.
void giveUpTheRest(BinaryStream& stream) { stream.setPosition(stream.length()); }
}  // namespace

int32_t gmDetermineFileDelimiter(const FileItem* file) {
  if (!file || !file->valid()) return kEolNone;
  auto stream = file->openForReading();
  if (!stream) return kEolNone;
  const int32_t result = gmDetermineFileDelimiter(*stream);
  stream->close();
  return result;
}

int32_t gmDetermineFileDelimiter(BinaryStream& stream) {
  const int64_t at = stream.position();
  stream.setPosition(0);
  const int32_t result = scanForEol(stream, false, true);
  stream.setPosition(at);
  return result;
}

int32_t eolCodeOf(std::string_view bytes, bool decideAtEnd) {
  FirstEolRun run;
  bool decided = run.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return decided || decideAtEnd ? run.code() : kEolNone;
}

int32_t eolCodeOf(BinaryStream& stream, bool decideAtEnd) { return scanForEol(stream, decideAtEnd, false); }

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
  // Kept bytes gather in a piece on the stack and go to `out` a piece at a time: a byte written
  // into `out` could be any of the stream's fields to the compiler, which would then read them all
  // again for every byte.
  char piece[512];
  size_t held = 0;
  size_t room = kMaxLineBytes;
  auto flush = [&] {
    out.append(piece, held);
    held = 0;
  };
  // Every byte before the line's end counts towards its bound, the CR or LF bytes it drops included.
  for (size_t lineBytes = 0; !stream.eof();) {
    const uint8_t b = stream.readUInt8();
    if (b == 10) {
      if (lfEnds) break;
    } else if (b == 13) {
      if (crEnds) break;
    } else if (b == 0) {
      giveUpTheRest(stream);
      break;
    } else if (room > 0) {
      --room;
      piece[held++] = static_cast<char>(b);
      if (held == sizeof piece) flush();
    }
    if (++lineBytes > kMaxTextLineBytes) {
      giveUpTheRest(stream);
      break;
    }
  }
  flush();
}

std::string gmReadLine(BinaryStream& stream, int32_t code) {
  std::string line;
  gmReadLineAppend(stream, code, line);
  return line;
}

}  // namespace wendrake
