// A later games' single picture (background, mini or overview map, CC3 texture) to a TGA. A TGA is
// written exactly when the picture's sides fit a TGA and its pixels are all in the file (a picture
// of none needs its height whole), and then holds those pixels in the chosen row order behind our
// header.
#include <array>

#include "harness.h"
#include "latergraphics/cc3rastertga.h"
#include "seedfiles.h"
#include "tgachecks.h"

namespace wendrake::fuzz {

using raster::Form;
using raster::Member;

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 1,
    .run =
        [](Run& run) {
          const uint8_t choice = run.choices.byte();
          const std::string kind = std::array<const char*, 4>{"bgm", "mmm", "ovm", "txtf"}[choice % 4];
          const bool bottomToTop = choice & 4;
          const std::string tag = kind == "bgm" ? "MAPI" : kind == "txtf" ? "txtf" : std::string(4, '\0');
          CC3TxtrToTGA(run.ctx, tag, bottomToTop, kind);

          const std::string in = fileBytes(run.input);
          const int64_t start = kind == "txtf" ? 24 : 16;
          const int64_t width = le32At(in, 8);
          const int64_t height = le32At(in, 12);
          // A picture of no pixels needs its height whole, and a texture's values read as 0 where
          // the file ends before them.
          const int64_t pixels = width * height * 2;
          const bool accepted = width >= 0 && width <= 65535 && height >= 0 && height <= 65535 &&
                                (pixels == 0 ? in.size() >= 16 : start + pixels <= int64_t(in.size()));
          if (accepted != run.output.exists()) finding(accepted ? "no TGA of a whole picture" : "a TGA of a refused file");
          if (accepted && fileBytes(run.output) != tgaOf(in, start, width, height, bottomToTop))
            finding("the TGA is not the picture's pixels");
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"bgm", {0}, rasterFile(Member::BackgroundMap, Form::CC3Plus, 5, 3)},
              {"ovm-bottom-up", {6}, rasterFile(Member::OverviewMap, Form::CC3Plus, 4, 4)},
              {"txtf", {3}, rasterFile(Member::Texture, Form::CC3Plus, 3, 2)},
          };
        },
};

}  // namespace wendrake::fuzz
