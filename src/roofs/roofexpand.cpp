/*
 * Moves every roof or bridge of a CC2 or CC3+ roof graphics file by the map's left and top pixel
 * offsets and writes the result in the input's own form. RoofExpand checks the input's tag, entry
 * count and directory length before asking for the output's name, so a refused input never creates
 * a file. It then reads the directory, shifts each entry, writes the header and the shifted
 * entries, and copies the image bytes after the directory unchanged. Only leftPx and topPx are
 * used.
 */
#include "roofs/roofexpand.h"

#include <algorithm>
#include <vector>

#include "common/enginesteps.h"
#include "mapimages/bgmapsteps.h"
#include "roofs/roofsteps.h"

namespace wendrake {

namespace {
using roof::Entry;

constexpr const char* kBar = "ProgressBarExpand";
constexpr const char* kMsgEmptyInput = "empty input file.";
constexpr const char* kMsgEmptyRoofFile = "empty roof file.";
constexpr const char* kMsgEndOfFile = "unexpected end of file.";

using roof::DialogTexts;
constexpr DialogTexts kBridgeTexts{
    "Select Bridg###-File for Expanding",
    "select a CC2-Bridge-Graphics file for correcting the graphics' coordinates.",
    "Set Name for corrected Bridge-File",
    "enter name for the corrected bridge-graphics file.",
};
constexpr DialogTexts kRoofTexts{
    "Select Roof-File for Expanding",
    "select a CC2-CC5-Roof-Graphics file for correcting the roofs' coordinates.",
    "Set Name for corrected Roof-File",
    "enter name for the corrected roof-graphics file.",
};

// The index is the entry's zero-based place in the directory, as the shifting loop passes it.
std::string movedTooFarMessage(size_t index) {
  return "out of bounds: roof #" + std::to_string(index) +
         " would be moved beyond the coordinates a roof file can hold.";
}

// Copies the rest of the input, from its position to its end, in pieces of up to a megabyte.
void copyRest(BinaryStream& in, BinaryStream& out) {
  // The clamp keeps the buffer at least one byte even when nothing is left, and at most a
  // megabyte: 300 bytes left give a 300-byte piece. The loop ends when a read returns 0.
  std::vector<char> piece(static_cast<size_t>(std::clamp<int64_t>(in.length() - in.position(), 1, 1024 * 1024)));
  while (size_t n = in.read(piece.data(), piece.size())) out.write(piece.data(), n);
}
}  // namespace

void RoofExpand(EngineContext& ctx, const std::string& kind, int32_t /*inFormat*/, int32_t /*outFormat*/,
                int32_t leftPx, int32_t /*rightPx*/, int32_t topPx, int32_t /*bottomPx*/) {
  // Running the steps in a lambda lets every early return still reach hideProgress below.
  auto run = [&] {
    const DialogTexts& texts = kind == "BRDG" ? kBridgeTexts : kRoofTexts;
    auto inItem = chooseInputFile(ctx, texts.openTitle, texts.openPrompt);
    if (!inItem) return;
    // Everything that can refuse the input is settled before the output's name is asked for.
    auto in = openInputFile(ctx, *inItem);
    if (!in) return;
    if (in->eof()) {
      ctx.message(kMsgEmptyInput);
      return;
    }
    roof::Header head;
    if (roof::readTag(*in, head) == roof::TagKind::Unknown) {
      ctx.message(roof::kMsgNotRoofFile);
      return;
    }
    if (in->eof()) {
      ctx.message(kMsgEndOfFile);
      return;
    }
    roof::readCountAndPair(*in, head);
    if (head.count <= 0) {
      ctx.message(kMsgEmptyRoofFile);
      return;
    }
    if (head.count > roof::kMaxEntries) {
      ctx.message(roof::kTooManyEntries);
      return;
    }
    // The directory is read and rewritten whole, so a file that ends inside it is refused here
    // rather than copied.
    if (in->eof() || !roof::directoryPresent(head, in->length())) {
      ctx.message(kMsgEndOfFile);
      return;
    }

    // Only -1 exactly means no shift: leftPx 64 with topPx -1 gives dx 64 and dy 0.
    const int64_t dx = leftPx == -1 ? 0 : leftPx;
    const int64_t dy = topPx == -1 ? 0 : topPx;
    std::vector<Entry> entries = roof::readDirectory(*in, head, true);
    // The images are copied as they lie, so a file that ends before them gives a copy that lacks
    // them as well.
    std::vector<roof::SourceEntry> sources;
    for (const Entry& e : entries) sources.push_back({in.get(), roof::offsetBase(head.form, head.count), e});
    const roof::Shortfall shortfall = roof::shortfallOf(sources, *in);
    std::vector<CutInput> cut;
    // A short input gives a cut copy, so cut.empty() below keeps the dialog from offering to
    // replace a file with it.
    if (shortfall.cut > 0) cut.push_back({*inItem, shortfall.missing()});
    bgmap::showProgress(ctx, head.count, kBar);
    for (size_t i = 0; i < entries.size(); ++i) {
      bgmap::stepProgress(ctx, static_cast<int64_t>(i), kBar);
      // All shifts are checked before the output's name is asked for, so an entry that cannot move
      // stops the run with nothing written.
      if (!roof::shiftEntry(entries[i], head.form, dx, dy)) {
        ctx.message(movedTooFarMessage(i));
        return;
      }
    }

    auto outItem = chooseOutputFile(ctx, texts.saveTitle, texts.savePrompt,
                                    roof::suggestedRoofName(inItem->name(), "-expanded"), *inItem, cut.empty());
    if (!outItem) return;
    auto out = createOutput(ctx, *outItem, roof::fileKindOf(head.form, head.bridge()), {in.get()});
    if (!out) return;
    // The header keeps the input's form, tag, count and pair; only the entries' coordinates
    // change.
    roof::writeHeader(*out, head.form, head.tag, head.count, head.pair);
    bgmap::showProgress(ctx, head.count, kBar);
    for (size_t i = 0; i < entries.size(); ++i) {
      bgmap::stepProgress(ctx, static_cast<int64_t>(i), kBar);
      roof::writeEntry(*out, head.form, entries[i]);
    }
    bgmap::showProgress(ctx, head.count, kBar);
    ctx.refresh();
    // The images are not interpreted: they keep their bytes and their places.
    in->setPosition(roof::directoryEnd(head.form, head.count));
    copyRest(*in, *out);
    finishOutput(ctx, *out, cut);
  };
  run();
  bgmap::hideProgress(ctx, kBar);
}

}  // namespace wendrake
