/*
 * Tests the header layer for raster map files: background maps, overview maps, mini maps and
 * textures in the CC2 and CC3+ forms. `headerBytes` writes a header through OutputFile and returns
 * the bytes that reach the disk. The tests check those bytes against each expected layout and
 * check that pixelOffset equals the header's length. They also read headers back with
 * readHeaderInForm and test pixelsPresent exactly at the file length and one byte short. Further
 * tests cover form detection from bytes 4-7, the status codes of readBackgroundMapStart with
 * readDimensions, and the file kind names.
 */
#include "mapimages/rasterimage.h"

#include <gtest/gtest.h>

#include "support/bgmfiles.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using raster::Form;
using raster::Member;
using test::be32;
using test::le32;

std::string headerBytes(Member member, Form form, int32_t w, int32_t h, std::array<int32_t, 2> tex = {}) {
  test::TempDir dir;
  auto out = OutputFile::create(dir.file("h"), "", "");
  raster::writeHeader(*out, member, form, w, h, tex);
  // The header is read back from disk only after replace.
  out->replace();
  return test::readFile(dir.file("h"));
}

TEST(RasterImage, HeaderOfEveryMemberInBothForms) {
  const std::string cc2Marker("\0\x02\0\0", 4), texMarker("\0\x01\0\0", 4), zero(4, '\0');
  struct Case {
    Member member;
    Form form;
    std::string bytes;
  };
  // In the CC3+ form, bytes 4-7 hold the pixel byte count, 2 x 3 x 2 = 12, little-endian. In the
  // CC2 form, background maps and textures hold a marker there, while overview and mini maps keep
  // the count big-endian. The CC3+ texture alone adds two more fields, so its header is 24 bytes
  // rather than 16.
  const Case cases[] = {
      {Member::BackgroundMap, Form::CC2, "MAPI" + cc2Marker + be32(2) + be32(3)},
      {Member::BackgroundMap, Form::CC3Plus, "MAPI" + le32(12) + le32(2) + le32(3)},
      {Member::OverviewMap, Form::CC2, zero + be32(12) + be32(2) + be32(3)},
      {Member::OverviewMap, Form::CC3Plus, zero + le32(12) + le32(2) + le32(3)},
      {Member::MiniMap, Form::CC2, zero + be32(12) + be32(2) + be32(3)},
      {Member::MiniMap, Form::CC3Plus, zero + le32(12) + le32(2) + le32(3)},
      {Member::Texture, Form::CC2, "txtf" + texMarker + be32(2) + be32(3)},
      {Member::Texture, Form::CC3Plus, "txtf" + le32(12) + le32(2) + le32(3) + le32(7) + le32(0xFFFFFFFE)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.member) << "/" << int(c.form));
    // The texture values {7, -2} are passed for every member, but only the CC3+ texture header has
    // room for them.
    EXPECT_EQ(headerBytes(c.member, c.form, 2, 3, {7, -2}), c.bytes);
    EXPECT_EQ(raster::pixelOffset(c.member, c.form), int64_t(c.bytes.size()));

    // Read back in the known form, as the TGA tools do.
    test::TempDir dir;
    // The 12 trailing bytes are exactly the 2 x 3 pixels of two bytes each, so the file length is
    // the smallest length for which pixelsPresent holds.
    test::writeFile(dir.file("f"), c.bytes + std::string(12, 'p'));
    auto in = BinaryStream::openForReading(dir.file("f"));
    raster::Header h = raster::readHeaderInForm(*in, c.member, c.form);
    EXPECT_EQ(h.tag, c.bytes.substr(0, 4));
    EXPECT_EQ(h.width, 2);
    EXPECT_EQ(h.height, 3);
    EXPECT_EQ(in->position(), raster::pixelOffset(c.member, c.form));
    if (c.member == Member::Texture && c.form == Form::CC3Plus) {
      EXPECT_EQ(h.textureValues[0], 7);
      EXPECT_EQ(h.textureValues[1], -2);
    }
    EXPECT_TRUE(raster::pixelsPresent(h, c.member, in->length()));
    EXPECT_FALSE(raster::pixelsPresent(h, c.member, in->length() - 1));
  }
}

TEST(RasterImage, OnlyTheExactMarkerMeansTheCC2Form) {
  EXPECT_EQ(raster::detectForm(std::string("\0\x02\0\0", 4)), Form::CC2);
  // Only the exact four marker bytes give the CC2 form. The swapped marker, a count of 12, the
  // texture marker and a two-byte prefix all count as CC3+.
  for (const std::string& other : {std::string("\0\x02\0\x01", 4), std::string("\x02\0\0\0", 4),
                                   std::string("\x0C\0\0\0", 4), std::string("\0\x01\0\0", 4), std::string("\0\x02", 2)})
    EXPECT_EQ(raster::detectForm(other), Form::CC3Plus);
}

TEST(RasterImage, BackgroundMapStartAndDimensions) {
  test::TempDir dir;
  auto start = [&](const std::string& bytes, raster::Header& h) {
    test::writeFile(dir.file("b"), bytes);
    auto in = BinaryStream::openForReading(dir.file("b"));
    auto status = raster::readBackgroundMapStart(*in, h);
    // Dimensions are read only after a start that returned Ok.
    if (status == raster::StartStatus::Ok) raster::readDimensions(*in, h);
    return status;
  };
  raster::Header h;
  EXPECT_EQ(start("", h), raster::StartStatus::Empty);
  EXPECT_EQ(start(std::string(16, '\0'), h), raster::StartStatus::NotBackgroundMap);
  EXPECT_EQ(start("mapi" + le32(0) + le32(0) + le32(0), h), raster::StartStatus::NotBackgroundMap);
  // A tag cut short to three bytes is not a background map, whereas the full tag with nothing
  // after it gives EndAfterTag.
  EXPECT_EQ(start("MAP", h), raster::StartStatus::NotBackgroundMap);
  EXPECT_EQ(start("MAPI", h), raster::StartStatus::EndAfterTag);

  // Ends after bytes 4-7: width and height count as 0.
  h = {};
  EXPECT_EQ(start("MAPI" + le32(99), h), raster::StartStatus::Ok);
  EXPECT_EQ(h.form, Form::CC3Plus);
  EXPECT_EQ(h.width, 0);
  EXPECT_EQ(h.height, 0);

  h = {};
  EXPECT_EQ(start(test::bgmBytes(test::patterned(40, 80), true), h), raster::StartStatus::Ok);
  EXPECT_EQ(h.form, Form::CC2);
  EXPECT_EQ(h.width, 40);
  EXPECT_EQ(h.height, 80);

  // A size field that does not match the picture still means the CC3+ form.
  h = {};
  // The form is decided by the marker alone; the size field is never checked against width x
  // height.
  EXPECT_EQ(start("MAPI" + le32(5) + le32(40) + le32(80), h), raster::StartStatus::Ok);
  EXPECT_EQ(h.form, Form::CC3Plus);
  EXPECT_EQ(h.width, 40);
}

TEST(RasterImage, A256PixelCC3PictureReadsAsCC2AndDoesNotFitItsFile) {
  test::TempDir dir;
  // A 16 x 16 CC3+ picture has a size field of 512, whose little-endian bytes equal the CC2
  // marker. The width le32(16) is then read big-endian, as 268435456.
  test::writeFile(dir.file("b"), test::bgmBytes(test::patterned(16, 16), false));
  auto in = BinaryStream::openForReading(dir.file("b"));
  raster::Header h;
  ASSERT_EQ(raster::readBackgroundMapStart(*in, h), raster::StartStatus::Ok);
  raster::readDimensions(*in, h);
  EXPECT_EQ(h.form, Form::CC2);
  EXPECT_EQ(h.width, 268435456);
  EXPECT_FALSE(raster::pixelsPresent(h, Member::BackgroundMap, in->length()));

  // -2 x -3 multiplies to a positive 6 pixels, which a 1 MiB length would hold if the signs were
  // not taken into account.
  h.width = -2;
  h.height = -3;  // a negative product must not pass as a small picture
  EXPECT_FALSE(raster::pixelsPresent(h, Member::BackgroundMap, 1 << 20));
}

TEST(RasterImage, FileKinds) {
  struct Case {
    Member member;
    const char* cc2;
    const char* cc3;
  };
  const Case cases[] = {
      {Member::BackgroundMap, "special/CC2BGM", "special/BGM"},
      {Member::OverviewMap, "special/CC2OVM", "special/OVM"},
      {Member::MiniMap, "special/CC2MMM", "special/MMM"},
      {Member::Texture, "special/CC2TXTF", "special/TXTF"},
  };
  for (const auto& c : cases) {
    // Each member has a kind name for each form; the CC2 name carries a CC2 prefix.
    EXPECT_STREQ(raster::fileKindOf(c.member, Form::CC2), c.cc2);
    EXPECT_STREQ(raster::fileKindOf(c.member, Form::CC3Plus), c.cc3);
  }
}

}  // namespace
}  // namespace wendrake
