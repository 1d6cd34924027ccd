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

std::string replacesInputMessage(const FileItem& image) {
  return "the new file \"" + image.absolutePath() +
         "\" would replace the input file; choose another folder. Operation stopped.";
}

// An image of the set: where its pixels lie in the roof file, and the TGA it becomes.
struct PlannedImage {
  int32_t entry = 0;
  std::string name;
  int64_t start = 0;
  int64_t width = 0;
  int64_t height = 0;
  bool cut = false;  // the file ends inside what the image needs of its directory entry
};

// The directory as read, values past the end of the file as 0.
std::vector<Entry> readDirectory(BinaryStream& in, int32_t count, bool bridge) {
  std::vector<Entry> entries;
  for (int32_t i = 0; i < count; ++i) entries.push_back(roof::readEntry(in, Form::CC2, bridge));
  return entries;
}

// The bytes of its directory entry an image needs: the box, and the offset of its pixels where it
// has any. An image of no pixels is whole without its offset, and no image needs a bridge entry's
// second value, its image number.
int64_t neededEntryBytes(bool interior, int64_t width, int64_t height) {
  if (roof::imageBytes(width, height) == 0) return roof::kCC2Offset1Offset;
  return interior ? roof::kCC2EntrySize : roof::kCC2Offset2Offset;
}

// Every image of every entry in the order they are written: a roof's exterior image, then its
// interior image; a bridge's one image. An image whose needs the file ends inside is degraded.
std::vector<PlannedImage> planImages(const std::vector<Entry>& entries, int64_t fileLength, bool bridge,
                                     int offsetDigit, bool embedCoordinates) {
  const auto count = static_cast<int64_t>(entries.size());
  const int64_t dataStart = roof::directoryEnd(Form::CC2, count);
  std::vector<PlannedImage> images;
  for (int64_t i = 0; i < count; ++i) {
    const Entry& e = entries[size_t(i)];
    const int64_t number = roofset::entryNumber(i, offsetDigit);
    std::optional<roofset::Corner> corner;
    if (embedCoordinates) corner = roofset::Corner{e.x1, e.y1};
    auto add = [&](const char* prefix, int32_t offset, bool interior) {
      const bool cut = roof::directoryEnd(Form::CC2, i) + neededEntryBytes(interior, e.width(), e.height()) > fileLength;
      images.push_back({int32_t(i), roofset::imageName(prefix, number, corner), dataStart + offset, e.width(),
                        e.height(), cut});
    };
    add(bridge ? roofset::kBridgePrefix : roofset::kExteriorPrefix, e.offset1, false);
    if (!bridge) add(roofset::kInteriorPrefix, e.offset2, true);
  }
  return images;
}

// The first entry with a degraded image (the count when none): the file ends there, so every later
// entry lacks at least its box.
int32_t firstCutEntry(const std::vector<PlannedImage>& images, int32_t count) {
  for (const PlannedImage& image : images)
    if (image.cut) return image.entry;
  return count;
}

// Every image must fit a TGA and lie inside the file; the first that does not is refused (empty
// when all are fine).
std::string imagesRefusal(const std::vector<PlannedImage>& images, const FileItem& input, int64_t fileLength) {
  for (const PlannedImage& image : images) {
    std::string refusal = tgasteps::imageRefusal(input, image.start, image.width, image.height, fileLength);
    if (!refusal.empty()) return refusal;
  }
  return {};
}

// The name of the first image that would replace the input file in the folder, or empty.
std::string replacingInput(const std::vector<PlannedImage>& images, const FileItem& input, const FileItem& folder) {
  for (const PlannedImage& image : images)
    if (folder.child(image.name).isSameFile(input)) return image.name;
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
  auto in = openInputFile(ctx, *input);
  if (!in) return;
  if (in->eof()) {
    ctx.message(tga::emptyFileMessage(input->name()));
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
  // An entry the file ends inside has its values past the end read as 0: the images that need them
  // are degraded.
  const std::vector<PlannedImage> images =
      planImages(readDirectory(*in, head.count, bridge), in->length(), bridge, offsetDigit, embedCoordinates);
  const int32_t firstCut = firstCutEntry(images, head.count);
  // Everything that needs the file alone is checked before the folder is asked for.
  if (std::string refusal = imagesRefusal(images, *input, in->length()); !refusal.empty()) {
    ctx.message(refusal);
    return;
  }
  auto folder = tgasteps::chooseSetFolder(ctx, *input);
  if (!folder) return;
  if (const std::string image = replacingInput(images, *input, *folder); !image.empty()) {
    ctx.message(replacesInputMessage(folder->child(image)));
    return;
  }
  std::vector<std::string> names;
  for (const PlannedImage& image : images) names.push_back(image.name);
  if (!acceptSetFiles(ctx, *folder, names)) return;

  bgmap::showProgress(ctx, head.count, kTextureProgressBar);
  tgasteps::CutImages cut;
  SetFiles set(ctx, static_cast<int64_t>(images.size()));
  int32_t shown = -1;
  for (const PlannedImage& image : images) {
    if (image.entry != shown) bgmap::stepProgress(ctx, shown = image.entry, kTextureProgressBar);
    if (!tgasteps::writeImage(set, *in, *input, *folder, image.name, image.start, image.width, image.height,
                              bottomToTop, image.cut ? &cut : nullptr))
      return;
  }
  if (!set.finish()) return;
  if (firstCut < head.count)
    ctx.message(tgasteps::cutReport(*input, tgasteps::missingEntriesText(firstCut, head.count - 1), cut));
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

std::string noImageMessage(const FileItem& folder) {
  return "no pair of roof images (Ext0000.xxx.yyy.tga and Int0000.xxx.yyy.tga) found in the folder \"" +
         folder.absolutePath() + "\": the new roof file holds no roofs.";
}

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

// Why the taken images cannot be built into a roof file, or empty. Every taken image must be a
// readable 16-bit image (a stray of another prefix too: the scan's kind refusal names the first
// that is not); only the images of the pairs are read for their pixels, so a damaged stray does
// not stop the run.
std::string scanRefusal(const tga::SetScan& scan, const std::vector<bool>& paired) {
  if (!scan.kindRefusal.empty()) return scan.kindRefusal;
  for (size_t i = 0; i < scan.images.size(); ++i) {
    const tga::ScannedImage& image = scan.images[i];
    if (paired[i] && !image.header.lacksNoPixel(image.length)) return tga::incompleteMessage(image.file.absolutePath());
  }
  return {};
}

// Reads the names of the folder's TGA images and the headers of those it takes, and checks what it
// found; nothing (after the message) when the set cannot be built.
std::optional<RoofSet> scanSet(EngineContext& ctx, const FileItem& folder) {
  RoofSet set;
  std::vector<FileItem> taken;
  std::vector<bool> paired;
  std::string noCorner;
  for (const FileItem& file : tga::listSet(folder, kMinNameLength)) {
    const roofset::ReadName read = roofset::readName(file.name());
    if (read.number < 0 || read.number > roofset::kMaxNumber || set.exterior.size() >= kMaxListRecords ||
        set.interior.size() >= kMaxListRecords)
      continue;
    if (!read.corner && noCorner.empty()) noCorner = file.name();
    ImageRecord record{file, read.number, 0, 0, read.corner.value_or(roofset::Corner{}), taken.size()};
    taken.push_back(file);
    paired.push_back(read.prefix == "EXT" || read.prefix == "INT");
    if (read.prefix == "EXT") set.exterior.push_back(record);
    if (read.prefix == "INT") set.interior.push_back(record);
  }
  // As in every rebuild of a set: an item that is no readable file is named before the count is
  // judged, and the images' names and kinds after it.
  const tga::SetScan scan = tga::prescan(taken);
  if (!scan.stranger.empty()) {
    ctx.message(scan.stranger);
    return std::nullopt;
  }
  if (set.exterior.size() > size_t{roof::kMaxEntries}) {
    ctx.message(roof::kTooManyEntries);
    return std::nullopt;
  }
  if (!noCorner.empty()) {
    ctx.message(noCornerMessage(noCorner));
    return std::nullopt;
  }
  if (const std::string refusal = scanRefusal(scan, paired); !refusal.empty()) {
    ctx.message(refusal);
    return std::nullopt;
  }
  for (auto* list : {&set.exterior, &set.interior}) {
    for (ImageRecord& r : *list) {
      const tga::ScannedImage& image = scan.images[r.scanned];
      r.width = image.header.width;
      r.height = image.header.height;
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
  roof::ImagePlacement place(Form::CC2, static_cast<int64_t>(set.exterior.size()));
  for (const ImageRecord& ext : set.exterior) place.take(2 * ext.bytes());
  if (!place.fitsOffsets()) {
    ctx.message(kTooLarge);
    return std::nullopt;
  }
  return set;
}

// How the copy of one image went.
enum class Copied {
  Whole,
  Degraded,  // gone or shrunk since the scan: zeros in its place keep the later images at their offsets
  Stopped,   // no longer a 16-bit image: the run ends, and its roof file is given up
};

// Appends one image of the set to the roof file. The scan has checked it; should it have gone or
// shrunk since, its place is filled with zeros. Those zeros never pass the image's size, which its
// file held whole at the scan, so a run never writes more zeros than its images' files held.
Copied copyImage(EngineContext& ctx, BinaryStream& out, const ImageRecord& record) {
  const std::string path = record.file.absolutePath();
  const int64_t reserved = record.bytes();
  const int64_t start = out.position();
  auto fill = [&] {
    out.writeZeros(reserved - (out.position() - start));
    return Copied::Degraded;
  };
  FileProblem problem = FileProblem::None;
  auto in = record.file.openForReading(&problem);
  if (!in) {
    ctx.message(problem == FileProblem::Missing ? notFoundMessage(path) : cannotReadMessage(record.file, problem));
    return fill();
  }
  tga::Header header = tga::readHeader(*in);
  if (!header.accepted()) {
    // The directory before it already names every image: a file cut here would point past its end.
    ctx.message(tga::notSixteenBitMessage(record.file.name(), header) + " Nothing was written.");
    return Copied::Stopped;
  }
  // A file that ends before its pixel data lacks its id field or colour map, which the roof file
  // does not need; an image of no pixels that ends right at its pixel data lacks nothing.
  if (header.pixelOffset > in->length() || (reserved > 0 && header.pixelOffset == in->length())) {
    ctx.message(tgasteps::endAfterHeaderMessage(path));
    return reserved > 0 ? fill() : Copied::Whole;
  }
  if (reserved == 0) return Copied::Whole;
  // The size is the one the directory was written with.
  header.width = record.width;
  header.height = record.height;
  const int64_t words = reserved / tga::kBytesPerPixel;
  const int64_t present = std::clamp<int64_t>((in->length() - header.pixelOffset) / tga::kBytesPerPixel, 0, words);
  if (present == words &&
      tga::copyRows(*in, header.pixelOffset, record.width, record.height, !header.topLeft(), out, [](int64_t) {}))
    return Copied::Whole;
  ctx.message(endedEarlySentence(path, decimal(words - present) + " of its " + decimal(words) +
                                           " pixel words; its place in the roof file holds zeros"));
  return fill();
}

void buildRoofFile(EngineContext& ctx) {
  auto folder = chooseFolder(ctx, "Select Roofs-Folder for Input",
                             "select a folder with the graphical content for re-building new 'Roof###' file");
  if (!folder || !acceptInputFolder(ctx, *folder)) return;
  // Everything that needs the folder alone is checked before the new file is named.
  const std::optional<RoofSet> set = scanSet(ctx, *folder);
  if (!set) return;

  FileRequest request;
  request.title = "Create new CC2 Roof-File for Output";
  request.prompt = "enter name for the new file to re-build with " + decimal(folder->count()) + " entries";
  request.actionCaption = "Create";
  request.suggestedName = "new Roof";
  request.filter = "special/any";
  request.folder = folder->parent().absolutePath();
  auto output = ctx.dialogs().saveFile(request);
  if (!output) return;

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
  bool degraded = false;
  for (int32_t p = 0; p < count; ++p) {
    bgmap::stepProgress(ctx, p, kTextureProgressBar);
    for (const auto* list : {&set->exterior, &set->interior}) {
      const Copied copied = copyImage(ctx, *out, (*list)[size_t(p)]);
      if (copied == Copied::Stopped) {
        bgmap::hideProgress(ctx, kTextureProgressBar);
        out->giveUp();
        return;
      }
      degraded = degraded || copied == Copied::Degraded;
    }
  }
  bgmap::hideProgress(ctx, kTextureProgressBar);
  const Finished finished = finishOutputReport(ctx, *out, FileNaming::Path, {}, degraded);
  if (!finished.report.empty()) ctx.message(finished.report);
  finished.account.said();
  if (finished.written() && !degraded && count == 0) ctx.message(noImageMessage(*folder));
}

}  // namespace

void RoofToTGA(EngineContext& ctx, const std::string& tag, bool bottomToTop, const std::string& kind,
               bool embedCoordinates) {
  splitRoofFile(ctx, tag, bottomToTop, kind, embedCoordinates);
  if (ctx.visible(kTextureProgressBar)) bgmap::hideProgress(ctx, kTextureProgressBar);
}

void TGAToRoof(EngineContext& ctx) { buildRoofFile(ctx); }

}  // namespace wendrake
