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

// What the look before the dialog finds in an input the join reads from its start: the tiles its head
// names and its tile area up to the tile end line, behind which the join reads no line of either file.
// The reader stays at the start.
struct JoinLook {
  int64_t named = 0;
  TileArea area;
  bool whole() const { return area.whole(named); }
};

JoinLook lookAt(const MapDataReader& in) {
  MapDataReader look = in;
  const int64_t at = in.stream().position();
  MapHead head = readMapHeader(look, -1);
  readHeadToSizes(look, head);
  JoinLook result{namedTiles(head.width, head.height), scanTileArea(look, head.inputForm, RecordLines::None)};
  in.stream().setPosition(at);
  return result;
}

// The report on an input the join found lacking, as far as the join's own reading did not say it
// already: its text stopped (`missing` what that cost), its tile end line or tile lines are missing.
void addLook(std::vector<CutInput>& cuts, std::string& noText, const FileItem& input, const JoinLook& look,
             const std::string& missing) {
  if (look.area.gaveUp != TextEnd::None) {
    noText += (noText.empty() ? "" : " ") + noTextSentence(input.name(), look.area.gaveUp, look.area.gaveUpLine, missing);
  } else if (!look.area.endFound) {
    cuts.push_back({input, missingTileLinesText(look.named - look.area.lines)});
  } else if (look.area.lines < look.named) {
    cuts.push_back({input,
                    decimal(look.named - look.area.lines) + " of the " + decimal(look.named) + " tile lines its head names",
                    false});
  }
}

// Finishes the join's output and says what became of it, the inputs' lacks first.
void finishJoin(EngineContext& ctx, OutputFile& out, const std::vector<CutInput>& cuts, const std::string& noText,
                const std::string& lead = "") {
  const Finished f = finishOutputReport(ctx, out, cuts, !noText.empty());
  if (f.outcome == OutputOutcome::Failed) return;
  std::string text = lead;
  for (const std::string& part : {noText, f.report})
    if (!part.empty()) text += (text.empty() ? "" : " ") + part;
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
  // the tile lines its head names and its tile end line, as every map data engine decides, and only
  // then does the dialog offer to replace a file.
  const JoinLook look1 = lookAt(reader1);
  const JoinLook look2 = lookAt(reader2);
  std::optional<FileItem> chosen = chooseOutputFile(
      ctx, "Set Name for joined Map-Data-File", "enter name for the joined file.",
      suggestedMapDataName(first->name(), "-joined", "-joined"), *first, look1.whole() && look2.whole());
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
      finishJoin(ctx, *outStream, {{*first, kNoTileLines}}, "", kMsgFirstEnded);
    } else {
      finishJoin(ctx, *outStream, {}, noTextSentence(first->name(), reader1, kNoTileLines), kMsgFirstEnded);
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
  int64_t unpasted = 0;  // tiles of the paste region that kept the first file's line: the second had ended
  // The second file's "#" line and what follows it are no tiles: pasted, they would stand as tiles
  // of empty or foreign fields in the middle of the map.
  bool secondTilesEnded = false;
  // Drops the second file's next `count` tile lines (fewer where they end), leaving the current line.
  auto drop = [&](int64_t count) {
    std::string dropped;
    for (int64_t k = 0; k < count && !secondTilesEnded && reader2.next(dropped); ++k)
      if (isTileEndLine(dropped)) secondTilesEnded = true;
  };
  // The second map's rows above the first map and its columns left of it lie off the first map and
  // are dropped like those past its right edge, so that what is pasted is the part that lies on it.
  const int64_t firstColumn = std::max<int64_t>(left, 0);
  bool rowsAboveDropped = top >= 0;
  do {
    if (!in1.next()) break;
    if (isTileEndLine(current)) {
      // The first file's records, second "#" line and tail pass unchanged.
      tileEndRead = true;
      out.writeLine(current);
      copyToEnd(reader1, out);
      break;
    }
    // A map without columns has no tile in the paste region.
    const int64_t c = W1 > 0 ? n % W1 : 0, r = W1 > 0 ? n / W1 : 0;
    const bool pasted = W1 > 0 && left <= c && c < int64_t{left} + W2 && top <= r && r < int64_t{top} + H2;
    if (pasted) {
      if (!rowsAboveDropped) {
        drop(-int64_t{top} * W2);
        rowsAboveDropped = true;
      }
      if (c == firstColumn && !secondTilesEnded) drop(firstColumn - left);
      const std::string own = current;
      bool taken = !secondTilesEnded && in2.next();
      if (taken && isTileEndLine(current)) {
        secondTilesEnded = true;
        taken = false;
      }
      if (!taken) {
        current = own;
        ++unpasted;
      } else if (c == W1 - 1) {
        // The rest of the pasted row lies beyond the first map's right edge: as many lines as the
        // pasted line's own index leaves in its row are dropped, which lines the next row up again.
        drop(W2 - 1 - tileColumn(tileIndex(current), W2));
      }
    }
    out.writeTileLine(n, tileBody(current));
    ++n;
    ctx.setValue(kProgress, n);
    ctx.refresh();
  } while (!in1.atEnd());
  ctx.setVisible(kProgress, false);
  closeInputs();

  // Either input ended before the join had read all it needed from it, stopped being text, or lacks
  // tile lines its head names: a degraded result.
  std::vector<CutInput> cuts;
  std::string noText;
  if (reader1.gaveUp() != TextEnd::None)
    noText = noTextSentence(first->name(), reader1, missingTileLinesText(named1 - n));
  else if (!tileEndRead)
    cuts.push_back({*first, missingTileLinesText(named1 - n)});
  // A first file whose tile end line comes early gives a map short of tiles, like a cut one.
  if (tileEndRead && n < named1)
    cuts.push_back({*first, decimal(named1 - n) + " of the " + decimal(named1) + " tile lines its head names",
                    false});
  const std::string unpastedText =
      decimal(unpasted) + (unpasted == 1 ? " tile" : " tiles") + " of the paste region kept the first file's line";
  if (unpasted > 0 && look2.area.gaveUp == TextEnd::None)
    cuts.push_back({*second, unpastedText});
  else
    addLook(cuts, noText, *second, look2,
            unpasted > 0 ? unpastedText : missingTileLinesText(look2.named - look2.area.lines));
  finishJoin(ctx, *outStream, cuts, noText);
}

}  // namespace wendrake
