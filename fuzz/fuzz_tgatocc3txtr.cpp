// A 16-bit TGA to a later games' single picture. A picture is written exactly when the TGA is
// uncompressed true colour of depth 15 or 16 and holds every pixel its header names, and then holds
// those pixels top row first behind the member's header.
#include <array>

#include "cc2graphics/tgaimage.h"
#include "harness.h"
#include "latergraphics/cc3rastertga.h"
#include "tgachecks.h"

namespace wendrake::fuzz {

namespace {
// The picture a TGA must give: the member's header, then the TGA's pixels top row first. Nothing
// for a TGA that is refused, or whose pixel data starts at its end.
std::optional<std::string> expectedPicture(const std::string& tgaBytes, const std::string& tag) {
  const auto tga = readTga(tgaBytes);
  if (!tga || tga->offset >= int64_t(tgaBytes.size())) return std::nullopt;
  return writtenBy([&](BinaryStream& out) {
           out.setLittleEndian(true);
           out.write(tag);
           out.writeInt32(int32_t(uint32_t(tga->width * tga->height * 2)));
           out.writeInt32(int32_t(tga->width));
           out.writeInt32(int32_t(tga->height));
           if (tag == "txtf") out.write(std::string(8, '\0'));  // the input's name holds no values
         }) +
         tga->pixels;
}
}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 1,
    .run =
        [](Run& run) {
          const uint8_t choice = run.choices.byte() % 4;
          const std::string kind = std::array<const char*, 4>{"bgm", "mmm", "ovm", "txtf"}[choice];
          const std::string tag = kind == "bgm" ? "MAPI" : kind == "txtf" ? "txtf" : std::string(4, '\0');
          TGAtoCC3Txtr(run.ctx, tag, kind);

          const auto expected = expectedPicture(fileBytes(run.input), tag);
          if (bool(expected) != run.output.exists())
            finding(expected ? "no picture of a whole TGA" : "a picture of a refused TGA");
          if (expected && fileBytes(run.output) != *expected) finding("the picture is not the TGA's pixels");
        },
    .seeds =
        [] {
          auto tga = [](int64_t width, int64_t height, bool bottomToTop) {
            return writtenBy([&](BinaryStream& out) {
              tga::writeHeader(out, width, height, bottomToTop);
              writeWords(out, width * height, 0x1234);
            });
          };
          return std::vector<Seed>{{"top-left", {0}, tga(5, 3, false)}, {"bottom-left-texture", {3}, tga(2, 4, true)}};
        },
};

}  // namespace wendrake::fuzz
