// Joining a roof file with itself at an offset. An output must hold twice the input's entries and
// its images packed behind its directory as its offsets say.
#include "harness.h"
#include "roofs/roofjoin.h"
#include "roofseeds.h"

namespace wendrake::fuzz {

using roof::Form;

const Target kTarget{
    .answers = {Answer::Input, Answer::Input, Answer::Output},
    .choiceBytes = 2,
    .run =
        [](Run& run) {
          const int32_t left = run.choices.pixelEdge();
          const int32_t top = run.choices.pixelEdge();
          RoofJoin(run.ctx, "Roof", left, top);
          if (fileBytes(run.output).empty()) return;
          if (!packedRoofFile(run.output.absolutePath())) finding("the output's images are not where its offsets say");
          auto in = BinaryStream::openForReading(run.input.absolutePath());
          auto out = BinaryStream::openForReading(run.output.absolutePath());
          roof::Header ih, oh;
          roof::readTag(*in, ih);
          roof::readCountAndPair(*in, ih);
          roof::readTag(*out, oh);
          roof::readCountAndPair(*out, oh);
          if (oh.count != 2 * ih.count) finding("the output does not hold both files' entries");
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"cc2", {40, 80}, roofFile(Form::CC2, false, {{0, 3, 0, 2}, {10, 12, 5, 9}})},
              {"cc3", {0, 0}, roofFile(Form::CC3Plus, false, {{0, 3, 0, 2}, {7, 9, 1, 4}}, 4, {0})},
          };
        },
};

}  // namespace wendrake::fuzz
