// Cropping and converting a roof or bridge file, with the transparent pixels of CC3+ roofs filled
// from a companion background map: none (the dialog asking for one, before the output's name, is
// answered with a name of no file), "input.bgm", or "input.extbgm" with "input.intbgm". A written
// file must hold every image its directory names, and a file that stood under the output's name
// stays as it was when the input ended early.
#include "harness.h"
#include "roofs/roofconvertshrink.h"
#include "roofseeds.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

using roof::Entry;
using roof::Form;

namespace {
struct Box {
  int32_t x1, y1, x2, y2, images;
};

// A roof or bridge file of `boxes` written by our roof writer, its images packed behind the
// directory, every third pixel transparent.
std::string roofFile(Form form, bool bridge, const std::vector<Box>& boxes) {
  return writtenBy([&](BinaryStream& out) {
    const auto n = static_cast<int32_t>(boxes.size());
    roof::writeHeader(out, form, roof::tagOf(form, bridge), n, {0, 0});
    roof::ImagePlacement place(form, n);
    std::vector<Entry> entries;
    int64_t words = 0;
    for (const Box& b : boxes) {
      Entry e;
      e.imageCount = b.images;
      e.x1 = b.x1, e.y1 = b.y1, e.x2 = b.x2, e.y2 = b.y2;
      e.stride = static_cast<int32_t>(2 * e.width());
      e.setBoxPolygon();
      const int64_t bytes = e.imageBytes();
      e.offset1 = static_cast<int32_t>(place.take(bytes));
      if (bridge) e.offset2 = static_cast<int32_t>(entries.size() + 1);
      else if (b.images > 1) e.offset2 = static_cast<int32_t>(place.take(bytes));
      else e.offset2 = form == Form::CC2 ? e.offset1 : static_cast<int32_t>(place.next());
      words += bytes / 2 * (b.images > 1 ? 2 : 1);
      entries.push_back(e);
    }
    for (const Entry& e : entries) roof::writeEntry(out, form, e);
    for (int64_t i = 0; i < words; ++i) out.writeUInt16(i % 3 == 0 ? roof::kTransparentPixel : uint16_t(0x1234 + i));
  });
}

// Checks a written file against its own directory.
void checkWhole(const FileItem& output) {
  auto in = output.openForReading();
  if (!in) return;
  roof::Header head;
  if (roof::readTag(*in, head) == roof::TagKind::Unknown) finding("a written file has no roof or bridge tag");
  roof::readCountAndPair(*in, head);
  const int64_t length = in->length();
  if (head.count < 1 || roof::directoryEnd(head.form, head.count) > length)
    finding("a written file does not hold its directory");
  for (int32_t i = 0; i < head.count; ++i) {
    const Entry e = roof::readEntry(*in, head.form, head.bridge());
    const int64_t bytes = e.imageBytes();
    const bool second = !head.bridge() && e.imageCount > 1;
    for (int64_t offset : {int64_t{e.offset1}, second ? int64_t{e.offset2} : int64_t{e.offset1}}) {
      const int64_t start = roof::offsetBase(head.form, head.count) + offset;
      if (bytes > 0 && (start < roof::directoryEnd(head.form, head.count) || start + bytes > length))
        finding("a written file names an image it does not hold");
    }
  }
}
}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 7,
    .run =
        [](Run& run) {
          const std::string kind = run.choices.pick<const char*>({"ROOF", "BRDG", "rfm"});
          const int32_t outFormat = run.choices.pick({-1, 2, 3});
          const int32_t left = run.choices.pixelEdge();
          const int32_t right = run.choices.pixelEdge();
          const int32_t top = run.choices.pixelEdge();
          const int32_t bottom = run.choices.pixelEdge();
          const bool standing = run.choices.byte() % 2 == 1;
          if (standing) putStandingOutput(run);
          RoofConvertShrink(run.ctx, kind, -1, outFormat, left, right, top, bottom);
          if (standing && standingOutputKept(run)) return;
          checkWhole(run.output);
        },
    .seeds =
        [] {
          const std::vector<Box> boxes = {{2, 3, 9, 8, 2}, {20, 1, 26, 12, 1}, {5, 30, 40, 34, 2}};
          const std::string cc3 = roofFile(Form::CC3Plus, false, boxes);
          const std::string background = rasterFile(raster::Member::BackgroundMap, raster::Form::CC3Plus, 48, 40);
          const std::string cc2Background = rasterFile(raster::Member::BackgroundMap, raster::Form::CC2, 30, 36);
          const char open = static_cast<char>(200);
          return std::vector<Seed>{
              {"cc2-roof-crop", {0, 0, 4, 30, 2, 32}, roofFile(Form::CC2, false, boxes)},
              {"bridge-whole", {1, 0, open, open, open, open}, roofFile(Form::CC2, true, boxes)},
              {"cc3-to-cc2-no-background", {2, 1, open, open, open, open}, cc3},
              {"cc3-to-cc2-bgm", {2, 1, open, open, open, open}, joinFiles({cc3, background})},
              {"cc3-crop-ext-int", {0, 0, 6, 24, 4, 33}, joinFiles({cc3, "", background, cc2Background})},
              {"cc2-roof-cut-over-a-file", {0, 0, open, open, open, open, 1},
               roofFile(Form::CC2, false, boxes).substr(0, 120)},
          };
        },
    .moreInputs = {"input.bgm", "input.extbgm", "input.intbgm"},
};

}  // namespace wendrake::fuzz
