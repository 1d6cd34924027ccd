#include "roofs/roofrotate.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "common/enginesteps.h"
#include "mapimages/bgmapsteps.h"
#include "roofs/roofsteps.h"

namespace wendrake {

namespace {
using roof::Entry;
using roof::Form;

constexpr const char* kBar = "ProgressBarRotate";
constexpr const char* kNoEntries = "No roof entries in file. No output file created.";

std::string tooManyEntriesMessage(int32_t count) {
  return "Operation stopped, we can handle only " + std::to_string(roof::kMaxEntriesRotateJoin) +
         " entries, but there have been " + std::to_string(count) + " entries found.";
}

// The stride of an entry's turned image: its rows are as long as the stored image is high, also
// where the image has no columns, so that a turned entry of no width still tells its height. Only
// an image without pixels can have a height whose stride is no Int32 (a larger image is refused
// as larger than its file): it gets the nearest Int32, never a wrapped value. That is the stride
// the output's entry gets back when it is transposed twice, which works it out from its box (0 was
// not: an output entry whose box is -2^30 wide came back with -2^31).
int32_t turnedStride(const Entry& e) {
  const int64_t stride = e.storedImage().height * roof::kBytesPerPixel;
  return static_cast<int32_t>(
      std::clamp<int64_t>(stride, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Whether the turned entry describes the image it is written with. A short-stride entry does when
// its rows are exactly one word shorter than its box is wide; one whose rows are shorter still
// would come out claiming an image larger than the one written.
bool turnsWhole(const Entry& e) { return e.width() < 2 || e.height() < 2 || e.stride / 2 >= e.width() - 1; }

std::string boxMessage(size_t index) {
  return "Roof graphics #" + std::to_string(index) + ": box and stride do not match. No output file created.";
}

// The output entry of a transposed entry: box and vertices with x and y swapped, and the stride of
// the turned image's packed rows (its rows are as long as the input image is high). A short-stride
// entry stays one: its box is turned as it stands.
Entry transposed(const Entry& e) {
  Entry t = e;
  t.x1 = e.y1;
  t.x2 = e.y2;
  t.y1 = e.x1;
  t.y2 = e.x2;
  for (roof::Vertex& v : t.vertices) std::swap(v.x, v.y);
  t.stride = turnedStride(e);
  return t;
}
}  // namespace

void RoofRotateAndFlip(EngineContext& ctx, const std::string& kind) {
  const std::string phrase = "rotating";
  auto run = [&] {
    auto inItem = chooseInputFile(ctx, "Select " + kind + "-File for " + phrase,
                                    "select a CC-" + kind + " file for " + phrase + ".");
    if (!inItem) return;
    // Everything that can refuse the input is settled before the output's name is asked for.
    auto in = openInputFile(ctx, *inItem);
    if (!in) return;
    if (in->eof()) {
      ctx.message(roof::emptyInputMessage(inItem->name()));
      return;
    }
    roof::Header head;
    if (roof::readTag(*in, head) == roof::TagKind::Unknown) {
      ctx.message(roof::noRoofHeaderMessage(head.tag));
      return;
    }
    roof::readCountAndPair(*in, head);
    if (head.count <= 0) {
      ctx.message(kNoEntries);
      return;
    }
    if (head.count > roof::kMaxEntriesRotateJoin) {
      ctx.message(tooManyEntriesMessage(head.count));
      return;
    }
    if (!roof::directoryPresent(head, in->length())) {
      ctx.message(roof::directoryCutMessage(inItem->absolutePath()));
      return;
    }

    std::vector<roof::SourceEntry> sources;
    std::vector<Entry> entries;
    const int64_t base = roof::offsetBase(head.form, head.count);
    for (const Entry& e : roof::readDirectory(*in, head, false)) {
      if (!turnsWhole(e)) {
        ctx.message(boxMessage(entries.size()));
        return;
      }
      sources.push_back({in.get(), base, e, &*inItem});
      entries.push_back(transposed(e));
    }
    if (!roof::placePackedImages(ctx, head.form, sources, entries, true)) return;
    const roof::Shortfall shortfall = roof::shortfallOf(sources, *in);
    ZeroBudget zeros(in->length());
    if (!zeros.take(shortfall.zeroBytes)) {
      ctx.message(zeroBudgetMessage(*inItem));
      return;
    }
    std::vector<CutInput> cut;
    if (shortfall.cut > 0) cut.push_back({*inItem, shortfall.missing()});

    // A result known to be degraded will not replace a file: the dialog does not offer to.
    auto outItem = bgmap::chooseResult(ctx, *inItem, -1, kind, phrase,
                                       roof::suggestedRoofName(inItem->name(), "ROTATED"), cut.empty());
    if (!outItem) return;
    roof::writePackedFile(ctx, *outItem, head, head.pair, sources, entries, true, kBar, cut);
  };
  run();
  bgmap::hideProgress(ctx, kBar);
}

}  // namespace wendrake
