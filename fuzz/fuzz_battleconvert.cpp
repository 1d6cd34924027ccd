// Turning a CC2 battle file into the three files Scenario, AlOOB and AxOOB in a chosen folder: all
// three are written, or none when the file is refused.
#include "harness.h"
#include "scenarios/battleconvert.h"

namespace wendrake::fuzz {

namespace {
const std::vector<std::string> kOutputs = {"Scenario", "AlOOB", "AxOOB"};

std::string battleFile(const std::string& eol, int gridRows) {
  std::string text = "Arnhem Bridge" + eol + "41 battle" + eol + "7\tmap" + eol + "A1 A2 A3" + eol + "X1\tX2" + eol +
                     "notes" + eol + "&" + eol;
  for (int r = 0; r < gridRows; ++r) text += std::to_string(r) + "\t2\t2\t0\t1" + eol;
  text += "#" + eol;
  for (int n = 1; n <= 10; ++n) text += "Obj" + std::to_string(n) + "\t" + std::to_string(n) + "\t3\t20" + eol;
  return text;
}
}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Folder},
    .choiceBytes = 0,
    .run =
        [](Run& run) {
          BattleConvertCC2(run.ctx);
          int written = 0;
          for (const std::string& name : kOutputs) written += run.folder.child(name).exists() ? 1 : 0;
          if (written != 0 && written != 3) finding("some of the three files written, not all");
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"cr", {}, battleFile("\r", 6)},
              {"crlf-many-rows", {}, battleFile("\r\n", 45)},
              {"no-grid-end", {}, "Title\r41\r7\rA1\rX1\r&\r0\t1\r"},
              {"wrong-id", {}, "Title\r10\r7\r"},
          };
        },
    .moreOutputs = kOutputs,
};

}  // namespace wendrake::fuzz
