#include "mapdata/mapdatafile.h"

#include "common/enginesteps.h"
#include "common/lineutils.h"
#include "common/textops.h"
#include "common/utilities.h"
#include "platform/io/textnumber.h"

namespace wendrake {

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

void appendDecimal(std::string& s, int64_t value) {
  char digits[24];
  int n = 0;
  uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0) s.push_back('-');
  while (n) s.push_back(digits[--n]);
}
}  // namespace

std::string MapDataReader::readLine() { return gmReadLine(stream_, eol_); }
void MapDataReader::readLineAppend(std::string& out) { gmReadLineAppend(stream_, eol_, out); }

MapDataWriter::MapDataWriter(BinaryStream& stream, int32_t outputForm)
    : stream_(stream), eol_(gmGetEOL(outputForm)) {}

void MapDataWriter::writeLine(std::string_view text) {
  line_.assign(text);
  writeBuffered();
}

std::string& MapDataWriter::beginTileLine(int64_t index) {
  line_.clear();
  appendDecimal(line_, index);
  return line_;
}

void MapDataWriter::writeTileLine(int64_t index, std::string_view body) {
  beginTileLine(index).append(body);
  writeBuffered();
}

void MapDataWriter::writeBuffered() {
  line_.append(eol_);
  stream_.write(line_.data(), line_.size());
}

int32_t mapDataOutputForm(int32_t formatCode, int32_t inputForm) {
  return formatCode == -1 ? inputForm : formatCode;
}

const char* mapDataFileKind(int32_t outputForm) { return outputForm == 2 ? "special/CC2TXT" : "special/TXT"; }

MapHead readMapHeader(MapDataReader& in, int32_t formatCode) {
  MapHead head;
  if (!in.atEnd()) {
    head.headerLine = in.readLine();
    head.inputForm = DetermineHeaderIndicator(head.headerLine);
  }
  head.outputForm = mapDataOutputForm(formatCode, head.inputForm);
  return head;
}

std::string mapHeaderLine(int32_t outputForm, const std::string& inputLine1) {
  std::string line = GetMapDataHeaderIndicator(outputForm);
  if (inputLine1.size() > 2) line.append(inputLine1, 2);
  return line;
}

std::string sizeLineX(int64_t width) { return decimal(width) + " X Max"; }
std::string sizeLineY(int64_t height) { return decimal(height) + " Y Max"; }
int32_t sizeFromLine(std::string_view line) { return leadingInt32(line); }

void readHeadToSizes(MapDataReader& in, MapHead& head) {
  // A CC2 input has no first extra line: a CC3+ output gets an empty one.
  head.firstExtra.clear();
  if (head.inputForm == 3 && !in.atEnd()) head.firstExtra = in.readLine();
  head.width = in.atEnd() ? 0 : sizeFromLine(in.readLine());
  head.height = in.atEnd() ? 0 : sizeFromLine(in.readLine());
}

void writeHeadToSizes(MapDataWriter& out, const MapHead& head) {
  out.writeLine(mapHeaderLine(head.outputForm, head.headerLine));
  if (head.outputForm == 3) out.writeLine(head.firstExtra);
}

void carryHeadToSizes(MapDataReader& in, MapDataWriter& out, MapHead& head) {
  readHeadToSizes(in, head);
  writeHeadToSizes(out, head);
}

void carryHeadFromSizes(MapDataReader& in, MapDataWriter& out, const MapHead& head, int64_t newWidth,
                        int64_t newHeight) {
  out.writeLine(sizeLineX(newWidth));
  out.writeLine(sizeLineY(newHeight));
  for (int i = 0; i < 2; ++i) {
    // Files made from the CC2 form carry "0" in these two lines.
    std::string extra = "0";
    if (head.inputForm == 3 && !in.atEnd()) extra = in.readLine();
    if (head.outputForm == 3) out.writeLine(extra);
  }
  std::string line;
  do {
    if (!in.atEnd()) {
      line = in.readLine();
      out.writeLine(line);
    }
  } while (!in.atEnd() && !isHeadEndLine(line));
}

int32_t tileIndex(std::string_view line) {
  // Nearly every line starts with a plain run of digits followed by the separator: take that
  // without the general number reader, which also handles signs, fractions and exponents.
  size_t i = 0;
  int32_t value = 0;
  while (i < line.size() && i < 9 && isDigit(line[i])) value = value * 10 + (line[i++] - '0');
  if (i > 0 && (i == line.size() || isBlank(line[i]))) return value;
  return leadingInt32(line);
}

bool startsWithNumber(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
  if (i < line.size() && isDigit(line[i])) return true;
  return i + 1 < line.size() && line[i] == '.' && isDigit(line[i + 1]);
}

std::string_view tileBody(std::string_view line) {
  size_t p = line.find(kMapDataSeparator);
  return p == std::string_view::npos ? std::string_view() : line.substr(p);
}

std::string suggestedMapDataName(const std::string& inputName, const std::string& tag,
                                 const std::string& otherTag) {
  if (inputName.size() > 4) {
    const std::string ending = upperCase(inputName.substr(inputName.size() - 4));
    if (ending == ".TXT") return inputName.substr(0, inputName.size() - 4) + tag + ".txt";
  }
  return inputName + otherTag;
}

std::string deploymentTag(int32_t selectedRowX, int32_t selectedRowY) {
  std::string tag = "-";
  tag += decimal(int64_t{selectedRowX} + 1);
  tag += "x";
  tag += decimal(int64_t{selectedRowY} + 1);
  return tag;
}

std::string plainTileBody(const std::array<std::string_view, 16>& elements, int32_t height, int heightCount,
                          std::string_view sep) {
  std::string body;
  for (std::string_view e : elements) body.append(sep).append(e);
  const std::string h = decimal(height);
  for (int i = 0; i < heightCount; ++i) body.append(sep).append(h);
  return body;
}

std::unique_ptr<OutputFile> createMapDataOutput(EngineContext& ctx, const FileItem& output, int32_t form,
                                                std::initializer_list<const BinaryStream*> inputs) {
  return createOutput(ctx, output, mapDataFileKind(form), inputs);
}

void copyToEnd(MapDataReader& in, MapDataWriter& out) {
  while (!in.atEnd()) out.writeLine(in.readLine());
}

std::optional<FileItem> checkedMapDataInput(EngineContext& ctx, const MapWindowState& state) {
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
  if (!in.atEnd()) return false;
  input.close();
  const Finished f = finishOutputReport(ctx, output, {{inputItem.name(), kNoTileLines}});
  if (f.outcome != OutputOutcome::Failed) ctx.message(std::string(kMsgUnexpectedEnd) + " " + f.report);
  return true;
}

std::string missingTileLinesText(int64_t missingTileLines) {
  if (missingTileLines <= 0) return "its tile end line (\"#\") is missing";
  return decimal(missingTileLines) + (missingTileLines == 1 ? " tile line" : " tile lines") +
         " and the tile end line (\"#\") are missing";
}

TileArea scanTileArea(MapDataReader& in) {
  BinaryStream& stream = in.stream();
  const int64_t at = stream.position();
  while (!in.atEnd() && !isHeadEndLine(in.readLine())) {
  }
  // Line ends and the bytes every line drop as gmReadLine does, so the lines counted are the lines
  // the run reads; a pass of bulk reads costs little beside the run's own.
  const int32_t eol = in.eolCode();
  const uint8_t end = eol == kEolCR ? 13 : 10;
  const uint8_t dropped = eol == kEolCR ? 10 : 13;
  const bool ends = eol == kEolCR || eol == kEolLF || eol == kEolCRLF;
  TileArea area;
  bool lineStarted = false, lineDecided = false;
  std::vector<uint8_t> piece(size_t{1} << 20);
  while (!area.endFound) {
    const size_t n = stream.read(piece.data(), piece.size());
    if (n == 0) break;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = piece[i];
      if (b == 0) {
        stream.setPosition(at);
        return area;
      }
      if (ends && b == end) {
        if (!lineDecided) ++area.lines;  // an empty line is read as a line too
        lineStarted = lineDecided = false;
        continue;
      }
      if (ends ? b == dropped : (b == 10 || b == 13)) continue;
      lineStarted = true;
      if (lineDecided) continue;
      lineDecided = true;
      if (b == '#') {
        area.endFound = true;
        break;
      }
      ++area.lines;
    }
  }
  if (lineStarted && !lineDecided) ++area.lines;
  stream.setPosition(at);
  return area;
}

void finishTileArea(EngineContext& ctx, OutputFile& output, const FileItem& inputItem, const std::string& resultText,
                    const TileCounts& counts) {
  std::vector<CutInput> cuts;
  if (!counts.tileEndRead) {
    cuts.push_back({inputItem.name(), missingTileLinesText(counts.missing)});
  } else if (counts.missing > 0) {
    cuts.push_back({inputItem.name(),
                    decimal(counts.missing) + " of the " + decimal(counts.needed) + " tile lines " + counts.which,
                    false});
  }
  const Finished f = finishOutputReport(ctx, output, cuts);
  std::string text = decimal(counts.expected) + " tiles expected, " + decimal(counts.made) +
                     (f.written() ? " tiles written." : " tiles made, none written.") + counts.tail;
  if (!f.report.empty()) text += " " + f.report;
  ctx.appendText(resultText, text);
}

void startTileProgress(EngineContext& ctx, const std::string& progressBar, const std::string& resultText,
                       int64_t maximum) {
  ctx.setVisible(resultText, true);
  ctx.setText(resultText, "");
  ctx.setVisible(progressBar, true);
  ctx.setMaximum(progressBar, maximum < 0 ? 0 : maximum);
  ctx.setValue(progressBar, 0);
}

std::optional<FileItem> askMapDataOutput(EngineContext& ctx, MapWindowState& state, const FileItem& input,
                                         const std::string& title, const std::string& prompt,
                                         const std::string& suggestedName, bool offersReplacing) {
  std::optional<FileItem> chosen = chooseOutputFile(ctx, title, prompt, suggestedName, input, offersReplacing);
  if (chosen) state.OutputFilename = chosen->absolutePath();
  return chosen;
}

}  // namespace wendrake
