// Transposing a roof or bridge file. An output must hold its images packed behind its directory as
// its offsets say, and where every image is its box (no short-stride entry), transposing the output
// twice must give it back. A file that stood under the output's name stays as it was when the
// input ended early.
#include <cstdio>

#include "harness.h"
#include "roofs/roofrotate.h"
#include "roofseeds.h"

namespace wendrake::fuzz {

using roof::Form;

namespace {
// Whether every entry's image is as large as its box.
bool everyImageIsItsBox(const std::string& path) {
  auto in = BinaryStream::openForReading(path);
  roof::Header head;
  roof::readTag(*in, head);
  roof::readCountAndPair(*in, head);
  for (int32_t i = 0; i < head.count; ++i) {
    const roof::Entry e = roof::readEntry(*in, head.form, head.bridge());
    if (e.storedImage().width != e.width()) return false;
  }
  return true;
}

// Transposes `from` into `to` as the Rotate page would.
void rotate(Run& run, const std::string& from, const std::string& to) {
  run.dialogs.answer(from);
  run.dialogs.answer(to);
  RoofRotateAndFlip(run.ctx, "Roof");
}
}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 1,
    .run =
        [](Run& run) {
          const bool standing = run.choices.byte() % 2 == 1;
          if (standing) putStandingOutput(run);
          RoofRotateAndFlip(run.ctx, "Roof");
          if (standing && standingOutputKept(run)) return;
          const std::string output = run.output.absolutePath();
          if (fileBytes(run.output).empty()) return;
          if (!packedRoofFile(output)) finding("the output's images are not where its offsets say");
          if (!everyImageIsItsBox(output)) return;
          const std::string twice = output + "-twice", thrice = output + "-thrice";
          rotate(run, output, twice);
          rotate(run, twice, thrice);
          const bool same = fileBytes(FileItem(thrice)) == fileBytes(run.output);
          std::remove(twice.c_str());
          std::remove(thrice.c_str());
          if (!same) finding("transposing the output twice does not give it back");
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"cc2-roof", {}, roofFile(Form::CC2, false, {{0, 3, 0, 2}, {10, 12, 5, 9}})},
              {"cc2-bridge", {}, roofFile(Form::CC2, true, {{4, 6, 0, 3}, {0, 1, 0, 1}})},
              {"cc3-roof", {}, roofFile(Form::CC3Plus, false, {{0, 3, 0, 2}, {7, 9, 1, 4}}, 4, {1})},
              {"cc2-roof-cut-over-a-file", {1}, roofFile(Form::CC2, false, {{0, 3, 0, 2}, {10, 12, 5, 9}}).substr(0, 90)},
              // A finding: a box of no width -2^30 rows high with a stride below 0, whose turned
              // stride no Int32 holds.
              {"cc3-roof-transposed-twice", {}, fileBytes(FileItem(WENDRAKE_FUZZ_CASES "/roof-transposed-twice.bin"))},
          };
        },
};

}  // namespace wendrake::fuzz
