#include "roofs/backgroundfill.h"

#include <algorithm>

#include "common/enginesteps.h"
#include "roofs/rooffile.h"

namespace wendrake::roof {

FileItem companionFile(const FileItem& roofFile, const std::string& extension) {
  // Only the name's extension goes: a folder path with dots in it stays whole.
  std::string name = roofFile.name();
  auto dot = name.find_last_of('.');
  name = dot == std::string::npos ? name + "." + extension : name.substr(0, dot + 1) + extension;
  return roofFile.parent().child(name);
}

namespace {
bool presentAndReadable(const FileItem& file) { return file.valid() && file.exists() && file.isReadable(); }
}  // namespace

void BackgroundFill::lookup(EngineContext& ctx) {
  std::optional<FileItem> exteriorFile;
  std::optional<FileItem> interiorFile;
  FileItem ext = companionFile(roofFile_, "extbgm");
  FileItem in = companionFile(roofFile_, "intbgm");
  if (presentAndReadable(ext) && presentAndReadable(in)) {
    exteriorFile = ext;
    interiorFile = in;
  } else if (FileItem both = companionFile(roofFile_, "bgm"); presentAndReadable(both)) {
    exteriorFile = both;
  } else {
    FileRequest request;
    request.title = "Where is the *.bgm-File";
    request.prompt = "searching for the ORIGINAL background graphics *.bgm-file.";
    request.actionCaption = "Select";
    request.filter = "special/any";
    exteriorFile = ctx.dialogs().openFile(request);
  }
  if (exteriorFile) exterior_ = open(ctx, *exteriorFile, false);
  if (interiorFile) interior_ = open(ctx, *interiorFile, true);
}

BackgroundFill::Source BackgroundFill::open(EngineContext& ctx, const FileItem& file, bool interior) {
  Source source;
  auto in = openInputFile(ctx, file);
  if (!in) return source;
  const char* invalid = interior ? kMsgNoValidInteriorBackground : kMsgNoValidBackground;
  raster::Header header;
  switch (raster::readBackgroundMapStart(*in, header)) {
    case raster::StartStatus::Empty: ctx.message(kMsgEmptyBackground); return source;
    case raster::StartStatus::NotBackgroundMap: ctx.message(invalid); return source;
    case raster::StartStatus::EndAfterTag:
    case raster::StartStatus::Ok: break;
  }
  if (in->length() <= raster::kHeaderSize) {
    // An exterior background with nothing after its header stays open, so that the check before
    // the roof says why the run stops; an interior one is simply not used.
    if (interior) {
      ctx.message(invalid);
    } else {
      source.stream = std::move(in);
    }
    return source;
  }
  raster::readDimensions(*in, header);
  if (!raster::pixelsPresent(header, raster::Member::BackgroundMap, in->length())) {
    ctx.message(invalid);
    return source;
  }
  source.stream = std::move(in);
  source.form = header.form;
  source.width = header.width;
  return source;
}

void BackgroundFill::addInputsTo(OutputFile& out) const {
  for (const Source* source : {&exterior_, &interior_})
    if (source->stream) out.addInput(*source->stream);
}

bool BackgroundFill::preRoofCheck(EngineContext& ctx) const {
  if (!exterior_.stream) {
    ctx.message(kMsgBackgroundNotOpen);
    return false;
  }
  if (exterior_.stream->length() <= raster::kHeaderSize) {
    ctx.message(kMsgBackgroundEmptyStopped);
    return false;
  }
  return true;
}

namespace {
// Plain loops over whole rows, every load unconditional, so that the compiler vectorises them.
bool anyTransparent(const uint16_t* words, size_t count) {
  unsigned hits = 0;
  for (size_t i = 0; i < count; ++i) hits |= words[i] == kTransparentPixel;
  return hits != 0;
}
void replaceTransparent(uint16_t* __restrict words, const uint16_t* __restrict from, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint16_t w = words[i], f = from[i];
    words[i] = w == kTransparentPixel ? f : w;
  }
}

// Memory for the rows of one background: several hundred rows of the widest maps, so that the two
// images of a roof, and the roofs beside it, are served from one read.
constexpr int64_t kBandBytes = 8 << 20;
}  // namespace

void BackgroundFill::loadBand(Source& source, int64_t y) const {
  const int64_t rowWords = source.width;
  const int64_t rows = std::clamp<int64_t>(endRow_ - y, 1, std::max<int64_t>(1, kBandBytes / (rowWords * 2)));
  source.band.resize(static_cast<size_t>(rows * rowWords));
  size_t got = source.stream->readAt(raster::kHeaderSize + y * rowWords * raster::kBytesPerPixel,
                                     source.band.data(), source.band.size() * 2);
  source.band.resize(got / 2);
  if (raster::differsFromHost(source.form)) raster::swapPixelBytes(source.band.data(), source.band.size());
  source.bandFirst = y;
  source.bandRows = rows;
}

void BackgroundFill::fillRow(uint16_t* words, size_t count, int64_t x0, int64_t y, bool interior) {
  if (!anyTransparent(words, count)) return;

  Source& source = interior && interior_.stream ? interior_ : exterior_;
  // Pixel index of the row's first word in the background; the column is not compared with the
  // width, so a column past it addresses a pixel of a later row, as the games' maps are read.
  const int64_t index = y * source.width + x0;
  // Rows of a band fit the budget; a row wider than it, or a roof row reaching outside the band's
  // rows, is read on its own.
  if (y >= 0 && source.width > 0 && source.width * 2 <= kBandBytes) {
    if (y < source.bandFirst || y >= source.bandFirst + source.bandRows) loadBand(source, y);
    const int64_t at = index - source.bandFirst * source.width;
    if (at >= 0 && at + static_cast<int64_t>(count) <= source.bandRows * source.width) {
      const uint16_t* from = source.band.data() + at;
      const size_t got = static_cast<size_t>(
          std::clamp<int64_t>(static_cast<int64_t>(source.band.size()) - at, 0, static_cast<int64_t>(count)));
      replaceTransparent(words, from, got);
      return;
    }
  }

  // The span from the first to the last TransparentPixel, in one read.
  uint16_t* first = std::find(words, words + count, kTransparentPixel);
  uint16_t* last = words + count - 1;
  while (*last != kTransparentPixel) --last;
  const size_t spanWords = static_cast<size_t>(last - first + 1);
  const int64_t spanIndex = index + (first - words);
  const size_t skip =
      spanIndex < 0 ? static_cast<size_t>(std::min<int64_t>(-spanIndex, static_cast<int64_t>(spanWords))) : 0;
  if (span_.size() < spanWords) span_.resize(spanWords);
  const int64_t position = raster::kHeaderSize + (spanIndex + static_cast<int64_t>(skip)) * raster::kBytesPerPixel;
  const size_t got = source.stream->readAt(position, span_.data(), (spanWords - skip) * 2) / 2;
  if (raster::differsFromHost(source.form)) raster::swapPixelBytes(span_.data(), got);
  replaceTransparent(first + skip, span_.data(), got);
}

}  // namespace wendrake::roof
