#include "latergraphics/cc3rastertga.h"

#include <array>

#include "cc2graphics/rastertga.h"
#include "cc2graphics/tgaimage.h"
#include "common/enginesteps.h"
#include "common/utilities.h"
#include "mapimages/rasterimage.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {
using raster::Form;
using raster::Member;

const std::string kTextureKind = "txtf";

// The member a kind names: it decides how the file is read and the kind of a new file.
Member memberOfKind(const std::string& kind) {
  if (kind == "bgm") return Member::BackgroundMap;
  if (kind == "mmm") return Member::MiniMap;
  if (kind == "ovm") return Member::OverviewMap;
  return Member::Texture;
}

// The member whose header a tag begins (mini and overview maps share theirs).
Member memberOfTag(const std::string& tag, const std::string& kind) {
  if (tag == raster::kBackgroundMapTag) return Member::BackgroundMap;
  if (tag == raster::kZeroTag) return Member::OverviewMap;
  if (tag == raster::kTextureTag) return Member::Texture;
  return memberOfKind(kind);
}

// The name of a texture's TGA: the texture's own name, then its two values.
std::string textureTgaName(const std::string& textureName, const std::array<int32_t, 2>& values) {
  return textureName + "." + decimal(values[0]) + "." + decimal(values[1]) + ".tga";
}

struct TextureTgaName {
  std::string stem;
  std::array<int32_t, 2> values{};
};

// Reads a texture TGA name back: the part before the first dot is the texture's name, the numbers
// between the first and second and between the second and third dot its values (0 where a dot is
// missing). Each test stands alone, so "12wall.tga" keeps its stem and gives no values.
void readTextureTgaName(const std::string& name, TextureTgaName& result) {
  const size_t d1 = name.find('.');
  const size_t d2 = d1 == std::string::npos ? std::string::npos : name.find('.', d1 + 1);
  const size_t d3 = d2 == std::string::npos ? std::string::npos : name.find('.', d2 + 1);
  if (d2 != std::string::npos) result.values[0] = leadingInt32(name.substr(d1 + 1, d2 - d1 - 1));
  if (d3 != std::string::npos) result.values[1] = leadingInt32(name.substr(d2 + 1, d3 - d2 - 1));
  if (d1 != std::string::npos && d1 > 0) result.stem = name.substr(0, d1);
}
}  // namespace

void CC3TxtrToTGA(EngineContext& ctx, const std::string& tag, bool bottomToTop, const std::string& kind) {
  const bool texture = kind == kTextureKind;
  const std::string title = texture ? "Select a CC3 " + kind + " file for Input (out of Guns.zfx, Wreck.zfx, FT.zfx)"
                                    : "Select a CC3/CC4/CC5/RtB *." + kind + " file for Input";
  const Member member = memberOfKind(kind);
  // Read before the output is asked for: a texture's suggested name holds its two values.
  auto picture = rastertga::openPicture(ctx, title, tag, member, Form::CC3Plus);
  if (!picture) return;
  const std::string name = picture->file.name();
  const raster::Header& header = picture->header;
  auto output =
      rastertga::chooseOutput(ctx, picture->file, texture ? textureTgaName(name, header.textureValues) : name + ".tga");
  if (!output) return;
  auto out = createOutput(ctx, *output, tga::kFileKind);
  if (!out) return;
  tga::writeHeader(*out, header.width, header.height, bottomToTop);
  if (!rastertga::copyAndFinish(ctx, *picture->in, raster::pixelOffset(member, Form::CC3Plus), header.width,
                                header.height, bottomToTop, *out, picture->file))
    return;
  // Only a texture of no pixels gets this far without its values; the name carries them as 0.
  if (const int64_t missing = raster::kTextureHeaderSize - picture->in->length(); texture && missing > 0)
    ctx.message(endedEarlySentence(picture->file.absolutePath(),
                                   "the last " + decimal(missing) + " bytes of its two texture values, read as 0"));
}

void TGAtoCC3Txtr(EngineContext& ctx, const std::string& tag, const std::string& kind) {
  const bool texture = tag == raster::kTextureTag;
  const std::string prompt = texture ? "select a file for conversion from TARGA graphics to CC3-" + kind
                                     : "select a file for conversion from TARGA graphics to CC3/CC4/CC5/RtB *." + kind;
  auto image = rastertga::openTga(ctx, prompt);
  if (!image) return;
  const std::string name = image->file.name();
  TextureTgaName fromName{"new " + kind, {}};
  if (texture && name.size() >= 5) readTextureTgaName(name, fromName);
  auto output = rastertga::chooseOutput(ctx, image->file, fromName.stem);
  if (!output) return;

  const tga::Header& header = image->header;
  auto out = createOutput(ctx, *output, "special/" + upperCase(kind));
  if (!out) return;
  raster::writeHeader(*out, memberOfTag(tag, kind), Form::CC3Plus, header.width, header.height, fromName.values);
  rastertga::copyAndFinish(ctx, *image->in, header.pixelOffset, header.width, header.height, !header.topLeft(), *out,
                           image->file);
}

}  // namespace wendrake
