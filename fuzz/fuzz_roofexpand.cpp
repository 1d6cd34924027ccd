// Moving the roofs of a roof or bridge file for an expanded map. An output must be the input with
// only its directory changed: the header and every byte behind the directory copied as they are.
#include "harness.h"
#include "roofs/roofexpand.h"
#include "roofseeds.h"

namespace wendrake::fuzz {

using roof::Form;

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 3,
    .run =
        [](Run& run) {
          const std::string kind = run.choices.pick<const char*>({"ROOF", "BRDG"});
          const int32_t left = run.choices.pixelEdge();
          const int32_t top = run.choices.pixelEdge();
          RoofExpand(run.ctx, kind, -1, -1, left, 0, top, 0);

          const std::string out = fileBytes(run.output);
          if (out.empty()) return;
          const std::string in = fileBytes(run.input);
          auto stream = BinaryStream::openForReading(run.input.absolutePath());
          roof::Header head;
          if (roof::readTag(*stream, head) == roof::TagKind::Unknown) finding("an output for a file of no roof tag");
          roof::readCountAndPair(*stream, head);
          const auto directoryEnd = static_cast<size_t>(roof::directoryEnd(head.form, head.count));
          if (directoryEnd > in.size()) finding("an output for a file without its whole directory");
          if (out.size() != in.size() || out.compare(0, 16, in, 0, 16) != 0 ||
              out.compare(directoryEnd, std::string::npos, in, directoryEnd) != 0)
            finding("the output is not the input with its directory moved");
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"cc2-roof", {0, 40, 10}, roofFile(Form::CC2, false, {{0, 3, 0, 2}, {10, 12, 5, 9}})},
              {"cc2-bridge", {1, 0, 0}, roofFile(Form::CC2, true, {{4, 6, 0, 3}})},
              {"cc3-roof", {0, 120, 80}, roofFile(Form::CC3Plus, false, {{0, 3, 0, 2}, {7, 9, 1, 4}}, 4, {1})},
          };
        },
};

}  // namespace wendrake::fuzz
