/*
 * Converts CC2 raster pictures (textures, background maps, mini maps and overview maps) to TGA
 * images and back. Both directions take the same path: an open step picks, opens and checks the
 * input, and the user names the output. A header for the target format is written next.
 * copyAndFinish then copies the rows with the texture progress bar showing and finishes the file.
 * The member kind sets the raster header layout and pixel offset; memberOf picks it from the tag
 * and, when converting to CC2, from the image width.
 */
#include "cc2graphics/rastertga.h"

#include <memory>
#include <optional>

#include "cc2graphics/tgaimage.h"
#include "common/enginesteps.h"
#include "mapimages/rasterimage.h"

namespace wendrake {

namespace rastertga {

std::optional<Picture> openPicture(EngineContext& ctx, const std::string& title, const std::string& tag,
                                   raster::Member member, raster::Form form) {
  auto input = chooseInputFile(ctx, title, "select a file for conversion into TARGA graphics file");
  if (!input) return std::nullopt;
  auto in = openInputFile(ctx, *input);
  if (!in) return std::nullopt;
  if (in->eof()) {
    ctx.message(tga::emptyFileMessage(input->name()));
    return std::nullopt;
  }
  raster::Header header = raster::readHeaderInForm(*in, member, form);
  // A tag other than the expected one only warns, and the picture is still checked and converted.
  if (!tga::sameTag(header.tag, tag)) ctx.message(tga::tagWarning(header.tag));
  if (!checkPicture(ctx, *in, header, member, *input)) return std::nullopt;
  return Picture{*input, std::move(in), header};
}

std::optional<Tga> openTga(EngineContext& ctx, const std::string& prompt) {
  auto input = chooseInputFile(ctx, "Select TARGA-graphics File for Input", prompt);
  if (!input) return std::nullopt;
  auto in = openInputFile(ctx, *input);
  if (!in) return std::nullopt;
  const tga::Header header = tga::readHeader(*in);
  if (!checkTga(ctx, *in, header, *input)) return std::nullopt;
  return Tga{*input, std::move(in), header};
}

std::optional<FileItem> chooseOutput(EngineContext& ctx, const FileItem& input, const std::string& suggestedName) {
  return chooseOutputFile(ctx, "Enter Name for new File", "enter name for the new file.", suggestedName, input);
}

bool checkPicture(EngineContext& ctx, const BinaryStream& in, const raster::Header& header, raster::Member member,
                  const FileItem& file) {
  // Every field up to the height must have begun inside the file.
  if (in.length() <= raster::kHeightOffset) {
    ctx.message(tga::kEndInHeader);
    return false;
  }
  if (!tga::sideFits(header.width) || !tga::sideFits(header.height)) {
    ctx.message(tga::tooLargeMessage(file.absolutePath(), header.width, header.height));
    return false;
  }
  const bool heightWhole = in.length() >= raster::kHeaderSize;
  // A picture with zero pixel bytes needs only a whole header; any other picture must hold every
  // pixel its sizes name.
  if (!heightWhole || (header.pixelBytes() > 0 && !raster::pixelsPresent(header, member, in.length()))) {
    ctx.message(tga::incompleteMessage(file.absolutePath()));
    return false;
  }
  return true;
}

bool checkTga(EngineContext& ctx, const BinaryStream& in, const tga::Header& header, const FileItem& file) {
  if (!header.accepted()) {
    ctx.message(tga::notSixteenBitMessage(file.name(), header));
    return false;
  }
  // An offset at or past the end means the file holds no pixel byte at all, and this is reported
  // apart from an image cut short.
  if (header.pixelOffset >= in.length()) {
    ctx.message(tga::kEndAfterHeader);
    return false;
  }
  if (!header.pixelsPresent(in.length())) {
    ctx.message(tga::incompleteMessage(file.absolutePath()));
    return false;
  }
  return true;
}

bool copyAndFinish(EngineContext& ctx, BinaryStream& in, int64_t start, int64_t width, int64_t height, bool reverse,
                   OutputFile& out, const FileItem& input) {
  out.addInput(in);
  ctx.setMaximum(kTextureProgressBar, height);
  ctx.setValue(kTextureProgressBar, 0);
  ctx.setVisible(kTextureProgressBar, true);
  const bool complete = tga::copyRows(in, start, width, height, reverse, out, [&](int64_t row) {
    // Going forward, row + 1 counts the rows already done, so a 4-row image leaves the bar at 4,
    // its maximum.
    ctx.setValue(kTextureProgressBar, reverse ? row : row + 1);
    ctx.refresh();
  });
  // The bar is hidden whether or not the copy completed.
  ctx.setVisible(kTextureProgressBar, false);
  if (!complete) {
    ctx.message(tga::incompleteMessage(input.absolutePath()));
    return false;
  }
  // This is true only when the output was written; a copy cut short returns before finishOutput is
  // ever called.
  return finishOutput(ctx, out) == OutputOutcome::Written;
}

}  // namespace rastertga

namespace {
using raster::Member;

// A picture made from the zero tag is a mini map up to this width and an overview map above it.
constexpr int64_t kWidestMiniMap = 172;

Member memberOf(const std::string& tag, int64_t width) {
  if (tag == raster::kBackgroundMapTag) return Member::BackgroundMap;
  // For example, a width of 172 gives MiniMap and a width of 173 gives OverviewMap.
  if (tag == raster::kZeroTag) return width <= kWidestMiniMap ? Member::MiniMap : Member::OverviewMap;
  return Member::Texture;
}

}  // namespace

void TxtrToTGA(EngineContext& ctx, const std::string& tag, bool bottomToTop, const std::string& kind) {
  // The width is not known until the header is read, so 0 is passed, and the zero tag always opens
  // as a mini map here.
  const Member member = memberOf(tag, 0);
  auto picture = rastertga::openPicture(ctx, "Select a " + kind + "### for Input", tag, member, raster::Form::CC2);
  if (!picture) return;
  auto output = rastertga::chooseOutput(ctx, picture->file, picture->file.name() + ".tga");
  if (!output) return;
  auto out = createOutput(ctx, *output, tga::kFileKind);
  if (!out) return;
  const raster::Header& header = picture->header;
  // The same flag sets the TGA's row order and reverses the copy, so the rows land in the order
  // the header names.
  tga::writeHeader(*out, header.width, header.height, bottomToTop);
  rastertga::copyAndFinish(ctx, *picture->in, raster::pixelOffset(member, raster::Form::CC2), header.width,
                           header.height, bottomToTop, *out, picture->file);
}

void TGAToTxtr(EngineContext& ctx, const std::string& tag, const std::string& kind) {
  auto image = rastertga::openTga(ctx, "select a file for conversion from TARGA graphics to CC2 " + kind);
  if (!image) return;
  auto output = rastertga::chooseOutput(ctx, image->file, "new " + kind);
  if (!output) return;
  const tga::Header& header = image->header;
  const Member member = memberOf(tag, header.width);
  auto out = createOutput(ctx, *output, raster::fileKindOf(member, raster::Form::CC2));
  if (!out) return;
  raster::writeHeader(*out, member, raster::Form::CC2, header.width, header.height);
  // A TGA whose origin is not top left is copied in reverse, so both TGA row orders end in the
  // same raster row order.
  rastertga::copyAndFinish(ctx, *image->in, header.pixelOffset, header.width, header.height, !header.topLeft(), *out,
                           image->file);
}

}  // namespace wendrake
