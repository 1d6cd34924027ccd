// Reading and writing text lines with the end-of-line codes of the game files:
// 0 = LF, 2 = CR, 3 = CR LF, -1 = none found. Bytes are taken as they stand; only CR and LF are special.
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

// The longest line gmReadLine keeps; the rest of a longer line is read and dropped.
constexpr size_t kMaxLineBytes = 4096;

// Detects the end-of-line code of a file from its first run of CR and LF bytes, once a byte of any
// other value follows that run; -1 when no decision can be made or the file cannot be read.
int32_t gmDetermineFileDelimiter(const FileItem* file);
inline int32_t gmDetermineFileDelimiter(const FileItem& file) { return gmDetermineFileDelimiter(&file); }
// The same for an input the run has open: read from its start, and the position stays, so the run
// reads the file it examined rather than opening it again by its name.
int32_t gmDetermineFileDelimiter(BinaryStream& stream);
// The same rule over bytes held in memory, or over a stream from its position on. Where the first run
// of CR and LF bytes reaches the end, `decideAtEnd` lets that run decide instead of giving -1, so that
// text whose only line ends close it is still split by them.
int32_t eolCodeOf(std::string_view bytes, bool decideAtEnd);
int32_t eolCodeOf(BinaryStream& stream, bool decideAtEnd);
// CR for 2, LF for 0, CR LF for every other code.
std::string gmGetEOL(int32_t code);
void gmWriteLine(BinaryStream& stream, int32_t code, const std::string& text);
// Reads the next line for the code; never returns CR or LF bytes.
std::string gmReadLine(BinaryStream& stream, int32_t code);
// The same line appended to `out`, for readers that gather many lines in one block.
void gmReadLineAppend(BinaryStream& stream, int32_t code, std::string& out);

}  // namespace wendrake
