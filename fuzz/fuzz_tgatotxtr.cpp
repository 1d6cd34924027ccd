// A 16-bit TGA converted to a CC2 texture, background, overview or mini map. An output must be the
// header of the member and size and exactly the TGA's pixels, big-endian, top row first.
#include "cc2graphics/rastertga.h"
#include "cc2graphics/tgaimage.h"
#include "harness.h"
#include "pictures.h"

namespace wendrake::fuzz {

using raster::Form;
using raster::Member;

namespace {
// A TGA by our writer, with `extra` bytes of image id (and the header's id length) when not empty.
std::string tgaFile(int32_t width, int32_t height, bool bottomToTop, const std::string& id = "") {
  std::string bytes = writtenBy([&](BinaryStream& out) {
    tga::writeHeader(out, width, height, bottomToTop);
    for (int64_t i = 0; i < int64_t{width} * height; ++i) out.writeUInt16(static_cast<uint16_t>(i * 0x0B0D + 7));
  });
  bytes[tga::kIdLengthOffset] = static_cast<char>(id.size());
  bytes.insert(tga::kHeaderSize, id);
  return bytes;
}
}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 1,
    .run =
        [](Run& run) {
          const std::string tag = run.choices.pick<std::string>({raster::kTextureTag, raster::kBackgroundMapTag,
                                                                  raster::kZeroTag});
          TGAToTxtr(run.ctx, tag, "Txtr");

          const std::string in = fileBytes(run.input);
          tga::Header h;
          {
            auto stream = run.input.openForReading();
            h = tga::readHeader(*stream);
          }
          const auto length = static_cast<int64_t>(in.size());
          const bool accepted = h.accepted() && h.pixelOffset < length && h.pixelsPresent(length);
          expectOutputFor(run, accepted);
          if (!accepted) return;
          const Member member = tag == raster::kTextureTag        ? Member::Texture
                                : tag == raster::kBackgroundMapTag ? Member::BackgroundMap
                                : h.width <= 172                   ? Member::MiniMap
                                                                   : Member::OverviewMap;
          const std::string expected = headerBytes(member, Form::CC2, h.width, h.height) +
                                       swappedRows(in, h.pixelOffset, h.width, h.height, !h.topLeft());
          if (fileBytes(run.output) != expected) finding("the picture is not the TGA's pixels");
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"texture-top-down", {0}, tgaFile(8, 8, false)},
              {"bgm-bottom-up", {1}, tgaFile(7, 3, true)},
              {"minimap-with-id", {2}, tgaFile(4, 5, false, "made by us")},
          };
        },
};

}  // namespace wendrake::fuzz
