#include "cc2graphics/rooftga.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cc2graphics/rastertga.h"
#include "cc2graphics/roofset.h"
#include "cc2graphics/tgaimage.h"
#include "cc2graphics/tgasteps.h"
#include "common/enginesteps.h"
#include "mapimages/bgmapsteps.h"
#include "platform/io/textnumber.h"
#include "roofs/rooffile.h"

namespace wendrake {

namespace {

using roof::Entry;
using roof::Form;

constexpr const char* kNoEntries = "no roof entries found.";

// ---------------------------------------------------------------------------------------------
// Roof and bridge files to TGA sets

// Names run out when the offset and the entries pass 9999: numbering from 9000 leaves room for
// 1000 entries, and a later number would repeat or need a fifth digit.
std::string numberingMessage(int offsetDigit, int32_t count) {
  return "out of bounds: numbering from " + decimal(int64_t{offsetDigit} * 1000) + " leaves names for " +
         decimal(roofset::kMaxNumber + 1 - int64_t{offsetDigit} * 1000) + " entries only, the file holds " +
         decimal(count) + ". Operation stopped.";
}

std::string replacesInputMessage(const std::string& image) {
  return "the new file " + image + " would replace the input file; choose another folder. Operation stopped.";
}

// An image of the set: where its pixels lie in the roof file, and the TGA it becomes.
struct PlannedImage {
  int32_t entry = 0;
  std::string name;
  int64_t start = 0;
  int64_t width = 0;
  int64_t height = 0;
};

// Every image of every entry in the order they are written: a roof's exterior image, then its
// interior image; a bridge's one image (its entry's second value is its image number).
std::vector<PlannedImage> planImages(const std::vector<Entry>& entries, int64_t dataStart, bool bridge,
                                     int offsetDigit, bool embedCoordinates) {
  std::vector<PlannedImage> images;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const int64_t number = roofset::entryNumber(int64_t(i), offsetDigit);
    std::optional<roofset::Corner> corner;
    if (embedCoordinates) corner = roofset::Corner{e.x1, e.y1};
    auto add = [&](const char* prefix, int32_t offset) {
      images.push_back({int32_t(i), roofset::imageName(prefix, number, corner), dataStart + offset, e.width(), e.height()});
    };
    add(bridge ? roofset::kBridgePrefix : roofset::kExteriorPrefix, e.offset1);
    if (!bridge) add(roofset::kInteriorPrefix, e.offset2);
  }
  return images;
}

// Every image must fit a TGA, lie inside the file and leave the input file alone; the first that
// does not is refused (empty when all are fine), before any TGA is written.
std::string planRefusal(const std::vector<PlannedImage>& images, const FileItem& input, const FileItem& folder,
                        int64_t fileLength) {
  for (const PlannedImage& image : images) {
    std::string refusal = tgasteps::imageRefusal(input.name(), image.start, image.width, image.height, fileLength);
    if (!refusal.empty()) return refusal;
  }
  for (const PlannedImage& image : images)
    if (folder.child(image.name).isSameFile(input)) return replacesInputMessage(image.name);
  return {};
}

void splitRoofFile(EngineContext& ctx, const std::string& tag, bool bottomToTop, const std::string& kind,
                   bool embedCoordinates) {
  const bool bridge = tga::sameTag(tag, roof::kBridgeTag);
  auto input = chooseInputFile(
      ctx, "Select a CC2-" + kind + "### file for Input",
      bridge ? "select a bridge-file to be splitted into TARGA graphics files."
             : "select a roof-file to be splitted into TARGA graphics files.");
  if (!input) return;
  auto folder = tgasteps::chooseSetFolder(ctx, *input);
  if (!folder) return;
  const std::string name = input->name();
  auto in = input->openForReading();
  if (!in) {
    ctx.message(tga::unreadableMessage(name));
    return;
  }
  if (in->eof()) {
    ctx.message(tga::emptyFileMessage(name));
    return;
  }
  roof::Header head;
  head.tag = in->read(roof::kTagSize);
  if (!tga::sameTag(head.tag, tag)) ctx.message(tga::tagWarning(head.tag));
  roof::setByteOrder(*in, Form::CC2);
  roof::readCountAndPair(*in, head);
  if (head.count <= 0) {
    ctx.message(kNoEntries);
    return;
  }
  if (head.count > roof::kMaxEntries) {
    ctx.message(roof::kTooManyEntries);
    return;
  }
  const int offsetDigit = std::clamp(ctx.selectedRow(kRoofNumberingList), 0, 9);
  if (roofset::entryNumber(head.count - 1, offsetDigit) > roofset::kMaxNumber) {
    ctx.message(numberingMessage(offsetDigit, head.count));
    return;
  }

  bgmap::showProgress(ctx, head.count, kTextureProgressBar);
  // Values past the end of the file read as 0: such an entry gives an empty image.
  std::vector<Entry> entries;
  for (int32_t i = 0; i < head.count; ++i) entries.push_back(roof::readEntry(*in, Form::CC2, bridge));
  const std::vector<PlannedImage> images =
      planImages(entries, roof::directoryEnd(Form::CC2, head.count), bridge, offsetDigit, embedCoordinates);
  if (std::string refusal = planRefusal(images, *input, *folder, in->length()); !refusal.empty()) {
    ctx.message(refusal);
    return;
  }

  int32_t shown = -1;
  for (const PlannedImage& image : images) {
    if (image.entry != shown) bgmap::stepProgress(ctx, shown = image.entry, kTextureProgressBar);
    if (!tgasteps::writeImage(ctx, *in, name, *folder, image.name, image.start, image.width, image.height,
                              bottomToTop))
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// TGA sets to roof files

// Names shorter than this cannot hold a prefix, a number and ".tga".
constexpr size_t kMinNameLength = 10;
// The scan takes no more images once either list holds this many.
constexpr size_t kMaxListRecords = 2000;

std::string noCornerMessage(const std::string& fileName) {
  return "one or more images have no hotspot coordinates in filename 'Ext0000.xxx.yyy.tga, Int0000.xxx.yyy.tga, "
         "Ext0001.xxx.yyy.tga, ...'. File name read: " +
         fileName + ". Operation stopped.";
}

std::string unpairedMessage(const std::string& exteriorPath, int32_t index) {
  return exteriorPath + " has no corresponding interior roof image with same index (" + decimal(index) +
         "). Operation stopped.";
}

std::string countsDifferMessage(size_t exterior, size_t interior) {
  return "Number of exterior images (" + decimal(int64_t(exterior)) + ") differs from number of interior images (" +
         decimal(int64_t(interior)) + "). Operation stopped.";
}

std::string sizeDiffersMessage(const std::string& interiorPath, int32_t index) {
  return interiorPath + " differs in size from its exterior roof image with same index (" + decimal(index) +
         "). Operation stopped.";
}

constexpr const char* kTooLarge = "roof images too large for one roof file, no output generated.";

std::string notFoundMessage(const std::string& path) { return "file not found: " + path; }
std::string endedEarlyMessage(const std::string& path) { return "unexpected end of file in " + path; }

// An image of the set, as the scan found it.
struct ImageRecord {
  FileItem file;
  int32_t index = 0;
  int32_t width = 0;
  int32_t height = 0;
  roofset::Corner corner;
  size_t scanned = 0;  // its place among the images the scan opened

  int64_t bytes() const { return roof::imageBytes(width, height); }
};

// Sorts by index, choosing for each place the first record of the smallest index behind it and
// swapping it there: records of equal index may change their order, in both lists alike.
void sortByIndex(std::vector<ImageRecord>& list) {
  for (size_t p = 0; p + 1 < list.size(); ++p) {
    size_t smallest = p;
    for (size_t q = p + 1; q < list.size(); ++q)
      if (list[q].index < list[smallest].index) smallest = q;
    std::swap(list[p], list[smallest]);
  }
}

struct RoofSet {
  std::vector<ImageRecord> exterior;
  std::vector<ImageRecord> interior;
};

// Reads the names of the folder's TGA images and the headers of those it takes, and checks what it
// found; nothing (after the message) when the set cannot be built.
std::optional<RoofSet> scanSet(EngineContext& ctx, const FileItem& folder) {
  RoofSet set;
  std::vector<FileItem> taken;
  std::string noCorner;
  for (const FileItem& file : tga::listSet(folder, kMinNameLength)) {
    const roofset::ReadName read = roofset::readName(file.name());
    if (read.number < 0 || read.number > roofset::kMaxNumber || set.exterior.size() >= kMaxListRecords ||
        set.interior.size() >= kMaxListRecords)
      continue;
    if (!read.corner && noCorner.empty()) noCorner = file.name();
    ImageRecord record{file, read.number, 0, 0, read.corner.value_or(roofset::Corner{}), taken.size()};
    taken.push_back(file);
    if (read.prefix == "EXT") set.exterior.push_back(record);
    if (read.prefix == "INT") set.interior.push_back(record);
  }
  // Every image taken is tested, whatever its prefix: a stray image stops the run too.
  const tga::SetScan scan = tga::prescan(taken);
  if (!noCorner.empty()) {
    ctx.message(noCornerMessage(noCorner));
    return std::nullopt;
  }
  if (!scan.refusal.empty()) {
    ctx.message(scan.refusal);
    return std::nullopt;
  }
  for (auto* list : {&set.exterior, &set.interior}) {
    for (ImageRecord& r : *list) {
      r.width = scan.images[r.scanned].header.width;
      r.height = scan.images[r.scanned].header.height;
    }
    sortByIndex(*list);
  }

  for (size_t p = 0; p < set.exterior.size(); ++p) {
    const ImageRecord& ext = set.exterior[p];
    if (p >= set.interior.size() || set.interior[p].index != ext.index) {
      ctx.message(unpairedMessage(ext.file.absolutePath(), ext.index));
      return std::nullopt;
    }
  }
  if (set.interior.size() > set.exterior.size()) {
    ctx.message(countsDifferMessage(set.exterior.size(), set.interior.size()));
    return std::nullopt;
  }
  // A CC2 reader takes the interior image at the size of the roof's box.
  for (size_t p = 0; p < set.exterior.size(); ++p) {
    const ImageRecord& ext = set.exterior[p];
    const ImageRecord& inner = set.interior[p];
    if (inner.width != ext.width || inner.height != ext.height) {
      ctx.message(sizeDiffersMessage(inner.file.absolutePath(), inner.index));
      return std::nullopt;
    }
  }
  if (set.exterior.size() > size_t{roof::kMaxEntries}) {
    ctx.message(roof::kTooManyEntries);
    return std::nullopt;
  }
  roof::ImagePlacement place(Form::CC2, static_cast<int64_t>(set.exterior.size()));
  for (const ImageRecord& ext : set.exterior) place.take(2 * ext.bytes());
  if (!place.fitsOffsets()) {
    ctx.message(kTooLarge);
    return std::nullopt;
  }
  return set;
}

// Appends one image of the set to the roof file. The scan has checked it; should it have gone or
// shrunk since, its place is filled with zeros so that the images after it keep their offsets.
// False when it is no longer a 16-bit image: the run stops there.
bool copyImage(EngineContext& ctx, BinaryStream& out, const ImageRecord& record) {
  const std::string path = record.file.absolutePath();
  const int64_t reserved = record.bytes();
  auto in = record.file.openForReading();
  if (!in) {
    ctx.message(notFoundMessage(path));
    out.writeZeros(reserved);
    return true;
  }
  tga::Header header = tga::readHeader(*in);
  if (!header.accepted()) {
    ctx.message(tga::notSixteenBitMessage(record.file.name(), header));
    return false;
  }
  if (reserved == 0) return true;
  if (header.pixelOffset >= in->length()) {
    ctx.message(tgasteps::endAfterHeaderMessage(path));
    out.writeZeros(reserved);
    return true;
  }
  // The size is the one the directory was written with.
  header.width = record.width;
  header.height = record.height;
  const int64_t start = out.position();
  if (!header.pixelsPresent(in->length()) ||
      !tga::copyRows(*in, header.pixelOffset, record.width, record.height, !header.topLeft(), out, [](int64_t) {})) {
    ctx.message(endedEarlyMessage(path));
    out.writeZeros(reserved - (out.position() - start));
  }
  return true;
}

void buildRoofFile(EngineContext& ctx) {
  auto folder = chooseFolder(ctx, "Select Roofs-Folder for Input",
                             "select a folder with the graphical content for re-building new 'Roof###' file");
  if (!folder || !folder->isFolder()) return;

  FileRequest request;
  request.title = "Create new CC2 Roof-File for Output";
  request.prompt = "enter name for the new file to re-build with " + decimal(folder->count()) + " entries";
  request.actionCaption = "Create";
  request.suggestedName = "new Roof";
  request.filter = "special/any";
  request.folder = folder->parent().absolutePath();
  auto output = ctx.dialogs().saveFile(request);
  if (!output) return;

  const std::optional<RoofSet> set = scanSet(ctx, *folder);
  if (!set) return;
  const auto count = static_cast<int32_t>(set->exterior.size());
  auto out = createOutput(ctx, *output, roof::fileKindOf(Form::CC2, false));
  if (!out) return;
  roof::writeHeader(*out, Form::CC2, roof::kRoofTag, count, {0, 0});
  bgmap::showProgress(ctx, count - 1, kTextureProgressBar);
  roof::ImagePlacement place(Form::CC2, count);
  for (int32_t p = 0; p < count; ++p) {
    bgmap::stepProgress(ctx, p, kTextureProgressBar);
    const ImageRecord& ext = set->exterior[size_t(p)];
    Entry e;
    // The box's far edges are stored as their low 16 bits, whatever the corner.
    e.x1 = ext.corner.x;
    e.x2 = static_cast<int32_t>(int64_t{ext.corner.x} + ext.width);
    e.y1 = ext.corner.y;
    e.y2 = static_cast<int32_t>(int64_t{ext.corner.y} + ext.height);
    e.offset1 = static_cast<int32_t>(place.take(ext.bytes()));
    e.offset2 = static_cast<int32_t>(place.take(set->interior[size_t(p)].bytes()));
    roof::writeEntry(*out, Form::CC2, e);
  }
  for (int32_t p = 0; p < count; ++p) {
    bgmap::stepProgress(ctx, p, kTextureProgressBar);
    for (const auto* list : {&set->exterior, &set->interior}) {
      if (!copyImage(ctx, *out, (*list)[size_t(p)])) {
        bgmap::hideProgress(ctx, kTextureProgressBar);
        out->commitPartial();
        return;
      }
    }
  }
  bgmap::hideProgress(ctx, kTextureProgressBar);
  finishOutput(ctx, *out);
}

}  // namespace

void RoofToTGA(EngineContext& ctx, const std::string& tag, bool bottomToTop, const std::string& kind,
               bool embedCoordinates) {
  splitRoofFile(ctx, tag, bottomToTop, kind, embedCoordinates);
  if (ctx.visible(kTextureProgressBar)) bgmap::hideProgress(ctx, kTextureProgressBar);
}

void TGAToRoof(EngineContext& ctx) { buildRoofFile(ctx); }

}  // namespace wendrake
