// Cropping a line-of-sight file. The file has no header: the map size and the kept rectangle come
// from the choices. An output holds at most the bytes the crop expects, exactly those when the input
// holds every record and the kept tiles lie in the grid, and ends in our trailer.
#include "common/enginesteps.h"
#include "harness.h"
#include "mapimages/losfile.h"
#include "mapimages/losshrink.h"

namespace wendrake::fuzz {

namespace {
// A map side in pixels as the map window passes it: whole elevation tiles, now and then none, an
// odd value or the largest map.
int32_t side(Choices& c) {
  const uint8_t b = c.byte();
  if (b < 230) return (b % 48) * 40;
  return c.pick<int32_t>({0, -40, 4800 * 40, 100, 181});
}

// Records for a grid of `tiles` deployment tiles: four per tile, bits that differ from record to
// record.
std::string losFile(int64_t tiles) {
  std::string bytes;
  const int64_t length = los::recordLength(tiles);
  for (int64_t i = 0; i < 4 * tiles * length; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
  return bytes;
}
}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 6,
    .run =
        [](Run& run) {
          const int32_t width = side(run.choices);
          const int32_t height = side(run.choices);
          const int32_t left = run.choices.tileEdge(false);
          const int32_t right = run.choices.tileEdge(true);
          const int32_t top = run.choices.tileEdge(false);
          const int32_t bottom = run.choices.tileEdge(true);
          LOSShrink(run.ctx, width, height, left, right, top, bottom);

          // A run stopped by its zero budget gives its output up.
          const auto& messages = run.dialogs.messages;
          if (!messages.empty() && messages.back() == zeroBudgetMessage(run.input)) {
            if (run.output.exists()) finding("a run stopped by its zero budget left an output");
            return;
          }
          const std::string out = fileBytes(run.output);
          if (!out.ends_with(los::kTrailer)) finding("the output does not end in the trailer");
          const los::Crop crop = los::cropFor(width, height, left, right, top, bottom);
          const auto body = static_cast<unsigned __int128>(out.size() - los::kTrailer.size());
          const int64_t inputBytes = static_cast<int64_t>(fileBytes(run.input).size());
          if (body > crop.expectedBytes()) finding("the output holds more than the crop expects");
          const bool insideGrid = crop.firstColumn >= 0 && crop.lastColumn < crop.columns && crop.firstRow >= 0 &&
                                  crop.lastRow < crop.rows;
          const bool wholeInput = static_cast<unsigned __int128>(inputBytes) >=
                                  static_cast<unsigned __int128>(crop.tiles()) * los::kRecordsPerTile *
                                      static_cast<uint64_t>(crop.recordLength());
          if (insideGrid && wholeInput && body != crop.expectedBytes())
            finding("a whole input gives an output of another size than the crop expects");
        },
    .seeds =
        [] {
          // 9 x 6 elevation tiles: 3 x 2 deployment tiles; 30 x 27: 10 x 9 tiles, records of 12 bytes.
          const char whole = static_cast<char>(200);
          return std::vector<Seed>{
              {"whole", {9, 6, whole, whole, whole, whole}, losFile(6)},
              {"crop", {30, 27, 3, 5, 0, 8}, losFile(90)},
              {"past-grid", {9, 6, 3, 11, 3, 7}, losFile(6)},
              {"short", {30, 27, 0, 2, 3, 3}, losFile(90).substr(0, 500)},
          };
        },
};

}  // namespace wendrake::fuzz
