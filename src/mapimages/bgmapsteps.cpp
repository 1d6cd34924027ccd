/*
 * The shared steps of the background map engines: open and save dialog texts, refusals that name a
 * file and give a reason, memory checks, opening and range checks of the input, suggested output
 * names, and a reader of whole-row blocks. An engine looks at memory with memoryFree before the
 * output dialog and takes it with takePictureWords or RowBlocks::takeMemory after it. RowBlocks
 * places the stream at the first row when built, then hands out rows through repeated next()
 * calls. Sizes in messages go through decimal and memoryText.
 */
#include "mapimages/bgmapsteps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <new>

#include "common/enginesteps.h"
#include "common/utilities.h"
#include "platform/io/textnumber.h"

namespace wendrake::bgmap {

namespace {
// At least this many bytes of rows are read at once: a read this large goes straight from the file
// into memory, and a block of the join is written out the same way.
constexpr int64_t kBlockBytes = 1024 * 1024;

// Rounds up for b of 1 or more: ceilDiv(1048576, 3000) is 350, the first row count of 3000 bytes
// each that reaches a megabyte.
int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Whether `name` ends in `extension` (any letter case) with something before it.
bool endsWithExtension(const std::string& name, const std::string& extension) {
  size_t n = extension.size();
  // The strict > makes a name that is only the extension, such as ".BGM", count as not ending in
  // it, so it is kept whole.
  return name.size() > n && upperCase(name.substr(name.size() - n)) == upperCase(extension);
}

// A span of pixels in deployment tiles (120 pixels), a part tile counted as a whole one.
int64_t deploymentTiles(int32_t from, int32_t to) {
  // Worked in double so that to - from cannot overflow 32 bits; edges 0 and 479 give 3.99, rounded
  // up to 4.
  return static_cast<int64_t>(std::ceil((static_cast<double>(to) - static_cast<double>(from)) / 120.0));
}
}  // namespace

std::string inputTooShortMessage(const FileItem& input) {
  return "input file \"" + input.absolutePath() + "\" too short for the width and height in its header.";
}

std::string namingRefusal(const std::string& text, const FileItem& file, const std::string& reason) {
  return text + " \"" + file.absolutePath() + "\": " + reason + ".";
}

std::string endsAfterReason(int64_t length) {
  // Only a length of exactly 1 takes the singular.
  return "it ends after " + decimal(length) + (length == 1 ? " byte" : " bytes");
}

std::string holdsTooFewReason(int64_t length, int64_t named) {
  return "it holds " + decimal(length) + " of the " + decimal(named) + " bytes its header names";
}

std::string pictureTooShortReason(const raster::Header& header, int64_t length) {
  const int64_t bytes = header.pixelBytes();
  // Tested first: a negative byte count would make the "holds N of M" text meaningless.
  if (bytes < 0) return "its header names a width or height below 0";
  return holdsTooFewReason(length, raster::kHeaderSize + bytes);
}

std::string pixelsText(int64_t width, int64_t height) {
  return "its " + decimal(width) + " x " + decimal(height) + " pixels";
}

std::string memoryText(int64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  // Sizes under 1024 are exact; from there one decimal place is shown, so 1536 bytes becomes "1.5
  // KiB".
  if (bytes < 1024) return decimal(bytes) + (bytes == 1 ? " byte" : " bytes");
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // 1023.95 MiB would show as 1024.0 MiB: it is 1.0 GiB.
  while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

bool memoryFree(EngineContext& ctx, int64_t bytes, const std::string& text, const FileItem& file,
                const std::string& what) {
  const int64_t free = freePictureMemory();
  // A need equal to the free memory still counts as fitting.
  if (bytes <= free) return true;
  ctx.message(namingRefusal(text, file,
                            what + " need " + memoryText(bytes) + " of memory, but only " + memoryText(free) +
                                " are free"));
  return false;
}

std::string memoryRefusedReason(const std::string& what, int64_t bytes) {
  return what + " need " + memoryText(bytes) + " of memory, which the system refused";
}

std::unique_ptr<PictureWords> takePictureWords(EngineContext& ctx, int64_t words, const std::string& text,
                                               const FileItem& file, const std::string& what) {
  // An allocation failure becomes a message naming the file and a null result instead of an
  // exception leaving the engine.
  try {
    return std::make_unique<PictureWords>(static_cast<size_t>(words));
  } catch (const std::bad_alloc&) {
    // The count is given in bytes, not words, to match memoryFree's messages.
    ctx.message(namingRefusal(text, file, memoryRefusedReason(what, words * raster::kBytesPerPixel)));
    return nullptr;
  }
}

std::string rangeOutsideMessage(int32_t width, int32_t height) {
  return "selected area lies outside the background graphics (" + std::to_string(width) + " x " +
         std::to_string(height) + " pixels).";
}

std::string inputWord(int32_t inKind) {
  if (inKind == 2) return "CC2";
  // -1 is the kind that accepts every game's map, so the prompt names the whole range.
  if (inKind == -1) return "CC2-CC5";
  return "CC3/CC5";
}

std::optional<FileItem> chooseBackgroundMap(EngineContext& ctx, int32_t inKind, const std::string& actionPhrase) {
  return chooseBackgroundMap(ctx, kOpenTitle, inputWord(inKind), actionPhrase);
}

std::optional<FileItem> chooseBackgroundMap(EngineContext& ctx, const std::string& title, const std::string& kindWord,
                                            const std::string& actionPhrase) {
  return chooseInputFile(ctx, title + actionPhrase,
                         "select a " + kindWord + "-background-graphics file for " + actionPhrase + ".");
}

std::optional<FileItem> chooseResult(EngineContext& ctx, const FileItem& input, int32_t outFormat,
                                     const std::string& noun, const std::string& actionPhrase,
                                     const std::string& suggestedName, bool offersReplacing) {
  // outFormat -1 gives "Set Name for resulting Background-File"; 3 gives "...resulting
  // CC3-Background-File".
  return chooseOutputFile(
      ctx,
      "Set Name for resulting " + (outFormat == -1 ? std::string() : "CC" + std::to_string(outFormat) + "-") + noun +
          "-File",
      "enter name for the new file from " + actionPhrase + ".", suggestedName, input, offersReplacing);
}

std::string suggestName(const std::string& inputName, const std::string& extension, const std::string& prefix,
                        const Range& passed, bool appendExtension) {
  const bool hasExtension = endsWithExtension(inputName, extension);
  // Example: "Map.bgm", extension ".BGM", prefix "", range 0..479 by 0..359 gives "Map" + "-4x3" +
  // ".bgm"; with any edge -1 it gives "MapNEW.bgm".
  std::string name = prefix + (hasExtension ? inputName.substr(0, inputName.size() - extension.size()) : inputName);
  if (passed.anyEdgeOpen()) {
    name += "NEW";
  } else {
    name += '-';
    name += std::to_string(deploymentTiles(passed.left, passed.right));
    name += 'x';
    name += std::to_string(deploymentTiles(passed.top, passed.bottom));
  }
  if (appendExtension || hasExtension) name += lowerCase(extension);
  return name;
}

std::string suggestResultName(const std::string& inputName, const std::string& suffix) {
  if (!endsWithExtension(inputName, ".BGM")) return inputName + suffix;
  // "Map.BGM" with "JOINED" gives "MapJOINED.bgm"; "Map" gives "MapJOINED" with no extension
  // added.
  return inputName.substr(0, inputName.size() - 4) + suffix + ".bgm";
}

std::unique_ptr<BinaryStream> openBackgroundMap(EngineContext& ctx, const FileItem& item, raster::Header& header,
                                                const std::string& notBackgroundMap) {
  auto in = openInputFile(ctx, item);
  if (!in) return nullptr;
  // Only Ok hands the stream back; on every other status the stream is dropped here and the caller
  // gets null after the message.
  switch (raster::readBackgroundMapStart(*in, header)) {
    case raster::StartStatus::Ok: return in;
    case raster::StartStatus::Empty: ctx.message(kEmptyInput); break;
    case raster::StartStatus::NotBackgroundMap: ctx.message(notBackgroundMap); break;
    case raster::StartStatus::EndAfterTag: ctx.message(kEndOfHeader); break;
  }
  return nullptr;
}

bool readPictureAndRange(EngineContext& ctx, const FileItem& input, BinaryStream& in, raster::Header& header,
                         Range& range) {
  raster::readDimensions(in, header);
  // The pixels are checked first, so the width and height that resolve the open edges are backed
  // by the file.
  if (!raster::pixelsPresent(header, raster::Member::BackgroundMap, in.length())) {
    ctx.message(inputTooShortMessage(input));
    return false;
  }
  // Only exactly -1 is open; a width of 480 makes right 479, while any other negative edge stays
  // and fails the test below.
  if (range.left == -1) range.left = 0;
  if (range.right == -1) range.right = header.width - 1;
  if (range.top == -1) range.top = 0;
  if (range.bottom == -1) range.bottom = header.height - 1;
  // A picture of width 0 resolves right to -1, below left 0, so an all-open range on it is refused
  // too.
  bool inside = 0 <= range.left && range.left <= range.right && range.right < header.width && 0 <= range.top &&
                range.top <= range.bottom && range.bottom < header.height;
  if (!inside) {
    ctx.message(rangeOutsideMessage(header.width, header.height));
    return false;
  }
  return true;
}

// perBlock_ is the row count that reaches kBlockBytes, at least 1 and at most all rows: rows of
// 3000 words (6000 bytes) give 175 a block; max(1, ...) keeps a row of 0 words or a picture of 0
// rows from dividing by zero or clamping upside down.
RowBlocks::RowBlocks(BinaryStream& in, int64_t firstRowOffset, int64_t rowWords, int64_t rows, bool swap)
    : in_(in),
      rowWords_(rowWords),
      rows_(rows),
      swap_(swap),
      perBlock_(std::clamp<int64_t>(ceilDiv(kBlockBytes, std::max<int64_t>(1, rowWords * raster::kBytesPerPixel)), 1,
                                    std::max<int64_t>(1, rows))) {
  // Positioned once: each next() reads on from where the last one stopped, so nothing else may
  // move this stream between calls.
  in_.setPosition(firstRowOffset);
}

std::string RowBlocks::blockText() const {
  const std::string pixels = pixelsText(rowWords_, rows_);
  // When one block holds every row, the message names only the picture's size.
  if (perBlock_ >= rows_) return pixels;
  return pixels + (perBlock_ == 1 ? ", read a row at a time," : ", read " + decimal(perBlock_) + " rows at a time,");
}

bool RowBlocks::memoryFree(EngineContext& ctx, const std::string& text, const FileItem& file) const {
  // Rows of up to a block need no check; only a row longer than kBlockBytes, which makes the block
  // that one whole row, is looked at against free memory.
  if (rowWords_ * raster::kBytesPerPixel <= kBlockBytes) return true;
  return bgmap::memoryFree(ctx, blockWords() * raster::kBytesPerPixel, text, file, blockText());
}

bool RowBlocks::takeMemory(EngineContext& ctx, const std::string& text, const FileItem& file) {
  words_ = takePictureWords(ctx, blockWords(), text, file, blockText());
  return words_ != nullptr;
}

bool RowBlocks::next() {
  // first_ advances past the block just handed out; count_ falls to 0 or below once every row is
  // read.
  first_ += count_;
  count_ = std::min(perBlock_, rows_ - first_);
  // After a short read every later call also returns false, so shortRead() stays the reason the
  // loop ended.
  if (count_ <= 0 || shortRead_) return false;
  const size_t words = static_cast<size_t>(count_ * rowWords_);
  // Two bytes a word; a read that returns fewer means the file ended before the block did.
  if (in_.read(words_->data(), words * 2) != words * 2) {
    shortRead_ = true;
    return false;
  }
  // Swapped after the whole block is read, so row() always shows words in the wanted byte order.
  if (swap_) raster::swapPixelBytes(words_->data(), words);
  return true;
}

void showProgress(EngineContext& ctx, int64_t rows, const char* bar) {
  // The maximum and the value 0 are set before the bar is shown, so it never appears with stale
  // values.
  ctx.setMaximum(bar, rows);
  ctx.setValue(bar, 0);
  ctx.setVisible(bar, true);
}

}  // namespace wendrake::bgmap
