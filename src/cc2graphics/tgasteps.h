// The steps the converters between game files and TGA image sets share: the folder dialog of a
// set, the check of an image before a set is written, and the writing of one image of a game file
// as a TGA of the set. Each converter calls them in its own order with its own texts.
//
// A typical set writer (a roof file, an image archive):
//   auto input = chooseInputFile(ctx, title, prompt);        // common/enginesteps.h
//   ... open it, read the directory; for every image: refusal = tgasteps::imageRefusal(...) -> stop ...
//   auto folder = tgasteps::chooseSetFolder(ctx, *input);   // after every check the file alone allows
//   tgasteps::CutImages cut;
//   SetFiles set(ctx, images);                              // common/enginesteps.h
//   for (...) {
//     if (!tgasteps::writeImage(set, *in, *input, *folder, name, start, w, h, bottomToTop,
//                               degraded ? &cut : nullptr)) return;
//   }
//   if (!set.finish()) return;
//   if (the directory was cut) ctx.message(tgasteps::cutReport(*input, missing, cut));
// Their messages name every file by its whole path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/enginesteps.h"
#include "platform/io/enginecontext.h"

namespace wendrake::tgasteps {

// The folder dialog of the converters that write a TGA image set, starting in the input's folder;
// nothing when the user cancelled, or (with a message naming it) chose a folder that is missing,
// no folder or cannot be written.
std::optional<FileItem> chooseSetFolder(EngineContext& ctx, const FileItem& input);

// The refusal of an image of `width` x `height` pixel words whose rows lie one after the other
// from byte `start` of the game file `input` of `fileLength` bytes, or empty when it can be
// written as a TGA: its sides fit the TGA header and every pixel it promises is in the file.
std::string imageRefusal(const FileItem& input, int64_t start, int64_t width, int64_t height, int64_t fileLength);

// What became of the degraded images of a run; each image of a set is its own output.
using CutImages = DegradedFiles;

// Writes one image of the game file `in` (the file `input`) as the TGA `name` inside `folder`, the
// next file of `set`: `width` x `height` pixel words from byte `start`, rows one after the other,
// written bottom row first when `bottomToTop` is set. An existing file of the name is replaced, so
// the caller first makes sure the name is not the input's own (FileItem::isSameFile). False, after a
// message that says how far the set came, when the TGA cannot be created or written or the input
// ended early (it shrank since its check): the run stops there, and the images written before stay.
// `cut`: see SetFiles::add (common/enginesteps).
bool writeImage(SetFiles& set, BinaryStream& in, const FileItem& input, const FileItem& folder,
                const std::string& name, int64_t start, int64_t width, int64_t height, bool bottomToTop,
                CutImages* cut = nullptr);
// The closing report on a game file that ended before the run had read all it needed: that the
// file `input` ends early and what it lacks (`missing`, "directory entries 3 to 9"), how many
// degraded images were written, and which existing files were kept (the first few by path).
std::string cutReport(const FileItem& input, const std::string& missing, const CutImages& cut);
// What a game file cut inside its directory lacks: "directory entry 3" or "directory entries 3 to
// 9" (0-based, as the set's numbers count).
std::string missingEntriesText(int64_t first, int64_t last);
// "1 entry", "2 entries": the counts of the reports.
std::string entriesText(int64_t count);

// The end of a TGA at its pixel data, named by the file's full path.
std::string endAfterHeaderMessage(const std::string& path);

}  // namespace wendrake::tgasteps
