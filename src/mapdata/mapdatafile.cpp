#include "mapdata/mapdatafile.h"

#include <bit>
#include <cstring>
#include <memory>

#include "common/enginesteps.h"
#include "common/lineutils.h"
#include "common/textops.h"
#include "common/utilities.h"
#include "mapdata/fieldscan.h"
#include "platform/io/textnumber.h"

namespace wendrake {

// Only the first two characters decide: "41ABC" gives 2, "10ABC" gives 3, and a line shorter than
// two characters or with any other start gives -1.
int32_t DetermineHeaderIndicator(const std::string& line) {
  if (line.size() < 2) return -1;
  if (line.compare(0, 2, "41") == 0) return 2;
  if (line.compare(0, 2, "10") == 0) return 3;
  return -1;
}

std::string GetMapDataHeaderIndicator(int32_t code) {
  if (code == 2) return "41";
  if (code >= 3 && code <= 7) return "10";
  return "  ";
}

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Writes the decimal text of `value` so that it ends at `end`; returns where it begins (at most 20
// bytes before `end`).
char* decimalBefore(char* end, int64_t value) {
  // Negating in unsigned arithmetic keeps the most negative int64 in range; its 19 digits and the
  // sign make up the 20-byte bound.
  uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // A do-while loop, so that 0 still writes one digit.
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0) *--end = '-';
  return end;
}
}  // namespace

MapDataWriter::MapDataWriter(BinaryStream& stream, int32_t outputForm)
    : stream_(stream), form_(outputForm), eol_(gmGetEOL(outputForm)) {}

void MapDataWriter::writeLine(std::string_view text) { writeParts(text, {}); }

// The buffer only ever grows: a 30-byte line after a 40-byte one reuses the 40 bytes, so a big map
// allocates only when a new longest line appears.
void MapDataWriter::writeParts(std::string_view first, std::string_view second) {
  const size_t size = first.size() + second.size() + eol_.size();
  if (size > lineRoom_) {
    line_ = std::make_unique_for_overwrite<char[]>(size);
    lineRoom_ = size;
  }
  char* p = line_.get();
  if (!first.empty()) std::memcpy(p, first.data(), first.size());
  p += first.size();
  if (!second.empty()) std::memcpy(p, second.data(), second.size());
  std::memcpy(p + second.size(), eol_.data(), eol_.size());
  stream_.write(line_.get(), size);
}

std::string_view MapDataWriter::indexText(int64_t index) {
  // end lies kIndexSlack bytes before the array's end, which gives every text 16 readable bytes
  // behind it. first starts where the last text began, and the counting below relies on that.
  char* const end = index_.data() + index_.size() - kIndexSlack;
  char* first = end - indexSize_;
  // Counting on needs the previous text still in place. lastIndex_ starts at -1, and index > 0
  // sends 0 and negatives to the decimal path.
  if (index > 0 && index - 1 == lastIndex_) {
    // One more than the last: the text counts on from its last digit.
    char* digit = end;
    while (digit > first && digit[-1] == '9') *--digit = '0';
    // After 199, the two trailing nines turn to '0' and the '1' before them to '2', giving 200.
    // After 999, every digit turns to '0' and a '1' goes before first, giving 1000, one byte
    // longer.
    if (digit == first)
      *--first = '1';
    else
      ++digit[-1];
  } else {
    // Any jump, and the first index, writes the number anew; the 24 bytes before end hold the at
    // most 20 that decimalBefore writes.
    first = decimalBefore(end, index);
  }
  lastIndex_ = index;
  indexSize_ = static_cast<size_t>(end - first);
  return std::string_view(first, indexSize_);
}

// Index and body go out in one stream write with no separator added, because the body carries its
// own leading separator, as tileBody and plainTileBody give it.
void MapDataWriter::writeTileLine(int64_t index, std::string_view body) { writeParts(indexText(index), body); }

namespace {
// What a block gathers before it goes to the stream, and the bytes a line may take beyond what it
// asks for: an index or a line end is moved in one piece of kIndexSlack bytes.
constexpr size_t kBlockBytes = 64 * 1024;
constexpr size_t kLineSlack = MapDataWriter::kIndexSlack;
}  // namespace

// The 4096 bytes beyond kBlockBytes, the mark at which endLine flushes, give room to lines begun
// just below that mark.
TileLineBlock::TileLineBlock(MapDataWriter& out)
    : out_(out), bytes_(std::make_unique_for_overwrite<char[]>(kBlockBytes + 4096)), size_(kBlockBytes + 4096) {}

char* TileLineBlock::beginLine(int64_t index, size_t bodyRoom) {
  // The index text lives in the writer, so the flush below leaves it untouched.
  const std::string_view text = out_.indexText(index);
  // need counts kLineSlack beyond the body so that the fixed 16-byte index copy and the two-byte
  // line-end copy in endLine both stay inside the block.
  const size_t need = text.size() + bodyRoom + kLineSlack;
  // When the rest of the block is too small, what is gathered goes out first. Only a line larger
  // than the whole block then replaces it, which loses nothing since write() has emptied it.
  if (size_ - used_ < need) {
    write();
    if (size_ < need) {
      bytes_ = std::make_unique_for_overwrite<char[]>(need);
      size_ = need;
    }
  }
  char* at = bytes_.get() + used_;
  // For an index of up to 16 digits, a fixed 16-byte copy, allowed by the slack behind indexText,
  // stands in for a copy of the text's own length. The bytes past the text are overwritten by the
  // body.
  if (text.size() <= kLineSlack)
    std::memcpy(at, text.data(), kLineSlack);
  else
    std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

void TileLineBlock::endLine(char* bodyEnd) {
  const std::string_view eol = out_.eol();
  std::memcpy(bodyEnd, eol.data(), 2);  // a line end of one byte has its string's terminator behind it
  // used_ moves on by the real line-end size, so for a one-byte line end the second byte copied is
  // overwritten by the next line.
  used_ = static_cast<size_t>(bodyEnd - bytes_.get()) + eol.size();
  // The flush happens only after a whole line, so every stream write holds whole lines.
  if (used_ >= kBlockBytes) write();
}

void TileLineBlock::write() {
  out_.stream().write(bytes_.get(), used_);
  used_ = 0;
}

int32_t mapDataOutputForm(int32_t formatCode, int32_t inputForm) {
  // -1 keeps the input's form; with an empty input that form is 0.
  return formatCode == -1 ? inputForm : formatCode;
}

// Only form 2 gets the CC2 kind; 0, -1 and 3 to 7 all get the plain kind.
const char* mapDataFileKind(int32_t outputForm) { return outputForm == 2 ? "special/CC2TXT" : "special/TXT"; }

MapHead readMapHeader(MapDataReader& in, int32_t formatCode) {
  MapHead head;
  if (in.next(head.headerLine)) head.inputForm = DetermineHeaderIndicator(head.headerLine);
  head.outputForm = mapDataOutputForm(formatCode, head.inputForm);
  return head;
}

std::string mapHeaderLine(int32_t outputForm, const std::string& inputLine1) {
  std::string line = GetMapDataHeaderIndicator(outputForm);
  // For example, "10 Map" written as form 2 becomes "41 Map". A line of two characters or fewer
  // contributes nothing beyond the indicator.
  if (inputLine1.size() > 2) line.append(inputLine1, 2);
  return line;
}

std::string sizeLineX(int64_t width) { return decimal(width) + " X Max"; }
std::string sizeLineY(int64_t height) { return decimal(height) + " Y Max"; }
int32_t sizeFromLine(std::string_view line) { return leadingInt32(line); }

void readHeadToSizes(MapDataReader& in, MapHead& head) {
  // A CC2 input has no first extra line: a CC3+ output gets an empty one.
  head.firstExtra.clear();
  // Only form 3 exactly reads the line; for forms 2 and -1 the next line is already the X size
  // line.
  if (head.inputForm == 3) in.next(head.firstExtra);
  std::string line;
  // A missing size line gives 0, and namedTiles then names no tile.
  head.width = in.next(line) ? sizeFromLine(line) : 0;
  head.height = in.next(line) ? sizeFromLine(line) : 0;
}

void writeHeadToSizes(MapDataWriter& out, const MapHead& head) {
  out.writeLine(mapHeaderLine(head.outputForm, head.headerLine));
  // Only output form 3 gets this line, although 4 to 7 share its "10" indicator.
  if (head.outputForm == 3) out.writeLine(head.firstExtra);
}

void carryHeadToSizes(MapDataReader& in, MapDataWriter& out, MapHead& head) {
  readHeadToSizes(in, head);
  writeHeadToSizes(out, head);
}

namespace {
std::array<std::string, 2> readExtraLines(MapDataReader& in, const MapHead& head) {
  std::array<std::string, 2> extras;
  // Files made from the CC2 form carry "0" in these two lines.
  for (std::string& extra : extras)
    if (head.inputForm != 3 || !in.next(extra)) extra = "0";
  return extras;
}

void writeSizesAndExtras(MapDataWriter& out, const MapHead& head, const std::array<std::string, 2>& extras,
                         int64_t newWidth, int64_t newHeight) {
  out.writeLine(sizeLineX(newWidth));
  out.writeLine(sizeLineY(newHeight));
  if (head.outputForm == 3)
    for (const std::string& extra : extras) out.writeLine(extra);
}
}  // namespace


HeadRest readHeadFromSizes(MapDataReader& in, const MapHead& head) {
  HeadRest rest{readExtraLines(in, head), {}};
  std::string line;
  // The heading runs up to and including the first "&" line; without one, every remaining line is
  // taken as heading.
  while (in.next(line)) {
    rest.heading.push_back(line);
    if (isHeadEndLine(line)) break;
  }
  return rest;
}

void writeHeadFromSizes(MapDataWriter& out, const MapHead& head, const HeadRest& rest, int64_t newWidth,
                        int64_t newHeight) {
  writeSizesAndExtras(out, head, rest.extras, newWidth, newHeight);
  for (const std::string& line : rest.heading) out.writeLine(line);
}

void carryHeadFromSizes(MapDataReader& in, MapDataWriter& out, const MapHead& head, int64_t newWidth,
                        int64_t newHeight) {
  // Afterwards the reader stands behind the head end line, where the tile lines begin.
  writeHeadFromSizes(out, head, readHeadFromSizes(in, head), newWidth, newHeight);
}

int32_t tileIndex(std::string_view line) {
  // Nearly every line starts with a plain run of digits followed by the separator: take that
  // without the general number reader, which also handles signs, fractions and exponents.
  size_t i = 0;
  // Nine digits always fit in int32 (999999999), so a tenth digit goes to leadingInt32.
  int32_t value = 0;
  while (i < line.size() && i < 9 && isDigit(line[i])) value = value * 10 + (line[i++] - '0');
  // The quick result holds only for digits followed by a blank or the line's end: "42\tx" gives
  // 42. "+42", "4.2" and "42x" go to leadingInt32.
  if (i > 0 && (i == line.size() || isBlank(line[i]))) return value;
  return leadingInt32(line);
}

TileLineParts tileLineParts(std::string_view line) {
  // Nearly every tile line starts with up to seven digits and the separator: those are found in one
  // word of the line, and the body begins right behind them.
  if (uint64_t word; fieldscan::firstEight(line, word)) {
    // Subtracting '0' from each byte leaves a digit byte at 0 to 9, and 0x76 added to that stays
    // at most 0x7F. A byte above '9' pushes the sum to 0x80 or more, and one below '0' wraps t
    // itself past 0x7F.
    const uint64_t t = word - 0x3030303030303030ull;
    // The high bit of each byte that is no digit, right up to the first such byte.
    const uint64_t marks = (t | (t + 0x7676767676767676ull)) & 0x8080808080808080ull;
    // The count of trailing zero bits of marks, divided by 8, is the index of the lowest marked
    // byte, or 8 when no byte is marked.
    const size_t digits = marks ? static_cast<size_t>(std::countr_zero(marks)) / 8 : 8;
    uint32_t value;
    // Unsigned digits - 1 < 7 admits only 1 to 7 digits, since 0 wraps to the largest size_t. For
    // example, "123\t5" gives digits 3, value 123 and a body starting at the tab.
    if (digits - 1 < 7 && line[digits] == kMapDataSeparator && fieldscan::shortDigitsOf(word, digits, value))
      return {static_cast<int32_t>(value), line.substr(digits)};
  }
  // Any line the quick path turns down, such as "+5\t1" or one with eight leading digits, goes
  // through tileIndex and tileBody.
  return {tileIndex(line), tileBody(line)};
}

bool startsWithNumber(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  // " -.5" passes the blank and the sign and counts as a number through ".5"; "-." and "x1" do
  // not.
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
  if (i < line.size() && isDigit(line[i])) return true;
  return i + 1 < line.size() && line[i] == '.' && isDigit(line[i + 1]);
}

std::string_view tileBody(std::string_view line) {
  // The separator stays in the body, so writing index then body rebuilds the line: "12\tA" splits
  // into 12 and "\tA".
  size_t p = line.find(kMapDataSeparator);
  return p == std::string_view::npos ? std::string_view() : line.substr(p);
}

std::string suggestedMapDataName(const std::string& inputName, const std::string& tag,
                                 const std::string& otherTag) {
  // The name must be longer than four characters, so a bare ".txt" takes otherTag. "map.TXT" with
  // tag "-2x3" gives "map-2x3.txt".
  if (inputName.size() > 4) {
    const std::string ending = upperCase(inputName.substr(inputName.size() - 4));
    if (ending == ".TXT") return inputName.substr(0, inputName.size() - 4) + tag + ".txt";
  }
  return inputName + otherTag;
}

std::string deploymentTag(int32_t selectedRowX, int32_t selectedRowY) {
  std::string tag = "-";
  // Rows count from 0 and the tag from 1; widening to int64 keeps the +1 from overflowing. Rows 1
  // and 2 give "-2x3".
  tag += decimal(int64_t{selectedRowX} + 1);
  tag += "x";
  tag += decimal(int64_t{selectedRowY} + 1);
  return tag;
}

std::string plainTileBody(const std::array<std::string_view, 16>& elements, int32_t height, int heightCount,
                          std::string_view sep) {
  std::string body;
  // Each field, the first included, is preceded by sep, so the body begins with a separator as
  // tileBody's does. heightCount 2 with height 7 ends the body with "\t7\t7".
  for (std::string_view e : elements) body.append(sep).append(e);
  const std::string h = decimal(height);
  for (int i = 0; i < heightCount; ++i) body.append(sep).append(h);
  return body;
}

std::unique_ptr<OutputFile> createMapDataOutput(EngineContext& ctx, const FileItem& output, int32_t form,
                                                std::initializer_list<const BinaryStream*> inputs) {
  return createOutput(ctx, output, mapDataFileKind(form), inputs);
}

void copyToEnd(MapDataReader& in, MapDataWriter& out) { in.copyRest(out.stream(), out.form()); }

std::optional<FileItem> checkedMapDataInput(EngineContext& ctx, const MapWindowState& state) {
  // The check flag comes first; a file that passed but has gone since is then caught by
  // acceptInputFile.
  if (!state.ValidFileSelected) {
    ctx.message(kMsgSelectValidFile);
    return std::nullopt;
  }
  FileItem input(state.InputFileName);
  if (!acceptInputFile(ctx, input)) return std::nullopt;
  return input;
}

std::string deploymentTag(const EngineContext& ctx) {
  return deploymentTag(ctx.selectedRow("PopupMenuDeployX"), ctx.selectedRow("PopupMenuDeployY"));
}

bool stoppedAfterHead(EngineContext& ctx, const MapDataReader& in, OutputFile& output, BinaryStream& input,
                      const FileItem& inputItem) {
  // A further line means tile lines may follow, and the run goes on.
  if (!in.atEnd()) return false;
  input.close();
  // A reader that gave up on the text is reported in a sentence of its own. An input that simply
  // ended becomes a cut input with kNoTileLines. Both name the input by its path.
  const bool noText = in.gaveUp() != TextEnd::None;
  const Finished f = noText ? finishMapDataOutput(ctx, output, FileNaming::Path, {},
                                                  noTextSentence(inputItem.absolutePath(), in, kNoTileLines), {})
                            : finishMapDataOutput(ctx, output, FileNaming::Path, {{inputItem, kNoTileLines}}, "", {});
  // A failed finish returns true without the "unexpected end" message.
  if (f.outcome == OutputOutcome::Failed) return true;
  ctx.message(joinSentences({kMsgUnexpectedEnd, f.report}));
  f.account.said();
  return true;
}

std::string missingTileLinesText(int64_t missingTileLines) {
  // Zero or fewer means every tile line was there. 3 gives "3 tile lines and the tile end line
  // ("#") are missing", and 1 takes the singular.
  if (missingTileLines <= 0) return "its tile end line (\"#\") is missing";
  return decimal(missingTileLines) + (missingTileLines == 1 ? " tile line" : " tile lines") +
         " and the tile end line (\"#\") are missing";
}

TileArea scanTileArea(MapDataReader& in, int32_t inputForm, RecordLines records,
                      const std::function<void(int64_t index)>& tileLine) {
  ReadAhead look(in);
  TileArea area;
  // The parts of the input as the run reads them: the two CC3+ extra lines are taken whatever they
  // hold, the heading lines up to "&", then the tile lines up to "#".
  int extraLines = inputForm == 3 ? 2 : 0;
  bool inHead = true;
  // Every line moves through the phases in order. The callback returns false at the tile end line
  // for RecordLines::None, at the next "#" line for ToSecondEnd, and never for ToTheEnd.
  look.reader.skipLines([&](std::string_view line) {
    if (extraLines > 0) {
      --extraLines;
    } else if (inHead) {
      inHead = !isHeadEndLine(line);
    } else if (!area.endFound) {
      if (!isTileEndLine(line)) {
        ++area.lines;
        // tileLineParts reads the index as the run does, so the callback sees the numbers the run
        // will see.
        if (tileLine) tileLine(tileLineParts(line).index);
      } else {
        area.endFound = true;
        return records != RecordLines::None;
      }
    } else if (isTileEndLine(line)) {
      return records == RecordLines::ToTheEnd;
    }
    return true;
  }, tileLine != nullptr);
  // These come from the look's own reader; the ReadAhead puts the stream back when it goes at
  // return.
  area.gaveUp = look.reader.gaveUp();
  area.gaveUpLine = look.reader.lineNumber();
  return area;
}

std::string notOfferedSentence(const std::string& why) {
  // An empty why ends the sentence at "incomplete.".
  return "The save dialog did not offer to replace a file, as the look before it found the map incomplete" +
         (why.empty() ? std::string() : ": " + why) + ".";
}

Finished finishMapDataOutput(EngineContext& ctx, OutputFile& output, FileNaming naming,
                             const std::vector<CutInput>& cuts, const std::string& said, const LookVerdict& look) {
  // Anything in cuts or said counts as a lack found by the run. Either one, or a look that was not
  // whole, marks the result as degraded for finishOutputReport.
  const bool runFoundLack = !cuts.empty() || !said.empty();
  Finished f = finishOutputReport(ctx, output, naming, cuts, runFoundLack || !look.whole);
  if (f.outcome == OutputOutcome::Failed) return f;
  // Where the run found a lack, its report says why no file was replaced; where it found none, the
  // look's verdict is the reason.
  std::string report = said;
  // The look's reason is added only where the run found nothing, the finish kept an existing file
  // and that file stood.
  if (!runFoundLack && !look.whole && f.outcome == OutputOutcome::KeptExisting && output.fileStood())
    report = notOfferedSentence(look.why);
  f.report = joinSentences({report, f.report});
  return f;
}

void finishTileArea(EngineContext& ctx, OutputFile& output, const FileItem& inputItem, const std::string& resultText,
                    const TileCounts& counts) {
  // The report joins the page's one-line status text, which names files by their names alone.
  constexpr FileNaming naming = FileNaming::Name;
  std::vector<CutInput> cuts;
  std::string noText;
  if (counts.gaveUp != TextEnd::None) {
    // If the text stopped behind the tile end line, nothing is missing but the rest was not
    // carried over; if it stopped before, the missing tile lines are named.
    noText = noTextSentence(fileNamed(inputItem, naming), counts.gaveUp, counts.gaveUpLine,
                            counts.tileEndRead ? kNotCarriedOver : missingTileLinesText(counts.missing));
  } else if (!counts.tileEndRead) {
    cuts.push_back({inputItem, missingTileLinesText(counts.missing)});
  }
  // Here the tile end line was read yet needed lines are missing: 2 of 10 gives "2 of the 10 tile
  // lines its head names" followed by firstMissing.
  if (counts.tileEndRead && counts.missing > 0) {
    cuts.push_back({inputItem,
                    decimal(counts.missing) + " of the " + decimal(counts.needed) + " tile lines " + counts.which +
                        counts.firstMissing,
                    false});
  }
  const Finished f = finishMapDataOutput(ctx, output, naming, cuts, noText, counts.look);
  // "tiles written." appears only when the finish wrote the file, so the counts never claim a
  // write that did not happen.
  std::string text = decimal(counts.expected) + " tiles expected, " + decimal(counts.made) +
                     (f.written() ? " tiles written." : " tiles made, none written.") + counts.tail;
  ctx.appendText(resultText, joinSentences({text, f.report}));
  f.account.said();
}

void startTileProgress(EngineContext& ctx, const std::string& progressBar, const std::string& resultText,
                       int64_t maximum) {
  ctx.setVisible(resultText, true);
  ctx.setText(resultText, "");
  ctx.setVisible(progressBar, true);
  // A negative maximum becomes 0, so the bar never gets a range below zero.
  ctx.setMaximum(progressBar, maximum < 0 ? 0 : maximum);
  ctx.setValue(progressBar, 0);
}

std::optional<FileItem> askMapDataOutput(EngineContext& ctx, MapWindowState& state, const FileItem& input,
                                         const std::string& title, const std::string& prompt,
                                         const std::string& suggestedName, bool offersReplacing) {
  std::optional<FileItem> chosen = chooseOutputFile(ctx, title, prompt, suggestedName, input, offersReplacing);
  // OutputFilename changes only when a file is chosen; a cancel leaves it as it was.
  if (chosen) state.OutputFilename = chosen->absolutePath();
  return chosen;
}

}  // namespace wendrake
