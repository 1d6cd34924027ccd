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
  // Reads the next line into the current line, unless the file has ended.
  bool next() {
    if (in.atEnd()) return false;
    current = in.readLine();
    return true;
  }
};
}  // namespace

void DataJoin(EngineContext& ctx, int32_t left, int32_t top) {
  std::optional<FileItem> first = askForInput(ctx, "first");
  if (!first) return;
  std::optional<FileItem> second = askForInput(ctx, "second");
  if (!second) return;

  std::optional<FileItem> chosen = chooseOutputFile(ctx, "Set Name for joined Map-Data-File",
                                                    "enter name for the joined file.",
                                                    suggestedMapDataName(first->name(), "-joined", "-joined"), *first);
  if (!chosen) return;

  auto firstStream = openInputFile(ctx, *first);
  if (!firstStream) return;
  auto secondStream = openInputFile(ctx, *second);
  if (!secondStream) return;
  MapDataReader reader1(*firstStream, gmDetermineFileDelimiter(*firstStream));
  MapDataReader reader2(*secondStream, gmDetermineFileDelimiter(*secondStream));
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
    const Finished f = finishOutputReport(ctx, *outStream, {{first->name(), kNoTileLines}});
    if (f.outcome != OutputOutcome::Failed) ctx.message(std::string(kMsgFirstEnded) + " " + f.report);
    return;
  }

  ctx.setVisible(kProgress, true);
  ctx.setMaximum(kProgress, W1 > 0 && H1 > 0 ? W1 * H1 : 0);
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
    for (int64_t k = 0; k < count && !secondTilesEnded && !reader2.atEnd(); ++k)
      if (isTileEndLine(reader2.readLine())) secondTilesEnded = true;
  };
  // The second map's rows above the first map and its columns left of it lie off the first map and
  // are dropped like those past its right edge, so that what is pasted is the part that lies on it.
  const int64_t firstColumn = std::max<int64_t>(left, 0);
  bool rowsAboveDropped = top >= 0;
  do {
    in1.next();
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

  // Either input ended before the join had read all it needed from it: a degraded result.
  std::vector<CutInput> cuts;
  if (!tileEndRead) cuts.push_back({first->name(), missingTileLinesText(W1 * H1 - n)});
  // A first file whose tile end line comes early gives a map short of tiles, like a cut one.
  if (tileEndRead && n < W1 * H1)
    cuts.push_back({first->name(), decimal(W1 * H1 - n) + " of the " + decimal(W1 * H1) + " tile lines its head names",
                    false});
  if (unpasted > 0)
    cuts.push_back({second->name(), decimal(unpasted) + (unpasted == 1 ? " tile" : " tiles") +
                                        " of the paste region kept the first file's line"});
  finishOutput(ctx, *outStream, cuts);
}

}  // namespace wendrake
