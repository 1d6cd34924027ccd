// Transposing a background map. An output must be exactly the input's pixels turned on the
// diagonal, in the input's form, behind the header with width and height exchanged.
#include "harness.h"
#include "mapimages/bgmaprotate.h"
#include "pictures.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

using raster::Form;
using raster::Member;

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 0,
    .run =
        [](Run& run) {
          BGMapRotateAndFlip(run.ctx);

          auto accepted = wholePicture(run.input);
          // The transposition also refuses a file that ends with its header.
          if (accepted && accepted->bytes.size() <= raster::kHeaderSize) accepted.reset();
          expectOutputFor(run, accepted.has_value());
          if (!accepted) return;
          const raster::Header& h = accepted->header;
          std::string expected = headerBytes(Member::BackgroundMap, h.form, h.height, h.width);
          if (h.height > 0)
            for (int64_t y = 0; y < h.width; ++y)
              for (int64_t x = 0; x < h.height; ++x) appendPixel(expected, *accepted, y, x, h.form);
          if (fileBytes(run.output) != expected) finding("the output is not the input's pixels transposed");
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"cc2", {}, rasterFile(Member::BackgroundMap, Form::CC2, 7, 3)},
              {"cc3", {}, rasterFile(Member::BackgroundMap, Form::CC3Plus, 4, 9)},
              {"one-row", {}, rasterFile(Member::BackgroundMap, Form::CC2, 70, 1)},
              {"no-columns", {}, rasterFile(Member::BackgroundMap, Form::CC3Plus, 0, 3) + "tail"},
          };
        },
};

}  // namespace wendrake::fuzz
