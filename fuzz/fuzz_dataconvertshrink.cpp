// Converting and cropping a map data file ("Shrink..." of the map window).
#include "common/lineutils.h"
#include "harness.h"
#include "mapdata/dataconvertshrink.h"
#include "mapdata/tilelinetranslation.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

const Target kTarget{
    // The engine takes its input from the window's last file check, and asks only for the output.
    .answers = {Answer::Output},
    .choiceBytes = 6,
    .run =
        [](Run& run) {
          MapWindowState state;
          state.ValidFileSelected = true;
          state.InputFileName = run.input.absolutePath();
          const uint8_t options = run.choices.byte();
          if (options & 1) {
            state.UseTranslation = 2;
            auto& rows = run.ctx.lists[kTranslationListBox].rows;
            rows = {{"Wall", "7", "2"}, {"Tree", "8", "-1"}, {"", "1.5", "3"}, {"", "x", "-2"}, {"", "1e9", "0"}};
          }
          const int32_t outFormat = run.choices.pick({-1, 2, 3});
          const int32_t left = run.choices.tileEdge(false);
          const int32_t right = run.choices.tileEdge(true);
          const int32_t top = run.choices.tileEdge(false);
          const int32_t bottom = run.choices.tileEdge(true);
          auto engine = [&] { DataConvertShrink(run.ctx, state, -1, outFormat, left, right, top, bottom); };
          if (options & 2)
            runOverStandingOutput(run, engine);
          else
            engine();
        },
    .seeds =
        [] {
          // The last record is longer than a line is kept: the fuzzer's inputs may grow to its size.
          const std::vector<std::string> records = {"0\t1\t2", "5\t3", "#", "x", "4\t" + std::string(5000, '9')};
          return std::vector<Seed>{
              {"cc2-whole", {0, 0, (char)255, (char)255, (char)255, (char)255}, mapDataFile(2, kEolCR, 4, 3)},
              {"cc2-to-cc3-crop", {3, 2, 1, 2, 0, 1}, mapDataFile(2, kEolCR, 4, 3, records)},
              {"cc3-to-cc2-crop", {1, 1, 0, 1, 1, 2}, mapDataFile(3, kEolCRLF, 3, 4, records)},
              {"unix-whole", {0, 0, (char)255, (char)255, (char)255, (char)255}, mapDataFile(3, kEolLF, 2, 2)},
              // Row 2 of a head naming 4 x 1 tiles over 6 tile lines, over a file that stood there.
              {"past-the-head-over-a-file", {2, 0, 0, 1, 1, 1},
               "41\r4 X Max\r1 Y Max\r&\r0\ta\t1\r1\tb\t1\r2\tc\t1\r3\td\t1\r4\te\t1\r5\tf\t1\r#\r"},
              // Tile 0 numbered twice and tile 3 missing, the whole map, over a file that stood there.
              {"a-tile-twice-over-a-file", {2, 0, (char)255, (char)255, (char)255, (char)255},
               "41\r2 X Max\r2 Y Max\r&\r0\ta\t1\r0\tb\t1\r1\tc\t1\r2\td\t1\r#\r"},
          };
        },
};

}  // namespace wendrake::fuzz
