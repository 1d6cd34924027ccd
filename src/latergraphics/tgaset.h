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
//   auto source = tgaset::openInput(ctx, title, prompt);  // the open dialog, the file opened
//   if (!source) return;
//   ... check the head of *source->in, read its directory into images ...
//   if (!tgaset::chooseFolder(ctx, *source, images)) return;  // refusals first, then the folder
//   auto cut = tgaset::write(ctx, *source, images, entryCount, bottomToTop);
//   if (cut && a written image was cut) ctx.message(tgasteps::cutReport(source->file, missing, *cut));
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cc2graphics/tgasteps.h"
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

// A numbered name of a set: `prefix`, the number as four digits with leading zeros, ".tga".
std::string numberedName(const std::string& prefix, int64_t number);
// The refusal of a directory of more entries than the reader takes.
std::string tooManyEntriesMessage(int32_t maxEntries);

// A game file chosen to be split, and the folder for its set.
struct Source {
  FileItem file;
  FileItem folder;
  std::unique_ptr<BinaryStream> in;
};

// The open-file dialog and the game file opened, without a folder yet: nothing after a cancelled
// dialog, or after the message that the file cannot be used or is empty.
std::optional<Source> openInput(EngineContext& ctx, const std::string& title, const std::string& prompt);
// The folder dialog "Select Folder for new Files" (starting in the input's folder) for a source
// opened by openInput, once the images are known to be writable: a file whose images cannot be
// written (see refusal) is refused first, so no folder is asked for a file the run would refuse.
// False after that refusal, a cancel, or the message that the folder cannot be written into.
bool chooseFolder(EngineContext& ctx, Source& source, const std::vector<Image>& images);

// Why the images cannot be written, or empty: the first image whose sides do not fit a TGA, or
// whose pixels the file does not hold. chooseFolder and write() check it.
std::string refusal(const Source& source, const std::vector<Image>& images);

// A name that stays directly inside a folder: not empty, not "." or "..", no path separator, and
// not an AppleDouble sidecar ("._"), which the file layer hides and manages itself.
bool isPlainFileName(const std::string& name);

// Writes the images of the source's file as TGAs in its folder, bottom row first when
// `bottomToTop` is set. First every image is checked, before anything is written: one whose sides
// do not fit a TGA, or whose pixels the file does not hold, refuses the file with a message, so a
// few bytes claiming a huge picture never produce one. Then ProgressBar1 runs over `entryCount`
// entries, set to each entry's number before that entry's images are written. Images whose names
// are not plain file names, would replace the game file, or are taken again by a later image, are
// skipped and named in one message at the end. A file that cannot be created or written, or a game
// file cut short since its check, stops the run with a message. Degraded images (Image::cut)
// replace no existing file; what became of them comes back for the caller's report
// (tgasteps::cutReport), nothing when the images were refused or the run stopped.
std::optional<tgasteps::CutImages> write(EngineContext& ctx, Source& source, const std::vector<Image>& images,
                                         int64_t entryCount, bool bottomToTop);

}  // namespace wendrake::tgaset
