#include "cc2graphics/rastertga.h"

#include <memory>
#include <optional>

#include "cc2graphics/tgaimage.h"
#include "common/enginesteps.h"
#include "mapimages/rasterimage.h"

namespace wendrake {

namespace rastertga {

std::optional<FileItem> chooseOutput(EngineContext& ctx, const FileItem& input, const std::string& suggestedName) {
  return chooseOutputFile(ctx, "Enter Name for new File", "enter name for the new file.", suggestedName, input);
}

bool checkPicture(EngineContext& ctx, const BinaryStream& in, const raster::Header& header, raster::Member member,
                  const std::string& name) {
  // Every field up to the height must have begun inside the file.
  if (in.length() <= raster::kHeightOffset) {
    ctx.message(tga::kEndInHeader);
    return false;
  }
  if (!tga::sideFits(header.width) || !tga::sideFits(header.height)) {
    ctx.message(tga::tooLargeMessage(name, header.width, header.height));
    return false;
  }
  if (!raster::pixelsPresent(header, member, in.length())) {
    ctx.message(tga::incompleteMessage(name));
    return false;
  }
  return true;
}

bool checkTga(EngineContext& ctx, const BinaryStream& in, const tga::Header& header, const std::string& name) {
  if (!header.accepted()) {
    ctx.message(tga::notSixteenBitMessage(name, header));
    return false;
  }
  if (header.pixelOffset >= in.length()) {
    ctx.message(tga::kEndAfterHeader);
    return false;
  }
  if (!header.pixelsPresent(in.length())) {
    ctx.message(tga::incompleteMessage(name));
    return false;
  }
  return true;
}

void copyAndFinish(EngineContext& ctx, BinaryStream& in, int64_t start, int64_t width, int64_t height, bool reverse,
                   BinaryStream& out, const std::string& inputName) {
  ctx.setMaximum(kTextureProgressBar, height);
  ctx.setValue(kTextureProgressBar, 0);
  ctx.setVisible(kTextureProgressBar, true);
  const bool complete = tga::copyRows(in, start, width, height, reverse, out, [&](int64_t row) {
    ctx.setValue(kTextureProgressBar, reverse ? row : row + 1);
    ctx.refresh();
  });
  ctx.setVisible(kTextureProgressBar, false);
  if (!complete) {
    ctx.message(tga::incompleteMessage(inputName));
    return;
  }
  finishOutput(ctx, out);
}

}  // namespace rastertga

namespace {
using raster::Member;

// A picture made from the zero tag is a mini map up to this width and an overview map above it.
constexpr int64_t kWidestMiniMap = 172;

Member memberOf(const std::string& tag, int64_t width) {
  if (tag == raster::kBackgroundMapTag) return Member::BackgroundMap;
  if (tag == raster::kZeroTag) return width <= kWidestMiniMap ? Member::MiniMap : Member::OverviewMap;
  return Member::Texture;
}

struct ChosenFiles {
  FileItem input;
  FileItem output;
  std::unique_ptr<BinaryStream> in;
};

// Both dialogs, then the input opened for reading. Nothing after a cancel or an unusable choice,
// which end silently, or when the input cannot be opened (with a message).
template <class Suggest>
std::optional<ChosenFiles> chooseFiles(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                       Suggest suggestedName) {
  auto input = chooseInputFile(ctx, title, prompt);
  if (!input) return std::nullopt;
  auto output = rastertga::chooseOutput(ctx, *input, suggestedName(*input));
  if (!output) return std::nullopt;
  auto in = input->openForReading();
  if (!in) {
    ctx.message(tga::unreadableMessage(input->name()));
    return std::nullopt;
  }
  return ChosenFiles{*input, *output, std::move(in)};
}

}  // namespace


void TxtrToTGA(EngineContext& ctx, const std::string& tag, bool bottomToTop, const std::string& kind) {
  auto files = chooseFiles(ctx, "Select a " + kind + "### for Input",
                           "select a file for conversion into TARGA graphics file",
                           [](const FileItem& input) { return input.name() + ".tga"; });
  if (!files) return;
  const std::string name = files->input.name();
  BinaryStream* in = files->in.get();
  if (in->eof()) {
    ctx.message(tga::emptyFileMessage(name));
    return;
  }
  const Member member = memberOf(tag, 0);
  raster::Header header = raster::readHeaderInForm(*in, member, raster::Form::CC2);
  if (!tga::sameTag(header.tag, tag)) ctx.message(tga::tagWarning(header.tag));
  if (!rastertga::checkPicture(ctx, *in, header, member, name)) return;

  auto out = createOutput(ctx, files->output, tga::kFileKind);
  if (!out) return;
  tga::writeHeader(*out, header.width, header.height, bottomToTop);
  rastertga::copyAndFinish(ctx, *in, raster::pixelOffset(member, raster::Form::CC2), header.width, header.height, bottomToTop,
                *out, name);
}

void TGAToTxtr(EngineContext& ctx, const std::string& tag, const std::string& kind) {
  auto files = chooseFiles(ctx, "Select TARGA-graphics File for Input",
                           "select a file for conversion from TARGA graphics to CC2 " + kind,
                           [&](const FileItem&) { return "new " + kind; });
  if (!files) return;
  const std::string name = files->input.name();
  BinaryStream* in = files->in.get();
  const tga::Header header = tga::readHeader(*in);
  if (!rastertga::checkTga(ctx, *in, header, name)) return;

  const Member member = memberOf(tag, header.width);
  auto out = createOutput(ctx, files->output, raster::fileKindOf(member, raster::Form::CC2));
  if (!out) return;
  raster::writeHeader(*out, member, raster::Form::CC2, header.width, header.height);
  rastertga::copyAndFinish(ctx, *in, header.pixelOffset, header.width, header.height, !header.topLeft(), *out, name);
}

}  // namespace wendrake
