#include "cc2graphics/tgasteps.h"

#include "cc2graphics/tgaimage.h"
#include "common/enginesteps.h"
#include "platform/io/textnumber.h"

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

namespace {

// Writes the TGA; for a degraded image only where no file of its name stood. Nothing after a
// message that stops the run.
std::optional<CutOutput> writeTga(EngineContext& ctx, BinaryStream& in, const std::string& inputName,
                                  const FileItem& folder, const std::string& name, int64_t start, int64_t width,
                                  int64_t height, bool bottomToTop, bool degraded) {
  const FileItem file = folder.child(name);
  auto out = file.createBinaryFile(tga::kFileKind);
  if (!out) {
    ctx.message(cannotCreateMessage(file.name()));
    return std::nullopt;
  }
  tga::writeHeader(*out, width, height, bottomToTop);
  if (width > 0 && height > 0 && !tga::copyRows(in, start, width, height, bottomToTop, *out, [](int64_t) {})) {
    ctx.message(tga::incompleteMessage(inputName));
    return std::nullopt;
  }
  if (degraded && out->replacesExisting()) {
    out->close();
    return CutOutput::KeptExisting;
  }
  if (!out->commit()) {
    ctx.message(cannotWriteMessage(file.name()));
    return std::nullopt;
  }
  return CutOutput::Written;
}

// How many kept files the closing message names one by one.
constexpr size_t kNamedKept = 10;

}  // namespace

bool writeImage(EngineContext& ctx, BinaryStream& in, const std::string& inputName, const FileItem& folder,
                const std::string& name, int64_t start, int64_t width, int64_t height, bool bottomToTop) {
  return writeTga(ctx, in, inputName, folder, name, start, width, height, bottomToTop, false).has_value();
}

bool writeSetImage(EngineContext& ctx, BinaryStream& in, const std::string& inputName, const FileItem& folder,
                   const std::string& name, int64_t start, int64_t width, int64_t height, bool bottomToTop,
                   bool degraded, std::vector<std::string>& kept) {
  const auto outcome = writeTga(ctx, in, inputName, folder, name, start, width, height, bottomToTop, degraded);
  if (outcome == CutOutput::KeptExisting) kept.push_back(name);
  return outcome.has_value();
}

std::string missingEntriesText(int64_t first, int64_t last) {
  if (first == last) return "directory entry " + decimal(first);
  return "directory entries " + decimal(first) + " to " + decimal(last);
}

std::string cutSetMessage(const std::string& inputName, const std::string& missing,
                          const std::vector<std::string>& keptNames) {
  std::string text = endedEarlySentence(inputName, missing);
  for (size_t i = 0; i < keptNames.size() && i < kNamedKept; ++i) text += keptExistingSentence(keptNames[i]);
  if (keptNames.size() > kNamedKept)
    text += " The existing files of " + decimal(int64_t(keptNames.size() - kNamedKept)) +
            " more images were kept unchanged.";
  return text;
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
