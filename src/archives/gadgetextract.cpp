#include <algorithm>
#include <optional>
#include <vector>

#include "archives/gadgetarchive.h"
#include "archives/gadgettga.h"
#include "cc2graphics/tgaimage.h"
#include "cc2graphics/tgasteps.h"
#include "common/enginesteps.h"
#include "latergraphics/archivesteps.h"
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
  if (!folder || !acceptOutputFolder(ctx, *folder)) return std::nullopt;
  return folder;
}

// The archive's head: its version test and its count, which must be the requested version's and
// within bounds. Nothing after a message when the archive is refused.
std::optional<int32_t> readCount(EngineContext& ctx, BinaryStream& in, const FileItem& archive, int32_t version) {
  if (in.length() == 0) {
    ctx.message(tga::emptyFileMessage(archive.name()));
    return std::nullopt;
  }
  in.setLittleEndian(false);
  const std::string tag = in.read(gadget::kTagSize);
  const int32_t found = IdentifyGadgetVersion(tag, in.readUInt8());
  if (found == gadget::kNone) {
    ctx.message("no valid GADG-header found!");
    return std::nullopt;
  }
  if (found == gadget::kLaterGames) {
    ctx.message("CC4/CC5/CCM/RtB *.gdg file found!");
    return std::nullopt;
  }
  if (found != version) {
    ctx.message("GADG file found of CC" + decimal(found) + ", stopped!");
    return std::nullopt;
  }
  if (in.length() <= gadget::kCountOffset) {
    ctx.message(endedEarlySentence(archive.absolutePath(), "its entry count"));
    return std::nullopt;
  }
  gadget::setByteOrder(in, version);
  in.setPosition(gadget::kCountOffset);
  const int32_t count = in.readInt32();
  if (!gadget::countAccepted(count)) {
    ctx.message(tgaset::tooManyEntriesMessage(gadget::kMaxEntries));
    return std::nullopt;
  }
  return count;
}

// How a run dealt with entries the archive does not hold in full.
struct Shortfall {
  explicit Shortfall(int64_t archiveLength) : zeros(archiveLength) {}

  ZeroBudget zeros;
  archivesteps::ShortEntries entries;
  int64_t unnamed = 0;  // names that would leave the chosen folder or name the archive: not written

  std::string report(const FileItem& archive) const { return entries.report(archive, "the directory records"); }
};

enum class Written { Yes, Skipped, Stop };

// Writes entry `e` as the TGA `name` in `folder`, the next file of `set`. An entry the archive does
// not hold in full (its record cut, its pixels cut by the end or lying wholly past it) is degraded: it
// comes out full size, with the bytes present and zeros for the rest, but only where no file of its
// name stood, and only while the run's zeros stay within the archive's length, so a few bytes that
// claim many or huge images never fill a disk. Stop: the run stopped, said with how far the set came.
Written writeEntry(BinaryStream& in, const gadget::Entry& e, bool cutRecord, const FileItem& folder,
                   const std::string& name, const FileItem& archive, Shortfall& shortfall, SetFiles& set) {
  // A name of the archive's own form could name the archive itself, which is never written over.
  if (!tgaset::isPlainFileName(name) || folder.child(name).isSameFile(archive)) {
    ++shortfall.unnamed;
    return Written::Skipped;
  }
  const int64_t bytes = e.pixelBytes();
  const int64_t present = std::clamp<int64_t>(in.length() - e.offset, 0, bytes);
  const int64_t missing = bytes - present;
  if (!shortfall.zeros.take(missing)) {
    set.stop([&] {
      return zeroBudgetMessage(archive) + (shortfall.entries.any() ? " " + shortfall.report(archive) : "");
    });
    return Written::Stop;
  }
  const bool degraded = shortfall.entries.count(cutRecord, missing > 0);
  auto out = set.create(folder.child(name), tga::kFileKind, {&in});
  if (!out) return Written::Stop;
  tga::writeHeader(*out, e.width(), e.height, false);
  if (present > 0) tga::copyRows(in, e.offset, e.width(), e.height, false, *out, [](int64_t) {});
  // The last byte of a word the end cuts is data too: the word's other byte reads as 0.
  if (present % 2 != 0) {
    uint8_t last = 0;
    in.readAt(e.offset + present - 1, &last, 1);
    out->writeUInt16(in.littleEndian() ? last : static_cast<uint16_t>(last << 8));
  }
  out->writeZeros(tga::kHeaderSize + bytes - out->position());
  return set.add(std::move(out), degraded ? &shortfall.entries.images : nullptr) ? Written::Yes : Written::Stop;
}

}  // namespace

void CC2GadgetExtract(EngineContext& ctx, int32_t version) {
  const Gap gap = gapOf(ctx);
  auto input = chooseInputFile(ctx, "Select CC" + decimal(version) + " Gadget# File for Input",
                               "select a file named 'Gadget0' or 'Gadget1' for extracting the graphical content");
  if (!input) return;
  // The archive is checked before the folder is asked for, so a refused one asks for nothing more.
  auto in = openInputFile(ctx, *input);
  if (!in) return;
  const std::optional<int32_t> count = readCount(ctx, *in, *input, version);
  if (!count) return;
  const std::string prefix = gadget::namePrefix(input->name());
  auto folder = chooseOutputFolder(ctx, *input);
  if (!folder) return;

  ctx.setText(gadget::kStatusText, "");
  ctx.setVisible(gadget::kStatusText, false);
  ctx.setMaximum(gadget::kProgressBar, *count);
  ctx.setValue(gadget::kProgressBar, 0);
  ctx.setVisible(gadget::kProgressBar, true);

  // The whole directory first; fields the file does not hold read as zeros.
  std::vector<gadget::Entry> entries;
  for (int32_t i = 0; i < *count; ++i) entries.push_back(gadget::readEntry(*in));

  std::vector<std::string> names;
  for (int32_t i = 0; i < *count; ++i)
    names.push_back(gadget::tgaName(prefix, entries[size_t(i)].id, gap.runningNumber(i)));
  if (!acceptSetFiles(ctx, *folder, names)) {
    ctx.setVisible(gadget::kProgressBar, false);
    return;
  }

  Shortfall shortfall(in->length());
  SetFiles set(ctx, *count);
  for (int32_t i = 0; i < *count; ++i) {
    ctx.setValue(gadget::kProgressBar, i);
    ctx.refresh();
    const gadget::Entry& e = entries[size_t(i)];
    const std::string& name = names[size_t(i)];
    const Written written =
        writeEntry(*in, e, gadget::recordCut(e, i, in->length()), *folder, name, *input, shortfall, set);
    if (written == Written::Stop) {
      ctx.setVisible(gadget::kProgressBar, false);
      return;
    }
  }
  const bool finished = set.finish();
  ctx.setVisible(gadget::kProgressBar, false);
  if (!finished) return;
  ctx.setText(gadget::kStatusText, decimal(*count) + " entries processed.");
  ctx.setVisible(gadget::kStatusText, true);
  if (shortfall.entries.any()) ctx.message(shortfall.report(*input));
  if (shortfall.unnamed > 0)
    ctx.message(countAtSentenceStart(shortfall.unnamed) +
                (shortfall.unnamed == 1 ? " entry was skipped: its name" : " entries were skipped: their names") +
                " would leave the chosen folder or replace the archive.");
}

}  // namespace wendrake
