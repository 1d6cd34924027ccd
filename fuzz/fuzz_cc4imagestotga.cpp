// A picture image archive (CCImages.pix) split into a TGA set: each entry as its stored name +
// ".tga" (Img + its number without one), only names that stay inside the folder, the last entry of
// each name; or nothing when one image does not fit a TGA or lies outside the file.
#include "harness.h"
#include "latergraphics/archivetga.h"
#include "latergraphics/picturearchive.h"
#include "tgachecks.h"

namespace wendrake::fuzz {

namespace {
std::string archive(const std::vector<std::string>& names) {
  return writtenBy([&](BinaryStream& out) {
    std::vector<pics::Entry> entries;
    for (size_t i = 0; i < names.size(); ++i) entries.push_back({names[i], int32_t(i + 1), 2, 0, 0});
    pics::place(entries);
    pics::writeHeader(out, entries);
    for (const auto& e : entries) writeWords(out, e.bytes() / 2, 0x4321);
  });
}

std::vector<SetImage> imagesOf(const std::string& in) {
  std::vector<SetImage> images;
  const int64_t count = le32At(in, 8);
  if (in.size() <= 8 || count < 1 || count > 1500) return images;
  for (int64_t i = 0; i < count; ++i) {
    const size_t e = size_t(12 + 48 * i);
    std::string name;
    for (size_t k = e; k < e + 32 && k < in.size(); ++k)
      if (in[k] != '\0') name += in[k];
    images.push_back({name.empty() ? numberedName("Img", i) : pics::fileNameText(name) + ".tga", le32At(in, e + 32),
                      le32At(in, e + 36), le32At(in, e + 44)});
  }
  return images;
}
}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 1,
    .run =
        [](Run& run) {
          checkExtraction(run, [&](bool bottomToTop) { CC4ImagesToTGA(run.ctx, bottomToTop, "pix"); }, imagesOf);
        },
    .seeds =
        [] {
          return std::vector<Seed>{{"named", {0}, archive({"Tree", "", "caf\xE9", "Tree"})},
                                   {"unsafe-names", {1}, archive({"a/b", "..", "._x", "ok"})}};
        },
};

}  // namespace wendrake::fuzz
