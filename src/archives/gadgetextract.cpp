#include <algorithm>
#include <vector>

#include "archives/gadgetarchive.h"
#include "archives/gadgettga.h"
#include "cc2graphics/tgaimage.h"
#include "cc2graphics/tgasteps.h"
#include "common/enginesteps.h"
#include "latergraphics/tgaset.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {

// The numbering gap of the window: no gap (position -1) unless the field holds a position of 0 to
// 2000; its size is the selected row plus 1.
struct Gap {
  int32_t position = -1;
  int32_t size = 0;

  int64_t runningNumber(int64_t index) const { return position < 0 || index < position ? index : index + size; }
};

Gap gapOf(EngineContext& ctx) {
  Gap gap;
  const std::string text = ctx.text(gadget::kGapPositionField);
  if (!text.empty()) {
    const int32_t position = leadingInt32(text);
    if (position >= 0 && position <= gadget::kMaxRunningNumber) gap.position = position;
  }
  gap.size = ctx.selectedRow(gadget::kGapSizeList) + 1;
  return gap;
}

std::optional<FileItem> chooseOutputFolder(EngineContext& ctx, const FileItem& input) {
  auto folder =
      chooseFolder(ctx, "Select Folder for Output", "select a folder for output of more than 700 TARGA-files", &input);
  if (!folder || !folder->isFolder()) return std::nullopt;
  return folder;
}

// How a run dealt with entries the archive does not hold in full.
struct Shortfall {
  explicit Shortfall(int64_t archiveLength) : zeros(archiveLength) {}

  ZeroBudget zeros;
  int64_t padded = 0;   // cut by the end of the archive: written full size, the rest zeros
  int64_t skipped = 0;  // their zeros would have passed what is left of the budget: not written
  int64_t unnamed = 0;  // names that would leave the chosen folder or name the archive: not written
};

enum class Written { Yes, Skipped, Stop };

// Writes entry `e` as the TGA `name` in `folder`. An entry the archive does not hold in full, cut
// by its end or lying wholly past it, comes out full size with zeros for what is missing, as long
// as the run's zeros stay within the archive's length; beyond that it is skipped, so a few bytes
// that claim many or huge images never fill a disk.
Written writeEntry(EngineContext& ctx, BinaryStream& in, const gadget::Entry& e, const FileItem& folder,
                   const std::string& name, const FileItem& archive, Shortfall& shortfall) {
  // A name of the archive's own form could name the archive itself, which is never written over.
  if (!tgaset::isPlainFileName(name) || folder.child(name).isSameFile(archive)) {
    ++shortfall.unnamed;
    return Written::Skipped;
  }
  const int64_t bytes = e.pixelBytes();
  const int64_t present = std::clamp<int64_t>(in.length() - e.offset, 0, bytes);
  const int64_t missing = bytes - present;
  if (!shortfall.zeros.take(missing)) {
    ++shortfall.skipped;
    return Written::Skipped;
  }
  auto out = folder.child(name).createBinaryFile(tga::kFileKind);
  if (!out) {
    ctx.message(tgasteps::cannotCreateMessage(name));
    return Written::Stop;
  }
  tga::writeHeader(*out, e.width(), e.height, false);
  if (present > 0) tga::copyRows(in, e.offset, e.width(), e.height, false, *out, [](int64_t) {});
  out->writeZeros(tga::kHeaderSize + bytes - out->position());
  if (missing > 0) ++shortfall.padded;
  if (!out->commit()) {
    ctx.message(tgasteps::cannotWriteMessage(name));
    return Written::Stop;
  }
  return Written::Yes;
}

void reportShortfall(EngineContext& ctx, const Shortfall& s) {
  if (s.padded > 0 || s.skipped > 0)
    ctx.message("the archive ends before its images do: " + decimal(s.padded) +
                " entries were written with zeros for their missing pixels, " + decimal(s.skipped) +
                " entries were skipped to keep the zeros within the archive's size.");
  if (s.unnamed > 0)
    ctx.message(decimal(s.unnamed) +
                " entries were skipped: their names would leave the chosen folder or replace the archive.");
}

}  // namespace

void CC2GadgetExtract(EngineContext& ctx, int32_t version) {
  const Gap gap = gapOf(ctx);
  auto input = chooseInputFile(ctx, "Select CC" + decimal(version) + " Gadget# File for Input",
                               "select a file named 'Gadget0' or 'Gadget1' for extracting the graphical content");
  if (!input) return;
  const std::string prefix = gadget::namePrefix(input->name());
  auto folder = chooseOutputFolder(ctx, *input);
  if (!folder) return;
  auto in = input->openForReading();
  if (!in || in->length() == 0) return;

  in->setLittleEndian(false);
  const std::string tag = in->read(gadget::kTagSize);
  const int32_t found = IdentifyGadgetVersion(tag, in->readUInt8());
  if (found == gadget::kNone) {
    ctx.message("no valid GADG-header found!");
    return;
  }
  if (found == gadget::kLaterGames) {
    ctx.message("CC4/CC5/CCM/RtB *.gdg file found!");
    return;
  }
  if (found != version) {
    ctx.message("GADG file found of CC" + decimal(found) + ", stopped!");
    return;
  }
  if (in->length() <= gadget::kCountOffset) return;
  gadget::setByteOrder(*in, version);
  in->setPosition(gadget::kCountOffset);
  const int32_t count = in->readInt32();
  if (!gadget::countAccepted(count)) {
    ctx.message(tgaset::tooManyEntriesMessage(gadget::kMaxEntries));
    return;
  }

  ctx.setText(gadget::kStatusText, "");
  ctx.setVisible(gadget::kStatusText, false);
  ctx.setMaximum(gadget::kProgressBar, count);
  ctx.setValue(gadget::kProgressBar, 0);
  ctx.setVisible(gadget::kProgressBar, true);

  // The whole directory first; entries the file does not hold read as zeros.
  std::vector<gadget::Entry> entries;
  for (int32_t i = 0; i < count; ++i) entries.push_back(gadget::readEntry(*in));

  Shortfall shortfall(in->length());
  for (int32_t i = 0; i < count; ++i) {
    ctx.setValue(gadget::kProgressBar, i);
    ctx.refresh();
    const gadget::Entry& e = entries[size_t(i)];
    const std::string name = gadget::tgaName(prefix, e.id, gap.runningNumber(i));
    if (writeEntry(ctx, *in, e, *folder, name, *input, shortfall) == Written::Stop) {
      ctx.setVisible(gadget::kProgressBar, false);
      return;
    }
  }
  ctx.setVisible(gadget::kProgressBar, false);
  ctx.setText(gadget::kStatusText, decimal(count) + " entries processed.");
  ctx.setVisible(gadget::kStatusText, true);
  reportShortfall(ctx, shortfall);
}

}  // namespace wendrake
