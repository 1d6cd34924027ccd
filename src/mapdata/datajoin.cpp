#include "mapdata/datajoin.h"

#include <algorithm>
#include <optional>

#include "common/enginesteps.h"
#include "common/lineutils.h"
#include "common/textops.h"
#include "mapdata/mapdatafile.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {
const std::string kProgress = "ProgressBarJoin";
constexpr const char* kMsgFormsDiffer =
    "Warning: file formats of the two input files are different. Perhaps you haven't choosed map DATA file(s) at "
    "all. Output result may be damaged.";
constexpr const char* kMsgFirstEnded = "unexpected end of first input file.";

std::optional<FileItem> askForInput(EngineContext& ctx, const std::string& which) {
  return chooseInputFile(ctx, "Select " + which + " Map-Data-File for joining", "select a CC-Map-Data file for joining.");
}

// One input of the join. Both inputs share one current line: a read at the end of a file leaves it
// as it was, and the head's early ends write what the last read of either file left in it.
struct JoinInput {
  MapDataReader& in;
  std::string& current;
  bool atEnd() const { return in.atEnd(); }
  // Reads the next line into the current line, unless the file has ended or its text stopped.
  bool next() {
    std::string line;
    if (!in.next(line)) return false;
    current = std::move(line);
    return true;
  }
};

// What the look before the dialog finds in an input the join reads from its start: the size its head
// names and its tile area up to the tile end line, behind which the join reads no line of either file.
// The reader stays at the start.
struct JoinLook {
  int64_t width = 0;
  int64_t height = 0;
  int64_t named = 0;
  TileArea area;
  bool whole() const { return area.whole(named); }
};

JoinLook lookAt(MapDataReader& in) {
  ReadAhead look(in);
  MapHead head = readMapHeader(look.reader, -1);
  readHeadToSizes(look.reader, head);
  return {head.width, head.height, namedTiles(head.width, head.height),
          scanTileArea(look.reader, head.inputForm, RecordLines::None)};
}

// The second file's tile lines as the join pastes them, one for each tile of the first map that lies in
// the paste region, in the first file's order. The second map's rows above the first map and its
// columns left of it lie off the first map and are dropped, and so is the rest of a row past the first
// map's right edge: as many lines as the pasted line's own index leaves in its row, which lines the next
// row up again where the second file numbers its tile lines in order from 0. Its tile end line and what
// follows are no tiles: pasted, they would stand as tiles of empty or foreign fields in the middle of
// the map, so its tile lines end there.
class PasteSource {
 public:
  // `in` stands at the second file's first tile line.
  PasteSource(MapDataReader& in, int64_t W1, int64_t W2, int64_t H2, int32_t left, int32_t top)
      : in_(in), W1_(W1), W2_(W2), H2_(H2), left_(left), top_(top), firstColumn_(std::max<int64_t>(left, 0)),
        rowsAboveDropped_(top >= 0) {}

  // The line pasted over the first file's tile line `n`; nullptr where that tile lies outside the paste
  // region, or where the second file's tile lines ran out before it (the tile is then unpasted()).
  const std::string* lineFor(int64_t n) {
    // A map without columns has no tile in the paste region.
    if (W1_ <= 0) return nullptr;
    const int64_t c = n % W1_, r = n / W1_;
    if (c < left_ || c >= left_ + W2_ || r < top_ || r >= top_ + H2_) return nullptr;
    if (!rowsAboveDropped_) {
      drop(-top_ * W2_);
      rowsAboveDropped_ = true;
    }
    if (c == firstColumn_) drop(firstColumn_ - left_);
    if (tilesEnded_ || !in_.next(line_) || isTileEndLine(line_)) {
      tilesEnded_ = tilesEnded_ || isTileEndLine(line_);
      ++unpasted_;
      return nullptr;
    }
    if (c == W1_ - 1) drop(W2_ - 1 - tileColumn(tileIndex(line_), W2_));
    return &line_;
  }
  // The tiles of the paste region that kept the first file's line.
  int64_t unpasted() const { return unpasted_; }

 private:
  // Drops the next `count` tile lines (fewer where they end).
  void drop(int64_t count) {
    for (int64_t k = 0; k < count && !tilesEnded_ && in_.next(dropped_); ++k) tilesEnded_ = isTileEndLine(dropped_);
  }

  MapDataReader& in_;
  const int64_t W1_, W2_, H2_, left_, top_, firstColumn_;
  bool rowsAboveDropped_;
  bool tilesEnded_ = false;
  int64_t unpasted_ = 0;
  std::string line_;
  std::string dropped_;
};

// The tiles of the paste region that will keep the first file's line, as the run will paste them over
// the `firstTiles` tile lines of the first file: read ahead of `second`, which stands at its start.
int64_t unpastedByLook(MapDataReader& second, int64_t firstTiles, int64_t W1, int32_t left, int32_t top) {
  ReadAhead look(second);
  MapHead head = readMapHeader(look.reader, -1);
  readHeadToSizes(look.reader, head);
  readHeadFromSizes(look.reader, head);
  PasteSource paste(look.reader, W1, head.width, head.height, left, top);
  for (int64_t n = 0; n < firstTiles; ++n) paste.lineFor(n);
  return paste.unpasted();
}

// The report on the second input as far as it lacks what the join needed or its head names, in words
// true of it: its text stopped, it ended before its tile end line, it lacks tile lines its head names,
// or its tile lines, skipped at the first map's right edge by their numbers, ran out before the paste
// region did.
void addSecondInput(std::vector<CutInput>& cuts, std::string& said, const FileItem& input, const JoinLook& look,
                    int64_t unpasted) {
  const std::string unpastedText =
      decimal(unpasted) + (unpasted == 1 ? " tile" : " tiles") + " of the paste region kept the first file's line";
  const int64_t lacking = look.named - look.area.lines;
  if (look.area.gaveUp != TextEnd::None) {
    said += (said.empty() ? "" : " ") + noTextSentence(input.absolutePath(), look.area.gaveUp, look.area.gaveUpLine,
                                                       unpasted > 0 ? unpastedText : missingTileLinesText(lacking));
  } else if (!look.area.endFound) {
    cuts.push_back({input, unpasted > 0 ? unpastedText : missingTileLinesText(lacking)});
  } else if (lacking > 0) {
    cuts.push_back({input,
                    decimal(lacking) + " of the " + decimal(look.named) + " tile lines its head names" +
                        (unpasted > 0 ? ", and " + unpastedText : ""),
                    false});
  } else if (unpasted > 0) {
    said += (said.empty() ? "" : " ") + std::string("input file \"") + input.absolutePath() +
            "\" does not number its tile lines in order from 0: skipped by their numbers past the first map's right "
            "edge, they ran out, and " +
            unpastedText + ".";
  }
}

// Finishes the join's output and says what became of it in a message box, the inputs' lacks first.
void finishJoin(EngineContext& ctx, OutputFile& out, const std::vector<CutInput>& cuts, const std::string& said,
                const LookVerdict& look, const std::string& lead = "") {
  const Finished f = finishMapDataOutput(ctx, out, FileNaming::Path, cuts, said, look);
  if (f.outcome == OutputOutcome::Failed) return;
  std::string text = lead;
  if (!f.report.empty()) text += (text.empty() ? "" : " ") + f.report;
  if (!text.empty()) ctx.message(text);
}
}  // namespace

void DataJoin(EngineContext& ctx, int32_t left, int32_t top) {
  std::optional<FileItem> first = askForInput(ctx, "first");
  if (!first) return;
  auto firstStream = openInputFile(ctx, *first);
  if (!firstStream) return;
  std::optional<FileItem> second = askForInput(ctx, "second");
  if (!second) return;
  auto secondStream = openInputFile(ctx, *second);
  if (!secondStream) return;
  MapDataReader reader1(*firstStream, gmDetermineFileDelimiter(*firstStream));
  MapDataReader reader2(*secondStream, gmDetermineFileDelimiter(*secondStream));

  // Both inputs are looked at before the output is named: the join is whole only where each holds
  // the tile lines its head names and its tile end line, as every map data engine decides, and where
  // the second file's tile lines, as the run will paste them, fill the paste region. Only then does the
  // dialog offer to replace a file.
  const JoinLook look1 = lookAt(reader1);
  const JoinLook look2 = lookAt(reader2);
  LookVerdict look;
  look.whole = look1.whole() && look2.whole() &&
               unpastedByLook(reader2, look1.area.lines, look1.width, left, top) == 0;
  std::optional<FileItem> chosen = chooseOutputFile(
      ctx, "Set Name for joined Map-Data-File", "enter name for the joined file.",
      suggestedMapDataName(first->name(), "-joined", "-joined"), *first, look.whole);
  if (!chosen) return;

  std::string current;
  JoinInput in1{reader1, current};
  JoinInput in2{reader2, current};

  // The forms: the second file's line 1 is read first, so an empty first file leaves its text.
  const int32_t K = in2.next() ? DetermineHeaderIndicator(current) : 0;
  const int32_t F = in1.next() ? DetermineHeaderIndicator(current) : 0;

  auto outStream = createMapDataOutput(ctx, *chosen, F, {firstStream.get(), secondStream.get()});
  if (!outStream) return;
  MapDataWriter out(*outStream, F);
  auto closeInputs = [&] {
    firstStream->close();
    secondStream->close();
  };

  if (K != F) ctx.message(kMsgFormsDiffer);

  // The output keeps the first file's form and head; the second file's head is read past.
  out.writeLine(mapHeaderLine(F, current));
  current.clear();
  if (F == 3) {
    in1.next();
    out.writeLine(current);
  }
  current = "0";
  const int64_t W1 = in1.next() ? sizeFromLine(current) : 0;
  out.writeLine(sizeLineX(W1));
  const int64_t H1 = in1.next() ? sizeFromLine(current) : 0;
  out.writeLine(sizeLineY(H1));

  current.clear();
  if (K == 3) in2.next();
  const int64_t W2 = in2.next() ? sizeFromLine(current) : 0;
  const int64_t H2 = in2.next() ? sizeFromLine(current) : 0;

  for (int i = 0; i < 2; ++i) {
    current = "0";
    if (K == 3) in2.next();
    if (F == 3) in1.next();
    if (F == 3) out.writeLine(current);
  }
  do {
    if (in1.next()) out.writeLine(current);
  } while (!in1.atEnd() && !isHeadEndLine(current));
  do {
    in2.next();
  } while (!in2.atEnd() && !isHeadEndLine(current));

  if (in1.atEnd()) {
    closeInputs();
    if (reader1.gaveUp() == TextEnd::None) {
      finishJoin(ctx, *outStream, {{*first, kNoTileLines}}, "", look, kMsgFirstEnded);
    } else {
      finishJoin(ctx, *outStream, {}, noTextSentence(first->absolutePath(), reader1, kNoTileLines), look,
                 kMsgFirstEnded);
    }
    return;
  }

  const int64_t named1 = namedTiles(W1, H1);
  ctx.setVisible(kProgress, true);
  ctx.setMaximum(kProgress, named1);
  ctx.setValue(kProgress, 0);
  ctx.refresh();

  int64_t n = 0;
  bool tileEndRead = false;
  PasteSource paste(reader2, W1, W2, H2, left, top);
  do {
    if (!in1.next()) break;
    if (isTileEndLine(current)) {
      // The first file's records, second "#" line and tail pass unchanged.
      tileEndRead = true;
      out.writeLine(current);
      copyToEnd(reader1, out);
      break;
    }
    const std::string* pasted = paste.lineFor(n);
    out.writeTileLine(n, tileBody(pasted ? *pasted : current));
    ++n;
    ctx.setValue(kProgress, n);
    ctx.refresh();
  } while (!in1.atEnd());
  ctx.setVisible(kProgress, false);
  closeInputs();

  // Either input ended before the join had read all it needed from it, stopped being text, or lacks
  // tile lines its head names: a degraded result.
  std::vector<CutInput> cuts;
  std::string said;
  if (reader1.gaveUp() != TextEnd::None)
    said = noTextSentence(first->absolutePath(), reader1, missingTileLinesText(named1 - n));
  else if (!tileEndRead)
    cuts.push_back({*first, missingTileLinesText(named1 - n)});
  // A first file whose tile end line comes early gives a map short of tiles, like a cut one.
  if (tileEndRead && n < named1)
    cuts.push_back({*first, decimal(named1 - n) + " of the " + decimal(named1) + " tile lines its head names",
                    false});
  addSecondInput(cuts, said, *second, look2, paste.unpasted());
  finishJoin(ctx, *outStream, cuts, said, look);
}

}  // namespace wendrake
