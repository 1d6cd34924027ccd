// Joining two background maps: the second pasted over the first at an offset. An output must be
// exactly the first picture with the second's pixels over it where they land, in the first one's
// form and size.
#include "harness.h"
#include "mapimages/bgmapjoin.h"
#include "pictures.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

using raster::Form;
using raster::Member;

const Target kTarget{
    .answers = {Answer::Input, Answer::Second, Answer::Output},
    .choiceBytes = 2,
    .run =
        [](Run& run) {
          // Offsets in pixels: mostly small, either sign, sometimes extreme.
          const int32_t left = run.choices.smallOrExtreme(-8, 24, {INT32_MIN, INT32_MAX, -4800 * 40, 4800 * 40});
          const int32_t top = run.choices.smallOrExtreme(-8, 24, {INT32_MIN, INT32_MAX, -4800 * 40, 4800 * 40});
          BGMapJoin(run.ctx, left, top);

          auto base = run.moreInputs[0].exists() ? wholePicture(run.input) : std::nullopt;
          auto pasted = base ? wholePicture(run.moreInputs[0], true) : std::nullopt;
          // The join also refuses a file that ends with its header.
          const bool accepted = base && pasted && base->bytes.size() > raster::kHeaderSize &&
                                pasted->bytes.size() > raster::kHeaderSize;
          expectOutputFor(run, accepted);
          if (!accepted) return;
          const raster::Header& h = base->header;
          std::string expected = headerBytes(Member::BackgroundMap, h.form, h.width, h.height);
          for (int64_t y = 0; h.width > 0 && y < h.height; ++y) {
            for (int64_t x = 0; x < h.width; ++x) {
              const int64_t px = x - left, py = y - top;
              const bool covered = px >= 0 && px < pasted->header.width && py >= 0 && py < pasted->header.height;
              if (covered) appendPixel(expected, *pasted, px, py, h.form);
              else appendPixel(expected, *base, x, y, h.form);
            }
          }
          if (fileBytes(run.output) != expected) finding("the output is not the first picture with the second over it");
        },
    .seeds =
        [] {
          const std::string cc2 = rasterFile(Member::BackgroundMap, Form::CC2, 6, 5);
          const std::string cc3 = rasterFile(Member::BackgroundMap, Form::CC3Plus, 3, 4);
          return std::vector<Seed>{
              {"cc2-cc3-inside", {10, 9}, joinFiles({cc2, cc3})},
              {"cc3-cc2-overhang", {2, 3}, joinFiles({cc3, cc2})},
              {"same-form", {(char)12, 0}, joinFiles({cc2, rasterFile(Member::BackgroundMap, Form::CC2, 2, 2)})},
              {"overview-pasted", {8, 8}, joinFiles({cc3, rasterFile(Member::OverviewMap, Form::CC2, 2, 3)})},
          };
        },
    .moreInputs = {"second"},
};

}  // namespace wendrake::fuzz
