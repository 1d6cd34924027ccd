#include "roofs/roofpaint.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/enginesteps.h"
#include "mapimages/bgmapsteps.h"
#include "mapimages/rasterimage.h"
#include "platform/io/textnumber.h"
#include "roofs/roofsteps.h"

namespace wendrake {

namespace {
using raster::Member;
using roof::Form;

constexpr const char* kBar = "ProgressBarJoin";
constexpr const char* kCorrectionList = "PopupMenuJoinPixelCorr";
constexpr int kNoCorrectionRow = 3;

constexpr const char* kMsgEmptyInputs = "empty input file(s).";
constexpr const char* kMsgNoValidInput =
    "no valid background graphics file found (MAPI header missing) or no roof entries found.";
constexpr const char* kMsgEndAfterBgmHeader = "unexpected end after header of bgm file.";
constexpr const char* kMsgEndAfterRoofHeader = "unexpected end after header of roof file.";
constexpr const char* kMsgCannotLoad = "out of memory, cannot load BGM into RAM.";
// Refusals of inputs that would have been read past their end or painted from a foreign layout.
constexpr const char* kMsgNoRoofFile = "no valid roof graphics file found (roof header missing).";
constexpr const char* kMsgBgmTooShort = "bgm file too short for the width and height in its header.";
constexpr const char* kMsgRoofTooShort = "roof file too short for the entries in its header.";

// The pixel correction of the chosen row; a list without a valid row corrects nothing.
int64_t pixelCorrection(const EngineContext& ctx) {
  const int row = ctx.selectedRow(kCorrectionList);
  return row >= 0 && row <= 6 ? row - kNoCorrectionRow : 0;
}

class Painter {
 public:
  Painter(BinaryStream& roofs, const roof::Header& head, Form mapForm, int64_t width, int64_t height,
          uint16_t* map)
      : roofs_(roofs),
        head_(head),
        width_(width),
        height_(height),
        map_(map),
        swap_(roof::differsFromHost(head.form) != raster::differsFromHost(mapForm)) {}

  // Paints the image of one roof whose box is x1..x2 - 1 by y1..y2 - 1 and whose image rows lie
  // `rowWords` words apart (never fewer than the box is wide), from `position` of the roof file.
  void paint(int64_t position, int64_t x1, int64_t x2, int64_t y1, int64_t y2, int64_t rowWords);
  // The pixels inside the map that the roof file did not hold, so were not painted.
  int64_t missingPixels() const { return missing_; }

 private:
  // Many roofs may each miss up to the whole map: the sum stops at the largest value.
  void countMissing(int64_t pixels) {
    missing_ = pixels > std::numeric_limits<int64_t>::max() - missing_ ? std::numeric_limits<int64_t>::max()
                                                                       : missing_ + pixels;
  }

  BinaryStream& roofs_;
  const roof::Header& head_;
  const int64_t width_;
  const int64_t height_;
  uint16_t* const map_;
  const bool swap_;
  std::vector<uint16_t> row_;
  int64_t missing_ = 0;
};

void Painter::paint(int64_t position, int64_t x1, int64_t x2, int64_t y1, int64_t y2, int64_t rowWords) {
  // Only the part of the box inside the map is read; rows outside it, and the words of a row
  // outside it, are passed over by position.
  const int64_t xa = std::max<int64_t>(x1, 0), xb = std::min(x2, width_);
  const int64_t ya = std::max<int64_t>(y1, 0), yb = std::min(y2, height_);
  if (xa >= xb || ya >= yb) return;
  const int64_t advance = std::max(x2 - x1, rowWords) * roof::kBytesPerPixel;
  const int64_t columns = xb - xa;
  row_.resize(static_cast<size_t>(columns));
  const int64_t fileLength = roofs_.length();
  const int64_t first = position + (xa - x1) * roof::kBytesPerPixel;  // the first painted word of the top row
  for (int64_t y = ya; y < yb; ++y) {
    int64_t rowOffset, at;
    if (__builtin_mul_overflow(y - y1, advance, &rowOffset) || __builtin_add_overflow(first, rowOffset, &at) ||
        at >= fileLength) {
      // This row and every later one lie past the end of the file.
      countMissing((yb - y) * columns);  // within the map, which is held in memory
      break;
    }
    if (at < 0) {
      countMissing(columns);
      continue;
    }
    roofs_.setPosition(at);
    // Words the file does not hold are not painted.
    const size_t words = roofs_.read(row_.data(), static_cast<size_t>(columns) * 2) / 2;
    countMissing(columns - static_cast<int64_t>(words));
    uint16_t* into = map_ + y * width_ + xa;
    for (size_t i = 0; i < words; ++i) {
      const uint16_t stored = row_[i];
      const uint16_t value = roof::differsFromHost(head_.form) ? __builtin_bswap16(stored) : stored;
      if (value != roof::kTransparentPixel) into[i] = swap_ ? __builtin_bswap16(stored) : stored;
    }
  }
}
}  // namespace

void JoinBGMapWithRoofGraphics(EngineContext& ctx, bool interior) {
  const std::string word = interior ? "Interiors" : "Exteriors";
  auto run = [&] {
    auto mapItem =
        chooseInputFile(ctx, "Select Background-Graphics-File for Joining with " + word + " Graphics",
                          "select a CC-background-graphics file for joining with CC-Roof-file's " + word + ".");
    if (!mapItem) return;
    // Everything that can refuse the inputs is settled before the output's name is asked for, and
    // what refuses the map alone before the roof file is asked for.
    auto map = openInputFile(ctx, *mapItem);
    if (!map) return;
    if (map->eof()) {
      ctx.message(bgmap::namingRefusal(kMsgEmptyInputs, *mapItem, bgmap::kIsEmpty));
      return;
    }
    raster::Header mh;
    raster::readHeaderAnyTag(*map, mh);
    if (mh.tag != raster::kBackgroundMapTag) {
      ctx.message(bgmap::namingRefusal(kMsgNoValidInput, *mapItem, "it does not begin with the tag MAPI"));
      return;
    }
    if (map->eof()) {
      ctx.message(bgmap::namingRefusal(kMsgEndAfterBgmHeader, *mapItem, bgmap::endsAfterReason(map->length())));
      return;
    }
    if (!raster::pixelsPresent(mh, Member::BackgroundMap, map->length())) {
      ctx.message(bgmap::namingRefusal(kMsgBgmTooShort, *mapItem, bgmap::pictureTooShortReason(mh, map->length())));
      return;
    }
    const int64_t width = mh.width, height = mh.height;
    if (!bgmap::memoryFree(ctx, mh.pixelBytes(), bgmap::kOutOfMemory, *mapItem, bgmap::pixelsText(width, height)))
      return;

    auto roofItem = chooseInputFile(ctx, "Select Roof-Graphics-File to import the " + word,
                                      "select a CC-roof-graphics file to import the " + word + " from.");
    if (!roofItem) return;
    auto roofs = openInputFile(ctx, *roofItem);
    if (!roofs) return;
    if (roofs->eof()) {
      ctx.message(bgmap::namingRefusal(kMsgEmptyInputs, *roofItem, bgmap::kIsEmpty));
      return;
    }
    roof::Header rh;
    const roof::TagKind kind = roof::readTag(*roofs, rh);
    if (kind == roof::TagKind::Unknown || kind == roof::TagKind::Bridge) {
      ctx.message(bgmap::namingRefusal(kMsgNoRoofFile, *roofItem,
                                       kind == roof::TagKind::Bridge ? "it is a bridge file"
                                                                     : "it does not begin with a roof file's tag"));
      return;
    }
    roof::readCountAndPair(*roofs, rh);
    if (rh.count < 1) {
      ctx.message(bgmap::namingRefusal(kMsgNoValidInput, *roofItem, "its header names " + decimal(rh.count) + " roofs"));
      return;
    }
    if (roofs->eof()) {
      ctx.message(bgmap::namingRefusal(kMsgEndAfterRoofHeader, *roofItem, bgmap::endsAfterReason(roofs->length())));
      return;
    }
    if (!roof::directoryPresent(rh, roofs->length())) {
      ctx.message(bgmap::namingRefusal(kMsgRoofTooShort, *roofItem,
                                       bgmap::holdsTooFewReason(roofs->length(), roof::directoryEnd(rh.form, rh.count))));
      return;
    }

    auto outItem = chooseOutputFile(ctx, "Set Name for resulting CC-Background-File",
                                    "enter name for the new file with imported " + word + ".",
                                    bgmap::suggestResultName(mapItem->name(), word), *mapItem);
    if (!outItem) return;

    auto pixels = bgmap::takePictureWords(ctx, width * height, bgmap::kOutOfMemory, *mapItem,
                                          bgmap::pixelsText(width, height));
    if (!pixels) return;
    const auto bytes = static_cast<size_t>(mh.pixelBytes());
    bgmap::showProgress(ctx, rh.count, kBar);
    map->setPosition(raster::kHeaderSize);
    // Every word is read over before it is painted or written: the memory is not cleared first.
    if (map->read(pixels->data(), bytes) != bytes) {
      ctx.message(bgmap::namingRefusal(kMsgCannotLoad, *mapItem, kCutWhileRead));
      return;
    }

    // The directory is read first, in one pass: going back to it for each roof would read the
    // file's start again after every image.
    const std::vector<roof::Entry> entries = roof::readDirectory(*roofs, rh, false);
    Painter painter(*roofs, rh, mh.form, width, height, pixels->data());
    for (size_t i = 0; i < entries.size(); ++i) {
      bgmap::stepProgress(ctx, static_cast<int64_t>(i) + 1, kBar);
      const roof::Entry& e = entries[i];
      // An entry with one image has no interior image, whatever its interior offset holds.
      if (interior && e.imageCount != 2) continue;
      int64_t x2 = e.x2, y2 = e.y2, rowWords = e.stride / 2;
      if (const int64_t c = pixelCorrection(ctx)) {
        x2 += c;
        y2 += c;
        rowWords = x2 - e.x1;
      }
      const int64_t position = roof::offsetBase(rh.form, rh.count) + (interior ? e.offset2 : e.offset1);
      painter.paint(position, e.x1, x2, e.y1, y2, rowWords);
    }

    auto out = createOutput(ctx, *outItem, raster::fileKindOf(Member::BackgroundMap, mh.form), {map.get(), roofs.get()});
    if (!out) return;
    raster::writeHeader(*out, Member::BackgroundMap, mh.form, mh.width, mh.height);
    out->write(pixels->data(), bytes);
    bgmap::hideProgress(ctx, kBar);
    std::vector<CutInput> cut;
    if (painter.missingPixels() > 0)
      cut.push_back({*roofItem, decimal(painter.missingPixels()) + " pixels of its roof images"});
    finishOutput(ctx, *out, cut);
  };
  run();
  bgmap::hideProgress(ctx, kBar);
}

}  // namespace wendrake
