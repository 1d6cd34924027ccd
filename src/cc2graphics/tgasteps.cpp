#include "cc2graphics/tgasteps.h"

#include "cc2graphics/tgaimage.h"
#include "common/enginesteps.h"

namespace wendrake::tgasteps {

std::optional<FileItem> chooseSetFolder(EngineContext& ctx, const FileItem& input) {
  auto folder =
      chooseFolder(ctx, "Select Folder for new Files", "select folder to store the new files.", &input, "special/any");
  if (!folder || !acceptOutputFolder(ctx, *folder)) return std::nullopt;
  return folder;
}

std::string imageRefusal(const std::string& fileName, int64_t start, int64_t width, int64_t height,
                         int64_t fileLength) {
  if (!tga::sideFits(width) || !tga::sideFits(height)) return tga::tooLargeMessage(fileName, width, height);
  const int64_t bytes = width * height * tga::kBytesPerPixel;
  if (bytes > 0 && (start < 0 || start > fileLength - bytes)) return tga::incompleteMessage(fileName);
  return {};
}

bool writeImage(EngineContext& ctx, BinaryStream& in, const std::string& inputName, const FileItem& folder,
                const std::string& name, int64_t start, int64_t width, int64_t height, bool bottomToTop,
                CutOutput* cut) {
  const FileItem file = folder.child(name);
  auto out = file.createBinaryFile(tga::kFileKind);
  if (!out) {
    ctx.message(cannotCreateMessage(file.name()));
    return false;
  }
  tga::writeHeader(*out, width, height, bottomToTop);
  if (width > 0 && height > 0 && !tga::copyRows(in, start, width, height, bottomToTop, *out, [](int64_t) {})) {
    ctx.message(tga::incompleteMessage(inputName));
    return false;
  }
  if (cut) {
    *cut = finishCutOutput(ctx, *out);
    return *cut != CutOutput::Failed;
  }
  if (!out->commit()) {
    ctx.message(cannotWriteMessage(file.name()));
    return false;
  }
  return true;
}

std::string endAfterHeaderMessage(const std::string& path) {
  return "unexpected end of file after header in " + path;
}

std::string cannotCreateMessage(const std::string& fileName) {
  return "could not create the file " + fileName + ". Operation stopped.";
}

std::string cannotWriteMessage(const std::string& fileName) {
  return "could not write the file " + fileName + ". Operation stopped.";
}

}  // namespace wendrake::tgasteps
