#include "mapimages/bgmapsteps.h"

#include <cctype>
#include <cmath>

namespace wendrake::bgmap {

namespace {
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A span of pixels in deployment tiles (120 pixels), a part tile counted as a whole one.
int64_t deploymentTiles(int32_t from, int32_t to) {
  return static_cast<int64_t>(std::ceil((static_cast<double>(to) - static_cast<double>(from)) / 120.0));
}
}  // namespace

std::string rangeOutsideMessage(int32_t width, int32_t height) {
  return "selected area lies outside the background graphics (" + std::to_string(width) + " x " +
         std::to_string(height) + " pixels).";
}

std::string inputWord(int32_t inKind) {
  if (inKind == 2) return "CC2";
  if (inKind == -1) return "CC2-CC5";
  return "CC3/CC5";
}

std::optional<FileItem> chooseBackgroundMap(EngineContext& ctx, int32_t inKind, const std::string& actionPhrase) {
  FileRequest request;
  request.title = "Select Background-Graphics-File for " + actionPhrase;
  request.prompt = "select a " + inputWord(inKind) + "-background-graphics file for " + actionPhrase + ".";
  request.actionCaption = "Select";
  request.filter = "special/any";
  auto item = ctx.dialogs().openFile(request);
  if (!item || !item->exists() || item->isFolder() || !item->isReadable()) return std::nullopt;
  return item;
}

std::optional<FileItem> chooseResult(EngineContext& ctx, const FileItem& input, int32_t outFormat,
                                     const std::string& noun, const std::string& actionPhrase,
                                     const std::string& suggestedName) {
  FileRequest request;
  request.title = "Set Name for resulting " +
                  (outFormat == -1 ? std::string() : "CC" + std::to_string(outFormat) + "-") + noun + "-File";
  request.prompt = "enter name for the new file from " + actionPhrase + ".";
  request.actionCaption = "Save";
  request.suggestedName = suggestedName;
  request.filter = "special/any";
  request.folder = input.parent().absolutePath();
  return ctx.dialogs().saveFile(request);
}

std::string suggestName(const std::string& inputName, const std::string& extension, const std::string& prefix,
                        const Range& passed, bool appendExtension) {
  size_t n = extension.size();
  bool hasExtension = inputName.size() > n && upper(inputName.substr(inputName.size() - n)) == upper(extension);
  std::string name = prefix + (hasExtension ? inputName.substr(0, inputName.size() - n) : inputName);
  if (passed.anyEdgeOpen()) {
    name += "NEW";
  } else {
    name += '-';
    name += std::to_string(deploymentTiles(passed.left, passed.right));
    name += 'x';
    name += std::to_string(deploymentTiles(passed.top, passed.bottom));
  }
  if (appendExtension || hasExtension) name += lower(extension);
  return name;
}

std::unique_ptr<BinaryStream> openBackgroundMap(EngineContext& ctx, const FileItem& item, raster::Header& header,
                                                const std::string& notBackgroundMap) {
  auto in = item.openForReading();
  if (!in) return nullptr;
  switch (raster::readBackgroundMapStart(*in, header)) {
    case raster::StartStatus::Ok: return in;
    case raster::StartStatus::Empty: ctx.message(kEmptyInput); break;
    case raster::StartStatus::NotBackgroundMap: ctx.message(notBackgroundMap); break;
    case raster::StartStatus::EndAfterTag: ctx.message(kEndOfHeader); break;
  }
  return nullptr;
}

bool readPictureAndRange(EngineContext& ctx, BinaryStream& in, raster::Header& header, Range& range) {
  raster::readDimensions(in, header);
  if (!raster::pixelsPresent(header, raster::Member::BackgroundMap, in.length())) {
    ctx.message(kInputTooShort);
    return false;
  }
  if (range.left == -1) range.left = 0;
  if (range.right == -1) range.right = header.width - 1;
  if (range.top == -1) range.top = 0;
  if (range.bottom == -1) range.bottom = header.height - 1;
  bool inside = 0 <= range.left && range.left <= range.right && range.right < header.width && 0 <= range.top &&
                range.top <= range.bottom && range.bottom < header.height;
  if (!inside) {
    ctx.message(rangeOutsideMessage(header.width, header.height));
    return false;
  }
  return true;
}

std::unique_ptr<BinaryStream> createOutput(EngineContext& ctx, const FileItem& item, const std::string& kind) {
  auto out = item.createBinaryFile(kind);
  if (!out) ctx.message(kCannotCreate);
  return out;
}

void finishOutput(EngineContext& ctx, BinaryStream& out) {
  if (!out.commit()) ctx.message(kCannotWrite);
}

void showProgress(EngineContext& ctx, int64_t rows) {
  ctx.setMaximum(kProgressBar, rows);
  ctx.setValue(kProgressBar, 0);
  ctx.setVisible(kProgressBar, true);
}

}  // namespace wendrake::bgmap
