#include "pictures.h"

namespace wendrake::fuzz {

std::optional<AcceptedPicture> acceptedPicture(const Run& run, const bgmap::Range& passed) {
  // The engines' own steps decide.
  ScriptedContext quiet;
  AcceptedPicture p;
  auto in = bgmap::openBackgroundMap(quiet, run.input, p.header, "");
  p.range = passed;
  const bool accepted = in && bgmap::readPictureAndRange(quiet, *in, p.header, p.range);
  if (accepted != run.output.exists()) finding("an output for a refused input, or none for an accepted one");
  if (!accepted) return std::nullopt;
  p.bytes = fileBytes(run.input);
  return p;
}

std::string headerBytes(raster::Member member, raster::Form form, int64_t width, int64_t height) {
  return writtenBy([&](BinaryStream& out) {
    raster::writeHeader(out, member, form, static_cast<int32_t>(width), static_cast<int32_t>(height));
  });
}

}  // namespace wendrake::fuzz
