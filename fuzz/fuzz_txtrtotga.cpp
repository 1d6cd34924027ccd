// A CC2 texture, background, overview or mini map converted to a 16-bit TGA. An output must be the
// TGA header of the picture's size and exactly its pixels, little-endian, in the chosen row order.
#include "cc2graphics/rastertga.h"
#include "cc2graphics/tgaimage.h"
#include "harness.h"
#include "pictures.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

using raster::Form;
using raster::Member;

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 2,
    .run =
        [](Run& run) {
          const std::string tag = run.choices.pick<std::string>({raster::kTextureTag, raster::kBackgroundMapTag,
                                                                  raster::kZeroTag});
          const bool bottomToTop = run.choices.byte() & 1;
          TxtrToTGA(run.ctx, tag, bottomToTop, "Txtr");

          // The tag only picks the member: a texture's pixels start where a map's do in the CC2 form.
          const std::string in = fileBytes(run.input);
          raster::Header h;
          {
            auto stream = run.input.openForReading();
            h = raster::readHeaderInForm(*stream, Member::Texture, Form::CC2);
          }
          const bool accepted = static_cast<int64_t>(in.size()) > raster::kHeightOffset && tga::sideFits(h.width) &&
                                tga::sideFits(h.height) && raster::pixelsPresent(h, Member::Texture, in.size());
          expectOutputFor(run, accepted);
          if (!accepted) return;
          const std::string expected =
              writtenBy([&](BinaryStream& out) { tga::writeHeader(out, h.width, h.height, bottomToTop); }) +
              swappedRows(in, raster::kHeaderSize, h.width, h.height, bottomToTop);
          if (fileBytes(run.output) != expected) finding("the TGA is not the picture's pixels");
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"texture", {0, 0}, rasterFile(Member::Texture, Form::CC2, 8, 8)},
              {"bgm-bottom-up", {1, 1}, rasterFile(Member::BackgroundMap, Form::CC2, 6, 4)},
              {"minimap-other-tag", {0, 1}, rasterFile(Member::MiniMap, Form::CC2, 5, 3)},
          };
        },
};

}  // namespace wendrake::fuzz
