/*
 * Checks the shared helpers: TGA image-type names, four-byte big-endian integer storage, path
 * delimiters, BTD file sniffing, version text, and the file-kind registry with the Mac type and
 * creator codes it puts on created files. The registry tests rely on FileTypes::_Initialize
 * filling filekinds and FileTypes::release emptying it; the registry test initialises again at its
 * end so that later tests find the kinds in place.
 */
#include "common/utilities.h"

#include <gtest/gtest.h>

#include "platform/io/macinfo.h"
#include "common/filetypes.h"
#include "common/version.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::TempDir;
using test::writeFile;

TEST(Utilities, TargaImageTypeNames) {
  struct Case { int32_t code; const char* text; };
  const Case cases[] = {
      {0, "No Image Data Included"},
      {1, "Uncompressed, Color-mapped Image"},
      {2, "Uncompressed, True-color Image"},
      {3, "Uncompressed, Black-and-white Image"},
      {9, "RLE-compressed, Color-mapped Image"},
      {10, "RLE-compressed, True-color Image"},
      {11, "RLE-compressed, Black-and-white Image"},
      {4, "unknown Image Type"}, {8, "unknown Image Type"}, {12, "unknown Image Type"}, {-1, "unknown Image Type"},
  };
  // Codes outside 0 to 3 and 9 to 11, negatives included, all give the same fallback text.
  for (const auto& c : cases) EXPECT_EQ(gmTargaImageTypeToText(c.code), c.text) << c.code;
}

TEST(Utilities, StoredBigEndianInteger) {
  struct Case { std::string bytes; int32_t value; };
  // Decoding reads the first four bytes big-endian as a signed value: extra bytes are ignored and
  // a short string reads as if zero-padded on the right, so "\x01\x02" gives 0x01020000.
  const Case cases[] = {
      {std::string("\0\0\0\x05", 4), 5},
      {std::string("\0\0\x01\0", 4), 256},
      {std::string("\x80\0\0\0", 4), INT32_MIN},
      {std::string("\xFF\xFF\xFF\xFF", 4), -1},
      {std::string("\0\0\0\x01\x09\x09", 6), 1},
      {std::string("\x01\x02", 2), 0x01020000},
  };
  for (const auto& c : cases) EXPECT_EQ(gmStringStoredToLongWord(c.bytes), c.value);
  EXPECT_EQ(gmIntegerToStringStored(0), std::string(4, '\0'));
  EXPECT_EQ(gmIntegerToStringStored(1), std::string("\0\0\0\x01", 4));
  EXPECT_EQ(gmIntegerToStringStored(258), std::string("\0\0\x01\x02", 4));
  EXPECT_EQ(gmIntegerToStringStored(16777216), std::string("\x01\0\0\0", 4));
  // Encoding then decoding gives back each non-negative value up to INT32_MAX.
  for (int32_t v : {0, 1, 255, 256, 65535, 16777215, 123456789, INT32_MAX})
    EXPECT_EQ(gmStringStoredToLongWord(gmIntegerToStringStored(v)), v);
}

TEST(Utilities, PathDelimiterIsTheNativeSeparator) {
  // An empty path stays empty; otherwise a slash is appended unless one already ends the path, and
  // a trailing colon does not count as one.
  EXPECT_EQ(gmAddPathDelimiter(""), "");
  EXPECT_EQ(gmAddPathDelimiter("/maps/"), "/maps/");
  EXPECT_EQ(gmAddPathDelimiter("/maps"), "/maps/");
  EXPECT_EQ(gmAddPathDelimiter("/maps:"), "/maps:/");
}

TEST(Utilities, BtdKind) {
  struct Case { std::string bytes; int32_t kind; };
  // Files starting with these four bytes are kind 4 up to 8717 bytes and kind 5 from 8718; eight
  // leading digits, a line break or tabs give kind 6; empty, short or unrecognised content and a
  // missing file give -1.
  const std::string cc4 = std::string("\x36\x07\x31\x01", 4);
  const Case cases[] = {
      {cc4 + std::string(8717 - 4, 'x'), 4},
      {cc4 + std::string(8718 - 4, 'x'), 5},
      {cc4, 4},
      {"19990326 rest", 6},
      {"\r\nabc", 6},
      {"\t\t\t\tabc", 6},
      {"", -1},
      {"2000", -1},
      {"\r", -1},
      {"199", -1},
  };
  TempDir dir;
  for (const auto& c : cases) {
    writeFile(dir.file("btd"), c.bytes);
    // Each case rewrites the same file, so each check sees only that case's bytes; a failure
    // prints at most the first eight.
    EXPECT_EQ(DetermineBTDType(FileItem(dir.file("btd"))), c.kind) << testing::PrintToString(c.bytes.substr(0, 8));
  }
  EXPECT_EQ(DetermineBTDType(FileItem(dir.file("missing"))), -1);
}

TEST(Utilities, VersionText) {
  // The first three fields print after "v" with a dot after the first; the fourth picks a letter,
  // 3 for f, 2 for b, 1 or 0 for a, followed by the fifth field, except that 3 with a fifth of 0
  // adds nothing.
  EXPECT_EQ(formatVersion({5, 0, 0, 3, 0}), "v5.00");
  EXPECT_EQ(formatVersion({5, 10, 1, 3, 2}), "v5.101f2");
  EXPECT_EQ(formatVersion({5, 1, 2, 2, 3}), "v5.12b3");
  EXPECT_EQ(formatVersion({5, 1, 2, 2, 0}), "v5.12b0");
  EXPECT_EQ(formatVersion({5, 1, 2, 1, 0}), "v5.12a0");
  EXPECT_EQ(formatVersion({5, 1, 2, 0, 4}), "v5.12a4");
  EXPECT_EQ(gmGetAppVersionString(), "v5.00");  // the fields this build sets
}

TEST(FileTypes, TheTwentySixKinds) {
  // Clearing first leaves in the registry only what _Initialize adds, so the count and the order
  // checked below are those of the built-in table.
  filekinds::clear();
  FileTypes::_Initialize();
  struct Row { const char* name; const char* ext; const char* type; const char* creator; };
  const Row rows[] = {
      {"image/x-targa", ".targa;.tga", "TPIC", "ogle"}, {"special/any", "", "????", "????"},
      {"special/gadget", "", "GADG", "ZIVO"}, {"special/intrface", ".CC2", "txtr", "ZIVO"},
      {"special/PIX", ".PIX", "CC5P", "Wdrk"}, {"special/FX", ".FX", "CC3F", "Wdrk"},
      {"special/TEX", ".TEX", "CC5T", "Wdrk"}, {"special/folder", "", "fold", "MACS"},
      {"special/LOS", ".LOS", "CC5L", "Q7TZ"}, {"special/BGM", ".BGM", "CC5M", "Q7TZ"},
      {"special/OVM", ".OVM", "CC5O", "Q7TZ"}, {"special/MMM", ".MMM", "CC5M", "Q7TZ"},
      {"special/RFM", ".RFM", "CC5R", "Q7TZ"}, {"special/TXT", ".TXT", "CC5T", "Q7TZ"},
      {"special/CC2LOS", ".LOS", "LOSM", "ZIVO"}, {"special/CC2BGM", "", "MAPI", "ZIVO"},
      {"special/CC2OVM", "", "MAPO", "ZIVO"}, {"special/CC2MMM", "", "MAPM", "ZIVO"},
      {"special/CC2RFM", "", "ROOF", "ZIVO"}, {"special/CC2TXT", "", "TEXT", "ZIVO"},
      {"special/CC2BRDG", "", "BRDG", "ZIVO"}, {"special/Translationtable", "", "DATA", "ZIVO"},
      {"special/CC2DATA", "", "TEXT", "ZIVO"}, {"special/CC2TXTF", "", "txtr", "ZIVO"},
      {"special/TXTF", "", "CC3T", "Wdrk"}, {"special/BTD", ".BTD", "CBTD", "Q3VN"},
  };
  auto all = filekinds::all();
  ASSERT_EQ(all.size(), 26u);
  for (size_t i = 0; i < 26; ++i) {
    EXPECT_EQ(all[i].name, rows[i].name);
    const FileKind* k = filekinds::find(rows[i].name);
    ASSERT_TRUE(k) << rows[i].name;
    EXPECT_EQ(k->extensions, rows[i].ext);
    EXPECT_EQ(k->macType, rows[i].type);
    EXPECT_EQ(k->macCreator, rows[i].creator);
    // Every kind carries a four-character Mac type, including those with no extension.
    EXPECT_EQ(k->macType.size(), 4u);
  }
  // FileTypes::table() follows the same order as filekinds::all(), from the Targa entry to the BTD
  // entry.
  EXPECT_STREQ(FileTypes::table()[0].reference, "pImageXTarga");
  EXPECT_STREQ(FileTypes::table()[25].reference, "pSpecialBTD");
  // After release the registry is empty; the following _Initialize leaves it filled for the tests
  // that come later.
  FileTypes::release();
  EXPECT_TRUE(filekinds::all().empty());
  FileTypes::_Initialize();
}

TEST(FileTypes, CreatedFilesCarryTheirKindsCodes) {
  FileTypes::_Initialize();
  struct Case { const char* kind; const char* type; const char* creator; };
  const Case cases[] = {
      {"special/CC2TXT", "TEXT", "ZIVO"}, {"special/TXT", "CC5T", "Q7TZ"},
      {"special/CC2LOS", "LOSM", "ZIVO"}, {"special/LOS", "CC5L", "Q7TZ"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    auto out = FileItem(dir.file("f")).createBinaryFile(c.kind);
    ASSERT_TRUE(out && out->replace().outcome == OutputOutcome::Written) << c.kind;
    MacInfo info = readMacInfo(dir.file("f"));
    // Where the file system keeps no type and creator, the test is skipped rather than failed.
    if (info.type.empty()) GTEST_SKIP() << "no extended attributes on this file system";
    EXPECT_EQ(info.type, c.type) << c.kind;
    EXPECT_EQ(info.creator, c.creator) << c.kind;
  }
  // A filter of several kinds offers their files and, with "special/any", every file.
  writeFile(dir.file("a.tex"), "");
  writeFile(dir.file("b.bin"), "");
  EXPECT_TRUE(filekinds::admits("special/TEX;special/any", dir.file("b.bin")));
  // The kind's ".TEX" matches the lower-case "a.tex", while "b.bin" is refused once "special/any"
  // is left out of the filter.
  EXPECT_TRUE(filekinds::admits("special/TEX", dir.file("a.tex")));
  EXPECT_FALSE(filekinds::admits("special/TEX", dir.file("b.bin")));
}

}  // namespace
}  // namespace wendrake
