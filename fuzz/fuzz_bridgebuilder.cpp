// The bridge builder: two TGA images (packed in the input, see tgasets.h) chosen as the window
// chooses them, then saved as a bridge file with the number of images and the positions taken from
// the choice bytes. A bridge file written must hold the header, one entry per image placing it at
// its position with its size, and exactly the images' pixels behind them.
#include <filesystem>
#include <fstream>

#include "cc2graphics/bridgebuilder.h"
#include "harness.h"
#include "tgasets.h"

namespace wendrake::fuzz {

namespace {

namespace fs = std::filesystem;

uint32_t be(const std::string& bytes, size_t at, size_t size) {
  uint32_t v = 0;
  for (size_t i = 0; i < size; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

void checkBridgeFile(const std::string& file, const BridgeState& state) {
  const int64_t count = state.NumberOfImages;
  int64_t pixels = 0;
  for (int64_t i = 0; i < count; ++i) pixels += int64_t{state.ImgWidth[size_t(i)]} * state.ImgHeight[size_t(i)] * 2;
  if (static_cast<int64_t>(file.size()) != 16 + 16 * count + pixels) finding("not the length of its images");
  if (file.substr(0, 4) != "BRDG" || be(file, 4, 4) != uint32_t(count)) finding("not a bridge file header");
  uint32_t offset = 0;
  for (size_t i = 0; i < size_t(count); ++i) {
    const size_t at = 16 + 16 * i;
    const auto low = [](int64_t v) { return static_cast<uint32_t>(v) & 0xFFFF; };
    if (be(file, at, 2) != low(state.ImgX0[i]) || be(file, at + 2, 2) != low(int64_t{state.ImgX0[i]} + state.ImgWidth[i]) ||
        be(file, at + 4, 2) != low(state.ImgY0[i]) || be(file, at + 6, 2) != low(int64_t{state.ImgY0[i]} + state.ImgHeight[i]) ||
        be(file, at + 8, 4) != offset || be(file, at + 12, 4) != i + 1)
      finding("an entry does not place its image");
    offset += static_cast<uint32_t>(state.ImgWidth[i] * state.ImgHeight[i] * 2);
  }
}

}  // namespace

const Target kTarget{
    .answers = {},
    .choiceBytes = 5,
    .run =
        [](Run& run) {
          ExtraFiles extra(run.input);
          const std::vector<PackedFile> images = unpack(fileBytes(run.input));
          BridgeState state;
          for (int32_t n = 0; n < 2; ++n) {
            const std::string path = extra.path("image" + std::to_string(n));
            std::ofstream(path, std::ios::binary) << (size_t(n) < images.size() ? images[size_t(n)].bytes : "");
            run.dialogs.answer(path);
            GetMyTARGAfile(run.ctx, state, n);
          }
          state.NumberOfImages = run.choices.pick({1, 2, 2, 0, 3});
          for (auto* position : {&state.ImgX0[0], &state.ImgY0[0], &state.ImgX0[1], &state.ImgY0[1]})
            *position = run.choices.pixelEdge() & 0x7FFFFFFF;
          run.dialogs.answer(run.output.absolutePath());
          SaveNewBridgeFile(run.ctx, state, [] {});
          if (run.output.exists()) checkBridgeFile(fileBytes(run.output), state);
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"one-image", {0, 100, 50, 0, 0}, pack({{0, tgaSeed(64, 32, false)}})},
              {"two-images", {1, 0, 0, 7, 9}, pack({{0, tgaSeed(10, 20, true)}, {0, tgaSeed(30, 5, false)}})},
              {"far-position", "\2\xFA\xFA\xFA\xFA", pack({{0, tgaSeed(3, 3, true)}, {0, tgaSeed(2, 1, false)}})},
          };
        },
};

}  // namespace wendrake::fuzz
