/*
 * Works out what the picture targets compare an output with, straight from the input's bytes.
 * acceptedPicture repeats the engines' own open and read steps on the run's input, tells
 * expectOutputFor whether an output must exist, and keeps the whole file with the resolved range.
 * wholePicture does the same for any file but takes the whole picture as its range. appendPixel
 * and swappedRows then copy pixel words out of those kept bytes, swapping each word's two bytes
 * where the stored order differs, and headerBytes takes a header from the project's own writer.
 */
#include "pictures.h"

namespace wendrake::fuzz {

std::optional<AcceptedPicture> acceptedPicture(const Run& run, const bgmap::Range& passed) {
  // The engines' own steps decide.
  ScriptedContext quiet;
  AcceptedPicture p;
  auto in = bgmap::openBackgroundMap(quiet, run.input, p.header, "");
  p.range = passed;
  // readPictureAndRange fills p.range in place, so it starts as the passed range.
  const bool accepted = in && bgmap::readPictureAndRange(quiet, run.input, *in, p.header, p.range);
  expectOutputFor(run, accepted);
  if (!accepted) return std::nullopt;
  p.bytes = fileBytes(run.input);
  return p;
}

std::optional<AcceptedPicture> wholePicture(const FileItem& file, bool anyTag) {
  ScriptedContext quiet;
  AcceptedPicture p;
  std::unique_ptr<BinaryStream> in;
  if (anyTag) {
    in = file.openForReading();
    if (!in) return std::nullopt;
    raster::readHeaderAnyTag(*in, p.header);
  } else {
    in = bgmap::openBackgroundMap(quiet, file, p.header, "");
    if (!in) return std::nullopt;
    raster::readDimensions(*in, p.header);
  }
  // Refuses a file whose stream is too short for every pixel its header declares.
  if (!raster::pixelsPresent(p.header, raster::Member::BackgroundMap, in->length())) return std::nullopt;
  // The range is inclusive: a 3 x 2 picture gives {0, 2, 0, 1}.
  p.range = {0, p.header.width - 1, 0, p.header.height - 1};
  p.bytes = fileBytes(file);
  return p;
}

void appendPixel(std::string& out, const AcceptedPicture& p, int64_t x, int64_t y, raster::Form outForm) {
  // For width 4, the pixel at x 1, y 2 lies kHeaderSize + 9 * kBytesPerPixel bytes in.
  const auto at = static_cast<size_t>(raster::kHeaderSize + (y * p.header.width + x) * raster::kBytesPerPixel);
  const bool swap = outForm != p.header.form;
  out += p.bytes[at + (swap ? 1 : 0)];
  out += p.bytes[at + (swap ? 0 : 1)];
}

std::string swappedRows(std::string_view file, int64_t start, int64_t width, int64_t height, bool reverse) {
  std::string rows;
  rows.reserve(static_cast<size_t>(width * height * 2));
  for (int64_t r = 0; r < height; ++r) {
    // With reverse and height 3, output row 0 reads stored row 2.
    const int64_t stored = reverse ? height - 1 - r : r;
    for (int64_t x = 0; x < width; ++x) {
      const auto at = static_cast<size_t>(start + (stored * width + x) * 2);
      rows += file[at + 1];
      rows += file[at];
    }
  }
  return rows;
}

std::string headerBytes(raster::Member member, raster::Form form, int64_t width, int64_t height) {
  return writtenBy([&](BinaryStream& out) {
    raster::writeHeader(out, member, form, static_cast<int32_t>(width), static_cast<int32_t>(height));
  });
}

}  // namespace wendrake::fuzz
