// Splitting a multi-image game file (a roof file, an image archive) into a TGA image set: the
// folder dialog, the check of every image before the first file is written, and the writing of one
// 16-bit TGA per image with ProgressBar1 counting the file's entries.
//
// Names come from the game file, so each is used only as the name of a file directly inside the
// chosen folder; a name that is not one, a name that would replace the game file itself (split
// into its own folder), and an image whose name a later image takes again, are not written, and
// the run ends by saying which.
//
// A typical extraction:
//   auto source = tgaset::open(ctx, title, prompt);     // both dialogs, the file opened
//   if (!source) return;
//   ... check the head of *source->in, read its directory into images ...
//   tgaset::write(ctx, *source, images, entryCount, bottomToTop);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/enginesteps.h"
#include "platform/io/enginecontext.h"

namespace wendrake::tgaset {

inline constexpr const char* kProgressBar = "ProgressBar1";

// One image of the game file: `height` rows of `width` pixel words lying one after the other from
// `offset` (little-endian, top row first), written as the TGA `name`.
struct Image {
  int64_t entry = 0;  // the directory entry it belongs to, 0-based; images come in entry order
  std::string name;
  int64_t width = 0;
  int64_t height = 0;
  int64_t offset = 0;
  // Its directory record lies (partly) past the end of the game file: the image is degraded, and is
  // written only where no file of its name stood.
  bool cut = false;
};

// What became of the degraded images of a run; each image of a set is its own output.
struct CutImages {
  int64_t written = 0;            // where no file of their names stood
  std::vector<std::string> kept;  // the names whose existing files stayed as they were

  void add(CutOutput outcome, const std::string& name);
};
// The closing report on a game file that ended before the run had read all it needed: that the
// file `inputName` ends early and what it lacks (`missing`, "the directory records of 2 entries"),
// how many degraded images were written, and which existing files were kept.
std::string cutReport(const std::string& inputName, const std::string& missing, const CutImages& cut);
// "1 entry", "2 entries": the counts of the reports.
std::string entriesText(int64_t count);

// A numbered name of a set: `prefix`, the number as four digits with leading zeros, ".tga".
std::string numberedName(const std::string& prefix, int64_t number);
// The refusal of a directory of more entries than the reader takes.
std::string tooManyEntriesMessage(int32_t maxEntries);

// A game file chosen to be split, and the folder for its set.
struct Source {
  FileItem file;
  std::string name;  // the game file's name, for the messages
  FileItem folder;
  std::unique_ptr<BinaryStream> in;
};

// The open-file dialog (`title`, `prompt`), the folder dialog "Select Folder for new Files"
// (starting in the input's folder), then the game file opened. Nothing after a cancelled dialog or
// an unusable choice, which end silently, or after the message that the file cannot be read or is
// empty.
std::optional<Source> open(EngineContext& ctx, const std::string& title, const std::string& prompt);
// The same, but the game file is opened and its head checked by `acceptHead` (which gives its own
// message when it refuses) before the folder dialog, so no folder is asked for a file that will be
// refused.
std::optional<Source> open(EngineContext& ctx, const std::string& title, const std::string& prompt,
                           const std::function<bool(BinaryStream&)>& acceptHead);

// A name that stays directly inside a folder: not empty, not "." or "..", no path separator, and
// not an AppleDouble sidecar ("._"), which the file layer hides and manages itself.
bool isPlainFileName(const std::string& name);

// Writes the images of the source's file as TGAs in its folder, bottom row first when
// `bottomToTop` is set. First every image is checked, before anything is written: one whose sides
// do not fit a TGA, or whose pixels the file does not hold, refuses the file with a message, so a
// few bytes claiming a huge picture never produce one. Then ProgressBar1 runs over `entryCount`
// entries, set to each entry's number before that entry's images are written. Images whose names
// are not plain file names, would replace the game file, or are taken again by a later image, are
// skipped and named in one message at the end. A file that cannot be created or written, or a game file cut short since its
// check, stops the run with a message. Degraded images (Image::cut) replace no existing file; what
// became of them comes back for the caller's report (cutReport), nothing when the images were
// refused.
std::optional<CutImages> write(EngineContext& ctx, Source& source, const std::vector<Image>& images, int64_t entryCount,
                               bool bottomToTop);

}  // namespace wendrake::tgaset
