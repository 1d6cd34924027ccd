#include "mapdata/dataexpand.h"

#include <algorithm>
#include <optional>

#include "common/enginesteps.h"
#include "common/lineutils.h"
#include "mapdata/mapdatafile.h"
#include "mapdata/mapfilecheck.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {
const std::string kProgress = "ProgressBarExpand";
const std::string kResult = "StaticTextExpandResult";
}  // namespace

std::string GenerateLine(const std::string& element, int32_t height, const std::string& sep, int32_t format) {
  std::array<std::string_view, 16> elements;
  elements.fill(element);
  return plainTileBody(elements, height, format == 2 ? 1 : 16, sep);
}

void DataExpand(EngineContext& ctx, MapWindowState& state, int32_t /*unused*/, int32_t format, int32_t left,
                int32_t right, int32_t top, int32_t bottom, const std::string& element, int32_t height) {
  std::optional<FileItem> input = checkedMapDataInput(ctx, state);
  if (!input) return;
  auto inStream = openInputFile(ctx, *input);
  if (!inStream) return;
  MapDataReader in(*inStream, gmDetermineFileDelimiter(*inStream));
  MapHead head = readMapHeader(in, format);
  readHeadToSizes(in, head);
  // The filler loops run as often as the size lines say: a size no file check accepts would have
  // them write without end. Such an input is refused before its output is named.
  if (head.width < 0 || head.height < 0 || head.width > kMaxMapTiles || head.height > kMaxMapTiles) {
    ctx.message(kMsgSelectValidFile);
    return;
  }

  const int64_t X = head.width;
  const int64_t l = std::max(left, 0), r = std::max(right, 0), t = std::max(top, 0), b = std::max(bottom, 0);
  const int64_t newWidth = X + l + r;
  const int64_t newHeight = head.height + t + b;
  const std::string filler = GenerateLine(element, height, std::string(1, kMapDataSeparator), head.outputForm);
  // The margins around what the file holds are the user's to ask for; the filler the head's width
  // adds above and below tiles the file does not hold is data that is missing, and bounded as zeros
  // are: a head naming a huge map over a few lines never writes hundreds of megabytes.
  const int64_t named = namedTiles(X, head.height);
  const TileArea area = scanTileArea(in, head.inputForm, RecordLines::ToSecondEnd);
  const int64_t held = std::min(area.lines, named);
  const int64_t heldWidth = std::min(held, X);
  const int64_t fillerLineBytes = static_cast<int64_t>(decimal(newWidth * newHeight).size() + filler.size() +
                                                       gmGetEOL(head.outputForm).size());
  if (!ZeroBudget(inStream->length()).take((t + b) * (X - heldWidth) * fillerLineBytes)) {
    ctx.message(zeroBudgetMessage(*input));
    return;
  }

  // The look counts tile lines as the run does: whole only where it will be whole to the run.
  const LookVerdict look{area.whole(named), ""};
  // The Convert/Shrink page's deployment lists name a ".txt" output, not the expanded size.
  std::optional<FileItem> chosen =
      askMapDataOutput(ctx, state, *input, "Set Name for expanded File", "enter name for the expanded file.",
                       suggestedMapDataName(input->name(), deploymentTag(ctx), "-expanded"), look.whole);
  if (!chosen) return;
  auto outStream = createMapDataOutput(ctx, *chosen, head.outputForm, {inStream.get()});
  if (!outStream) return;
  MapDataWriter out(*outStream, head.outputForm);

  writeHeadToSizes(out, head);
  carryHeadFromSizes(in, out, head, newWidth, newHeight);
  if (stoppedAfterHead(ctx, in, *outStream, *inStream, *input)) return;

  startTileProgress(ctx, kProgress, kResult, newWidth * newHeight);

  int64_t written = 0;
  int64_t copied = 0;  // the input's own tile lines among them
  bool tileEndRead = false;
  auto step = [&] {
    ++written;
    ctx.setValue(kProgress, written);
    ctx.refresh();
  };
  auto fill = [&](int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
      out.writeTileLine(written, filler);
      step();
    }
  };

  fill(t * newWidth);
  std::string line;
  while (in.next(line)) {
    if (!isTileEndLine(line)) {
      const int64_t k = tileIndex(line);
      if (tileColumn(k, X) == 0) fill(l);
      out.writeTileLine(written, tileBody(line));
      step();
      ++copied;
      if (tileColumn(k + 1, X) == 0) fill(r);
      continue;
    }
    tileEndRead = true;
    fill(b * newWidth);
    out.writeLine(line);
    if (in.atEnd()) break;
    ctx.setVisible(kProgress, false);
    ctx.setText(kResult, "additional datas behind first '#' found, will be written with position correction.  ");
    if (head.outputForm == 2) ctx.appendText(kResult, kNoteRecordsCC2);
    std::string record;
    while (in.next(record)) {
      if (isTileEndLine(record)) {
        // The second "#" line and the tail pass unchanged.
        out.writeLine(record);
        copyToEnd(in, out);
        break;
      }
      const int64_t k = tileIndex(record);
      // A map without columns gives a record no new place: it keeps its index.
      const int64_t moved = X == 0 ? k : (tileColumn(k, X) + l) + (tileRow(k, X) + t) * newWidth;
      out.writeTileLine(toInt32(static_cast<double>(moved)), tileBody(record));
    }
    break;
  }

  ctx.setVisible(kProgress, false);
  inStream->close();
  // Without its tile end line the bottom margin and the "#" line are not written, and a tile line the
  // input lacks leaves the map short of a tile: a degraded result either way.
  finishTileArea(ctx, *outStream, *input, kResult,
                 {newWidth * newHeight, written, tileEndRead, named, named - copied, "its head names",
                  "  = " + decimal(newWidth * 40) + "x" + decimal(newHeight * 40) + " pixels.", in.gaveUp(),
                  in.lineNumber(), look, {}});
}

}  // namespace wendrake
