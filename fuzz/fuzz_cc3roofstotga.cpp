// A later games' roof file split into a TGA set. The set must be exactly the file's images, each
// stride / 2 words wide and y2 - y1 rows high from its offset, or nothing when one of them does not
// fit a TGA or lies outside the file.
#include <algorithm>

#include "harness.h"
#include "latergraphics/cc3rooftga.h"
#include "tgachecks.h"

namespace wendrake::fuzz {

namespace {
// A roof file of `heights.size()` entries, with images of 3 words a row, the image counts cycling
// through 2, 1, 0.
std::string roofFile(const std::vector<int32_t>& heights) {
  return writtenBy([&](BinaryStream& out) {
    out.setLittleEndian(true);
    out.write(std::string("\xE0\x02\xF0\x01", 4));
    out.writeInt32(int32_t(heights.size()));
    out.writeInt32(0);
    out.writeInt32(0);
    int32_t at = 16 + 132 * int32_t(heights.size());
    for (size_t i = 0; i < heights.size(); ++i) {
      out.writeInt32(int32_t(2 - i % 3));
      for (int v = 0; v < 25; ++v) out.writeInt32(v);
      for (int32_t v : {6, 10, 20, 13, 20 + heights[i], at, at + 6 * heights[i]}) out.writeInt32(v);
      at += 12 * heights[i];
    }
    for (int32_t h : heights) writeWords(out, 6 * h, 0x7FFF);
  });
}

// Whether the file ends inside an entry before the values its images need: its image count, up
// to the exterior offset for one image, the whole entry for two.
bool directoryCut(const std::string& in) {
  const int64_t count = le32At(in, 4);
  for (int64_t i = 0; i < count; ++i) {
    const int64_t e = 16 + 132 * i;
    const int64_t imageCount = le32At(in, size_t(e));
    const int64_t needed = imageCount >= 2 ? 132 : imageCount == 1 ? 128 : 4;
    if (e + needed > int64_t(in.size())) return true;
  }
  return false;
}

std::vector<SetImage> imagesOf(const std::string& in) {
  std::vector<SetImage> images;
  const int64_t count = le32At(in, 4);
  if (in.size() <= 12 || count < 1 || count > 1500) return images;
  for (int64_t i = 0; i < count; ++i) {
    const size_t e = size_t(16 + 132 * i);
    const int64_t imageCount = le32At(in, e);
    const int64_t width = le32At(in, e + 104) / 2;
    const int64_t height = le32At(in, e + 120) - le32At(in, e + 112);
    if (imageCount >= 1) images.push_back({numberedName("Ext", i), width, height, le32At(in, e + 124)});
    if (imageCount >= 2) images.push_back({numberedName("Int", i), width, height, le32At(in, e + 128)});
  }
  return images;
}
}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 1,
    .run =
        [](Run& run) {
          checkExtraction(run, [&](bool bottomToTop) { CC3RoofsToTGA(run.ctx, bottomToTop, "rfm"); }, imagesOf);
          // A file that ends inside the directory entries its images need is never met in silence.
          const std::string in = fileBytes(run.input);
          const auto& said = run.dialogs.messages;
          const bool told = std::any_of(said.begin(), said.end(),
                                        [](const std::string& m) { return m.find("ends early") != std::string::npos; });
          if (!expectedSet(in, imagesOf(in), false).empty() && directoryCut(in) != told)
            finding("a cut directory was not said, or said wrongly");
        },
    .seeds =
        [] {
          return std::vector<Seed>{{"three-roofs", {0}, roofFile({2, 3, 1})}, {"bottom-up", {1}, roofFile({4})}};
        },
};

}  // namespace wendrake::fuzz
