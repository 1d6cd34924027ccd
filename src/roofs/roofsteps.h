// The steps the roof engines that reshape a whole file share: choosing and opening a roof file, the
// messages of a file that is no roof file or is cut short, and writing a roof file whose images
// are packed behind its directory in entry order (the transposition and the join). Each engine
// calls them in its own order with its own checks.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/enginesteps.h"
#include "platform/io/enginecontext.h"
#include "roofs/rooffile.h"

namespace wendrake::roof {

// An input the roof engines cannot use, refused before any output exists.
inline constexpr const char* kMsgNotRoofFile = "no roof or bridge graphics file (unknown header), no output generated.";
inline constexpr const char* kMsgImagesTooLarge = "roof images too large for one roof file, no output generated.";

// The transposition's and the join's texts.
inline constexpr int32_t kMaxEntriesRotateJoin = 2000;
std::string emptyInputMessage(const std::string& name);
std::string noRoofHeaderMessage(const std::string& tag);
// "Roof directory cut short, no output file created: <path>".
std::string directoryCutMessage(const std::string& path);
std::string imageLargerThanFileMessage(size_t index);
// The note of an image the file does not hold whole; `index` counts the output's entries from 0.
std::string notReadCompletelyMessage(bool interior, int64_t index);

// The texts of an engine's two dialogs.
struct DialogTexts {
  const char* openTitle;
  const char* openPrompt;
  const char* saveTitle;
  const char* savePrompt;
};

// Reads the header's `count` entries from byte 16 on; the caller has checked that they are present.
std::vector<Entry> readDirectory(BinaryStream& in, const Header& header, bool markUnused);

// An entry of the output as read from its input, with what is needed to find its images there.
struct SourceEntry {
  BinaryStream* in = nullptr;
  int64_t base = 0;  // where the input's image offsets count from
  Entry entry;       // as read
  const FileItem* file = nullptr;  // the input, as the messages name it
  bool interior() const { return entry.imageCount == 2; }
  int64_t exteriorAt() const { return base + entry.offset1; }
  int64_t interiorAt() const { return base + entry.offset2; }
};

// Counts of pixels and bytes in boxes whose sides a file may give as anything up to 2^32: they stop
// at the largest value instead of overflowing.
inline int64_t saturatedProduct(int64_t a, int64_t b) {
  int64_t p;
  return __builtin_mul_overflow(a, b, &p) ? std::numeric_limits<int64_t>::max() : p;
}
inline int64_t saturatedSum(int64_t a, int64_t b) {
  int64_t s;
  return __builtin_add_overflow(a, b, &s) ? std::numeric_limits<int64_t>::max() : s;
}

// The images of roof entries that their inputs do not hold whole.
struct Shortfall {
  int64_t images = 0;     // images the entries name
  int64_t cut = 0;        // of them, those their input does not hold whole
  int64_t zeroBytes = 0;  // the zeros a packed writer puts in their place
  // "<cut> of its <images> roof images"
  std::string missing() const;
};
// Over the sources read from `in`.
Shortfall shortfallOf(const std::vector<SourceEntry>& sources, const BinaryStream& in);

// Gives `entries` the offsets of a roof file whose images lie packed behind its directory in entry
// order (exterior before interior). Refuses first, with a message, an entry whose image is larger
// than its whole input, images whose offsets would not fit an Int32, and an image the memory the
// system has free now cannot hold (with its turned copy where `transpose` is set): the writer holds
// one image at a time.
bool placePackedImages(EngineContext& ctx, Form form, const std::vector<SourceEntry>& sources,
                       std::vector<Entry>& entries, bool transpose);
// Writes that file: `entries` as placed, then the images of `sources`, each transposed when
// `transpose` is set. An image its input does not hold whole gets the note and is written as zeros
// of its full size, and the file is then finished as degraded by the `cutInputs` given (see
// finishOutput). Memory the system refuses for an image after all gives up the file, with a
// message. `bar` counts the entries (1-based) of the image pass and, in the CC3+ form, of the
// directory pass.
void writePackedFile(EngineContext& ctx, const FileItem& output, const Header& header,
                     const std::array<int32_t, 2>& pair, const std::vector<SourceEntry>& sources,
                     const std::vector<Entry>& entries, bool transpose, const char* bar,
                     const std::vector<CutInput>& cutInputs);

}  // namespace wendrake::roof
