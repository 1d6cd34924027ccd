// Joining two map data files: the second pasted over the first at an offset in elevation tiles.
#include "common/lineutils.h"
#include "harness.h"
#include "mapdata/datajoin.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

const Target kTarget{
    .answers = {Answer::Input, Answer::Second, Answer::Output},
    .choiceBytes = 3,
    .run =
        [](Run& run) {
          // Offsets in elevation tiles: mostly small, either sign, sometimes extreme.
          const int32_t left = run.choices.smallOrExtreme(-3, 10, {INT32_MIN, INT32_MAX, -4800, 4800});
          const int32_t top = run.choices.smallOrExtreme(-3, 10, {INT32_MIN, INT32_MAX, -4800, 4800});
          auto engine = [&] { DataJoin(run.ctx, left, top); };
          if (run.choices.byte() & 1)
            runOverStandingOutput(run, engine);
          else
            engine();
        },
    .seeds =
        [] {
          const std::vector<std::string> records = {"0\t1\t2", "5\t3", "#", "x"};
          return std::vector<Seed>{
              {"cc2-inside", {4, 4}, joinFiles({mapDataFile(2, kEolCR, 5, 4, records), mapDataFile(2, kEolCR, 2, 2)})},
              {"cc3-overhang", {2, 5, 1}, joinFiles({mapDataFile(3, kEolCRLF, 3, 3), mapDataFile(3, kEolCRLF, 4, 2)})},
              {"forms-differ", {3, 3}, joinFiles({mapDataFile(2, kEolCR, 3, 2), mapDataFile(3, kEolLF, 2, 3, records)})},
          };
        },
    .moreInputs = {"second"},
};

}  // namespace wendrake::fuzz
