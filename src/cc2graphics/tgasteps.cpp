/*
 * Implements the shared steps of the converters that write a game file's images as a TGA image
 * set: the folder dialog, the check of one image before anything is written, the writing of one
 * image into a SetFiles run, and the texts of the closing reports. imageRefusal judges an image
 * from the game file's numbers alone. writeImage creates each TGA through the set, writes its
 * header and rows, and passes the finished stream back to the set with `cut`.
 */
#include "cc2graphics/tgasteps.h"

#include "cc2graphics/tgaimage.h"
#include "common/enginesteps.h"
#include "platform/io/textnumber.h"

namespace wendrake::tgasteps {

std::optional<FileItem> chooseSetFolder(EngineContext& ctx, const FileItem& input) {
  auto folder =
      chooseFolder(ctx, "Select Folder for new Files", "select folder to store the new files.", &input, "special/any");
  // Cancelling the dialog and a folder refused by acceptOutputFolder both come back as nothing.
  if (!folder || !acceptOutputFolder(ctx, *folder)) return std::nullopt;
  return folder;
}

std::string imageRefusal(const FileItem& input, int64_t start, int64_t width, int64_t height, int64_t fileLength) {
  // Both sides are checked first, so the product below stays far inside int64_t: 65535 x 65535 x 2
  // is about 8.6 billion bytes.
  if (!tga::sideFits(width) || !tga::sideFits(height)) return tga::tooLargeMessage(input.absolutePath(), width, height);
  const int64_t bytes = width * height * tga::kBytesPerPixel;
  // A zero side needs no pixels, so its start is not checked. The test is written as `start >
  // fileLength - bytes` rather than adding `bytes` to `start`. Example: fileLength 1000 and 10 x
  // 20 words (400 bytes) accept start 600, whose rows end exactly at the file's end, and refuse
  // start 601.
  if (bytes > 0 && (start < 0 || start > fileLength - bytes)) return tga::incompleteMessage(input.absolutePath());
  return {};
}

bool writeImage(SetFiles& set, BinaryStream& in, const FileItem& input, const FileItem& folder,
                const std::string& name, int64_t start, int64_t width, int64_t height, bool bottomToTop,
                CutImages* cut) {
  auto out = set.create(folder.child(name), tga::kFileKind, {&in});
  if (!out) return false;
  tga::writeHeader(*out, width, height, bottomToTop);
  // A picture with a zero side gets only its header. copyRows returns false when the input ended
  // before all rows were read, and the run then stops with the incomplete message.
  if (width > 0 && height > 0 && !tga::copyRows(in, start, width, height, bottomToTop, *out, [](int64_t) {})) {
    out.reset();
    set.stop(tga::incompleteMessage(input.absolutePath()));
    return false;
  }
  return set.add(std::move(out), cut);
}

namespace {
// How many kept files the closing message names one by one.
constexpr size_t kNamedKept = 10;
}  // namespace

std::string cutReport(const FileItem& input, const std::string& missing, const CutImages& cut) {
  std::string text = endedEarlySentence(input.absolutePath(), missing);
  if (cut.written > 0)
    text += " " + countAtSentenceStart(cut.written) + (cut.written == 1 ? " image was" : " images were") +
            " written with zeros in place of what is missing.";
  // Example: 13 kept files give ten sentences naming a path and then "3 more existing files were
  // kept unchanged."
  for (size_t i = 0; i < cut.kept.size() && i < kNamedKept; ++i) text += keptExistingSentence(cut.keptPathNow(i));
  if (cut.kept.size() > kNamedKept)
    text += " " + decimal(int64_t(cut.kept.size() - kNamedKept)) + " more existing files were kept unchanged.";
  return text;
}

std::string missingEntriesText(int64_t first, int64_t last) {
  // Example: (3, 3) gives "directory entry 3"; (3, 9) gives "directory entries 3 to 9".
  if (first == last) return "directory entry " + decimal(first);
  return "directory entries " + decimal(first) + " to " + decimal(last);
}

// Only a count of exactly 1 takes the singular: 0 gives "0 entries".
std::string entriesText(int64_t count) { return decimal(count) + (count == 1 ? " entry" : " entries"); }

std::string endAfterHeaderMessage(const std::string& path) {
  return "unexpected end of file after header in " + path;
}

}  // namespace wendrake::tgasteps
