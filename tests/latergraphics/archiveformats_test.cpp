// The two image archive containers: what their writers put in a file, byte for byte against
// archives built by hand, and what their readers take from damaged or unusual files.
#include <gtest/gtest.h>

#include "latergraphics/fixedtablearchive.h"
#include "latergraphics/picturearchive.h"
#include "support/archivefiles.h"

namespace wendrake {
namespace {

using namespace test;

// The bytes a write function puts in a new file.
template <class Write>
std::string written(const TempDir& dir, Write write) {
  auto out = OutputFile::create(dir.file("out"), "", "");
  write(*out);
  EXPECT_TRUE(out->replace().outcome == OutputOutcome::Written);
  return readFile(dir.file("out"));
}

std::unique_ptr<BinaryStream> reading(const TempDir& dir, const std::string& bytes) {
  writeFile(dir.file("in"), bytes);
  return BinaryStream::openForReading(dir.file("in"));
}

TEST(FixedTableArchive, WriterPlacesImagesBackToBackBehindTheTables) {
  TempDir dir;
  for (size_t count : {size_t(25), size_t(100)}) {
    SCOPED_TRACE(count);
    const auto images = archiveImages(count, 2, 2);
    std::vector<fixedtable::Image> slots(count, {0, 2, 2});
    ASSERT_TRUE(fixedtable::place(slots));
    const std::string bytes = written(dir, [&](BinaryStream& out) {
      fixedtable::writeHeader(out, slots);
      for (const auto& image : images) out.write(pixelBytes(image.picture.pixels, false));
    });
    EXPECT_EQ(bytes, fxArchiveBytes(images));
    EXPECT_EQ(bytes.size(), 1204 + count * 8);
  }
  EXPECT_EQ(fxArchiveBytes(archiveImages(25, 2, 2)).size(), 1404u);

  // A picture without width or height takes no bytes: the next image starts where it does.
  std::vector<fixedtable::Image> slots{{0, 3, 0}, {0, 0, 5}, {0, 1, 1}, {0, 1, 1}};
  ASSERT_TRUE(fixedtable::place(slots));
  EXPECT_EQ(slots[0].offset, 1204);
  EXPECT_EQ(slots[2].offset, 1204);
  EXPECT_EQ(slots[3].offset, 1206);
  // Offsets are Int32: a set too large for them is refused, not wrapped.
  std::vector<fixedtable::Image> huge(40, {0, 65535, 65535});
  EXPECT_FALSE(fixedtable::place(huge));
}

TEST(FixedTableArchive, ReaderTakesEachSlotFromItsPlace) {
  TempDir dir;
  // Offsets out of order and with a gap; slot 2 beyond the count is not read.
  std::string bytes = fxArchiveBytes(archiveImages(3, 1, 1));
  auto setSlot = [&](int64_t at, uint32_t v) { bytes.replace(size_t(at), 4, le32(v)); };
  setSlot(fixedtable::slotPosition(fixedtable::Table::Offsets, 0), 5000);
  setSlot(fixedtable::slotPosition(fixedtable::Table::Offsets, 1), 1204);
  setSlot(fixedtable::slotPosition(fixedtable::Table::Widths, 1), 0xFFFFFFFF);
  auto in = reading(dir, bytes);
  ASSERT_EQ(fixedtable::readCount(*in), 3);
  const auto images = fixedtable::readImages(*in, 2);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0], (fixedtable::Image{5000, 1, 1}));
  EXPECT_EQ(images[1], (fixedtable::Image{1204, -1, 1}));

  // Cut inside the width table: the widths past the end and every height read as 0, the slot the
  // end cuts keeps the bytes it holds.
  in = reading(dir, bytes.substr(0, 404 + 4 + 2));
  const auto cut = fixedtable::readImages(*in, 3);
  EXPECT_EQ(cut[0], (fixedtable::Image{5000, 1, 0}));
  EXPECT_EQ(cut[1], (fixedtable::Image{1204, 0xFFFF, 0}));
  EXPECT_EQ(cut[2], (fixedtable::Image{1208, 0, 0}));
  EXPECT_EQ(fixedtable::readCount(*reading(dir, "")), 0);
}

TEST(PictureArchive, WriterStoresNamesInTheirFieldsAndPlacesImages) {
  TempDir dir;
  const std::string name32(32, 'n');
  const std::vector<std::string> names = {"Tree", "", name32, name32 + "X"};
  auto images = archiveImages(16, 2, 2, names);
  std::vector<pics::Entry> entries;
  for (const auto& image : images) entries.push_back({image.name, 2, 2, 0, 0});
  ASSERT_TRUE(pics::place(entries));
  EXPECT_EQ(entries[0].offset, 780);
  EXPECT_EQ(entries[15].offset, 900);
  EXPECT_EQ(entries[0].dataSize, 8);
  const std::string bytes = written(dir, [&](BinaryStream& out) {
    pics::writeHeader(out, entries);
    for (const auto& image : images) out.write(pixelBytes(image.picture.pixels, false));
  });
  EXPECT_EQ(bytes, pixArchiveBytes(images));
  ASSERT_EQ(bytes.size(), 908u);
  EXPECT_EQ(bytes.substr(12, 32), "Tree" + std::string(28, '\0'));
  EXPECT_EQ(bytes.substr(12 + 48, 32), std::string(32, '\0'));
  EXPECT_EQ(bytes.substr(12 + 96, 32), name32);
  EXPECT_EQ(bytes.substr(12 + 144, 32), name32);  // the 33rd byte is cut off

  // The reader drops every zero byte of a name, wherever it stands.
  auto in = reading(dir, std::string("AB\0CD", 5) + std::string(27, '\0') + le32(3) + le32(4) + le32(24) + le32(60) + "xy");
  EXPECT_EQ(pics::readEntry(*in), (pics::Entry{"ABCD", 3, 4, 24, 60}));
  // A directory cut short: what lies past the end reads as 0 or the empty name.
  EXPECT_EQ(pics::readEntry(*in), (pics::Entry{"xy", 0, 0, 0, 0}));
  EXPECT_EQ(pics::readEntry(*in), pics::Entry{});
}

TEST(PictureArchive, NamesTravelThroughWindows1252BothWays) {
  // Every byte a name can hold becomes a character of a file name and comes back.
  std::string every;
  for (int b = 1; b < 256; ++b) every += char(b);
  const std::string text = pics::fileNameText(every);
  EXPECT_EQ(pics::storedNameOf(text), every);
  EXPECT_EQ(pics::fileNameText("caf\xE9 \x80\x9F"), "caf\xC3\xA9 \xE2\x82\xAC\xC5\xB8");  // café €Ÿ
  EXPECT_EQ(pics::storedNameOf("\xE2\x80\x93"), "\x96");                                    // en dash
  // Characters the code page lacks, and text that is not UTF-8, have no stored form.
  for (const char* text : {"\xE6\x97\xA5", "a\xE9", "\xC0\x80", "\xE0\x80\xAF", "\xF0\x9F\x98\x80"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(pics::storedNameOf(text));
  }
}

}  // namespace
}  // namespace wendrake
