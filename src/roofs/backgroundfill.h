// The background fill of roof images: a TransparentPixel (0x7FFF) of a roof image is replaced by
// the pixel that the map's background map shows at the same map position. Used where a CC3+ roof
// goes into the CC2 form (whose images are always shown as whole rectangles) or has its images cut.
//
// The pictures come from the companion background maps beside the roof file: "name.extbgm" with
// "name.intbgm" (exterior and interior background, the second with the interior roof images
// painted over it), or one "name.bgm" for both, or a file the user is asked for. They are never
// loaded whole: a band of whole rows serves the rows of a roof and of its neighbours, so that a
// roof costs one read of the background instead of one per row.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mapimages/rasterimage.h"
#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"

namespace wendrake::roof {

inline constexpr const char* kMsgEmptyBackground = "empty background graphics file.";
inline constexpr const char* kMsgNoValidBackground = "seems to be no valid background graphics file.";
inline constexpr const char* kMsgNoValidInteriorBackground =
    "seems to be no valid (interior) background graphics file.";
inline constexpr const char* kMsgBackgroundNotOpen = "background file not open for input - stopped.";
inline constexpr const char* kMsgBackgroundEmptyStopped = "empty background file - shrinking stopped.";

// The companion of `roofFile` with the extension `extension` ("extbgm", "intbgm", "bgm") in the
// same folder: the name's extension replaced (a.rfm gives a.extbgm), or added to a name without one.
FileItem companionFile(const FileItem& roofFile, const std::string& extension);

class BackgroundFill {
 public:
  explicit BackgroundFill(FileItem roofFile) : roofFile_(std::move(roofFile)) {}

  // Finds the companion background maps (or asks for one) and opens them, with a message for
  // each one that is empty or no background map, and one naming each that cannot be read (a folder,
  // a pipe). A file that cannot be read, is no background map or holds fewer pixels than its header
  // declares counts as missing.
  void lookup(EngineContext& ctx);
  // Before the images of a roof that needs the fill: false, after its message, when the run must
  // stop because no exterior background is open or it holds nothing after its header.
  bool preRoofCheck(EngineContext& ctx) const;
  // The background maps opened, as inputs of `out`.
  void addInputsTo(OutputFile& out) const;
  // The map rows up to which the fills of the next roof go (one past its last row), so that one
  // read of the background can serve all its rows.
  void expectRowsUpTo(int64_t endRow) { endRow_ = endRow; }
  // Replaces every TransparentPixel among the `count` pixel words (host order) of map row `y`,
  // starting at map column `x0`, by the background's pixel at the same map position: the interior
  // background's for an interior image when one is open, else the exterior one's. A pixel whose
  // place lies outside the background's pixel data keeps its value.
  void fillRow(uint16_t* words, size_t count, int64_t x0, int64_t y, bool interior);

 private:
  struct Source {
    std::unique_ptr<BinaryStream> stream;
    raster::Form form = raster::Form::CC3Plus;
    int64_t width = 0;
    // Whole rows [bandFirst, bandFirst + bandRows) of the background, host order; shorter where
    // the file ends.
    int64_t bandFirst = 0;
    int64_t bandRows = 0;
    std::vector<uint16_t> band;
  };
  // Opens a background map; an empty Source when it is missing, unusable or refused.
  static Source open(EngineContext& ctx, const FileItem& file, bool interior);
  // Reads the rows from `y` on that the next fills will need, within a fixed memory budget.
  void loadBand(Source& source, int64_t y) const;

  FileItem roofFile_;
  Source exterior_;
  Source interior_;
  int64_t endRow_ = 0;
  std::vector<uint16_t> span_;
};

}  // namespace wendrake::roof
