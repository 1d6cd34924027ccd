// Expanding a map data file by filler tiles ("Expand..." of the Expand page).
#include "common/lineutils.h"
#include "harness.h"
#include "mapdata/dataexpand.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

namespace {
// A margin in elevation tiles: mostly a few, sometimes a negative one (counted as 0).
int32_t margin(Choices& c) {
  const uint8_t b = c.byte();
  return b < 200 ? b % 6 : -(b % 3) - 1;
}
}  // namespace

const Target kTarget{
    // The engine takes its input from the window's last file check, and asks only for the output.
    .answers = {Answer::Output},
    .choiceBytes = 8,
    .run =
        [](Run& run) {
          MapWindowState state;
          state.ValidFileSelected = true;
          state.InputFileName = run.input.absolutePath();
          const int32_t format = run.choices.pick({-1, 2, 3});
          const int32_t left = margin(run.choices);
          const int32_t right = margin(run.choices);
          const int32_t top = margin(run.choices);
          const int32_t bottom = margin(run.choices);
          const std::string element = run.choices.pick<const char*>({"0", "12", "", "x\ty"});
          const int32_t height = run.choices.pick({0, 7, -3});
          auto engine = [&] { DataExpand(run.ctx, state, -1, format, left, right, top, bottom, element, height); };
          if (run.choices.byte() & 1)
            runOverStandingOutput(run, engine);
          else
            engine();
        },
    .seeds =
        [] {
          const std::vector<std::string> records = {"0\t1\t2", "5\t3", "#", "x", "4\t" + std::string(5000, '9')};
          return std::vector<Seed>{
              {"cc2", {0, 1, 2, 0, 1, 0, 1, 1}, mapDataFile(2, kEolCR, 4, 3)},
              {"cc2-to-cc3-records", {2, 0, 1, 1, 0, 1, 0}, mapDataFile(2, kEolCR, 3, 2, records)},
              {"cc3-to-cc2-records", {1, 2, 0, 0, 2, 3, 2}, mapDataFile(3, kEolCRLF, 2, 3, records)},
              {"unix-negative", {0, (char)201, 0, (char)202, 1, 0, 0}, mapDataFile(3, kEolLF, 2, 2)},
          };
        },
};

}  // namespace wendrake::fuzz
