// The map data text file, shared by every engine that reads or writes one: the head (header line,
// the CC3+ extra lines, the size lines and the heading lines up to "&"), the tile lines with their
// index and body, and the rules by which a head is carried from one form into the other.
//
// A typical writer:
//   MapDataReader in(*stream, gmDetermineFileDelimiter(*stream));
//   MapHead head = readMapHeader(in, formatCode);
//   readHeadToSizes(in, head);                  // first extra line, X and Y
//   ... look with scanTileArea, ask for the output, create it with mapDataFileKind(head.outputForm) ...
//   MapDataWriter out(*output, head.outputForm);
//   writeHeadToSizes(out, head);                // header line, first extra line
//   carryHeadFromSizes(in, out, head, w, h);    // new size lines, two extra lines, heading lines
//   while (in.next(line)) { ... tile lines ... }
//   finishTileArea(...);                        // whole, or degraded and said (in.gaveUp() too)
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/enginesteps.h"
#include "common/lineutils.h"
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

// Reads the lines of one input with the end-of-line code detected for it. Where the reader gives up
// on the input's text (a NUL byte, a line without end), it has no further line, and the engines say so
// (see noTextSentence).
using MapDataReader = LineReader;

// Writes lines ended by the line end of the output form (CR for 2, LF for 0, CR LF otherwise).
class MapDataWriter {
 public:
  MapDataWriter(BinaryStream& stream, int32_t outputForm);
  void writeLine(std::string_view text);
  // A tile line or record: the decimal index directly followed by the body, in one write.
  void writeTileLine(int64_t index, std::string_view body);
  // The decimal text of a tile line's index, with kIndexSlack readable bytes behind it; valid until the
  // next index is asked for. Tile lines are numbered one after the other, and the text of one more than
  // the last is counted on from the last, which costs less than writing the number anew.
  static constexpr size_t kIndexSlack = 16;
  std::string_view indexText(int64_t index);
  // The line end of the output form, with a second readable byte where it has one.
  std::string_view eol() const { return eol_; }
  int32_t form() const { return form_; }
  BinaryStream& stream() const { return stream_; }

 private:
  // Writes `first`, `second` and the line end as one line, gathered in the writer's own bytes: a string
  // per line would cost more than the line on big maps.
  void writeParts(std::string_view first, std::string_view second);

  BinaryStream& stream_;
  int32_t form_;
  std::string eol_;
  std::unique_ptr<char[]> line_;
  size_t lineRoom_ = 0;
  // The text of the last index ends kIndexSlack bytes before the end of the array.
  std::array<char, 24 + kIndexSlack> index_{};
  size_t indexSize_ = 0;
  int64_t lastIndex_ = -1;  // none before 0
};

// Tile lines gathered in a block and handed to the writer's stream a large piece at a time, each made in
// place: a write, or a string, per line costs more than the line on big maps. What is gathered goes to
// the stream with write(), which must come before anything else is written to it.
class TileLineBlock {
 public:
  explicit TileLineBlock(MapDataWriter& out);
  // Writes the index of a tile line whose body takes at most `bodyRoom` bytes; the caller writes the
  // body from the place returned and ends the line with endLine() at the body's end.
  char* beginLine(int64_t index, size_t bodyRoom);
  void endLine(char* bodyEnd);
  void write();

 private:
  MapDataWriter& out_;
  std::unique_ptr<char[]> bytes_;
  size_t size_;
  size_t used_ = 0;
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
// The lines of a head behind its size lines, as read by a run that reads its input before it writes:
// the second and third CC3+ extra lines ("0" where the input has none) and the heading lines up to
// and including the head end line.
struct HeadRest {
  std::array<std::string, 2> extras;
  std::vector<std::string> heading;
};
HeadRest readHeadFromSizes(MapDataReader& in, const MapHead& head);
// Writes the new size lines, the extra lines for the CC3+ output form, and the heading lines.
void writeHeadFromSizes(MapDataWriter& out, const MapHead& head, const HeadRest& rest, int64_t newWidth,
                        int64_t newHeight);
// Writes the new size lines and the second and third CC3+ extra lines, then copies the heading
// lines up to and including the head end line. The input has no further line afterwards when it
// ended (or its text stopped) before or right with the head end line.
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
// Both at once, as the engines need them for every tile line.
struct TileLineParts {
  int32_t index;
  std::string_view body;
};
TileLineParts tileLineParts(std::string_view line);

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


// Copies the rest of the input as it stands, whole: the tail behind a second "#" line, or all behind
// the tile end line where the run reads none of it. Only line ends take the output's form.
void copyToEnd(MapDataReader& in, MapDataWriter& out);

// The tiles a head of `width` x `height` names: none where a side is below 1.
inline int64_t namedTiles(int64_t width, int64_t height) { return width < 1 || height < 1 ? 0 : width * height; }

// Steps the engines on the checked map data file share.
// The file of the last map data file check; nothing, after a message, when no check passed or the
// file has gone since.
std::optional<FileItem> checkedMapDataInput(EngineContext& ctx, const MapWindowState& state);
// The deployment tag of the Convert/Shrink page's two lists, for suggested output names.
std::string deploymentTag(const EngineContext& ctx);
// After the head: an input that ended with (or before) its head end line, or whose text stopped
// there, stops the run with "unexpected end of input file.", naming the input and saying where an
// existing file was kept; the head written so far stays only where it replaces no file (never the
// input chosen as the output). True when the run stopped.
bool stoppedAfterHead(EngineContext& ctx, const MapDataReader& in, OutputFile& output, BinaryStream& input,
                      const FileItem& inputItem);
// What the report on an input that ended before its tile lines did says is missing.
inline constexpr const char* kNoTileLines = "no tile line follows its head";
// What is missing from an input that ended before its tile end line: `missingTileLines` tile lines
// (none when all were there) and the tile end line.
std::string missingTileLinesText(int64_t missingTileLines);
// What a run lacks whose input stopped being text behind its tile end line.
inline constexpr const char* kNotCarriedOver = "what follows was not carried over";
// How far the look before the dialog reads behind the tile end line, as the run reads it: nothing
// (the run copies all behind it as it stands), the records up to a second "#" line (whose tail the run
// copies), or every line to the end (the run takes each as a record).
enum class RecordLines { None, ToSecondEnd, ToTheEnd };

// Reads ahead of a reader, as the look before a dialog does, and puts its stream back where it stood
// when it goes: the run then reads the same lines again. The look reads with a copy of the reader,
// whose count of lines and give-up state are the look's own.
class ReadAhead {
 public:
  explicit ReadAhead(MapDataReader& in) : reader(in), at_(in.stream().position()) {}
  ~ReadAhead() { reader.stream().setPosition(at_); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  MapDataReader reader;

 private:
  int64_t at_;
};

// The tile area of an input as the look before the dialog finds it, read with the run's own reader
// keeping no line: the lines before its tile end line, whether there is a tile end line, and whether
// the reader gives up on the text before the run would be done with it.
struct TileArea {
  int64_t lines = 0;
  bool endFound = false;
  TextEnd gaveUp = TextEnd::None;
  int64_t gaveUpLine = 0;  // the line the reader gave up on
  // Whether a run that needs the `named` tile lines of the head gets a whole result from the input, as
  // the engines that count tile lines find it.
  bool whole(int64_t named) const { return endFound && lines >= named && gaveUp == TextEnd::None; }
};
// Looks from behind the size lines of an input of form `inputForm` (the CC3+ extra lines, the heading
// lines to "&", the tile lines, and `records`), in one bulk pass, reading ahead of `in`, whose stream
// is back where it stood afterwards. Where `tileLine` is given, it is told the index of every tile
// line, read as the run reads it.
TileArea scanTileArea(MapDataReader& in, int32_t inputForm, RecordLines records,
                      const std::function<void(int64_t index)>& tileLine = nullptr);

// What the look before the save dialog decided: whether the result will be whole, so that the dialog
// offers to replace a file. The run finishes by it: where the dialog did not offer to replace, no file
// is replaced, whatever the run finds. `why` is what the look found that the run does not find again
// (a crop reaching past the map its head names); empty where the run finds it too.
struct LookVerdict {
  bool whole = true;
  std::string why;
};

// How the tile area of a run went.
struct TileCounts {
  int64_t expected = 0;      // the tiles of the output
  int64_t made = 0;          // the tile lines the run made of them
  bool tileEndRead = false;  // the input's tile end line was read
  int64_t needed = 0;        // the input's tile lines the run needs
  int64_t missing = 0;       // of them, those the input did not hold
  const char* which = "";    // which lines the run needs: "its head names", "the crop keeps"
  std::string tail;          // what the status says after the counts
  TextEnd gaveUp = TextEnd::None;  // where the input's reader gave up on its text
  int64_t gaveUpLine = 0;
  LookVerdict look;  // what the look before the dialog decided
  std::string firstMissing;  // where the run knows them, the needed tile lines it lacks: " (tile 3)"
  // Whether the input gave all the run needed: its tile end line read, no needed tile line missing and
  // the text read to where the run was done with it.
  bool whole() const { return tileEndRead && missing <= 0 && gaveUp == TextEnd::None; }
};
// Ends the output after the tile area and says so in `resultText`: the counts ("<expected> tiles
// expected, <made> tiles written."), the tail, and the report, which names files by their names, as
// a status text does. Complete when the input was whole to the run (TileCounts::whole) and to the
// look before the dialog; otherwise the result is degraded: written only where no file of its name
// stood, and the report says which input ended early, stopped being text or lacked tile lines, how
// many, or why the dialog did not offer to replace a file, and whether an existing file was kept.
// The counts never say a file was written when none was.
void finishTileArea(EngineContext& ctx, OutputFile& output, const FileItem& inputItem, const std::string& resultText,
                    const TileCounts& counts);
// Finishes the output of a map data engine: it replaces a file only where the look before the dialog
// offered to (`look`) and the run found nothing lacking, neither `cuts` nor what it says in its own
// sentences (`said`: an input that stopped being text, ...). The report is `said`, then, where a file
// stood that the dialog did not offer to replace and the run found nothing itself, why the dialog did
// not offer it, then the finish's own report (the inputs that ended early, the file that was kept),
// naming the files as `naming` says: by their paths for a message box, as `said` must too.
Finished finishMapDataOutput(EngineContext& ctx, OutputFile& output, FileNaming naming,
                             const std::vector<CutInput>& cuts, const std::string& said, const LookVerdict& look);
// "The save dialog did not offer to replace a file, as the look before it found the map incomplete:
// <why>."
std::string notOfferedSentence(const std::string& why);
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
