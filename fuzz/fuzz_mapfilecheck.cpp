// The map window's check of a map data file's head.
#include "common/lineutils.h"
#include "harness.h"
#include "mapdata/mapfilecheck.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

const Target kTarget{
    .answers = {},
    .choiceBytes = 0,
    .run = [](Run& run) { CheckMapDataFile(run.input); },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"cc2", {}, mapDataFile(2, kEolCR, 3, 2)},
              {"cc3", {}, mapDataFile(3, kEolCRLF, 2, 3)},
              {"unix", {}, mapDataFile(2, kEolLF, 1, 1)},
              {"no-header", {}, "Map\r7 X Max\r5 Y Max\r"},
              {"large", {}, "10\r\nextra\r\n4800 X Max\r\n4801 Y Max\r\n"},
              // Longer than a line is kept: the fuzzer's inputs may grow to this size.
              {"long-line", {}, "41" + std::string(5000, ' ') + "\r7 X Max\r5 Y Max\r"},
          };
        },
};

}  // namespace wendrake::fuzz
