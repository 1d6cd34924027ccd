#include "cc2graphics/bridgebuilder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "cc2graphics/tgaimage.h"
#include "cc2graphics/tgasteps.h"
#include "common/enginesteps.h"
#include "platform/io/textnumber.h"
#include "roofs/rooffile.h"

namespace wendrake {

namespace {

using roof::Form;

constexpr const char* kInvalidCount = "invalid number of images for input.";
constexpr const char* kNoFirstImage = "no valid TARGA graphics file selected for first image.";
constexpr const char* kNoSecondImage = "no valid TARGA graphics file selected for second image.";
constexpr const char* kTooLarge = "bridge images too large for one bridge file, no output generated.";

// An image checked for writing, its file held open from the check to the copy.
struct CheckedImage {
  FileItem file;
  std::unique_ptr<BinaryStream> in;
  tga::Header header;
};

// Opens and checks the TGA of an image; nothing (after the message) when it cannot be written.
std::optional<CheckedImage> checkImage(EngineContext& ctx, const FileItem& file) {
  CheckedImage image{file, openInputFile(ctx, file), {}};
  if (!image.in) return std::nullopt;
  image.header = tga::readHeader(*image.in);
  const int64_t length = image.in->length();
  if (!image.header.accepted()) {
    ctx.message(tga::notSixteenBitMessage(file.name(), image.header));
  } else if (image.header.pixelOffset >= length) {
    ctx.message(tgasteps::endAfterHeaderMessage(file.absolutePath()));
  } else if (!image.header.pixelsPresent(length)) {
    ctx.message(tga::incompleteMessage(file.absolutePath()));
  } else {
    return image;
  }
  return std::nullopt;
}

}  // namespace

void GetMyTARGAfile(EngineContext& ctx, BridgeState& state, int32_t n) {
  const size_t i = n == 0 ? 0 : 1;
  FileRequest request;
  request.title = "Select TARGA-graphics File for Image #" + decimal(n + 1);
  request.prompt = "select a file for input from TARGA graphics to CC2-Bridg-file";
  request.actionCaption = "Select";
  request.filter = "special/any";
  state.ImgF[i] = ctx.dialogs().openFile(request);
  if (!state.ImgF[i]) return;
  // An item that cannot be read stays chosen, as the dialog gave it, and is refused again when the
  // bridge file is saved.
  const FileItem file = *state.ImgF[i];
  auto in = openInputFile(ctx, file);
  if (!in) return;

  const BridgeImageTexts& texts = kBridgeImageTexts[i];
  // Only the size is read here: the rest of the header is checked when the bridge file is saved.
  in->setLittleEndian(true);
  in->setPosition(tga::kWidthOffset);
  bool named = false;
  if (!in->eof()) {
    state.ImgWidth[i] = in->readUInt16();
    if (!in->eof()) {
      state.ImgHeight[i] = in->readUInt16();
      named = true;
    }
  }
  if (named) {
    ctx.setText(texts.status, "selected file = " + file.absolutePath());
  } else {
    state.ImgF[i].reset();
    state.ImgWidth[i] = 0;
    state.ImgHeight[i] = 0;
    ctx.setText(texts.status, "no file selected");
  }
  ctx.setText(texts.width, "image width = " + decimal(state.ImgWidth[i]));
  ctx.setText(texts.height, "image height = " + decimal(state.ImgHeight[i]));
}

int32_t bridgePosition(const std::string& text) { return std::max(0, leadingInt32(text)); }

void SaveNewBridgeFile(EngineContext& ctx, BridgeState& state, const std::function<void()>& adjustEditFields) {
  const int32_t count = state.NumberOfImages;
  if (count < 1 || count > 2) {
    ctx.message(kInvalidCount);
    return;
  }
  if (!state.ImgF[0]) {
    ctx.message(kNoFirstImage);
    return;
  }
  if (count == 2 && !state.ImgF[1]) {
    ctx.message(kNoSecondImage);
    return;
  }
  adjustEditFields();

  // Both images are checked, and their sizes read once, before the file is named.
  std::vector<CheckedImage> images;
  roof::ImagePlacement place(Form::CC2, count);
  for (size_t i = 0; i < size_t(count); ++i) {
    auto image = checkImage(ctx, *state.ImgF[i]);
    if (!image) return;
    state.ImgWidth[i] = image->header.width;
    state.ImgHeight[i] = image->header.height;
    place.take(image->header.pixelBytes());
    images.push_back(std::move(*image));
  }
  if (!place.fitsOffsets()) {
    ctx.message(kTooLarge);
    return;
  }

  auto output = chooseOutputFile(ctx, "Enter Name for new Bridg-File", "enter name for the new Bridg-file.", "BridgNEW",
                                 *state.ImgF[0]);
  if (!output) return;

  auto out = createOutput(ctx, *output, roof::fileKindOf(Form::CC2, true));
  if (!out) return;
  for (const CheckedImage& image : images) out->addInput(*image.in);
  roof::writeHeader(*out, Form::CC2, roof::kBridgeTag, count, {0, 0});
  roof::ImagePlacement offsets(Form::CC2, count);
  for (size_t i = 0; i < images.size(); ++i) {
    const tga::Header& h = images[i].header;
    roof::Entry e;
    // The far edges are stored as the low 16 bits of their sums, as the box fields hold them.
    e.x1 = state.ImgX0[i];
    e.x2 = static_cast<int32_t>(int64_t{state.ImgX0[i]} + h.width);
    e.y1 = state.ImgY0[i];
    e.y2 = static_cast<int32_t>(int64_t{state.ImgY0[i]} + h.height);
    e.offset1 = static_cast<int32_t>(offsets.take(h.pixelBytes()));
    e.offset2 = static_cast<int32_t>(i + 1);  // a bridge entry's image number
    roof::writeEntry(*out, Form::CC2, e);
  }
  for (CheckedImage& image : images) {
    const tga::Header& h = image.header;
    // Only a file cut short since its check can end early; the output is then given up.
    if (!tga::copyRows(*image.in, h.pixelOffset, h.width, h.height, !h.topLeft(), *out, [](int64_t) {})) {
      ctx.message(tga::incompleteMessage(image.file.absolutePath()));
      return;
    }
  }
  finishOutput(ctx, *out);
}

}  // namespace wendrake
