#include "roofs/roofconvertshrink.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "common/enginesteps.h"
#include "mapdata/mapdatafile.h"
#include "mapimages/bgmapsteps.h"
#include "mapimages/rasterimage.h"
#include "platform/io/textnumber.h"
#include "roofs/backgroundfill.h"
#include "roofs/roofsteps.h"

namespace wendrake {

namespace roof {

CropBounds cropBounds(int32_t left, int32_t right, int32_t top, int32_t bottom) {
  constexpr int32_t kNoLimit = 120000;
  return {left == -1 ? 0 : left, right == -1 ? kNoLimit : right, top == -1 ? 0 : top,
          bottom == -1 ? kNoLimit : bottom};
}

bool isKept(const Entry& e, const CropBounds& b) {
  return !(e.x2 <= b.left || b.right <= e.x1 || e.y2 <= b.top || b.bottom <= e.y1);
}

bool isWhole(const Entry& e, const CropBounds& b) {
  return b.left <= e.x1 && e.x2 <= b.right && b.top <= e.y1 && e.y2 <= b.bottom;
}

NewBox newBox(const Entry& e, const CropBounds& b) {
  const int64_t left = b.left, right = b.right, top = b.top, bottom = b.bottom;
  NewBox n;
  n.x1 = e.x1 < left ? 0 : e.x1 - left;
  n.x2 = right < e.x2 ? right - left + 1 : e.x2 - left;
  n.y1 = e.y1 < top ? 0 : e.y1 - top;
  n.y2 = bottom < e.y2 ? bottom - top + 1 : e.y2 - top;
  return n;
}

}  // namespace roof

namespace {

using roof::Entry;
using roof::Form;

constexpr const char* kStatus = "StaticTextErrorMsg";

constexpr const char* kMsgNoRoofs = "no roofs in file, no output generated.";
constexpr const char* kMsgEndOfFile = "unexpected end of file.";
constexpr const char* kMsgAllOutside =
    "all roofs are outside of the new area, no new roof file will be written. You can generate an empty roof "
    "file in the 'Single Actions' section.";
// A roof whose box the CC2 form cannot hold would come back as another box, naming images the file
// does not hold.
constexpr const char* kMsgBeyondCC2 = "roof coordinates too large for a CC2 roof file, no output generated.";

using roof::DialogTexts;
using roof::saturatedProduct;
using roof::saturatedSum;
constexpr DialogTexts kBridgeTexts{
    "Select Bridg###-File for Shrinking",
    "select a CC2-Bridge-Graphics file for correcting the graphics' coordinates.",
    "Set Name for corrected Bridge-File",
    "enter name for the corrected bridge-graphics file.",
};
constexpr DialogTexts kRoofTexts{
    "Select Roof-File for Shrinking/Converting",
    "select a CC2-CC5-Roof-Graphics file for correcting the roofs' coordinates or conversion.",
    "Set Name for corrected Roof-File",
    "enter name for the corrected roof-graphics file.",
};

// floor(a / b) and ceil(a / b) of real division, for either sign of b.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int64_t ceilDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) == (b < 0))) ? q + 1 : q;
}

// Where an input image row starts; nothing when the sum leaves the 64-bit range, which puts the
// row outside every file.
std::optional<int64_t> rowStart(int64_t base, int64_t row, int64_t stride) {
  int64_t step, at;
  if (__builtin_mul_overflow(row, stride, &step) || __builtin_add_overflow(base, step, &at)) return std::nullopt;
  return at;
}

// A kept roof with what the directory pass computed for it.
struct KeptRoof {
  const Entry* row;
  bool whole;
  roof::NewBox box;
};

class RoofCrop {
 public:
  RoofCrop(EngineContext& ctx, BinaryStream& in, const roof::Header& head, Form outForm, roof::CropBounds bounds,
           const FileItem& inputFile)
      : ctx_(ctx), in_(in), head_(head), outForm_(outForm), bounds_(bounds), fill_(inputFile) {}

  void readDirectory();
  // The kept roofs, and their output entries with every offset placed; false (after its message)
  // when none is kept, a box would not fit the CC2 form or the images would not fit the Int32
  // offsets.
  bool planOutput();
  // Entries of the directory that the input does not hold whole.
  int64_t cutEntries() const;
  // The zero bytes the images will hold where the input lacks what they show.
  int64_t zeroBytes() const;
  // Opens the companion background maps when a kept roof needs the fill; false, after the
  // messages, when none can serve it and the run must stop.
  bool prepareFill();
  // The roof file and the background maps it fills from, as inputs of `out`.
  void addInputsTo(OutputFile& out) const {
    out.addInput(in_);
    fill_.addInputsTo(out);
  }
  void writeDirectory(BinaryStream& out);
  void writeImages(BinaryStream& out);
  int64_t missingPixels() const { return missing_; }
  int32_t keptCount() const { return static_cast<int32_t>(kept_.size()); }

 private:
  // A CC2 image shows its whole rectangle, and a cut CC3+ roof gets its new box as its outline: the
  // pixels around such a roof must show the terrain.
  bool needsFill(const KeptRoof& k) const { return head_.form == Form::CC3Plus && (!k.whole || outForm_ == Form::CC2); }
  // The part of a roof's box that is written, in map pixels: the box cut to the bounds (the whole
  // box for a whole roof).
  roof::NewBox writtenPart(const Entry& row) const;
  int64_t imageBase(int32_t offset) const { return roof::offsetBase(head_.form, head_.count) + offset; }
  // The sum over the rows [from, to) of an image of `perRow(start)` for the rows that start inside
  // the input, and `outside` for each other row. Only the rows inside are visited; there are no
  // more of them than the file has bytes per stride, whatever the box claims.
  template <class PerRow>
  int64_t overRows(int64_t base, int64_t stride, int64_t from, int64_t to, int64_t outside, PerRow perRow) const;
  // Pixel words of a row at `start` that the input holds, of a row `words` long.
  int64_t presentWords(std::optional<int64_t> start, int64_t words) const;
  // The bytes the input holds of the `outWords` words from column `firstColumn` of a row at `start`.
  int64_t heldBytes(std::optional<int64_t> start, int64_t firstColumn, int64_t outWords) const;
  // The missing pixel words of the rows [from, to) of an image, counted without reading them.
  int64_t missingInRows(int64_t base, int64_t stride, int64_t words, int64_t from, int64_t to) const;
  // Appends one image of `row`, the part of its box inside `part`, filled from the background
  // where `fill` is set.
  void copyImage(BinaryStream& out, const Entry& row, int32_t offset, bool interior, const roof::NewBox& part,
                 bool fill);

  EngineContext& ctx_;
  BinaryStream& in_;
  const roof::Header& head_;
  const Form outForm_;
  const roof::CropBounds bounds_;
  roof::BackgroundFill fill_;
  std::vector<Entry> table_;
  std::vector<KeptRoof> kept_;
  std::vector<Entry> outEntries_;
  std::vector<uint16_t> rowBuffer_;
  int64_t missing_ = 0;
};

void RoofCrop::readDirectory() {
  table_.assign(static_cast<size_t>(head_.count), Entry{});
  bgmap::showProgress(ctx_, head_.count);
  for (int32_t i = 0; i < head_.count; ++i) {
    bgmap::stepProgress(ctx_, i);
    // The end is noticed only between entries: the rest of a started entry still reads (as 0).
    if (in_.eof()) continue;
    Entry& e = table_[size_t(i)];
    e = roof::readEntry(in_, head_.form, head_.bridge());
    e.markUnusedSlots();
  }
}

bool RoofCrop::planOutput() {
  for (const Entry& row : table_)
    if (roof::isKept(row, bounds_)) kept_.push_back({&row, roof::isWhole(row, bounds_), roof::newBox(row, bounds_)});
  if (kept_.empty()) {
    ctx_.message(kMsgAllOutside);
    return false;
  }
  const int64_t left = bounds_.left, top = bounds_.top;
  roof::ImagePlacement place(outForm_, static_cast<int64_t>(kept_.size()));
  for (const KeptRoof& k : kept_) {
    // The CC2 form keeps 16 bits of each box value: a larger one would come back as another box,
    // whose images the file does not hold.
    const auto fitsCC2 = [](int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
    if (outForm_ == Form::CC2 &&
        !(fitsCC2(k.box.x1) && fitsCC2(k.box.x2) && fitsCC2(k.box.y1) && fitsCC2(k.box.y2))) {
      ctx_.message(kMsgBeyondCC2);
      return false;
    }
    const Entry& row = *k.row;
    Entry e;
    e.imageCount = row.imageCount;
    e.x1 = static_cast<int32_t>(k.box.x1);
    e.x2 = static_cast<int32_t>(k.box.x2);
    e.y1 = static_cast<int32_t>(k.box.y1);
    e.y2 = static_cast<int32_t>(k.box.y2);
    e.stride = static_cast<int32_t>(2 * k.box.width());
    if (k.whole) {
      e.vertexCount = row.vertexCount;
      for (int j = 0; j < roof::kVertexSlots && j < row.vertexCount; ++j) {
        const roof::Vertex& v = row.vertices[size_t(j)];
        e.vertices[size_t(j)] = {static_cast<int32_t>(v.x - left), static_cast<int32_t>(v.y - top)};
      }
      e.markUnusedSlots();
    } else {
      e.setBoxPolygon();
    }
    const int64_t size = roof::imageBytes(k.box.width(), k.box.height());
    e.offset1 = static_cast<int32_t>(place.take(size));
    if (head_.bridge()) {
      e.offset2 = row.offset2;  // the bridge image number
    } else if (row.imageCount > 1) {
      e.offset2 = static_cast<int32_t>(place.take(size));
    } else if (outForm_ == Form::CC2) {
      // The CC2 form has no image count: every roof there has an interior image, and a roof with
      // none shows its exterior one inside as well.
      e.offset2 = e.offset1;
    } else {
      e.offset2 = static_cast<int32_t>(place.next());
    }
    outEntries_.push_back(e);
  }
  if (!place.fitsOffsets()) {
    ctx_.message(roof::kMsgImagesTooLarge);
    return false;
  }
  return true;
}

int64_t RoofCrop::cutEntries() const {
  const int64_t held = (in_.length() - roof::kHeaderSize) / roof::entrySize(head_.form);
  return std::max<int64_t>(0, head_.count - held);
}

roof::NewBox RoofCrop::writtenPart(const Entry& row) const {
  return {std::max<int64_t>(row.x1, bounds_.left), std::min<int64_t>(row.x2, int64_t{bounds_.right} + 1),
          std::max<int64_t>(row.y1, bounds_.top), std::min<int64_t>(row.y2, int64_t{bounds_.bottom} + 1)};
}

int64_t RoofCrop::zeroBytes() const {
  int64_t zeros = 0;
  for (const KeptRoof& k : kept_) {
    const Entry& row = *k.row;
    const roof::NewBox part = writtenPart(row);
    if (row.width() <= 0 || row.height() <= 0 || part.width() <= 0 || part.height() <= 0) continue;
    const int64_t firstColumn = part.x1 - row.x1, firstRow = part.y1 - row.y1, rowBytes = part.width() * 2;
    auto image = [&](int32_t offset) {
      return overRows(imageBase(offset), row.stride, firstRow, firstRow + part.height(), rowBytes,
                      [&](int64_t start) { return rowBytes - heldBytes(start, firstColumn, part.width()); });
    };
    zeros = saturatedSum(zeros, image(row.offset1));
    if (row.imageCount > 1) zeros = saturatedSum(zeros, image(row.offset2));
  }
  return zeros;
}

bool RoofCrop::prepareFill() {
  for (const KeptRoof& k : kept_)
    if (needsFill(k)) {
      fill_.lookup(ctx_);
      return fill_.preRoofCheck(ctx_);
    }
  return true;
}

void RoofCrop::writeDirectory(BinaryStream& out) {
  bgmap::showProgress(ctx_, head_.count);
  size_t next = 0;
  for (int32_t i = 0; i < head_.count; ++i) {
    bgmap::stepProgress(ctx_, i);
    if (next < kept_.size() && kept_[next].row == &table_[size_t(i)]) roof::writeEntry(out, outForm_, outEntries_[next++]);
  }
}

void RoofCrop::writeImages(BinaryStream& out) {
  bgmap::showProgress(ctx_, head_.count);
  size_t next = 0;
  for (int32_t i = 0; i < head_.count; ++i) {
    bgmap::stepProgress(ctx_, i);
    if (next >= kept_.size() || kept_[next].row != &table_[size_t(i)]) continue;
    const KeptRoof& k = kept_[next++];
    const Entry& row = *k.row;
    const bool fill = needsFill(k);
    const roof::NewBox part = writtenPart(row);
    if (fill) fill_.expectRowsUpTo(part.y2);
    copyImage(out, row, row.offset1, false, part, fill);
    if (row.imageCount > 1) copyImage(out, row, row.offset2, true, part, fill);
  }
}

template <class PerRow>
int64_t RoofCrop::overRows(int64_t base, int64_t stride, int64_t from, int64_t to, int64_t outside,
                           PerRow perRow) const {
  if (to <= from) return 0;
  const int64_t last = in_.length() - 1;
  if (stride == 0) return saturatedProduct(to - from, base >= 0 && base <= last ? perRow(base) : outside);
  const int64_t lo = std::max(from, stride > 0 ? ceilDiv(-base, stride) : ceilDiv(last - base, stride));
  const int64_t hi = std::min(to - 1, stride > 0 ? floorDiv(last - base, stride) : floorDiv(-base, stride));
  const int64_t inside = std::max<int64_t>(0, hi - lo + 1);
  int64_t sum = saturatedProduct(to - from - inside, outside);
  for (int64_t r = lo; r <= hi; ++r) sum = saturatedSum(sum, perRow(base + r * stride));
  return sum;
}

int64_t RoofCrop::presentWords(std::optional<int64_t> start, int64_t words) const {
  const int64_t length = in_.length();
  if (!start || *start < 0 || *start >= length) return 0;
  return std::min(words, (length - *start + 1) / 2);
}

int64_t RoofCrop::heldBytes(std::optional<int64_t> start, int64_t firstColumn, int64_t outWords) const {
  if (!start || *start < 0) return 0;
  return std::clamp<int64_t>(in_.length() - *start - firstColumn * 2, 0, outWords * 2);
}

int64_t RoofCrop::missingInRows(int64_t base, int64_t stride, int64_t words, int64_t from, int64_t to) const {
  return overRows(base, stride, from, to, words, [&](int64_t start) { return words - presentWords(start, words); });
}

void RoofCrop::copyImage(BinaryStream& out, const Entry& row, int32_t offset, bool interior, const roof::NewBox& part,
                         bool fill) {
  const int64_t words = row.width();
  const int64_t rows = row.height();
  if (words <= 0 || rows <= 0) return;
  const int64_t base = imageBase(offset);
  const int64_t stride = row.stride;
  const int64_t outWords = part.width();
  const int64_t outRows = part.height();
  if (outWords <= 0 || outRows <= 0) {
    // Bounds that cross each other keep the roof but none of its pixels: what is missing of it
    // still counts.
    missing_ = saturatedSum(missing_, missingInRows(base, stride, words, 0, rows));
    return;
  }
  const int64_t firstRow = part.y1 - row.y1;
  const int64_t firstColumn = part.x1 - row.x1;
  // Rows of the box outside the bounds are not written, but what of them is missing counts too.
  missing_ = saturatedSum(missing_, missingInRows(base, stride, words, 0, firstRow));
  missing_ = saturatedSum(missing_, missingInRows(base, stride, words, firstRow + outRows, rows));

  const bool swap = head_.form != outForm_;
  const bool inputSwapped = roof::differsFromHost(head_.form);
  const bool outputSwapped = roof::differsFromHost(outForm_);
  rowBuffer_.resize(static_cast<size_t>(outWords));
  uint16_t* buffer = rowBuffer_.data();
  const size_t rowBytes = static_cast<size_t>(outWords) * 2;
  for (int64_t r = firstRow; r < firstRow + outRows; ++r) {
    const std::optional<int64_t> start = rowStart(base, r, stride);
    missing_ = saturatedSum(missing_, words - presentWords(start, words));
    // The bytes of the written columns that the input holds; the rest are written as 0, so a last
    // word of which the file holds one byte keeps that byte.
    const int64_t held = heldBytes(start, firstColumn, outWords);
    size_t got = 0;
    if (held > 0) {
      in_.setPosition(*start + firstColumn * 2);
      got = in_.read(buffer, static_cast<size_t>(held));
    }
    std::memset(reinterpret_cast<char*>(buffer) + got, 0, rowBytes - got);
    if (fill) {
      if (inputSwapped) raster::swapPixelBytes(buffer, static_cast<size_t>(outWords));
      fill_.fillRow(buffer, static_cast<size_t>(outWords), part.x1, row.y1 + r, interior);
      if (outputSwapped) raster::swapPixelBytes(buffer, static_cast<size_t>(outWords));
    } else if (swap) {
      raster::swapPixelBytes(buffer, static_cast<size_t>(outWords));
    }
    out.write(buffer, rowBytes);
  }
}

}  // namespace

void RoofConvertShrink(EngineContext& ctx, const std::string& kind, int32_t /*inFormat*/, int32_t outFormat,
                       int32_t left, int32_t right, int32_t top, int32_t bottom) {
  int64_t missing = 0;
  auto run = [&] {
    const DialogTexts& texts = kind == "BRDG" ? kBridgeTexts : kRoofTexts;
    std::optional<FileItem> input = chooseInputFile(ctx, texts.openTitle, texts.openPrompt);
    if (!input) return;
    // Everything that can refuse the input, its background maps included, is settled before the
    // output's name is asked for.
    auto in = openInputFile(ctx, *input);
    if (!in) return;
    if (in->eof()) {
      ctx.message(roof::emptyInputMessage(input->name()));
      return;
    }
    roof::Header head;
    if (roof::readTag(*in, head) == roof::TagKind::Unknown) {
      ctx.message(roof::kMsgNotRoofFile);
      return;
    }
    // No caller asks for a form below 1: such a run writes nothing and says nothing.
    if (outFormat != -1 && outFormat < 1) return;
    const Form outForm = outFormat == -1 ? head.form : roof::formOfCode(outFormat);
    const roof::CropBounds bounds = roof::cropBounds(left, right, top, bottom);
    if (in->eof()) {
      ctx.message(kMsgEndOfFile);
      return;
    }
    roof::readCountAndPair(*in, head);
    if (head.count > roof::kMaxEntries) {
      ctx.message(roof::kTooManyEntries);
      return;
    }
    if (head.count < 1) {
      ctx.message(kMsgNoRoofs);
      return;
    }
    if (in->eof()) {
      ctx.message(kMsgEndOfFile);
      return;
    }

    RoofCrop crop(ctx, *in, head, outForm, bounds, *input);
    crop.readDirectory();
    if (!crop.planOutput()) return;
    const int64_t zeroBytes = crop.zeroBytes();
    ZeroBudget zeros(in->length());
    if (!zeros.take(zeroBytes)) {
      ctx.message(zeroBudgetMessage(*input));
      return;
    }
    if (!crop.prepareFill()) return;

    // A cut roof file gives a result that will not replace a file: the dialog does not offer to.
    std::optional<FileItem> output = chooseOutputFile(
        ctx, texts.saveTitle, texts.savePrompt,
        roof::suggestedRoofName(input->name(),
                                deploymentTag(ctx.selectedRow("PopupMenuDeployX"), ctx.selectedRow("PopupMenuDeployY"))),
        *input, crop.cutEntries() == 0 && zeroBytes == 0);
    if (!output) return;
    auto out = createOutput(ctx, *output, roof::fileKindOf(outForm, head.bridge()));
    if (!out) return;
    crop.addInputsTo(*out);
    roof::writeHeader(*out, outForm, roof::tagOf(outForm, head.bridge()), crop.keptCount(), head.pair);
    crop.writeDirectory(*out);
    crop.writeImages(*out);
    missing = crop.missingPixels();
    // Pixels missing only outside the bounds leave the output whole; a dropped entry or a zero in
    // the output does not.
    std::vector<std::string> lacks;
    if (const int64_t cut = crop.cutEntries(); cut > 0)
      lacks.push_back(decimal(cut) + " of the " + decimal(head.count) + " entries of its roof directory");
    // A last word of which the file holds one byte counts as present, yet lacks its other byte.
    if (zeroBytes > 0)
      lacks.push_back(missing > 0 ? decimal(missing) + " pixels of its roof images"
                                  : decimal(zeroBytes) + " bytes of its roof images");
    std::vector<CutInput> cutInputs;
    if (!lacks.empty()) cutInputs.push_back({*input, listText(lacks)});
    finishOutput(ctx, *out, cutInputs);
  };
  run();
  if (missing > 0) ctx.appendText(kStatus, " --- error Roof: " + decimal(missing) + " pixels missing in input file.");
  bgmap::hideProgress(ctx);
}

}  // namespace wendrake
