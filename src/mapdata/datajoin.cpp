#include "mapdata/datajoin.h"

#include <optional>

#include "common/enginesteps.h"
#include "mapdata/mapdatafile.h"
#include "common/lineutils.h"

namespace wendrake {

namespace {
const std::string kProgress = "ProgressBarJoin";

std::optional<FileItem> askForInput(EngineContext& ctx, const std::string& which) {
  FileRequest request;
  request.title = "Select " + which + " Map-Data-File for joining";
  request.prompt = "select a CC-Map-Data file for joining.";
  request.actionCaption = "Select";
  request.filter = "special/any";
  std::optional<FileItem> chosen = ctx.dialogs().openFile(request);
  if (!chosen || !usableInputFile(*chosen)) return std::nullopt;
  return chosen;
}

// The second file's tile lines in their order, read only as far as the paste needs them: up to its
// tile end line, which (like everything after it) is never pasted.
class PastedTiles {
 public:
  explicit PastedTiles(MapDataReader& in) : in_(in) {}
  // The line of the second file's tile `n` in file order; nothing once its tile lines have ended.
  // Tiles are asked for in rising order; those passed over are read and dropped.
  std::optional<std::string> take(int64_t n) {
    while (!done_ && next_ <= n) {
      if (in_.atEnd()) {
        done_ = true;
        break;
      }
      std::string line = in_.readLine();
      if (isTileEndLine(line)) {
        done_ = true;
        break;
      }
      if (next_++ == n) return line;
    }
    return std::nullopt;
  }

 private:
  MapDataReader& in_;
  int64_t next_ = 0;
  bool done_ = false;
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
  MapDataReader in1(*firstStream, gmDetermineFileDelimiter(*first));
  MapDataReader in2(*secondStream, gmDetermineFileDelimiter(*second));
  // The output keeps the first file's form; the second file's lines are pasted as they stand.
  MapHead head2 = readMapHeader(in2, -1);
  MapHead head1 = readMapHeader(in1, -1);
  // An empty first file leaves its header line to the second file's (so the two blanks of no form
  // are followed by that file's text).
  if (head1.inputForm == 0) head1.headerLine = head2.headerLine;
  const int32_t F = head1.outputForm;

  auto outStream = createMapDataOutput(ctx, *chosen, F);
  if (!outStream) return;
  MapDataWriter out(*outStream, F);
  auto finish = [&](bool complete) {
    if (!complete) outStream->commitPartial();
    else finishOutput(ctx, *outStream);
    firstStream->close();
    secondStream->close();
  };

  if (head2.inputForm != F)
    ctx.message("Warning: file formats of the two input files are different. Perhaps you haven't choosed map DATA "
                "file(s) at all. Output result may be damaged.");

  carryHeadToSizes(in1, out, head1);
  readHeadToSizes(in2, head2);
  skipHeadFromSizes(in2, head2);
  carryHeadFromSizes(in1, out, head1, head1.width, head1.height);
  if (in1.atEnd()) {
    ctx.message("unexpected end of first input file.");
    finish(false);
    return;
  }

  const int64_t W1 = head1.width, H1 = head1.height;
  const int64_t W2 = head2.width, H2 = head2.height;
  ctx.setVisible(kProgress, true);
  ctx.setMaximum(kProgress, W1 > 0 && H1 > 0 ? W1 * H1 : 0);
  ctx.setValue(kProgress, 0);
  ctx.refresh();

  PastedTiles pasted(in2);
  int64_t n = 0;
  while (!in1.atEnd()) {
    std::string line = in1.readLine();
    if (isTileEndLine(line)) {
      // The first file's records, second "#" line and tail pass unchanged.
      out.writeLine(line);
      copyToEnd(in1, out);
      break;
    }
    // A map without columns has no tile in the paste region.
    if (W1 > 0 && W2 > 0 && H2 > 0) {
      const int64_t x = n % W1 - left;  // the second file's column and row that land here
      const int64_t y = n / W1 - top;
      if (x >= 0 && x < W2 && y >= 0 && y < H2)
        if (auto replacement = pasted.take(y * W2 + x)) line = std::move(*replacement);
    }
    out.writeTileLine(n, tileBody(line));
    ++n;
    ctx.setValue(kProgress, n);
    ctx.refresh();
  }
  ctx.setVisible(kProgress, false);
  finish(true);
}

}  // namespace wendrake
