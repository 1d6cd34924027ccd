#include "mapdata/dataconvertshrink.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "common/enginesteps.h"
#include "common/lineutils.h"
#include "mapdata/mapdatafile.h"
#include "mapdata/tilelinetranslation.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {

// Named once: the progress bar is set for every tile line.
const std::string kProgress = "ProgressBarShrink";
const std::string kResult = "StaticTextShrinkResult";
constexpr double kTilePixels = 40.0;

int64_t roundedTiles(int32_t bound) { return static_cast<int64_t>(std::round((int64_t{bound} + 1) / kTilePixels)); }

// Whether the tile of `index` lies inside the kept rectangle of a map `width` tiles wide.
bool isKept(int64_t index, int64_t width, const KeptTiles& kept) {
  if (width <= 0) return false;
  if (index < width * (kept.firstRow - 1) || index >= width * kept.lastRow) return false;
  // A crop of whole rows keeps every column: no division for each tile line.
  if (index >= 0 && kept.firstColumn <= 1 && kept.lastColumn >= width) return true;
  int64_t column = index % width;
  return kept.firstColumn - 1 <= column && column <= kept.lastColumn - 1;
}

// The kept tiles that lie on a map of `width` x `height`: those a file with all its tile lines holds.
int64_t keptOnMap(const KeptTiles& kept, int64_t width, int64_t height) {
  auto span = [](int64_t first, int64_t last, int64_t size) {
    return std::max<int64_t>(0, std::min(last, size) - std::max<int64_t>(first, 1) + 1);
  };
  return span(kept.firstColumn, kept.lastColumn, width) * span(kept.firstRow, kept.lastRow, height);
}

// How a crop went, as the look before the dialog and the run both count it: of the `expected` tiles,
// `keptLines` tile lines lay in the crop by their index, among `tileLines` tile lines of the `named`.
// Without its tile end line the input may have lost kept tile lines too, and with it a kept tile may
// still lack its line: the result is degraded either way. So is one from a file that lacks tile lines
// outside the crop, as every map data engine counts them.
TileCounts cropCounts(int64_t expected, int64_t keptLines, int64_t tileLines, int64_t named, bool tileEndRead,
                      TextEnd gaveUp) {
  TileCounts counts;
  counts.expected = expected;
  counts.made = keptLines;
  counts.tileEndRead = tileEndRead;
  counts.needed = expected;
  counts.missing = expected - keptLines;
  counts.which = "the crop keeps";
  counts.gaveUp = gaveUp;
  if (counts.missing <= 0 && tileLines < named) {
    counts.needed = named;
    counts.missing = named - tileLines;
    counts.which = "its head names";
  }
  return counts;
}

}  // namespace

KeptTiles keptTiles(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  KeptTiles k;
  k.firstColumn = left == -1 ? 1 : roundedTiles(left) + 1;
  k.lastColumn = right == -1 ? width : roundedTiles(right);
  k.firstRow = top == -1 ? 1 : roundedTiles(top) + 1;
  k.lastRow = bottom == -1 ? height : roundedTiles(bottom);
  return k;
}

void DataConvertShrink(EngineContext& ctx, MapWindowState& state, int32_t /*inFormat*/, int32_t outFormat,
                       int32_t left, int32_t right, int32_t top, int32_t bottom) {
  std::optional<FileItem> input = checkedMapDataInput(ctx, state);
  if (!input) return;
  auto inStream = openInputFile(ctx, *input);
  if (!inStream) return;
  MapDataReader in(*inStream, gmDetermineFileDelimiter(*inStream));
  MapHead head = readMapHeader(in, outFormat);
  readHeadToSizes(in, head);
  const KeptTiles kept = keptTiles(head.width, head.height, left, right, top, bottom);
  const int64_t width = head.width;
  const int64_t newWidth = kept.newWidth();
  const int64_t expected = newWidth * kept.newHeight();
  const int64_t named = namedTiles(head.width, head.height);
  // The look before the dialog counts as the run does, the kept tile lines by their index: a result
  // that will not be whole (the file lacks tile lines, its text stops) will not replace a file, so the
  // dialog does not offer to. Nor does it for a crop that reaches past the map the head names, whose
  // tiles only lines the head does not name can give.
  const TileArea area = scanTileArea(in, head.inputForm, RecordLines::ToTheEnd,
                                     [&](int64_t index) { return isKept(index, width, kept); });
  LookVerdict look;
  look.whole = cropCounts(expected, area.kept, area.lines, named, area.endFound, area.gaveUp).whole();
  if (look.whole && keptOnMap(kept, head.width, head.height) < expected) {
    look.whole = false;
    look.why = "the crop reaches past the " + decimal(head.width) + " x " + decimal(head.height) +
               " tiles the head of input file \"" + input->name() + "\" names";
  }
  const std::string tag = deploymentTag(ctx);
  std::optional<FileItem> chosen = askMapDataOutput(ctx, state, *input, "Set Name for shrinked File",
                                                    "enter name for the shrinked file.",
                                                    suggestedMapDataName(input->name(), tag, tag), look.whole);
  if (!chosen) return;

  auto outStream = createMapDataOutput(ctx, *chosen, head.outputForm, {inStream.get()});
  if (!outStream) return;
  MapDataWriter out(*outStream, head.outputForm);

  writeHeadToSizes(out, head);
  carryHeadFromSizes(in, out, head, newWidth, kept.newHeight());
  if (stoppedAfterHead(ctx, in, *outStream, *inStream, *input)) return;

  startTileProgress(ctx, kProgress, kResult, expected);
  ctx.refresh();

  // The table cannot change while the run goes on: take it once.
  const std::optional<TranslationTable> table = TranslationTable::fromContext(ctx, state);
  const TranslationTable* translation = table ? &*table : nullptr;
  const std::string sep(1, kMapDataSeparator);
  TileLineBlock block(out);
  auto writeTranslated = [&](int64_t newIndex, std::string_view body) {
    char* at = block.beginLine(newIndex, translatedRoom(body.size(), sep, translation));
    block.endLine(translateLine(at, body, sep, head.inputForm, head.outputForm, translation));
  };

  int64_t written = 0;
  int64_t tileLines = 0;  // every tile line of the input, kept or not
  bool tileEndRead = false;
  std::string line;
  while (in.next(line)) {
    if (isTileEndLine(line)) {
      tileEndRead = true;
      block.write();
      out.writeLine(line);
      if (in.atEnd()) break;
      ctx.setVisible(kProgress, false);
      ctx.setText(kResult, "additional datas behind first '#' found, will be written without change.  ");
      if (head.outputForm == 2) ctx.appendText(kResult, kNoteRecordsCC2);
      // Indexed records go where the tile lines of their tiles went, counted as if the tile lines
      // were complete and in order; the record of the first kept tile too, which names tile 0 of
      // the output. Lines that name no tile (a second "#" line among them) go.
      std::string record;
      while (in.next(record)) {
        int64_t index = tileIndex(record);
        if (!startsWithNumber(record) || !isKept(index, width, kept)) continue;
        int64_t k = index - width * (kept.firstRow - 1);
        writeTranslated(index % width - (kept.firstColumn - 1) + (k / width) * newWidth, tileBody(record));
      }
      break;
    }
    ++tileLines;
    const TileLineParts parts = tileLineParts(line);
    if (!isKept(parts.index, width, kept)) continue;
    writeTranslated(written, parts.body);
    ++written;
    ctx.setValue(kProgress, written);
    ctx.refresh();
  }
  block.write();

  ctx.setVisible(kProgress, false);
  inStream->close();
  TileCounts counts = cropCounts(expected, written, tileLines, named, tileEndRead, in.gaveUp());
  counts.gaveUpLine = in.lineNumber();
  counts.look = look;
  finishTileArea(ctx, *outStream, *input, kResult, counts);
}

}  // namespace wendrake
