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

void LineReader::skipLines(const std::function<bool(std::string_view line)>& line, bool wholeLines) {
  if (atEnd()) return;
  const LineEnds ends(code_);
  const auto bytes = std::make_unique_for_overwrite<uint8_t[]>(kBulkPiece);
  int64_t base = stream_.position();
  size_t lineBytes = 0;  // the bytes of the current line read so far, its dropped CR or LF included
  // The kept bytes of a line that does not lie whole in one piece, or holds a byte the line drops.
  std::string gathered;
  const size_t keep = wholeLines ? kMaxLineBytes : 1;
  auto gather = [&](const uint8_t* from, size_t count) {
    for (size_t k = 0; k < count && gathered.size() < keep; ++k)
      if (!ends.dropped(from[k])) gathered.push_back(static_cast<char>(from[k]));
  };
  // Where the pass stops inside a piece, the stream goes back to the byte after the last one taken.
  auto stopAt = [&](size_t i) { stream_.setPosition(base + static_cast<int64_t>(i)); };
  auto stop = [&](TextEnd why, size_t i) {
    ++lines_;
    giveUp(why);
    stopAt(i);
  };
  while (const size_t n = stream_.read(bytes.get(), kBulkPiece)) {
    const uint8_t* p = bytes.get();
    // The first NUL byte of the piece, looked for once rather than in every line: no line before it
    // holds one.
    const void* firstNul = std::memchr(p, 0, n);
    const size_t nul = firstNul ? static_cast<size_t>(static_cast<const uint8_t*>(firstNul) - p) : n;
    size_t i = 0;
    while (i < n) {
      // Only a line's end, a NUL byte and its length matter to where it ends: the bytes between are
      // passed over in bulk, the dropped CR or LF counted like the others.
      const size_t limit = std::min(n, i + (kMaxTextLineBytes - lineBytes) + 1);
      const void* found = ends.end >= 0 ? std::memchr(p + i, ends.end, limit - i) : nullptr;
      const size_t end = found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - p) : limit;
      if (nul < end) return stop(TextEnd::NulByte, nul + 1);
      const bool begunBefore = lineBytes > 0;
      lineBytes += end - i;
      if (!found) {
        if (lineBytes > kMaxTextLineBytes) return stop(TextEnd::EndlessLine, end);
        gather(p + i, end - i);
        break;
      }
      // A line of one piece is handed over where it lies, unless it holds a byte the line drops other
      // than the CR before a CR LF line end.
      std::string_view kept(reinterpret_cast<const char*>(p + i), end - i);
      if (begunBefore) {
        gather(p + i, end - i);
        kept = gathered;
      } else if (!wholeLines) {
        size_t first = i;
        while (first < end && ends.dropped(p[first])) ++first;
        kept = kept.substr(first - i, first < end ? 1 : 0);
      } else {
        if (ends.end == 10 && !kept.empty() && kept.back() == '\r') kept.remove_suffix(1);
        if (kept.find(ends.end == 10 ? '\r' : '\n') != std::string_view::npos) {
          gather(p + i, end - i);
          kept = gathered;
        } else if (kept.size() > kMaxLineBytes) {
          kept = kept.substr(0, kMaxLineBytes);
        }
      }
      ++lines_;
      i = end + 1;
      lineBytes = 0;
      const bool goOn = line(kept);
      gathered.clear();
      if (!goOn) return stopAt(i);
    }
    base += static_cast<int64_t>(n);
  }
  // The input ends inside a line: that is its last line.
  if (lineBytes > 0) {
    ++lines_;
    line(gathered);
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

std::string noTextSentence(const std::string& input, TextEnd why, int64_t line, const std::string& missing) {
  return "input file \"" + input + "\" " + noTextClause(why, line) + (missing.empty() ? "" : ": " + missing) + ".";
}

}  // namespace wendrake
