#include "latergraphics/cc3rooftga.h"

#include <vector>

#include "cc2graphics/tgaimage.h"
#include "cc2graphics/tgasteps.h"
#include "latergraphics/tgaset.h"
#include "roofs/rooffile.h"

namespace wendrake {

namespace {
using roof::Form;

constexpr int32_t kMaxEntries = 1500;

// The bytes of its directory entry an entry's images need: the image count alone when it has
// none, up to the exterior offset for one image, the whole entry for two. An entry whose file ends
// before them yields degraded images; an entry without images needs nothing more than its count.
int64_t neededEntryBytes(const roof::Entry& e) {
  if (e.imageCount >= 2) return roof::kCC3InteriorOffsetOffset + 4;
  if (e.imageCount == 1) return roof::kCC3ExteriorOffsetOffset + 4;
  return roof::kCC3ImageCountOffset + 4;
}
}  // namespace

void CC3RoofsToTGA(EngineContext& ctx, bool bottomToTop, const std::string& ext) {
  auto source = tgaset::openInput(ctx, "Select a CC3/CC5 *." + ext + " file for Input",
                                  "select a roof-file to be splitted into TARGA graphics files.");
  if (!source) return;
  BinaryStream* in = source->in.get();

  roof::Header head;
  if (roof::readTag(*in, head) != roof::TagKind::CC3Roof) ctx.message(tga::tagWarning(head.tag));
  // Whatever the tag, the file is read as the later games write it.
  roof::setByteOrder(*in, Form::CC3Plus);
  // The count and both header values must begin inside the file.
  if (in->length() <= roof::kHeaderPairOffset + 4) {
    ctx.message(tga::kEndInHeader);
    return;
  }
  roof::readCountAndPair(*in, head);
  if (head.count <= 0) {
    ctx.message("empty roof file.");
    return;
  }
  if (head.count > kMaxEntries) {
    ctx.message(tgaset::tooManyEntriesMessage(kMaxEntries));
    return;
  }

  // An image is stride / 2 words wide and y2 - y1 rows high; x1 and x2 play no part. Values past
  // the end of the file read as 0, so an entry whose count lies past it has no image.
  std::vector<tgaset::Image> images;
  int32_t firstCut = head.count;
  for (int32_t i = 0; i < head.count; ++i) {
    const roof::Entry e = roof::readEntry(*in, Form::CC3Plus, false);
    const bool cut = roof::directoryEnd(Form::CC3Plus, i) + neededEntryBytes(e) > in->length();
    if (cut && firstCut == head.count) firstCut = i;
    if (e.imageCount <= 0) continue;
    const int64_t width = e.stride / 2;
    images.push_back({i, tgaset::numberedName("Ext", i), width, e.height(), e.offset1, cut});
    if (e.imageCount >= 2) images.push_back({i, tgaset::numberedName("Int", i), width, e.height(), e.offset2, cut});
  }

  if (!tgaset::chooseFolder(ctx, *source, images)) return;
  const auto cut = tgaset::write(ctx, *source, images, head.count, bottomToTop);
  if (cut && firstCut < head.count)
    ctx.message(tgasteps::cutReport(source->file, tgasteps::missingEntriesText(firstCut, head.count - 1), *cut));
}

}  // namespace wendrake
