// Overview and mini maps made from a background map. An output must hold exactly the pixels its
// header declares, at the size the downscaling gives.
#include <array>

#include "harness.h"
#include "mapimages/overviewmaps.h"
#include "pictures.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

using raster::Form;
using raster::Member;

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 8,
    .run =
        [](Run& run) {
          // Choice bytes are read in this order: kind, format, four edges, then the target byte.
          // Each seed lists its bytes in the same order, so reordering these reads changes what
          // every seed means.
          const std::string kind = run.choices.pick<const char*>({"OV", "MM"});
          // -1 keeps the input's own form (see the outForm choice below). 2 and 3 are codes that
          // formOfCode turns into a form.
          const int32_t outFormat = run.choices.pick({-1, 2, 3});
          const int32_t left = run.choices.pixelEdge();
          const int32_t right = run.choices.pixelEdge();
          const int32_t top = run.choices.pixelEdge();
          const int32_t bottom = run.choices.pixelEdge();
          // The window's sizes, and small ones that make the seeds' small pictures step by more than 1.
          const uint8_t t = run.choices.byte();
          // Bytes 0 to 2 pick 138, 158 or 716. Any other byte gives t % 8, so 0 to 7; for example,
          // t = 10 gives a target of 2.
          const int32_t target = t < 3 ? std::array{138, 158, 716}[t] : t % 8;
          MMMapOVMapGenerateFromBGMap(run.ctx, kind, -1, outFormat, left, right, top, bottom, target);

          // When this gives nothing, the output is not checked.
          const auto accepted = acceptedPicture(run, {left, right, top, bottom});
          if (!accepted) return;
          const Form outForm = outFormat == -1 ? accepted->header.form : raster::formOfCode(outFormat);
          // The expected size comes from the accepted range, not the whole picture, so the header
          // must show the crop downscaled to the target.
          const Downscale scale = downscaleFor(accepted->range.width(), accepted->range.height(), target);
          const std::string out = fileBytes(run.output);
          const std::string header = headerBytes(kind == "OV" ? Member::OverviewMap : Member::MiniMap, outForm,
                                                 scale.width, scale.height);
          if (out.substr(0, header.size()) != header)
            finding("the output's header is not the downscaled size");
          // An output must be exactly the header plus width × height pixels, neither cut short nor
          // padded.
          const int64_t pixelBytes = scale.width * scale.height * raster::kBytesPerPixel;
          if (static_cast<int64_t>(out.size()) != raster::kHeaderSize + pixelBytes)
            finding("the output does not hold the pixels its header declares");
        },
    .seeds =
        [] {
          // These six bytes feed kind, format and the four edges. A seed then appends its target
          // byte; for example, "\2" selects 716.
          const std::string whole{0, 0, (char)200, (char)200, (char)200, (char)200};
          return std::vector<Seed>{
              {"ov-cc2", whole + "\2", rasterFile(Member::BackgroundMap, Form::CC2, 9, 7)},
              {"mm-cc3-step3", {1, 2, 1, 8, 0, 6, 3}, rasterFile(Member::BackgroundMap, Form::CC3Plus, 10, 7)},
              {"mm-step2-whole", {1, 0, (char)200, (char)200, (char)200, (char)200, 10},
               rasterFile(Member::BackgroundMap, Form::CC2, 6, 5)},
          };
        },
};

}  // namespace wendrake::fuzz
