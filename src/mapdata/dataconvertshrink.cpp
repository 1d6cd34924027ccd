#include "mapdata/dataconvertshrink.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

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

// The place in the output of the kept tile of `index`: the number its tile line gets where the tile lines
// are complete and in order, which a record of the tile gets too. Two kept indexes never share a place,
// and every place lies below the crop's tile count.
int64_t keptPlace(int64_t index, int64_t width, const KeptTiles& kept) {
  const int64_t k = index - width * (kept.firstRow - 1);
  return index % width - (kept.firstColumn - 1) + (k / width) * kept.newWidth();
}

// The kept tiles the input gives a line, each by its place in the output: which have had one, how many
// of them, and the lines that came for a tile that had one already. The places up to the input's length
// in bytes, which no count of its lines exceeds, take a bit each; a place past it (only a head naming
// more tiles than its file has bytes gives one) is held as its line comes. So the memory follows what
// the input holds, never what its head names.
class TileTally {
 public:
  TileTally(int64_t places, int64_t inputBytes)
      : places_(std::max<int64_t>(places, 0)), bitPlaces_(std::clamp<int64_t>(inputBytes, 0, places_)),
        bits_(static_cast<size_t>((bitPlaces_ + 63) / 64)) {}

  // Notes a line, read as line `lineNumber`, for the tile at `place`; false where the tile had one.
  bool take(int64_t place, int64_t lineNumber = 0) {
    bool first;
    if (place < bitPlaces_) {
      uint64_t& word = bits_[static_cast<size_t>(place / 64)];
      const uint64_t bit = uint64_t{1} << (place % 64);
      first = !(word & bit);
      word |= bit;
    } else {
      first = beyond_.insert(place).second;
    }
    if (first) {
      ++tiles_;
    } else if (repeats_++ == 0) {
      firstRepeat_ = place;
      firstRepeatLine_ = lineNumber;
    }
    return first;
  }
  // The tiles that have a line.
  int64_t tiles() const { return tiles_; }
  // The lines for tiles that had one already, and the first of them: its tile and its line number.
  int64_t repeats() const { return repeats_; }
  int64_t firstRepeat() const { return firstRepeat_; }
  int64_t firstRepeatLine() const { return firstRepeatLine_; }
  // The first place without a line; -1 where every place has one.
  int64_t firstMissing() const {
    for (size_t w = 0; w < bits_.size(); ++w) {
      if (bits_[w] == ~uint64_t{0}) continue;
      const int64_t place = static_cast<int64_t>(w) * 64 + std::countr_one(bits_[w]);
      if (place < bitPlaces_) return place;
    }
    // Past the bits only the places of lines read are held: the first gap is no further than their count.
    for (int64_t place = bitPlaces_; place < places_; ++place)
      if (!beyond_.contains(place)) return place;
    return -1;
  }

 private:
  int64_t places_;
  int64_t bitPlaces_;
  std::vector<uint64_t> bits_;
  std::unordered_set<int64_t> beyond_;
  int64_t tiles_ = 0;
  int64_t repeats_ = 0;
  int64_t firstRepeat_ = -1;
  int64_t firstRepeatLine_ = 0;
};

// The input's tile at `place` of the crop, as the status names it: by the index whose line would give it
// that place, or, where no index does (a place past the sides of the map the head names), by its column
// and row, counted from 1 as the window's edge lists count them.
std::string tileAt(int64_t place, int64_t width, const KeptTiles& kept) {
  const int64_t newWidth = kept.newWidth();
  const int64_t column = kept.firstColumn - 1 + place % newWidth;
  const int64_t row = kept.firstRow - 1 + place / newWidth;
  if (width > 0 && column >= 0 && column < width) {
    const int64_t index = row * width + column;
    if (isKept(index, width, kept) && keptPlace(index, width, kept) == place) return "tile " + decimal(index);
  }
  return "the tile in column " + decimal(column + 1) + ", row " + decimal(row + 1) + ", which no tile index names";
}

// The kept tiles that lie on a map of `width` x `height`: those a file with all its tile lines holds.
int64_t keptOnMap(const KeptTiles& kept, int64_t width, int64_t height) {
  auto span = [](int64_t first, int64_t last, int64_t size) {
    return std::max<int64_t>(0, std::min(last, size) - std::max<int64_t>(first, 1) + 1);
  };
  return span(kept.firstColumn, kept.lastColumn, width) * span(kept.firstRow, kept.lastRow, height);
}

// How a crop went, as the look before the dialog and the run both count it: of the `expected` tiles, the
// `tally` holds those the input gave a line by its index, among `tileLines` tile lines of the `named`.
// Without its tile end line the input may have lost kept tile lines too, and with it a kept tile may
// still lack its line: the result is degraded either way, the first tile it lacks named. So is one from
// a file that lacks tile lines outside the crop, as every map data engine counts them.
TileCounts cropCounts(int64_t expected, const TileTally& tally, int64_t tileLines, int64_t named, bool tileEndRead,
                      TextEnd gaveUp) {
  TileCounts counts;
  counts.expected = expected;
  counts.made = tally.tiles();
  counts.tileEndRead = tileEndRead;
  counts.needed = expected;
  counts.missing = expected - tally.tiles();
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
  // The look before the dialog counts as the run does, each kept tile once by its index: a result that
  // will not be whole (the file lacks tile lines, its text stops) will not replace a file, so the dialog
  // does not offer to. Nor does it for a crop that reaches past the map the head names, whose tiles only
  // lines the head does not name can give.
  const int64_t inputBytes = inStream->length();
  TileTally lookTally(expected, inputBytes);
  const TileArea area = scanTileArea(in, head.inputForm, RecordLines::ToTheEnd, [&](int64_t index) {
    if (isKept(index, width, kept)) lookTally.take(keptPlace(index, width, kept));
  });
  LookVerdict look;
  look.whole = cropCounts(expected, lookTally, area.lines, named, area.endFound, area.gaveUp).whole();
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

  TileTally tally(expected, inputBytes);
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
        writeTranslated(keptPlace(index, width, kept), tileBody(record));
      }
      break;
    }
    ++tileLines;
    const TileLineParts parts = tileLineParts(line);
    if (!isKept(parts.index, width, kept)) continue;
    // Of a tile's lines the first is taken, numbered in the order read as every kept line is; a later
    // one would stand as one tile more, moving every tile after it from its place.
    if (!tally.take(keptPlace(parts.index, width, kept), in.lineNumber())) continue;
    writeTranslated(written, parts.body);
    ++written;
    ctx.setValue(kProgress, written);
    ctx.refresh();
  }
  block.write();

  ctx.setVisible(kProgress, false);
  inStream->close();
  TileCounts counts = cropCounts(expected, tally, tileLines, named, tileEndRead, in.gaveUp());
  counts.gaveUpLine = in.lineNumber();
  if (counts.needed == expected && counts.missing > 0)
    counts.firstMissing = std::string(" (") + (counts.missing == 1 ? "" : "the first: ") +
                          tileAt(tally.firstMissing(), width, kept) + ")";
  if (tally.repeats() > 0) {
    const bool one = tally.repeats() == 1;
    counts.tail = " Input file \"" + input->name() + "\" has " + decimal(tally.repeats()) +
                  (one ? " more tile line for a tile" : " more tile lines for tiles") + " the crop keeps (" +
                  (one ? "" : "the first for ") + tileAt(tally.firstRepeat(), width, kept) + ", in line " +
                  decimal(tally.firstRepeatLine()) + "): only the first line of each tile was taken.";
  }
  counts.look = look;
  finishTileArea(ctx, *outStream, *input, kResult, counts);
}

}  // namespace wendrake
