// Painting roof images into a background map. The first choice byte picks which of the two files is
// the fuzzed one; the other is a small file of our writers. An output must be a background map of
// the input map's size and form, and every pixel that differs from the input map must be a painted
// roof pixel, so never the transparent word.
#include <cstdio>

#include "harness.h"
#include "roofs/roofpaint.h"
#include "roofseeds.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

using raster::Form;
using raster::Member;

namespace {
std::string companionMap(Form form) { return rasterFile(Member::BackgroundMap, form, 12, 9); }
std::string companionRoofs(Form form) {
  return roofFile(form, false, {{-2, 3, 1, 4}, {8, 14, 6, 11}, {4, 8, 2, 6}}, 2, {2});
}
}  // namespace

const Target kTarget{
    .answers = {},
    .choiceBytes = 4,
    .run =
        [](Run& run) {
          const bool fuzzedIsMap = run.choices.byte() % 2 == 1;
          const Form other = run.choices.pick({Form::CC2, Form::CC3Plus});
          const bool interior = run.choices.byte() % 2 == 1;
          run.ctx.selections["PopupMenuJoinPixelCorr"] = run.choices.byte() % 8;  // 7: no valid row
          const std::string companion = run.input.absolutePath() + "-companion";
          {
            auto out = OutputFile::create(companion, "", "");
            out->write(fuzzedIsMap ? companionRoofs(other) : companionMap(other));
            out->replace();
          }
          const std::string mapPath = fuzzedIsMap ? run.input.absolutePath() : companion;
          run.dialogs.answer(mapPath);
          run.dialogs.answer(fuzzedIsMap ? companion : run.input.absolutePath());
          run.dialogs.answer(run.output.absolutePath());
          JoinBGMapWithRoofGraphics(run.ctx, interior);
          const std::string map = fileBytes(FileItem(mapPath));
          raster::Header head;
          raster::readHeaderAnyTag(*BinaryStream::openForReading(mapPath), head);
          std::remove(companion.c_str());

          const std::string out = fileBytes(run.output);
          if (out.empty()) return;
          const int64_t pixels = int64_t{head.width} * head.height;
          if (static_cast<int64_t>(out.size()) != raster::kHeaderSize + 2 * pixels)
            finding("the output is not a background map of the input map's size");
          for (int64_t i = raster::kHeaderSize; i < static_cast<int64_t>(out.size()); i += 2) {
            const auto at = static_cast<size_t>(i);
            if (out.compare(at, 2, map, at, 2) == 0) continue;
            const uint16_t word = head.form == Form::CC2 ? uint16_t(uint8_t(out[at]) << 8 | uint8_t(out[at + 1]))
                                                         : uint16_t(uint8_t(out[at + 1]) << 8 | uint8_t(out[at]));
            if (word == roof::kTransparentPixel) finding("a transparent roof pixel was painted");
          }
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"cc2-roofs-into-cc3-map", {0, 1, 0, 3}, companionRoofs(Form::CC2)},
              {"cc3-roofs-interiors-minus-1", {0, 0, 1, 2}, companionRoofs(Form::CC3Plus)},
              {"cc2-map-plus-2", {1, 1, 0, 5}, companionMap(Form::CC2)},
              {"cc3-map", {1, 0, 1, 3}, companionMap(Form::CC3Plus)},
          };
        },
};

}  // namespace wendrake::fuzz
