// Expanding a background map by borders of zero pixels. An output must be exactly the input's
// pixels, byte-swapped where the forms differ, inside the borders, behind the header of the new size.
#include "harness.h"
#include "mapimages/bgmapexpand.h"
#include "pictures.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

using raster::Form;
using raster::Member;

namespace {
// A margin as the Expand page passes it: whole elevation tiles mostly, sometimes a few pixels or
// a negative value (which counts as 0); never so large that a run writes gigabytes.
int32_t margin(Choices& c) {
  const uint8_t b = c.byte();
  if (b < 100) return b % 12;
  if (b < 200) return (b % 4) * 40;
  return -(b % 50);
}

std::string expectedOutput(const AcceptedPicture& p, Form outForm, int64_t l, int64_t r, int64_t t, int64_t b) {
  const int64_t width = l + p.header.width + r;
  const int64_t height = t + p.header.height + b;
  std::string bytes = headerBytes(Member::BackgroundMap, outForm, width, height);
  if (width == 0) return bytes;
  const std::string zeroRow(static_cast<size_t>(width * raster::kBytesPerPixel), '\0');
  for (int64_t y = 0; y < t; ++y) bytes += zeroRow;
  for (int64_t y = 0; y < p.header.height; ++y) {
    bytes.append(static_cast<size_t>(l * raster::kBytesPerPixel), '\0');
    for (int64_t x = 0; x < p.header.width; ++x) appendPixel(bytes, p, x, y, outForm);
    bytes.append(static_cast<size_t>(r * raster::kBytesPerPixel), '\0');
  }
  for (int64_t y = 0; y < b; ++y) bytes += zeroRow;
  return bytes;
}
}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 5,
    .run =
        [](Run& run) {
          const int32_t outFormat = run.choices.pick({-1, 2, 3});
          const int32_t left = margin(run.choices);
          const int32_t right = margin(run.choices);
          const int32_t top = margin(run.choices);
          const int32_t bottom = margin(run.choices);
          BGMapExpand(run.ctx, -1, outFormat, left, right, top, bottom);

          auto accepted = wholePicture(run.input);
          // A picture with one side 0 has nothing that bears out the other: it is refused.
          if (accepted && (accepted->header.width == 0) != (accepted->header.height == 0)) accepted.reset();
          expectOutputFor(run, accepted.has_value());
          if (!accepted) return;
          const Form outForm = outFormat == -1 ? accepted->header.form : raster::formOfCode(outFormat);
          auto positive = [](int32_t m) { return std::max<int64_t>(m, 0); };
          if (fileBytes(run.output) !=
              expectedOutput(*accepted, outForm, positive(left), positive(right), positive(top), positive(bottom)))
            finding("the output is not the input's pixels inside zero borders");
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"cc2-to-cc3", {2, 1, 2, 3, 0}, rasterFile(Member::BackgroundMap, Form::CC2, 5, 4)},
              {"cc3-tiles", {0, (char)101, (char)200, 0, (char)102}, rasterFile(Member::BackgroundMap, Form::CC3Plus, 6, 3)},
              {"cc2-none", {0, 0, 0, 0, 0}, rasterFile(Member::BackgroundMap, Form::CC2, 1, 1)},
              {"empty-picture", {1, 3, 0, 2, 1}, rasterFile(Member::BackgroundMap, Form::CC3Plus, 0, 5)},
          };
        },
};

}  // namespace wendrake::fuzz
