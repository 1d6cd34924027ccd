// Reading and writing text lines with the end-of-line codes of the game files:
// 0 = LF, 2 = CR, 3 = CR LF, -1 = none found. Bytes are taken as they stand; only CR and LF are special,
// and a NUL byte, which no text of these formats holds: where it stands the text ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/io/binarystream.h"
#include "platform/io/fileitem.h"

namespace wendrake {

constexpr int32_t kEolLF = 0;
constexpr int32_t kEolCR = 2;
constexpr int32_t kEolCRLF = 3;
constexpr int32_t kEolNone = -1;

// The longest line a LineReader keeps; the rest of a longer line is read and dropped. The longest line
// the game formats hold is a briefing of the later games' scenario text, which comes from a field of
// 4,096 bytes; map data, battle, scenario and translation-table lines are far shorter.
constexpr size_t kMaxLineBytes = 4096;
// How far a line end may lie in a text of these formats: well past kMaxLineBytes, so that a line a
// little longer than any the formats hold (one edited by hand) still loses only its tail as before,
// and close enough that a file which is no text (a picture, an archive, gigabytes of zeros) is given
// up after a few pages rather than read whole, one line of it at a time. Counted from the start of a
// line, over every byte before the byte that ends it.
constexpr size_t kMaxTextLineBytes = 64 * 1024;

// Detects the end-of-line code of a file of the game formats from its first run of CR and LF bytes,
// once a byte of any other value follows that run; -1 when no decision can be made, the file cannot be
// read, or it is no text: a NUL byte comes before the decision, or no line end within the first
// kMaxTextLineBytes. Only that far is read.
int32_t gmDetermineFileDelimiter(const FileItem* file);
inline int32_t gmDetermineFileDelimiter(const FileItem& file) { return gmDetermineFileDelimiter(&file); }
// The same for an input the run has open: read from its start, and the position stays, so the run
// reads the file it examined rather than opening it again by its name.
int32_t gmDetermineFileDelimiter(BinaryStream& stream);
// The same rule over bytes held in memory, or over a stream from its position on, for any text: a NUL
// byte is taken as it stands, and the first line may be of any length. Where the first run of CR and
// LF bytes reaches the end, `decideAtEnd` lets that run decide instead of giving -1, so that text
// whose only line ends close it is still split by them.
int32_t eolCodeOf(std::string_view bytes, bool decideAtEnd);
int32_t eolCodeOf(BinaryStream& stream, bool decideAtEnd);
// CR for 2, LF for 0, CR LF for every other code.
std::string gmGetEOL(int32_t code);
void gmWriteLine(BinaryStream& stream, int32_t code, const std::string& text);
// Where a reader stopped taking its input as text before the input's end.
enum class TextEnd : uint8_t {
  None,         // it reads text, or its input ended
  NulByte,      // a NUL byte stands in the line
  EndlessLine,  // the line has no end within kMaxTextLineBytes
};

// Reads the lines of one input for its end-of-line code; never returns CR or LF bytes. Where the
// input shows itself to be no text of the game formats (a NUL byte, or no line end within
// kMaxTextLineBytes of the line's start), the reader gives up: that line is no line of the text, and
// the reader reads no further, though the input has not ended. That is a state of its own (gaveUp()),
// so a run can tell a text that stopped from one that ended; the stream stays where the reader gave
// up, never moving back to bytes it read, so no loop meets the same place again. The stream reads
// nothing past the length its file had when opened, so a file that grows meanwhile ends the reading
// there too; one cut short meanwhile ends where it now ends, as at the end of the input, and its stream
// notes the cut (endedEarly()). Every reader of a text of the game formats reads its lines through one,
// so each can say where its input stopped being text.
class LineReader {
 public:
  LineReader(BinaryStream& stream, int32_t code) : stream_(stream), code_(code) {}
  // No further line: the input is at its end (also where it was cut short since it was opened), or
  // the reader gave up on it.
  bool atEnd() const { return gaveUp_ != TextEnd::None || stream_.eof(); }
  TextEnd gaveUp() const { return gaveUp_; }
  // The lines read or skipped so far; once the reader gave up, the number of the line it gave up on.
  int64_t lineNumber() const { return lines_; }
  int32_t eolCode() const { return code_; }
  BinaryStream& stream() const { return stream_; }

  // The next line into `line`; false, with `line` empty, where there is none: at the end of the
  // input, or where the reader gives up on the line (its bytes before that place are no line).
  bool next(std::string& line);
  // The same, appended to `out`, for readers that gather many lines in one block; `out` is as it was
  // where there is no line.
  bool nextAppend(std::string& out);
  // Reads lines by the same rules keeping none of them, as a look before a run does: one bulk pass
  // over the bytes. `line` gets each line as next() would return it, valid during the call (mostly
  // where it lies in the pass's own buffer), or, unless `wholeLines`, only its first byte (nothing for
  // an empty line), and says whether to go on; the reader then stands behind the last line given, at
  // the end, or where it gave up. A line the reader gives up on is not given.
  void skipLines(const std::function<bool(std::string_view line)>& line, bool wholeLines = true);

  // Copies the rest of the input to `out` as it stands, whole: NUL bytes and lines of any length are
  // bytes like any other, for what a run carries unchanged rather than reads. Where `outCode` ends
  // lines with another end than this input's code, each line end becomes the output's and the CR or LF
  // bytes a line read would drop are dropped; otherwise every byte goes as it is.
  void copyRest(BinaryStream& out, int32_t outCode);

 private:
  // Reads the next line, appending what it keeps to `out`; false where the reader gives up on it.
  bool readInto(std::string& out);
  void giveUp(TextEnd why) { gaveUp_ = why; }

  BinaryStream& stream_;
  int32_t code_;
  TextEnd gaveUp_ = TextEnd::None;
  int64_t lines_ = 0;
};

// What a reader's give-up means to the user: "is no text from its line <n> on (a NUL byte stands in
// it)", or "(it has no line end within 64 KiB)", said of the input by each reader in its own message.
std::string noTextClause(TextEnd why, int64_t line);
inline std::string noTextClause(const LineReader& in) { return noTextClause(in.gaveUp(), in.lineNumber()); }
// "input file "<input>" is no text from its line <n> on (<why>): <missing>." (without the colon and
// what is missing where `missing` is empty), the input named as the text that holds the sentence
// names files: by its path in a message box, by its name in a status text. A result that misses what
// followed is degraded like one from an input that ended early.
std::string noTextSentence(const std::string& input, TextEnd why, int64_t line, const std::string& missing);
inline std::string noTextSentence(const std::string& input, const LineReader& in, const std::string& missing) {
  return noTextSentence(input, in.gaveUp(), in.lineNumber(), missing);
}

}  // namespace wendrake
