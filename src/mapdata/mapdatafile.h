// The map data text file, shared by every engine that reads or writes one: the head (header line,
// the CC3+ extra lines, the size lines and the heading lines up to "&"), the tile lines with their
// index and body, and the rules by which a head is carried from one form into the other.
//
// A typical writer:
//   MapDataReader in(*stream, gmDetermineFileDelimiter(file));
//   MapHead head = readMapHeader(in, formatCode);
//   ... create the output with mapDataFileKind(head.outputForm) ...
//   MapDataWriter out(*output, head.outputForm);
//   carryHeadToSizes(in, out, head);            // header line, first extra line, reads X and Y
//   carryHeadFromSizes(in, out, head, w, h);    // new size lines, two extra lines, heading lines
//   while (!in.atEnd()) { ... tile lines ... }
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/enginesteps.h"
#include "mapdata/mapwindowstate.h"
#include "platform/io/binarystream.h"
#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"

namespace wendrake {

// The field separator of tile lines and indexed records.
constexpr char kMapDataSeparator = '\t';

// The header indicator, the first two characters of the file: 2 for a first line beginning "41"
// (CC2 form), 3 for "10" (CC3+ form), -1 otherwise.
int32_t DetermineHeaderIndicator(const std::string& line);
// "41" for 2, "10" for 3 to 7, two blanks for any other format code.
std::string GetMapDataHeaderIndicator(int32_t code);

// Texts the map data engines share.
inline constexpr const char* kMsgSelectValidFile = "please select valid file for input.";
inline constexpr const char* kMsgUnexpectedEnd = "unexpected end of input file.";
inline constexpr const char* kNoteRecordsCC2 = " Perhaps this are Bridg###-file informations !   ";

// Reads the lines of one input with the end-of-line code detected for it.
class MapDataReader {
 public:
  MapDataReader(BinaryStream& stream, int32_t eolCode) : stream_(stream), eol_(eolCode) {}
  bool atEnd() const { return stream_.eof(); }
  // The next line; the empty text at the end of the input.
  std::string readLine();
  // The next line appended to `out`.
  void readLineAppend(std::string& out);
  int32_t eolCode() const { return eol_; }
  BinaryStream& stream() { return stream_; }

 private:
  BinaryStream& stream_;
  int32_t eol_;
};

// Writes lines ended by the line end of the output form (CR for 2, LF for 0, CR LF otherwise).
class MapDataWriter {
 public:
  MapDataWriter(BinaryStream& stream, int32_t outputForm);
  void writeLine(std::string_view text);
  // A tile line or record: the decimal index directly followed by the body, in one write.
  void writeTileLine(int64_t index, std::string_view body);
  // Starts a tile line in the writer's own buffer with its decimal index; the caller appends the
  // body and finishes the line with writeBuffered(). Saves a string per line on big maps.
  std::string& beginTileLine(int64_t index);
  void writeBuffered();

 private:
  BinaryStream& stream_;
  std::string eol_;
  std::string line_;
};

// What a writer knows of its input's head, and the form it writes.
struct MapHead {
  int32_t inputForm = 0;   // 2 ("41"), 3 ("10"), -1 (anything else), 0 (the input was empty)
  int32_t outputForm = 0;  // the requested format code, or the input form for -1
  std::string headerLine;  // line 1 as read; empty when the input was empty
  std::string firstExtra;  // the first CC3+ extra line of a CC3+ input, empty otherwise
  int32_t width = 0;       // X of the input's "X Max" line, 0 when the line is missing
  int32_t height = 0;      // Y of the "Y Max" line
};

// The output form of a format code: the input's own form for -1.
int32_t mapDataOutputForm(int32_t formatCode, int32_t inputForm);
// "special/CC2TXT" for the CC2 form, "special/TXT" for every other form.
const char* mapDataFileKind(int32_t outputForm);

// Reads line 1 and settles both forms.
MapHead readMapHeader(MapDataReader& in, int32_t formatCode);
// Reads the first CC3+ extra line and the two size lines into `head`.
void readHeadToSizes(MapDataReader& in, MapHead& head);
// Writes the header line and, for the CC3+ output form, the first extra line.
void writeHeadToSizes(MapDataWriter& out, const MapHead& head);
// Both: writes the header line and the first CC3+ extra line, and reads the two size lines.
void carryHeadToSizes(MapDataReader& in, MapDataWriter& out, MapHead& head);
// Writes the new size lines and the second and third CC3+ extra lines, then copies the heading
// lines up to and including the head end line. The input is at its end afterwards when it ended
// before (or right with) the head end line.
void carryHeadFromSizes(MapDataReader& in, MapDataWriter& out, const MapHead& head, int64_t newWidth,
                        int64_t newHeight);

// The header line of the output form: its indicator followed by line 1 from its third character.
std::string mapHeaderLine(int32_t outputForm, const std::string& inputLine1);
// "<n> X Max" and "<n> Y Max".
std::string sizeLineX(int64_t width);
std::string sizeLineY(int64_t height);
// The number of a size line's first word (0 when it does not begin with one).
int32_t sizeFromLine(std::string_view line);

inline bool isHeadEndLine(std::string_view line) { return !line.empty() && line.front() == '&'; }
inline bool isTileEndLine(std::string_view line) { return !line.empty() && line.front() == '#'; }

// The index of a tile line or record: the number of its first word, 0 when it has none.
int32_t tileIndex(std::string_view line);
// True when the first word begins with a number (what a record needs to name a tile).
bool startsWithNumber(std::string_view line);
// The body: the line from its first separator (included) to its end; empty without a separator.
std::string_view tileBody(std::string_view line);

// Suggested output names. A name longer than four characters that ends in ".TXT" (any case) loses
// that ending and gets `tag` and ".txt"; every other name gets `otherTag`.
std::string suggestedMapDataName(const std::string& inputName, const std::string& tag,
                                 const std::string& otherTag);
// "-<w>x<h>", the kept rectangle's size in deployment tiles as the two drop-down lists show it.
std::string deploymentTag(int32_t selectedRowX, int32_t selectedRowY);

// A tile line's body: each of the 16 element fields and `heightCount` copies of the height, every
// field after one separator.
std::string plainTileBody(const std::array<std::string_view, 16>& elements, int32_t height, int heightCount,
                          std::string_view sep = "\t");

// k mod x as a truncating division gives it (the sign is k's); k itself for x = 0.
inline int64_t tileColumn(int64_t k, int64_t x) { return x == 0 ? k : k % x; }
// Floor(k / x) for x != 0.
inline int64_t tileRow(int64_t k, int64_t x) { return k / x - ((k % x != 0) && ((k < 0) != (x < 0)) ? 1 : 0); }


// Copies every further line unchanged: the records or the tail behind a "#" line.
void copyToEnd(MapDataReader& in, MapDataWriter& out);

// Steps the engines on the checked map data file share.
// The file of the last map data file check; nothing, after a message, when no check passed or the
// file has gone since.
std::optional<FileItem> checkedMapDataInput(EngineContext& ctx, const MapWindowState& state);
// The deployment tag of the Convert/Shrink page's two lists, for suggested output names.
std::string deploymentTag(const EngineContext& ctx);
// After the head: an input that ended with (or before) its head end line stops the run with
// "unexpected end of input file.", naming the input and saying where an existing file was kept;
// the head written so far stays only where it replaces no file (never the input chosen as the
// output). True when the run stopped.
bool stoppedAfterHead(EngineContext& ctx, const MapDataReader& in, OutputFile& output, BinaryStream& input,
                      const FileItem& inputItem);
// What the report on an input that ended before its tile lines did says is missing.
inline constexpr const char* kNoTileLines = "no tile line follows its head";
// What is missing from an input that ended before its tile end line: `missingTileLines` tile lines
// (none when all were there) and the tile end line.
std::string missingTileLinesText(int64_t missingTileLines);

// The tile area of an input as a quick look finds it, before the run: the lines before its tile end
// line, and whether there is one. Looked at from behind the head (skipped from where `in` stands);
// the reader is back where it stood afterwards. Stops at a byte 0, which no text file holds.
struct TileArea {
  int64_t lines = 0;
  bool endFound = false;
  // Whether a run that needs `expected` tile lines will find them all.
  bool holds(int64_t expected) const { return endFound && lines >= expected; }
};
TileArea scanTileArea(MapDataReader& in);

// How the tile area of a run went.
struct TileCounts {
  int64_t expected = 0;      // the tiles of the output
  int64_t made = 0;          // the tile lines the run made of them
  bool tileEndRead = false;  // the input's tile end line was read
  int64_t needed = 0;        // the input's tile lines the run needs
  int64_t missing = 0;       // of them, those the input did not hold
  const char* which = "";    // which lines the run needs: "its head names", "the crop keeps"
  std::string tail;          // what the status says after the counts
};
// Ends the output after the tile area and says so in `resultText`: the counts ("<expected> tiles
// expected, <made> tiles written."), the tail, and the report. Complete when the input's tile end
// line was read and no needed tile line was missing; otherwise the result is degraded: written only
// where no file of its name stood, and the report says which input ended early or lacked tile lines,
// how many, and whether an existing file was kept. The counts never say a file was written when
// none was.
void finishTileArea(EngineContext& ctx, OutputFile& output, const FileItem& inputItem, const std::string& resultText,
                    const TileCounts& counts);
// As the tile lines begin: the result text shown and emptied, the progress bar shown from 0 to
// `maximum` (never below 0).
void startTileProgress(EngineContext& ctx, const std::string& progressBar, const std::string& resultText,
                       int64_t maximum);
// Creates the output with the file kind of the form from the run's `inputs`; nothing, after a
// message, when it cannot be.
std::unique_ptr<OutputFile> createMapDataOutput(EngineContext& ctx, const FileItem& output, int32_t form,
                                                std::initializer_list<const BinaryStream*> inputs);
// Asks where to save the output made from `input` (a "Save" dialog for any file, starting in the
// input's folder) and keeps the answer in OutputFilename; nothing when cancelled. A result known to
// be degraded will not replace a file, so its dialog does not offer to (`offersReplacing`).
std::optional<FileItem> askMapDataOutput(EngineContext& ctx, MapWindowState& state, const FileItem& input,
                                         const std::string& title, const std::string& prompt,
                                         const std::string& suggestedName, bool offersReplacing = true);

}  // namespace wendrake
