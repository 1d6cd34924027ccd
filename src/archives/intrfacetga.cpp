#include "archives/intrfacetga.h"

#include <algorithm>
#include <array>
#include <vector>

#include "archives/intrfacearchive.h"
#include "cc2graphics/tgaimage.h"
#include "cc2graphics/tgasteps.h"
#include "common/enginesteps.h"
#include "common/utilities.h"
#include "latergraphics/archivesteps.h"
#include "latergraphics/fixedtablearchive.h"
#include "platform/io/textnumber.h"

namespace wendrake {

using namespace intrface;

namespace {

// Shows the table progress over the three tables of 100 slots (values 0 to 299).
void showTableProgress(EngineContext& ctx) {
  for (int t = 0; t < 3; ++t) {
    for (int slot = 0; slot < fixedtable::kSlots; ++slot) ctx.setValue(kRunBar, 100 * t + slot);
    ctx.refresh();
  }
}

void startRows(EngineContext& ctx, int64_t height) {
  ctx.setMaximum(kRowBar, height);
  ctx.setValue(kRowBar, 0);
  ctx.setVisible(kRowBar, true);
}

// ---- Extraction ---------------------------------------------------------------------------------

// Writes one image of `width` x `height` interface words from `offset`, of which the archive holds
// the first `present` bytes, as a TGA, the next file of `set`; the rest are zeros. `cut`: see
// SetFiles::add. False after a message that says how far the set came when the run is to stop.
bool writeImage(EngineContext& ctx, SetFiles& set, BinaryStream& in, const FileItem& file, int64_t offset,
                int64_t width, int64_t height, int64_t present, tgasteps::CutImages* cut) {
  auto out = set.create(file, tga::kFileKind, {&in});
  if (!out) return false;
  tga::writeHeader(*out, width, height, false);
  const int64_t rowBytes = width * tga::kBytesPerPixel;
  std::vector<char> row(static_cast<size_t>(rowBytes));
  for (int64_t r = 0; r < height; ++r) {
    ctx.setValue(kRowBar, height - 1 - r);
    const int64_t have = std::clamp<int64_t>(present - r * rowBytes, 0, rowBytes);
    const size_t got = have > 0 ? in.readAt(offset + r * rowBytes, row.data(), size_t(have)) : 0;
    std::fill(row.begin() + int64_t(got), row.end(), 0);
    toPixelWords(row.data(), row.size());
    out->write(row.data(), row.size());
  }
  return set.add(std::move(out), cut);
}

constexpr const char* kTableValues = "the table values";

// ---- Rebuild ------------------------------------------------------------------------------------

constexpr const char* kArchiveName = "Intrface.cc2";

// Copies a scanned image's rows into the archive, top row first, converted to interface words. A
// file that changed since its scan still takes its full size, the missing part as zeros, so that the
// later images stay at their offsets; false then.
bool copyImage(EngineContext& ctx, const tga::ScannedImage& scanned, int32_t number, BinaryStream& out) {
  const tga::Header& was = scanned.header;
  const int64_t end = out.position() + was.pixelBytes();
  auto in = scanned.file.openForReading();
  const tga::Header now = in ? tga::readHeader(*in) : was;
  ctx.setText(kStatusText, "Processing image #" + decimal(number) + " (" + decimal(now.depth) + "bit " +
                               gmTargaImageTypeToText(now.imageType) + ")");
  ctx.refresh();
  startRows(ctx, was.height);
  bool complete = in && now.accepted() && now.width == was.width && now.height == was.height &&
                  now.pixelsPresent(in->length());
  if (complete) {
    std::vector<char> row(static_cast<size_t>(now.rowBytes()));
    for (int64_t r = 0; r < now.height && complete; ++r) {
      ctx.setValue(kRowBar, r);
      complete = in->readAt(now.rowOffset(r), row.data(), row.size()) == row.size();
      if (!complete) break;
      toInterfaceWords(row.data(), row.size());
      out.write(row.data(), row.size());
    }
  }
  out.writeZeros(end - out.position());
  ctx.setVisible(kRowBar, false);
  return complete;
}

}  // namespace

void ExtractIntrfaceCC2(EngineContext& ctx) {
  auto input = chooseInputFile(ctx, "Select Intrface.cc2 File for Input",
                               "select a file named 'Intrface.cc2' for extracting the graphical content");
  if (!input) return;
  // The archive is checked before the folder is asked for, so a refused one asks for nothing more.
  auto in = openInputFile(ctx, *input);
  if (!in) return;
  if (in->eof()) {
    ctx.message(tga::emptyFileMessage(input->name()));
    return;
  }
  const int32_t count = fixedtable::readCount(*in);
  if (count < 1 || count > fixedtable::kMaxImages) {
    ctx.message(kOutOfBounds);
    return;
  }
  auto folder = chooseFolder(ctx, "Select Folder for Output", "select a folder for output of 19 TARGA-files", &*input);
  if (!folder || !acceptOutputFolder(ctx, *folder)) return;
  if (count != kGameCount) ctx.message(wrongCountMessage(count));

  ctx.setText(kStatusText, "Reading the header-table...");
  ctx.setVisible(kStatusText, true);
  ctx.setMaximum(kRunBar, 300);
  ctx.setValue(kRunBar, 0);
  ctx.setVisible(kRunBar, true);
  const std::vector<fixedtable::Image> images = fixedtable::readImages(*in, count);
  showTableProgress(ctx);

  ctx.setText(kStatusText, "Reading the image datas...");
  ctx.setValue(kRunBar, 0);
  ctx.setMaximum(kRunBar, count);
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i) names.push_back(tgaName(i));
  if (!acceptSetFiles(ctx, *folder, names)) {
    ctx.setVisible(kRunBar, false);
    return;
  }
  const int64_t length = in->length();
  ZeroBudget zeros(length);
  archivesteps::ShortEntries cut;
  int64_t skipped = 0;
  int64_t unnamed = 0;
  SetFiles set(ctx, count);
  for (int32_t i = 0; i < count; ++i) {
    ctx.setValue(kRunBar, i);
    ctx.refresh();
    const fixedtable::Image& image = images[size_t(i)];
    // A side of 0 or less gives an image without pixel words.
    const int64_t width = std::max(image.width, 0);
    const int64_t height = std::max(image.height, 0);
    const int64_t bytes = image.bytes();
    const int64_t present = image.offset < 0 ? 0 : std::clamp<int64_t>(length - image.offset, 0, bytes);
    const FileItem file = folder->child(tgaName(i));
    // An archive named like one of its images, unpacked into its own folder, is never written over.
    if (file.isSameFile(*input)) {
      ++unnamed;
      continue;
    }
    if (!tga::sideFits(width) || !tga::sideFits(height)) {
      ++skipped;
      continue;
    }
    // The zeros of the whole run are bounded by the archive's own size, so a few damaged bytes
    // never claim gigabytes.
    if (!zeros.take(bytes - present)) {
      ctx.setVisible(kRunBar, false);
      set.stop([&] { return zeroBudgetMessage(*input) + (cut.any() ? " " + cut.report(*input, kTableValues) : ""); });
      return;
    }
    const bool degraded = cut.count(fixedtable::slotsCut(image, i, length), present < bytes);
    ctx.setText(kStatusText, "Processing image #" + decimal(i));
    ctx.refresh();
    startRows(ctx, height);
    const bool written =
        writeImage(ctx, set, *in, file, image.offset, width, height, present, degraded ? &cut.images : nullptr);
    ctx.setVisible(kRowBar, false);
    if (!written) {
      ctx.setVisible(kRunBar, false);
      return;
    }
  }
  const bool finished = set.finish();
  ctx.setVisible(kRunBar, false);
  if (!finished) return;
  ctx.setText(kStatusText, decimal(count) + " entries processed.");
  ctx.setVisible(kStatusText, true);
  if (cut.any()) ctx.message(cut.report(*input, kTableValues));
  if (skipped > 0)
    ctx.message(countAtSentenceStart(skipped) +
                (skipped == 1 ? " entry was skipped: it is" : " entries were skipped: they are") +
                " wider or higher than a TGA image can be.");
  if (unnamed > 0)
    ctx.message(countAtSentenceStart(unnamed) +
                (unnamed == 1 ? " entry was skipped: its name" : " entries were skipped: their names") +
                " would replace the archive.");
}

void RebuildIntrfaceCC2(EngineContext& ctx) {
  auto folder = chooseFolder(ctx, "Select Intrface-Folder for Input",
                             "select a folder with the graphical content for re-building new 'Intrface.cc2' file.");
  if (!folder) return;
  if (!folder->isFolder()) {
    ctx.message("Please select a directory/folder for input");
    return;
  }
  // A folder that cannot be listed would look empty.
  if (!acceptInputFolder(ctx, *folder)) return;
  const std::vector<FileItem> items = folder->children();
  const auto n = static_cast<int64_t>(items.size());
  if (n < kGameCount) {
    ctx.message("folder must contain 19 *.TGA files, but found: " + decimal(n) + ". Stopped.");
    return;
  }

  // The interface images in the folder's order, then each number's last file. Every refusal comes
  // before the new file is named. An item named like an image that is no readable file is refused
  // by the scan: passed over, it would move every later image up a place, and the game would show
  // the wrong buttons.
  std::vector<FileItem> files;
  std::vector<int32_t> numbers;
  for (const FileItem& item : items) {
    const int32_t number = imageNumber(item.name());
    if (number < 0) continue;
    files.push_back(item);
    numbers.push_back(number);
  }
  const tga::SetScan scan = tga::prescan(files);
  if (!scan.refusal.empty()) {
    ctx.message(scan.refusal);
    return;
  }
  std::array<int, fixedtable::kSlots> fileOf;
  fileOf.fill(-1);
  for (size_t i = 0; i < files.size(); ++i) fileOf[size_t(numbers[i])] = int(i);
  std::vector<int32_t> used;  // the occupied numbers, ascending: entry e is used[e]
  std::vector<fixedtable::Image> images;
  for (int32_t k = 0; k < fixedtable::kSlots; ++k) {
    if (fileOf[size_t(k)] < 0) continue;
    const tga::Header& h = scan.images[size_t(fileOf[size_t(k)])].header;
    used.push_back(k);
    images.push_back({0, h.width, h.height});
  }
  if (!fixedtable::place(images)) {
    ctx.message(std::string("the images are too large for one ") + kArchiveName +
                ", whose offsets are 32-bit numbers. Stopped.");
    return;
  }
  const int32_t highest = used.empty() ? -1 : used.back();
  const auto entries = static_cast<int64_t>(used.size());

  auto output = archivesteps::chooseNewArchive(
      ctx, "Create new File for Output", "enter name for the new file to re-build with " + decimal(n) + " entries.",
      "new Intrface.cc2", "special/any", *folder);
  if (!output) return;

  ctx.setText(kStatusText, "Processing " + decimal(entries) + " entries...");
  ctx.setVisible(kStatusText, true);
  ctx.refresh();
  ctx.setMaximum(kRunBar, 300);
  ctx.setValue(kRunBar, 0);
  ctx.setVisible(kRunBar, true);
  auto out = createOutput(ctx, *output, kFileKind);
  if (!out) {
    ctx.setVisible(kRunBar, false);
    return;
  }
  showTableProgress(ctx);
  fixedtable::writeHeader(*out, images);

  ctx.setText(kStatusText, "Processing the image datas...");
  ctx.setValue(kRunBar, 0);
  ctx.setMaximum(kRunBar, std::max(highest, 0));
  std::vector<std::string> changed;
  for (int32_t k = 0; k <= highest; ++k) {
    ctx.setValue(kRunBar, k);
    ctx.refresh();
    if (fileOf[size_t(k)] < 0) continue;
    const tga::ScannedImage& scanned = scan.images[size_t(fileOf[size_t(k)])];
    if (!copyImage(ctx, scanned, k, *out))
      changed.push_back(tga::changedWhileWritingMessage(scanned.file.absolutePath()));
  }
  ctx.setVisible(kRunBar, false);
  if (!archivesteps::finishArchive(ctx, *out, changed)) return;
  ctx.setText(kStatusText, decimal(entries) + " entries processed.");
  if (entries == 0)
    ctx.message(archivesteps::noImageMessage("interface image (a TGA file named like Intrface-0012.tga)", *folder));
}

}  // namespace wendrake
