// The end-of-line converter: rewrites a text file so that every line ends with CR (the CC2 form,
// mode 2) or CR LF (the later games' form, mode 3), and lists each file it handled as a result row
// of the converter window's list.
//
// A converted file is read whole, cut into lines by the line ends found in it, and replaced through
// a temporary file renamed over it: no line is cut short, and a run that fails leaves it as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"

namespace wendrake {

// The converter window's list of handled files: "R" (read), "W" (written), "Filename".
extern const std::string kListFilesDone;

// The text of `content` with every line ended by the line end of `mode` (CR for 2, CR LF for any
// other code). The content is cut into lines by its own line ends: LF ends a line in CR LF and LF
// text, CR in CR text; the other of the two bytes is dropped wherever it stands. Blank lines stay, a
// missing last line end is added, and CR or LF bytes after the last line end make no line of their
// own. Empty content stays empty; content without CR or LF becomes one line.
std::string convertLineEnds(std::string_view content, int32_t mode);
// The same, handing the result on in pieces of about `pieceSize` bytes (a longer line comes whole),
// so that a big file's result never has to be held at once.
void convertLineEnds(std::string_view content, int32_t mode, size_t pieceSize,
                     const std::function<void(std::string_view)>& put);

// Rewrites one file with the line ends of `mode`. False, with the file untouched, when it is not
// given, does not exist, cannot be read or written, is a folder or no plain file (a pipe, a device),
// or cannot be replaced. A symbolic
// link is followed: the file it names is rewritten and the link stays.
bool ConvertTextFile(const FileItem* file, int32_t mode);

// Converts `file` with its result row: "-" and the path first, then "ok" "ok" or "err".
bool convertWithResultRow(EngineContext& ctx, const FileItem& file, int32_t mode);

// Asks for one text file, converts it and appends its result row below the rows already listed.
void AskForThisFile(EngineContext& ctx, int32_t mode);

}  // namespace wendrake
