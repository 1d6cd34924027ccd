// Steps the image-archive engines share (the gadget, interface, fx and pix archives): the closing
// report of an extraction from an archive cut short, and putting a rebuilt archive in place when
// images of its set changed under the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "latergraphics/tgaset.h"
#include "platform/io/enginecontext.h"

namespace wendrake::archivesteps {

// The entries of an extraction that the archive does not hold in full, and what became of their
// images.
struct ShortEntries {
  int64_t records = 0;  // their directory records (or table values) are cut
  int64_t pixels = 0;   // their records are whole, but their pixel words are cut or lie past the end
  tgasteps::CutImages images;

  bool any() const { return records + pixels > 0; }
  // Counts an entry that is short in its record, else in its pixels; whether it is short at all.
  bool count(bool recordCut, bool pixelsCut);
  // The report naming the archive by its path and what it lacks, "the directory records of 2 entries
  // and the pixel words of 1 entry", with `records` the archive's word for its records.
  std::string report(const FileItem& archive, const std::string& records) const;
};

// The save-file dialog of a rebuild ("Create"), starting in the folder that holds the set folder.
// Nothing when it was cancelled.
std::optional<FileItem> chooseNewArchive(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                         const std::string& suggestedName, const std::string& filter,
                                         const FileItem& setFolder);

// The closing message of a rebuild whose folder holds none of its images (`what`, "gadget image"
// with an example of a name): the archive is written all the same, without images.
std::string noImageMessage(const std::string& what, const FileItem& folder);

// Puts a rebuilt archive in place and says what went wrong on the way. `problems` are the messages
// on images that did not come out as their check found them (changed or gone since): the archive
// then holds filler for them, so it is written only where no file of its name stood. True when the
// archive was written.
bool finishArchive(EngineContext& ctx, OutputFile& out, const std::vector<std::string>& problems);

}  // namespace wendrake::archivesteps
