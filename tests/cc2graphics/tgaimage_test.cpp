/*
 * Tests the TGA helpers the converters use: writing and parsing the 18-byte header, finding rows
 * and checking that pixel data is present, building refusal texts, listing and pre-scanning a
 * folder of images, and copying 16-bit pixel rows between streams. Headers go through temporary
 * files, so each check uses the same BinaryStream and OutputFile paths as real files do. In these
 * cases only uncompressed true-colour images of depth 15 or 16 are accepted, and anything else
 * yields a refusal text.
 */
#include "cc2graphics/tgaimage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/enginesteps.h"
#include "support/tgafiles.h"

namespace wendrake {
namespace {

using namespace test;

// Writes a header with the given sides and orientation into a temporary file and returns the raw
// bytes, so they can be compared with expected byte strings.
std::string writtenHeader(int64_t width, int64_t height, bool bottomToTop) {
  TempDir dir;
  auto out = OutputFile::create(dir.file("h"), "", "");
  out->setLittleEndian(false);  // the writer sets its own order
  tga::writeHeader(*out, width, height, bottomToTop);
  // writeHeader must leave the stream little-endian, although it was switched to big-endian just
  // before the call.
  EXPECT_TRUE(out->littleEndian());
  out->replace();
  return readFile(dir.file("h"));
}

// Stores the bytes in a temporary file and parses them with readHeader, so tests can feed short or
// malformed headers.
tga::Header headerOf(const std::string& bytes) {
  TempDir dir;
  writeFile(dir.file("t.tga"), bytes);
  auto in = BinaryStream::openForReading(dir.file("t.tga"));
  return tga::readHeader(*in);
}

TEST(TgaImage, WrittenHeaderBytes) {
  const std::string head("\0\0\x02\0\0\0\0\0\0\0\0\0", 12);
  // After the 12 leading bytes (image type 2 at byte 2) come width and height 140, stored
  // little-endian as 0x8C 0x00. Then come depth 16 (0x10) and the descriptor: 0x21 for
  // top-to-bottom rows, or 0x01 when bottomToTop is set.
  EXPECT_EQ(writtenHeader(140, 140, false), head + std::string("\x8C\0\x8C\0\x10\x21", 6));
  EXPECT_EQ(writtenHeader(140, 140, true), head + std::string("\x8C\0\x8C\0\x10\x01", 6));
  // Only the low 16 bits of each side are stored.
  EXPECT_EQ(writtenHeader(0x12345, 65535, false).substr(12, 4), std::string("\x45\x23\xFF\xFF", 4));
}

// Each case builds a 3 x 2 header and checks where the pixels start: 18 plus the id length plus
// the colour map size. Entries of 15 bits count as 2 bytes. For example, 4 entries of 32 bits
// behind a 2-byte id give 18 + 2 + 16 = 36. The map fields count only when the map-type field is
// 1.
TEST(TgaImage, ReadsWhatTheHeaderSays) {
  struct Case {
    const char* what;
    TgaHead head;
    int64_t pixelOffset;
    bool topLeft, accepted;
  };
  const Case cases[] = {
      {"written form, top-left", {3, 2, 0x21}, 18, true, true},
      {"written form, bottom-left", {3, 2, 0x01}, 18, false, true},
      {"depth 15", {3, 2, 0x21, 2, 15}, 18, true, true},
      {"id field of 10 bytes", {3, 2, 0x21, 2, 16, "0123456789"}, 28, true, true},
      {"colour map, 256 entries of 24 bits", {3, 2, 0x21, 2, 16, "", 1, 256, 24}, 18 + 768, true, true},
      {"colour map, 256 entries of 15 bits count 16", {3, 2, 0x21, 2, 16, "", 1, 256, 15}, 18 + 512, true, true},
      {"colour map behind an id field", {3, 2, 0x21, 2, 16, "ab", 1, 4, 32}, 18 + 2 + 16, true, true},
      {"colour map fields ignored without a map", {3, 2, 0x21, 2, 16, "", 0, 256, 24}, 18, true, true},
      {"descriptor 0x28: top-left, 8 attribute bits", {3, 2, 0x28}, 18, true, true},
      {"descriptor 0x10: bottom-left, right-to-left ignored", {3, 2, 0x10}, 18, false, true},
      {"24-bit", {3, 2, 0x21, 2, 24}, 18, true, false},
      {"run-length encoded 16-bit", {3, 2, 0x21, 10, 16}, 18, true, false},
      {"colour-mapped", {3, 2, 0x21, 1, 16}, 18, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The 12 trailing bytes are the 3 x 2 pixels at 2 bytes each, so pixel data is complete in
    // every case.
    const tga::Header h = headerOf(tgaHeader(c.head) + std::string(12, 'p'));
    EXPECT_EQ(h.width, 3);
    EXPECT_EQ(h.height, 2);
    EXPECT_EQ(h.pixelOffset, c.pixelOffset);
    EXPECT_EQ(h.topLeft(), c.topLeft);
    EXPECT_EQ(h.accepted(), c.accepted);
  }
  // Sides read unsigned; a file shorter than a header reads as zeros and fails the test.
  EXPECT_EQ(headerOf(tgaHeader({65535, 40000})).width, 65535);
  EXPECT_EQ(headerOf(tgaHeader({65535, 40000})).height, 40000);
  EXPECT_FALSE(headerOf(std::string("\0\0\x02", 3)).accepted());
}

// Rows take 2 bytes per pixel, so width 5 gives 10-byte rows. With descriptor 0x21, row r sits at
// pixelOffset + r * 10. With 0x01 the stored order is reversed, so row 0 of a 4-row picture sits
// at 28 + 3 * 10.
TEST(TgaImage, RowLocatorAndPresence) {
  tga::Header h;
  h.width = 5;
  h.height = 4;
  h.pixelOffset = 28;
  h.descriptor = 0x21;
  EXPECT_EQ(h.rowOffset(0), 28);
  EXPECT_EQ(h.rowOffset(3), 28 + 3 * 10);
  h.descriptor = 0x01;
  EXPECT_EQ(h.rowOffset(0), 28 + 3 * 10);
  EXPECT_EQ(h.rowOffset(3), 28);
  // pixelsPresent needs the file length to reach pixelOffset + width * height * 2 = 28 + 40; one
  // byte short fails.
  EXPECT_TRUE(h.pixelsPresent(28 + 40));
  EXPECT_FALSE(h.pixelsPresent(28 + 39));
  // The largest picture a header can name is checked without overflow.
  h.width = h.height = 65535;
  // 65535 * 65535 * 2 is about 8.6e9, which needs more than 32 bits.
  EXPECT_FALSE(h.pixelsPresent(100));
  // A picture of no pixels lacks none, even where its pixel data would start past the end.
  h.width = 0;
  EXPECT_FALSE(h.pixelsPresent(10));
  // lacksNoPixel accepts the zero-width picture that pixelsPresent rejects because offset 28 lies
  // past length 10. Any non-zero width brings the length check back.
  EXPECT_TRUE(h.lacksNoPixel(10));
  h.width = 1;
  EXPECT_FALSE(h.lacksNoPixel(10));
}

// The refusal names the file, the depth and a kind text chosen by image type: 2 gives
// "Uncompressed, True-color Image" and 10 gives "RLE-compressed, True-color Image". The set
// variant changes only the opening words.
TEST(TgaImage, RefusalTexts) {
  tga::Header h24;
  h24.imageType = 2;
  h24.depth = 24;
  EXPECT_EQ(tga::notSixteenBitMessage("x.tga", h24),
            "image is not 16-bit encoded: file x.tga is a 24-bit Uncompressed, True-color Image. Operation stopped.");
  tga::Header rle;
  rle.imageType = 10;
  rle.depth = 16;
  EXPECT_EQ(tga::setNotSixteenBitMessage("Ext0001.0.0.tga", rle),
            "one or more images are not in 16-bit encoded: file Ext0001.0.0.tga is a 16-bit RLE-compressed, "
            "True-color Image. Operation stopped.");
  // sameTag ignores letter case but not length, and two zero tags match.
  EXPECT_TRUE(tga::sameTag("roof", "ROOF"));
  EXPECT_FALSE(tga::sameTag("RO", "ROOF"));
  EXPECT_TRUE(tga::sameTag(kZeroTag, kZeroTag));
}

// The folder mixes case variants of the extension, a truncated image (d.Tga lacks its last byte),
// two 24-bit images, a folder with an image name and names that are not images. Together they
// drive both listSet's filter and prescan's choice of refusal.
TEST(TgaImage, SetListingAndPreScan) {
  TempDir dir;
  const std::string good = tgaBytes(patterned(2, 2));
  const std::string deep = tgaHeader({2, 2, 0x21, 2, 24}) + std::string(12, 'p');
  // Listed by name: a.tga, b.TgA, c.tga (24-bit), d.Tga, e.tga (24-bit) and the folder named like
  // an image, which the scan must refuse; not the text file or the too short name.
  writeFile(dir.file("a.tga"), good);
  writeFile(dir.file("b.TgA"), good);
  writeFile(dir.file("c.tga"), deep);
  writeFile(dir.file("d.Tga"), good.substr(0, good.size() - 1));
  writeFile(dir.file("e.tga"), deep);
  writeFile(dir.file(".tga"), good);
  writeFile(dir.file("notes.txt"), good);
  std::filesystem::create_directory(dir.file("sub.tga"));
  std::vector<std::string> names;
  // The second argument is the shortest name length accepted. The result comes in name order and
  // keeps folders, which prescan refuses later.
  const auto set = tga::listSet(FileItem(dir.path()), 5);
  for (const auto& f : set) names.push_back(f.name());
  EXPECT_EQ(names, (std::vector<std::string>{"a.tga", "b.TgA", "c.tga", "d.Tga", "e.tga", "sub.tga"}));
  EXPECT_EQ(tga::listSet(FileItem(dir.path()), 4).size(), 7u);  // ".tga" counts at length 4

  // The first image that is not 16-bit is named, although the scan reads every file.
  auto scan = tga::prescan(set);
  ASSERT_EQ(scan.images.size(), 6u);
  // Index 4 is e.tga, which shows that headers are read for every item, even after the first
  // refusal at c.tga.
  EXPECT_EQ(scan.images[4].header.depth, 24);
  const std::string deepRefusal =
      "one or more images are not in 16-bit encoded: file c.tga is a 24-bit Uncompressed, True-color Image. "
      "Operation stopped.";
  EXPECT_EQ(scan.kindRefusal, deepRefusal);
  EXPECT_EQ(scan.refusal, deepRefusal);
  // Without them, an item that is no readable file comes before an image whose pixels are missing,
  // whatever their order; then that image is named.
  scan = tga::prescan({set[0], set[3], set[5]});
  EXPECT_EQ(scan.kindRefusal, cannotReadMessage(set[5], FileProblem::Folder));
  EXPECT_EQ(scan.refusal, scan.kindRefusal);
  // With no unreadable item the kind refusal stays empty, and refusal names the short file by its
  // full quoted path.
  scan = tga::prescan({set[0], set[1], set[3]});
  EXPECT_EQ(scan.kindRefusal, "");
  EXPECT_EQ(scan.refusal,
            "file \"" + dir.file("d.Tga") + "\" holds fewer pixels than its header names. Operation stopped.");
  // A missing file is reported as FileProblem::Missing and is also recorded on its own entry.
  scan = tga::prescan({set[0], set[1], FileItem(dir.file("gone.tga"))});
  EXPECT_EQ(scan.refusal, cannotReadMessage(FileItem(dir.file("gone.tga")), FileProblem::Missing));
  EXPECT_EQ(scan.images[2].problem, FileProblem::Missing);
  // A clean set leaves both texts empty and records each file's length in bytes.
  scan = tga::prescan({set[0], set[1]});
  EXPECT_EQ(scan.refusal, "");
  EXPECT_EQ(scan.images[1].length, int64_t(good.size()));
}

// copyRows reads big-endian 16-bit words from offset 4 (past "head") for width 3 and height 4. It
// writes them in the output's byte order, last row first when reverse is set. The callback
// receives 0..3 in writing order either way, and the result tells whether every word was read.
TEST(TgaImage, RowsCopiedInEitherOrderAndByteOrder) {
  TempDir dir;
  const Picture p = patterned(3, 4);
  writeFile(dir.file("in"), "head" + pixelBytes(p.pixels, true));
  auto copy = [&](bool reverse, bool littleOut) {
    auto in = BinaryStream::openForReading(dir.file("in"));
    in->setLittleEndian(false);
    auto out = OutputFile::create(dir.file("out"), "", "");
    out->setLittleEndian(littleOut);
    std::vector<int64_t> rows;
    bool complete = tga::copyRows(*in, 4, 3, 4, reverse, *out, [&](int64_t r) { rows.push_back(r); });
    EXPECT_EQ(rows, (std::vector<int64_t>{0, 1, 2, 3}));
    out->replace();
    return std::make_pair(complete, readFile(dir.file("out")));
  };
  auto rowsOf = [&](std::initializer_list<int> ys, bool big) {
    std::string s;
    for (int y : ys) s += pixelBytes({p.pixels.begin() + y * 3, p.pixels.begin() + y * 3 + 3}, big);
    return s;
  };
  EXPECT_EQ(copy(false, true), std::make_pair(true, rowsOf({0, 1, 2, 3}, false)));
  EXPECT_EQ(copy(true, true), std::make_pair(true, rowsOf({3, 2, 1, 0}, false)));
  EXPECT_EQ(copy(true, false), std::make_pair(true, rowsOf({3, 2, 1, 0}, true)));
  // An input that ends inside a row: only its whole words are written.
  writeFile(dir.file("in"), "head" + pixelBytes(p.pixels, true).substr(0, 3 * 6 + 3));
  // The 21 bytes hold three 6-byte rows plus 3 more bytes. The first word of row 3 (pixel 9) is
  // written and the odd byte is dropped. The result is false, while the callback still reports all
  // four rows.
  EXPECT_EQ(copy(false, true), std::make_pair(false, rowsOf({0, 1, 2}, false) + pixelBytes({p.pixels[9]}, false)));
}

// A row of 65535 words is 131070 bytes. The cut keeps 8 whole rows plus 1001 bytes, of which 500
// whole words (1000 bytes) survive as the partial ninth row.
TEST(TgaImage, RowsOfTheWidestPictureCopiedPieceByPiece) {
  // 9 rows of 65535 words: two pieces (8 rows and 1), in either order, also when the input ends
  // early inside the last stored row.
  TempDir dir;
  const Picture p = patterned(65535, 9);
  std::vector<std::string> rowsLE;
  std::string stored;
  for (int y = 0; y < 9; ++y) {
    const std::vector<uint16_t> words(p.pixels.begin() + y * 65535, p.pixels.begin() + (y + 1) * 65535);
    rowsLE.push_back(pixelBytes(words, false));
    stored += pixelBytes(words, true);
  }
  const std::string partial = rowsLE[8].substr(0, 1000);
  for (size_t cut : {size_t(0), size_t(8 * 131070 + 1001)}) {
    writeFile(dir.file("in"), cut ? stored.substr(0, cut) : stored);
    for (bool reverse : {false, true}) {
      SCOPED_TRACE(testing::Message() << cut << " " << reverse);
      auto in = BinaryStream::openForReading(dir.file("in"));
      in->setLittleEndian(false);
      auto out = OutputFile::create(dir.file("out"), "", "");
      out->setLittleEndian(true);
      int64_t rows = 0;
      // copyRows returns true only for the uncut file. The callback must see rows 0 to 8 in order
      // even when the copy is reversed or cut short.
      EXPECT_EQ(tga::copyRows(*in, 0, 65535, 9, reverse, *out, [&](int64_t r) { EXPECT_EQ(r, rows++); }), !cut);
      EXPECT_EQ(rows, 9);
      out->replace();
      std::string expected;
      const int present = cut ? 8 : 9;
      // When reversed, the partial last stored row is written first and rows 7 down to 0 follow;
      // in order, it comes last.
      if (reverse && cut) expected += partial;
      for (int i = 0; i < present; ++i) expected += rowsLE[size_t(reverse ? present - 1 - i : i)];
      if (!reverse && cut) expected += partial;
      auto written = BinaryStream::openForReading(dir.file("out"));
      EXPECT_TRUE(written->read(size_t(written->length())) == expected);
    }
  }
}

}  // namespace
}  // namespace wendrake
