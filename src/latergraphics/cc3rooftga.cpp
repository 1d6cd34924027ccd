#include "latergraphics/cc3rooftga.h"

#include <vector>

#include "cc2graphics/tgaimage.h"
#include "latergraphics/tgaset.h"
#include "roofs/rooffile.h"

namespace wendrake {

namespace {
using roof::Form;

constexpr int32_t kMaxEntries = 1500;
}  // namespace

void CC3RoofsToTGA(EngineContext& ctx, bool bottomToTop, const std::string& ext) {
  auto source = tgaset::open(ctx, "Select a CC3/CC5 *." + ext + " file for Input",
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

  // An image is stride / 2 words wide and y2 - y1 rows high; x1 and x2 play no part.
  std::vector<tgaset::Image> images;
  for (int32_t i = 0; i < head.count; ++i) {
    const roof::Entry e = roof::readEntry(*in, Form::CC3Plus, false);
    if (e.imageCount <= 0) continue;
    const int64_t width = e.stride / 2;
    images.push_back({i, tgaset::numberedName("Ext", i), width, e.height(), e.offset1});
    if (e.imageCount >= 2) images.push_back({i, tgaset::numberedName("Int", i), width, e.height(), e.offset2});
  }
  tgaset::write(ctx, *source, images, head.count, bottomToTop);
}

}  // namespace wendrake
