#include "common/lineutils.h"

#include <algorithm>
#include <cstring>
#include <memory>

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

// The bytes that end and the bytes that a line of a code drops wherever they stand.
struct LineEnds {
  explicit LineEnds(int32_t code)
      : lfEnds(code == kEolCRLF || code == kEolLF), crEnds(code == kEolCR), end(lfEnds ? 10 : crEnds ? 13 : -1) {}
  bool lfEnds;
  bool crEnds;
  int end;  // the byte that ends a line, -1 for none
  // CR or LF that does not end a line.
  bool dropped(uint8_t b) const { return (b == 10 && !lfEnds) || (b == 13 && !crEnds); }
};

// The pieces a bulk pass reads: twice the stream's own buffer. What the stream still holds of its
// last buffer is taken from it first, and the rest, at least a buffer's worth, goes from the file
// straight into this memory; pieces only as large as that buffer would each be read into it and
// copied out, as the stream rarely stands at the start of one.
constexpr size_t kBulkPiece = 512 * 1024;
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

bool LineReader::readInto(std::string& out) {
  const LineEnds ends(code_);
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
  ++lines_;
  // Every byte before the line's end counts towards its bound, the CR or LF bytes it drops included.
  for (size_t lineBytes = 0; !stream_.eof();) {
    const uint8_t b = stream_.readUInt8();
    if (b == 10) {
      if (ends.lfEnds) break;
    } else if (b == 13) {
      if (ends.crEnds) break;
    } else if (b == 0) {
      giveUp(TextEnd::NulByte);
      break;
    } else if (room > 0) {
      --room;
      piece[held++] = static_cast<char>(b);
      if (held == sizeof piece) flush();
    }
    if (++lineBytes > kMaxTextLineBytes) {
      giveUp(TextEnd::EndlessLine);
      break;
    }
  }
  flush();
  return gaveUp_ == TextEnd::None;
}

bool LineReader::nextAppend(std::string& out) {
  if (atEnd()) return false;
  const size_t at = out.size();
  if (readInto(out)) return true;
  out.resize(at);
  return false;
}

bool LineReader::next(std::string& line) {
  line.clear();
  return nextAppend(line);
}

void LineReader::skipLines(const std::function<bool(int firstByte)>& line) {
  if (atEnd()) return;
  const LineEnds ends(code_);
  const auto bytes = std::make_unique_for_overwrite<uint8_t[]>(kBulkPiece);
  int64_t base = stream_.position();
  size_t lineBytes = 0;
  bool begun = false;  // a byte of the current line was read
  int first = -1;      // its first kept byte
  // Where the pass stops inside a piece, the stream goes back to the byte after the last one taken.
  auto stopAt = [&](size_t i) {
    stream_.setPosition(base + static_cast<int64_t>(i));
  };
  while (const size_t n = stream_.read(bytes.get(), kBulkPiece)) {
    const uint8_t* p = bytes.get();
    // The first NUL byte of the piece, looked for once rather than in every line: no line before it
    // holds one.
    const void* firstNul = std::memchr(p, 0, n);
    const size_t nul = firstNul ? static_cast<size_t>(static_cast<const uint8_t*>(firstNul) - p) : n;
    size_t i = 0;
    while (i < n) {
      if (first >= 0) {
        // Once the line's first byte is known, only its end, a NUL byte and its length matter: the
        // bytes between are passed over in bulk, the dropped CR or LF counted like the others.
        const size_t limit = std::min(n, i + (kMaxTextLineBytes - lineBytes) + 1);
        const void* end = ends.end >= 0 ? std::memchr(p + i, ends.end, limit - i) : nullptr;
        const size_t stop = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - p) : limit;
        if (nul < stop) {
          ++lines_;
          giveUp(TextEnd::NulByte);
          stopAt(nul + 1);
          return;
        }
        lineBytes += stop - i;
        i = stop;
        if (lineBytes > kMaxTextLineBytes) {
          ++lines_;
          giveUp(TextEnd::EndlessLine);
          stopAt(i);
          return;
        }
        if (i == n) break;
      }
      const uint8_t b = p[i++];
      begun = true;
      if (b == ends.end) {
        ++lines_;
        const int firstByte = first;
        lineBytes = 0;
        begun = false;
        first = -1;
        if (!line(firstByte)) {
          stopAt(i);
          return;
        }
        continue;
      }
      if (b == 0) {
        ++lines_;
        giveUp(TextEnd::NulByte);
        stopAt(i);
        return;
      }
      if (first < 0 && !ends.dropped(b)) first = b;
      if (++lineBytes > kMaxTextLineBytes) {
        ++lines_;
        giveUp(TextEnd::EndlessLine);
        stopAt(i);
        return;
      }
    }
    base += static_cast<int64_t>(n);
  }
  // The input ends inside a line: that is its last line.
  if (begun) {
    ++lines_;
    line(first);
  }
}

void LineReader::copyRest(BinaryStream& out, int32_t outCode) {
  if (gaveUp_ != TextEnd::None) return;
  const LineEnds ends(code_);
  const std::string eol = gmGetEOL(outCode);
  const bool asItStands = ends.end >= 0 && gmGetEOL(code_) == eol;
  const auto bytes = std::make_unique_for_overwrite<uint8_t[]>(kBulkPiece);
  std::string converted;
  while (const size_t n = stream_.read(bytes.get(), kBulkPiece)) {
    if (asItStands) {
      out.write(bytes.get(), n);
      continue;
    }
    converted.clear();
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = bytes[i];
      if (b == ends.end)
        converted += eol;
      else if (!ends.dropped(b))
        converted.push_back(static_cast<char>(b));
    }
    out.write(converted.data(), converted.size());
  }
}

std::string noTextClause(TextEnd why, int64_t line) {
  return "is no text from its line " + std::to_string(line) + " on (" +
         (why == TextEnd::NulByte ? "a NUL byte stands in it" : "it has no line end within 64 KiB") + ")";
}

std::string noTextSentence(const std::string& inputName, TextEnd why, int64_t line, const std::string& missing) {
  return "input file \"" + inputName + "\" " + noTextClause(why, line) + (missing.empty() ? "" : ": " + missing) + ".";
}

}  // namespace wendrake
