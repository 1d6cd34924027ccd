// The steps the roof engines that reshape a whole file share: choosing and opening a roof file, the
// messages of a file that is no roof file or is cut short, and writing a roof file whose images
// are packed behind its directory in entry order (the transposition and the join). Each engine
// calls them in its own order with its own checks.
#pragma once

#include <cstdint>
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
std::string directoryCutMessage(const std::string& name);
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
  bool interior() const { return entry.imageCount == 2; }
  int64_t exteriorAt() const { return base + entry.offset1; }
  int64_t interiorAt() const { return base + entry.offset2; }
};

// Writes a roof file whose images lie packed behind its directory in entry order: `entries` with
// the offsets placed, then the images of `sources` (exterior before interior), each transposed when
// `transpose` is set. Refuses first, with a message and nothing written, an entry whose image is
// larger than its whole input and images whose offsets would not fit an Int32. An image the input
// does not hold whole gets the note and is written as zeros of its full size. `bar` counts the
// entries (1-based) of the image pass and, in the CC3+ form, of the directory pass.
void writePackedFile(EngineContext& ctx, const FileItem& output, const Header& header,
                     const std::array<int32_t, 2>& pair, const std::vector<SourceEntry>& sources,
                     std::vector<Entry>& entries, bool transpose, const char* bar);

}  // namespace wendrake::roof
