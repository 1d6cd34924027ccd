// Reading and writing text lines with the end-of-line codes of the game files:
// 0 = LF, 2 = CR, 3 = CR LF, -1 = none found. Bytes are taken as they stand; only CR and LF are special,
// and a NUL byte, which no text of these formats holds: where it stands the text ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io/binarystream.h"
#include "platform/io/fileitem.h"

namespace wendrake {

constexpr int32_t kEolLF = 0;
constexpr int32_t kEolCR = 2;
constexpr int32_t kEolCRLF = 3;
constexpr int32_t kEolNone = -1;

// The longest line gmReadLine keeps; the rest of a longer line is read and dropped. The longest line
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
// Reads the next line for the code; never returns CR or LF bytes. Where the input shows itself to be
// no text of the game formats (a NUL byte, or no line end within kMaxTextLineBytes of the line's
// start), the line ends with the bytes before that place and the rest of the input is given up: the
// stream is left at its end, so every reader meets the end of its input there, as it would at the
// end of a file that held only the text before.
std::string gmReadLine(BinaryStream& stream, int32_t code);
// The same line appended to `out`, for readers that gather many lines in one block.
void gmReadLineAppend(BinaryStream& stream, int32_t code, std::string& out);

}  // namespace wendrake
