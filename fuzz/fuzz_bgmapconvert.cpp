// Converting a background map between the forms and cropping it. An output must be exactly the
// kept pixels of the input, byte-swapped where the forms differ, behind the header of their size.
#include "harness.h"
#include "mapimages/bgmapconvert.h"
#include "pictures.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

using raster::Form;
using raster::Member;

namespace {
// Builds the exact bytes the conversion must write: a header sized to the kept range, then its
// pixels row by row in the output form.
std::string expectedOutput(const AcceptedPicture& p, int32_t outFormat) {
  // An output format of -1 keeps the input's form; any other code is mapped to its form.
  const Form outForm = outFormat == -1 ? p.header.form : raster::formOfCode(outFormat);
  const bgmap::Range& r = p.range;
  std::string bytes = headerBytes(Member::BackgroundMap, outForm, r.width(), r.height());
  // Both edges of the range are kept, so rows run from top to bottom inclusive and columns from
  // left to right inclusive.
  for (int64_t y = r.top; y <= r.bottom; ++y)
    for (int64_t x = r.left; x <= r.right; ++x) appendPixel(bytes, p, x, y, outForm);
  return bytes;
}
}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 5,
    .run =
        [](Run& run) {
          const int32_t outFormat = run.choices.pick({-1, 2, 3});
          const int32_t left = run.choices.pixelEdge();
          const int32_t right = run.choices.pixelEdge();
          const int32_t top = run.choices.pixelEdge();
          const int32_t bottom = run.choices.pixelEdge();
          BGMapConvertShrink(run.ctx, -1, outFormat, left, right, top, bottom);

          // The output is compared only when acceptedPicture yields a picture for these four
          // edges.
          const auto accepted = acceptedPicture(run, {left, right, top, bottom});
          if (accepted && fileBytes(run.output) != expectedOutput(*accepted, outFormat))
            finding("the output is not the kept pixels");
        },
    .seeds =
        [] {
          const std::string whole{0, (char)200, (char)200, (char)200, (char)200};
          // Each seed's five choice bytes go to the five choices read in run, in order: the form,
          // then left, right, top and bottom.
          return std::vector<Seed>{
              {"cc2-to-cc3", "\2" + whole.substr(1), rasterFile(Member::BackgroundMap, Form::CC2, 9, 7)},
              {"cc3-to-cc2-crop", {1, 2, 6, 1, 3}, rasterFile(Member::BackgroundMap, Form::CC3Plus, 8, 5)},
              {"cc2-crop", {0, 0, 0, 0, 0}, rasterFile(Member::BackgroundMap, Form::CC2, 1, 1)},
              {"overview-map", whole, rasterFile(Member::OverviewMap, Form::CC2, 4, 4)},
          };
        },
};

}  // namespace wendrake::fuzz
