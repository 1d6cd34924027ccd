#include <algorithm>
#include <array>
#include <vector>

#include "archives/gadgetarchive.h"
#include "archives/gadgettga.h"
#include "cc2graphics/tgaimage.h"
#include "common/enginesteps.h"
#include "latergraphics/archivesteps.h"
#include "latergraphics/tgaset.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {

// The place of an image whose file is gone by the time its pixels are copied.
void writeGoneImage(BinaryStream& out, int64_t bytes) {
  static const std::array<uint8_t, 4096> kFill = [] {
    std::array<uint8_t, 4096> fill;
    fill.fill(0xFF);
    return fill;
  }();
  for (int64_t left = bytes; left > 0; left -= int64_t(kFill.size()))
    out.write(kFill.data(), size_t(std::min<int64_t>(left, int64_t(kFill.size()))));
}

void startProgress(EngineContext& ctx, int64_t maximum) {
  ctx.setText(gadget::kStatusText, "");
  ctx.setVisible(gadget::kStatusText, false);
  ctx.setMaximum(gadget::kProgressBar, maximum);
  ctx.setValue(gadget::kProgressBar, 0);
  ctx.setVisible(gadget::kProgressBar, true);
}

void step(EngineContext& ctx, int64_t value) {
  ctx.setValue(gadget::kProgressBar, value);
  ctx.refresh();
}

// The refusal of the images used, or empty: the first whose name's id is too large, that holds
// fewer pixels than its header names, or is wider than an entry's row field can say. (What no
// image of the set may be, used or not, is the scan's kind refusal.)
std::string entryRefusal(const tga::SetScan& scan, const std::vector<bool>& used, const std::vector<int64_t>& ids) {
  for (size_t i = 0; i < scan.images.size(); ++i) {
    const tga::ScannedImage& image = scan.images[i];
    if (!used[i]) continue;
    // An id the entry's 16 bits cannot hold would come back as another image's id.
    if (ids[i] > gadget::kMaxId)
      return "file \"" + image.file.absolutePath() +
             "\" names an id above FFFF; a gadget archive holds ids of at most four hexadecimal digits. Operation "
             "stopped.";
    if (!image.header.pixelsPresent(image.length)) return tga::incompleteMessage(image.file.absolutePath());
    if (image.header.width > gadget::kMaxWidth)
      return "file \"" + image.file.absolutePath() + "\" is " + decimal(image.header.width) +
             " pixels wide; a gadget archive holds rows of at most " + decimal(gadget::kMaxWidth) +
             " pixels. Operation stopped.";
  }
  return {};
}

}  // namespace

void CC2GadgetRebuild(EngineContext& ctx, int32_t version) {
  auto folder = chooseFolder(ctx, "Select Gadgets-Folder for Input",
                             "select a folder with the graphical content for re-building new 'Gadget#' file");
  if (!folder) return;
  if (!folder->isFolder()) {
    ctx.message("Please select a directory/folder for input");
    return;
  }
  // A folder that cannot be listed would look empty and give an archive without entries.
  if (!acceptInputFolder(ctx, *folder)) return;
  const std::vector<FileItem> items = folder->children();

  // The gadget images: TGA files whose running numbers lie in 0 to 2000. A later file with a number
  // replaces an earlier one in its slot. Every refusal comes before the new file is named.
  std::vector<FileItem> files;
  std::vector<gadget::NameFields> fields;
  for (const FileItem& file : tga::listSet(*folder, gadget::kMinNameLength)) {
    const gadget::NameFields f = gadget::readName(file.name());
    if (f.runningNumber < 0 || f.runningNumber > gadget::kMaxRunningNumber) continue;
    files.push_back(file);
    fields.push_back(f);
  }
  std::vector<int64_t> slot(gadget::kMaxRunningNumber + 1, -1);
  for (size_t i = 0; i < files.size(); ++i) slot[size_t(fields[i].runningNumber)] = int64_t(i);
  std::vector<bool> used(files.size());
  std::vector<size_t> order;  // the files of the entries, in ascending running number
  for (int64_t s : slot)
    if (s >= 0) {
      used[size_t(s)] = true;
      order.push_back(size_t(s));
    }
  int32_t highest = -1;
  for (int32_t k = 0; k <= gadget::kMaxRunningNumber; ++k)
    if (slot[size_t(k)] >= 0) highest = k;

  // As in every rebuild of a set: an item that is no readable file is named before the count is
  // judged, and the images' kinds after it.
  const tga::SetScan scan = tga::prescan(files);
  if (!scan.stranger.empty()) {
    ctx.message(scan.stranger);
    return;
  }
  // Running numbers 0 to 2000 make one entry more than an archive may hold.
  if (order.size() > size_t(gadget::kMaxEntries)) {
    ctx.message(tgaset::tooManyEntriesMessage(gadget::kMaxEntries));
    return;
  }
  if (!scan.kindRefusal.empty()) {
    ctx.message(scan.kindRefusal);
    return;
  }
  std::vector<int64_t> ids;
  for (const gadget::NameFields& f : fields) ids.push_back(f.id);
  if (const std::string refused = entryRefusal(scan, used, ids); !refused.empty()) {
    ctx.message(refused);
    return;
  }
  std::vector<gadget::Entry> entries;
  for (size_t f : order) {
    const tga::Header& h = scan.images[f].header;
    entries.push_back({uint16_t(fields[f].id), uint16_t(h.height), uint16_t(h.width * 2), 0});
  }
  if (!gadget::placeImages(entries)) {
    ctx.message("the images are too large for one gadget archive, whose offsets are 32-bit numbers. Operation stopped.");
    return;
  }

  auto output = archivesteps::chooseNewArchive(
      ctx, "Create new CC" + decimal(version) + " File for Output",
      "enter name for the new file to re-build with " + decimal(int64_t(items.size())) + " entries", "new Gadget#",
      "special/any", *folder);
  if (!output) return;

  const int64_t maximum = std::max(highest, 0);
  startProgress(ctx, maximum);
  auto out = createOutput(ctx, *output, gadget::kFileKind);
  if (!out) {
    ctx.setVisible(gadget::kProgressBar, false);
    return;
  }
  const auto n = static_cast<int32_t>(entries.size());
  gadget::writeHeader(*out, version, n);
  for (int32_t k = 0, next = 0; k <= highest; ++k) {
    step(ctx, k);
    if (slot[size_t(k)] >= 0) gadget::writeEntry(*out, entries[size_t(next++)]);
  }
  startProgress(ctx, maximum);
  std::vector<std::string> problems;
  for (int32_t k = 0, next = 0; k <= highest; ++k) {
    step(ctx, k);
    if (slot[size_t(k)] < 0) continue;
    const tga::ScannedImage& image = scan.images[size_t(slot[size_t(k)])];
    const gadget::Entry& e = entries[size_t(next++)];
    if (!image.file.isFile()) {
      writeGoneImage(*out, e.pixelBytes());
      problems.push_back("file \"" + image.file.absolutePath() +
                         "\" was gone when its pixels were copied; its image is filled with FFFF words.");
    } else if (!tga::copyScannedImage(image, *out)) {
      problems.push_back(tga::changedWhileWritingMessage(image.file.absolutePath()));
    }
  }
  ctx.setVisible(gadget::kProgressBar, false);
  if (!archivesteps::finishArchive(ctx, *out, problems)) return;
  ctx.setText(gadget::kStatusText, decimal(n) + " entries processed.");
  ctx.setVisible(gadget::kStatusText, true);
  if (n == 0)
    ctx.message(archivesteps::noImageMessage("gadget image (a TGA file named like Gadget1-0AB-0012.tga)", *folder));
}

}  // namespace wendrake
