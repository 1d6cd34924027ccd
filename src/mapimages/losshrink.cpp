#include "mapimages/losshrink.h"

#include <algorithm>
#include <vector>

#include "common/enginesteps.h"
#include "mapimages/bgmapsteps.h"
#include "mapimages/losfile.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {
constexpr const char* kStatus = "StaticTextErrorMsg";
}  // namespace

void LOSShrink(EngineContext& ctx, int32_t widthPx, int32_t heightPx, int32_t left, int32_t right, int32_t top,
               int32_t bottom) {
  const los::Crop crop = los::cropFor(widthPx, heightPx, left, right, top, bottom);

  auto inItem = chooseInputFile(ctx, "Select LOS-File for shrinking", "select a LOS-file (any CC version) for shrinking.");
  if (!inItem) return;
  auto outItem = chooseOutputFile(ctx, "Set Name for resulting LOS-File",
                                  "enter name for the new LOS-file from shrinking.", inItem->name() + "-NEW LOS", *inItem);
  if (!outItem) return;

  ctx.refresh();
  auto in = openInputFile(ctx, *inItem);
  if (!in) return;
  auto out = createOutput(ctx, *outItem, "special/CC2LOS", {in.get()});
  if (!out) return;

  const int64_t tiles = crop.tiles();
  const int64_t length = crop.recordLength();
  const int64_t keptLength = crop.keptRecordLength();
  const int64_t keptInGrid = crop.keptTilesBefore(tiles);
  const int64_t keptInGridLength = los::recordLength(keptInGrid);
  // A record never holds more than the file does, whatever the map size says.
  std::vector<uint8_t> record(static_cast<size_t>(std::min(length, in->length())));
  std::vector<uint8_t> kept;
  int64_t written = 0;
  int64_t wholeRecords = 0;  // kept tiles' records read in full
  bool filledUp = false;
  // Zero bytes stand in the new records for the kept tiles past the grid and for the bits of a
  // record the input does not hold: both are bounded by the input's own size.
  ZeroBudget zeros(in->length());

  bgmap::showProgress(ctx, tiles);
  ctx.refresh();
  for (int64_t t = 0; t < tiles; ++t) {
    if (in->eof()) {
      // Nothing further is read or written; the bar still ends at the last tile.
      bgmap::stepProgress(ctx, tiles - 1);
      break;
    }
    bgmap::stepProgress(ctx, t);
    if (!crop.keeps(t)) {
      in->setPosition(std::min(in->position() + los::kRecordsPerTile * length, in->length()));
      continue;
    }
    for (int k = 0; k < los::kRecordsPerTile && !in->eof(); ++k) {
      const size_t got = in->read(record.data(), record.size());
      std::fill(record.begin() + static_cast<std::ptrdiff_t>(got), record.end(), uint8_t{0});
      int64_t missing = keptLength - keptInGridLength;  // fewer bits than the kept ranges count
      if (static_cast<int64_t>(got) < length) {
        missing += keptInGridLength - crop.keptTilesBefore(static_cast<int64_t>(got) * 8) / 8;
      } else {
        ++wholeRecords;
      }
      if (!zeros.take(missing)) {
        bgmap::hideProgress(ctx);
        ctx.message(zeroBudgetMessage(*inItem));
        return;
      }
      los::keepBits(crop, record.data(), record.size(), kept);
      if (static_cast<int64_t>(kept.size()) < keptLength) {
        kept.resize(static_cast<size_t>(keptLength), 0);
        filledUp = true;
      }
      out->write(kept.data(), kept.size());
      written += static_cast<int64_t>(kept.size());
    }
  }
  bgmap::hideProgress(ctx);

  std::string report = "   --- LOS: " + los::decimalBytes(crop.expectedBytes()) + " bytes expected, " +
                       decimal(written) + " bytes written.";
  if (filledUp) report += ", error(s) occured in LOS row creating.";

  in->close();
  out->write(los::kTrailer);
  // A crop whose kept tiles' records all lie in what the input holds is complete, however short
  // the input is after them.
  const int64_t keptRecords = los::kRecordsPerTile * keptInGrid;
  std::vector<CutInput> cuts;
  if (wholeRecords < keptRecords) {
    const int64_t lacking = keptRecords - wholeRecords;
    cuts.push_back({*inItem, (lacking == keptRecords ? "all " + decimal(keptRecords)
                                                            : decimal(lacking) + " of the " + decimal(keptRecords)) +
                                        " LOS records the crop keeps are missing or cut short"});
  }
  // The report joins the page's one-line status text, which names files by their names alone.
  const Finished f = finishOutputReport(ctx, *out, FileNaming::Name, cuts);
  ctx.appendText(kStatus, joinSentences({report, f.report}));
  f.account.said();
}

}  // namespace wendrake
