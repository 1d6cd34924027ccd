// Transposing a map data file (the Rotate page's map data button).
#include "common/lineutils.h"
#include "harness.h"
#include "mapdata/datarotateandflip.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

const Target kTarget{
    // The engine takes its input from the window's last file check, and asks only for the output.
    .answers = {Answer::Output},
    .choiceBytes = 1,
    .run =
        [](Run& run) {
          MapWindowState state;
          state.ValidFileSelected = true;
          state.InputFileName = run.input.absolutePath();
          auto engine = [&] { DataRotateAndFlip(run.ctx, state); };
          if (run.choices.byte() & 1)
            runOverStandingOutput(run, engine);
          else
            engine();
        },
    .seeds =
        [] {
          const std::vector<std::string> records = {"0\t1\t2", "5\t3", "#", "x", "4\t" + std::string(5000, '9')};
          return std::vector<Seed>{
              {"cc2", {}, mapDataFile(2, kEolCR, 4, 3)},
              {"cc2-records", {1}, mapDataFile(2, kEolCR, 3, 2, records)},
              {"cc3-records", {}, mapDataFile(3, kEolCRLF, 2, 3, records)},
              {"unix", {}, mapDataFile(3, kEolLF, 1, 5)},
          };
        },
};

}  // namespace wendrake::fuzz
