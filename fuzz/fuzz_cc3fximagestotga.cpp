// A fixed-table image archive (CCImages.fx) split into a TGA set: Img0000.tga on, each image from its
// own slots, or nothing when one image does not fit a TGA or lies outside the file.
#include "harness.h"
#include "latergraphics/archivetga.h"
#include "latergraphics/fixedtablearchive.h"
#include "tgachecks.h"

namespace wendrake::fuzz {

namespace {
std::string archive(const std::vector<int32_t>& sides) {
  return writtenBy([&](BinaryStream& out) {
    std::vector<fixedtable::Image> images;
    for (int32_t side : sides) images.push_back({0, side, side + 1});
    fixedtable::place(images);
    fixedtable::writeHeader(out, images);
    for (const auto& image : images) writeWords(out, image.bytes() / 2, 0x1234);
  });
}

std::vector<SetImage> imagesOf(const std::string& in) {
  std::vector<SetImage> images;
  const int64_t count = le32At(in, 0);
  if (in.empty() || count < 1 || count > 100) return images;
  for (int64_t s = 0; s < count; ++s) {
    const auto slot = [&](int64_t table) { return le32At(in, size_t(4 + 400 * table + 4 * s)); };
    images.push_back({numberedName("Img", s), slot(1), slot(2), slot(0)});
  }
  return images;
}
}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 1,
    .run =
        [](Run& run) {
          checkExtraction(run, [&](bool bottomToTop) { CC3fxImagesToTGA(run.ctx, bottomToTop, "fx"); }, imagesOf);
        },
    .seeds = [] { return std::vector<Seed>{{"three", {0}, archive({1, 3, 2})}, {"bottom-up", {1}, archive({4, 0})}}; },
};

}  // namespace wendrake::fuzz
