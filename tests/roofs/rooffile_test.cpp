#include "roofs/rooffile.h"

#include <gtest/gtest.h>

#include "support/rooffiles.h"

namespace wendrake {
namespace {

using namespace test;
using roof::Entry;
using roof::Form;

std::unique_ptr<BinaryStream> openBytes(TempDir& dir, const std::string& bytes) {
  writeFile(dir.file("f"), bytes);
  return BinaryStream::openForReading(dir.file("f"));
}

TEST(RoofFile, ReadsTheBoxOfBothFormsIntoOneShape) {
  // The box (100, 140, 40, 60): stored x1, x2, y1, y2 in the CC2 form, x1, y1, x2, y2 in the CC3+ form.
  TempDir dir;
  TestRoof r = roofAt(100, 140, 40, 60, 1);
  struct Case {
    const char* what;
    std::string file;
    Form form;
    bool bridge;
    int32_t imageCount;
  };
  const Case cases[] = {
      {"CC2 roof", cc2RoofFile("ROOF", {r}), Form::CC2, false, 2},
      {"CC2 bridge", cc2RoofFile("BRDG", {r}), Form::CC2, true, 1},
      {"CC3+ roof", cc3RoofFile({r}), Form::CC3Plus, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto in = openBytes(dir, c.file);
    roof::Header head;
    ASSERT_NE(roof::readTag(*in, head), roof::TagKind::Unknown);
    EXPECT_EQ(head.form, c.form);
    EXPECT_EQ(head.bridge(), c.bridge);
    roof::readCountAndPair(*in, head);
    ASSERT_EQ(head.count, 1);
    Entry e = roof::readEntry(*in, head.form, head.bridge());
    EXPECT_EQ((std::array{e.x1, e.x2, e.y1, e.y2}), (std::array{100, 140, 40, 60}));
    EXPECT_EQ(e.imageCount, c.imageCount);
    EXPECT_EQ(e.width(), 40);
    EXPECT_EQ(e.height(), 20);
    EXPECT_EQ(e.imageBytes(), 1600);
    EXPECT_EQ(e.stride, 80);
    EXPECT_EQ(e.vertexCount, 4);
    EXPECT_EQ(e.vertices[2], (roof::Vertex{140, 60}));
    EXPECT_EQ(e.vertices[4], (roof::Vertex{roof::kUnusedVertex, roof::kUnusedVertex}));
    EXPECT_EQ(in->position(), roof::directoryEnd(head.form, 1));
  }
}

TEST(RoofFile, ImagesAreFoundFromTheirOffsets) {
  // In a CC2 file of 3 entries the image area begins at byte 64 and an offset of 0 means byte 64;
  // CC3+ offsets count from the start of the file.
  EXPECT_EQ(roof::offsetBase(Form::CC2, 3), 64);
  EXPECT_EQ(roof::offsetBase(Form::CC3Plus, 3), 0);
  EXPECT_EQ(roof::rowPosition(Form::CC2, 3, 0, 80, 2), 64 + 160);
  EXPECT_EQ(roof::rowPosition(Form::CC3Plus, 3, 412, 100, 2), 612);
  EXPECT_EQ(roof::directoryEnd(Form::CC3Plus, 3), 412);

  TempDir dir;
  TestRoof a = roofAt(0, 3, 0, 2, 1), b = roofAt(5, 7, 1, 4, 2);
  const std::string file = cc2RoofFile("ROOF", {a, b});
  auto in = openBytes(dir, file);
  roof::Header head;
  roof::readTag(*in, head);
  roof::readCountAndPair(*in, head);
  roof::readEntry(*in, head.form, false);
  Entry second = roof::readEntry(*in, head.form, false);
  // The interior image of the second roof, row 1.
  in->setPosition(roof::rowPosition(head.form, head.count, second.offset2, second.stride, 1));
  EXPECT_EQ(in->readUInt16(), b.interior[2]);
}

TEST(RoofFile, WritesBothFormsByteForByte) {
  TestRoof r = roofAt(10, 13, 20, 22, 3);
  r.polygon = {{10, 20}, {13, 21}, {11, 22}};
  for (Form form : {Form::CC2, Form::CC3Plus}) {
    SCOPED_TRACE(form == Form::CC2 ? "CC2" : "CC3+");
    TempDir dir;
    auto out = OutputFile::create(dir.file("o"), "", "");
    roof::writeHeader(*out, form, roof::tagOf(form, false), 1, {7, -8});
    Entry e;
    e.imageCount = 2;
    e.x1 = r.x1, e.x2 = r.x2, e.y1 = r.y1, e.y2 = r.y2;
    e.stride = 6;
    e.vertexCount = 3;
    for (size_t j = 0; j < 3; ++j) e.vertices[j] = {r.polygon[j].first, r.polygon[j].second};
    e.markUnusedSlots();
    roof::ImagePlacement place(form, 1);
    e.offset1 = int32_t(place.take(e.imageBytes()));
    e.offset2 = int32_t(place.take(e.imageBytes()));
    roof::writeEntry(*out, form, e);
    ASSERT_TRUE(out->replace().outcome == OutputOutcome::Written);
    // The builder of the tests lays the same file out on its own.
    std::string expected = form == Form::CC2 ? cc2RoofFile("ROOF", {r}, 7, -8) : cc3RoofFile({r}, 7, -8);
    EXPECT_EQ(readFile(dir.file("o")), expected.substr(0, size_t(roof::directoryEnd(form, 1))));

    auto in = BinaryStream::openForReading(dir.file("o"));
    roof::Header head;
    roof::readTag(*in, head);
    roof::readCountAndPair(*in, head);
    EXPECT_EQ(head.pair, (std::array<int32_t, 2>{7, -8}));
    Entry back = roof::readEntry(*in, form, false);
    // A CC2 entry comes back with its box as its polygon and a packed stride.
    if (form == Form::CC2) e.setBoxPolygon();
    EXPECT_EQ(back, e);
  }
}

TEST(RoofFile, CC2BoxFieldsAreTheLow16Bits) {
  TempDir dir;
  auto out = OutputFile::create(dir.file("o"), "", "");
  Entry e;
  e.x1 = 70000;  // 0x11170
  e.x2 = -2;
  roof::writeEntry(*out, Form::CC2, e);
  ASSERT_TRUE(out->replace().outcome == OutputOutcome::Written);
  EXPECT_EQ(readFile(dir.file("o")).substr(0, 4), std::string("\x11\x70\xFF\xFE", 4));
}

TEST(RoofFile, HeaderOfAShortFileReadsMissingValuesAsZero) {
  TempDir dir;
  auto in = openBytes(dir, "ROOF" + be32(3) + be32(9));
  roof::Header head;
  EXPECT_EQ(roof::readTag(*in, head), roof::TagKind::Roof);
  roof::readCountAndPair(*in, head);
  EXPECT_EQ(head.count, 3);
  EXPECT_EQ(head.pair, (std::array<int32_t, 2>{9, 0}));
  in = openBytes(dir, "roof" + be32(3));
  EXPECT_EQ(roof::readTag(*in, head), roof::TagKind::Unknown);
}

TEST(RoofFile, UnusedSlotsFromTheVertexCountOn) {
  Entry e;
  e.vertexCount = 3;  // slots 3 to 11 hold zeros as stored
  e.markUnusedSlots();
  EXPECT_EQ(e.vertices[2], (roof::Vertex{0, 0}));
  EXPECT_EQ(e.vertices[3], (roof::Vertex{roof::kUnusedVertex, roof::kUnusedVertex}));
  e.vertexCount = 13;  // more than the slots: all hold what was read
  e.vertices[11] = {5, 6};
  e.markUnusedSlots();
  EXPECT_EQ(e.vertices[11], (roof::Vertex{5, 6}));
}

TEST(RoofFile, ImageBytesAndPlacement) {
  EXPECT_EQ(roof::imageBytes(20, 40), 1600);
  // A box with no width or height has no image, also when both are negative.
  EXPECT_EQ(roof::imageBytes(0, 40), 0);
  EXPECT_EQ(roof::imageBytes(-3, -4), 0);
  // A box whose Int32 sides span all their range names more bytes than an Int64 counts.
  const int64_t widest = int64_t{INT32_MAX} - INT32_MIN;
  EXPECT_EQ(roof::imageBytes(widest, widest), INT64_MAX);
  EXPECT_EQ(roof::imageBytes(int64_t{1} << 31, int64_t{1} << 31), INT64_MAX);
  roof::ImagePlacement cc3(Form::CC3Plus, 3);
  EXPECT_EQ(cc3.take(800), 412);
  EXPECT_EQ(cc3.next(), 1212);
  roof::ImagePlacement cc2(Form::CC2, 3);
  EXPECT_EQ(cc2.take(300), 0);
  EXPECT_TRUE(cc2.fitsOffsets());
  cc2.take(int64_t{1} << 31);
  EXPECT_FALSE(cc2.fitsOffsets());
}

TEST(RoofFile, FormsTagsAndFileKinds) {
  EXPECT_EQ(roof::tagOf(Form::CC2, false), "ROOF");
  EXPECT_EQ(roof::tagOf(Form::CC2, true), "BRDG");
  EXPECT_EQ(roof::tagOf(Form::CC3Plus, true), std::string("\xE0\x02\xF0\x01", 4));
  EXPECT_STREQ(roof::fileKindOf(Form::CC2, false), "special/CC2RFM");
  EXPECT_STREQ(roof::fileKindOf(Form::CC2, true), "special/CC2BRDG");
  EXPECT_STREQ(roof::fileKindOf(Form::CC3Plus, true), "special/RFM");
}

TEST(RoofFile, SuggestedNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Roof001", "Roof001-6x8"}, {"map.rfm", "map-6x8.rfm"}, {"map.RfM", "map-6x8.rfm"},
      {"x.rfm", "x-6x8.rfm"},     {".rfm", ".rfm-6x8"},       {"map.bgm", "map.bgm-6x8"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(roof::suggestedRoofName(in, "-6x8"), out) << in;
}

}  // namespace
}  // namespace wendrake
