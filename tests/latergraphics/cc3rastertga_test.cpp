/*
 * Tests the conversion of CC3+ raster files (maps, mini and overview maps, textures) to TGA and
 * back, through a fixture that answers the file dialogs in advance and reads back what was
 * written. Each test builds the input bytes with cc3RasterBytes, runs one conversion and then
 * checks the output bytes, the dialogs asked for, the messages shown and the progress bar. A test
 * that makes several runs calls reset between them, so leftover answers, messages, requests,
 * context state and files cannot carry into the next run.
 */
#include "latergraphics/cc3rastertga.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/io/macinfo.h"
#include "support/tgafiles.h"

namespace wendrake {
namespace {

using namespace test;

// Name of the progress bar in the context; the tests check its maximum and that it ends hidden or
// is never touched.
const std::string kBar = "ProgressBar1";

// A CC3+ raster file: the tag, width x height x 2, width, height, for a texture its two values,
// then the pixels, little-endian.
std::string cc3RasterBytes(const std::string& tag, const Picture& p, std::array<int32_t, 2> values = {}) {
  // The size field is computed in uint32_t: a 3 x 2 picture gives 12, and a 716 x 716 one gives
  // 1025312.
  std::string s = tag + le32(uint32_t(p.width) * uint32_t(p.height) * 2) + le32(p.width) + le32(p.height);
  // Only a texture carries the two values; every other tag goes straight from the height to the
  // pixels, and the values default to 0.
  if (tag == "txtf") s += le32(uint32_t(values[0])) + le32(uint32_t(values[1]));
  return s + pixelBytes(p.pixels, false);
}

// Fixture whose helpers queue the dialog answers, run one conversion and return the file it wrote.
class CC3RasterTga : public EngineTest {
 protected:
  // Exports `input`, written as `name`, into "out.tga"; returns the TGA's bytes.
  std::string toTga(const std::string& input, const std::string& tag, bool bottomToTop, const std::string& kind,
                    const std::string& name = "in") {
    // Two answers are queued in order: the path of the freshly written input for the open dialog,
    // then the output path for the save dialog.
    answer(put(name, input), dir.file("out.tga"));
    CC3TxtrToTGA(ctx, tag, bottomToTop, kind);
    return readFile(dir.file("out.tga"));
  }
  // Imports `tga`, written as `name`, into "out"; returns the raster file's bytes.
  std::string fromTga(const std::string& tga, const std::string& tag, const std::string& kind,
                      const std::string& name = "in.tga") {
    answer(put(name, tga), dir.file("out"));
    TGAtoCC3Txtr(ctx, tag, kind);
    return readFile(dir.file("out"));
  }
  // Starts a new run: answers a refusal left unused are dropped, requests and messages forgotten.
  void reset() {
    while (dialogs.pendingAnswers()) dialogs.openFile({});
    // A fresh context, so progress and visibility from an earlier run cannot satisfy the next
    // checks.
    ctx = ScriptedContext();
    dialogs.messages.clear();
    dialogs.requests.clear();
    // Emptying the folder lets each case check that no output was written, with no earlier out.tga
    // to mask it.
    for (const FileItem& f : FileItem(dir.path()).children()) f.remove();
  }
};

TEST_F(CC3RasterTga, ExportAsksForTheInputThenSuggestsItsName) {
  const Picture p = patterned(3, 2);
  // Default tgaBytes options describe a top-to-bottom image, matching bottomToTop false.
  EXPECT_EQ(toTga(cc3RasterBytes("MAPI", p), "MAPI", false, "bgm", "map.bgm"), tgaBytes(p));
  ASSERT_EQ(dialogs.requests.size(), 2u);
  expectDialog(0, DialogKind::OpenFile, "Select a CC3/CC4/CC5/RtB *.bgm file for Input",
               "select a file for conversion into TARGA graphics file");
  expectDialog(1, DialogKind::SaveFile, "Enter Name for new File", "enter name for the new file.");
  // The suggested name is the input's name with ".tga" appended.
  EXPECT_EQ(request(1).suggestedName, "map.bgm.tga");
  EXPECT_EQ(request(1).folder, dir.path());
  EXPECT_TRUE(dialogs.messages.empty());
  // The Mac file type is checked only where the platform reports one.
  if (const MacInfo info = readMacInfo(dir.file("out.tga")); !info.type.empty()) {
    EXPECT_EQ(info.type, "TPIC");
  }

  // A texture's two values go into the suggested name; its pixels start behind them.
  reset();
  // With bottomToTop the TGA descriptor gets 0x01, and the values 3 and -7 become ".3.-7" in the
  // suggested name.
  EXPECT_EQ(toTga(cc3RasterBytes("txtf", p, {3, -7}), "txtf", true, "txtf", "wall"), tgaBytes(p, {0, 0, 0x01}));
  EXPECT_EQ(request(0).title, "Select a CC3 txtf file for Input (out of Guns.zfx, Wreck.zfx, FT.zfx)");
  EXPECT_EQ(request(1).suggestedName, "wall.3.-7.tga");

  // Another tag only warns; the mini and overview maps share the zero tag.
  reset();
  // Here the zero tag is expected but MAPI is found: the run still converts and only warns.
  EXPECT_EQ(toTga(cc3RasterBytes("MAPI", p), kZeroTag, false, "mmm"), tgaBytes(p));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"file format may be wrong, header found: MAPI"});
  reset();
  EXPECT_EQ(toTga(cc3RasterBytes(kZeroTag, p), kZeroTag, false, "ovm"), tgaBytes(p));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CC3RasterTga, ExportRefusalsComeBeforeTheSaveDialog) {
  const Picture p = patterned(4, 3);
  const std::string in = "file \"" + dir.file("in") + "\"";
  const std::string incomplete = in + " holds fewer pixels than its header names. Operation stopped.";
  struct Case {
    const char* what;
    std::string bytes;
    const char* kind;
    std::vector<std::string> messages;
  };
  const std::string bgm = cc3RasterBytes("MAPI", p);
  // Byte counts: "twelve bytes" holds the tag, size and width but no height. The texture case cuts
  // at 14 bytes, two bytes into the height. "65535 x 65535" has only two pixel bytes. "wider than
  // a TGA" supplies all 131072 bytes, so only its width refuses it.
  const Case cases[] = {
      {"empty", "", "bgm", {"empty file: in"}},
      {"three bytes",
       "MAP",
       "bgm",
       {"file format may be wrong, header found: MAP", "unexpected end of file in header."}},
      {"twelve bytes", bgm.substr(0, 12), "bgm", {"unexpected end of file in header."}},
      {"last pixel byte missing", bgm.substr(0, bgm.size() - 1), "bgm", {incomplete}},
      {"texture of no pixels, its height cut", cc3RasterBytes("txtf", Picture{}).substr(0, 14), "txtf", {incomplete}},
      {"claims 65535 x 65535", "MAPI" + le32(0) + le32(65535) + le32(65535) + "pp", "bgm", {incomplete}},
      {"wider than a TGA",
       "MAPI" + le32(0) + le32(65536) + le32(1) + std::string(131072, 'p'),
       "bgm",
       {in + " names a picture of 65536 x 1 pixels; a TGA image holds 0 to 65535 in each direction. Operation "
             "stopped."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    // Texture cases expect the txtf tag and all others MAPI, so only the "MAP" case differs from
    // its expected tag.
    toTga(c.bytes, c.kind == std::string("txtf") ? "txtf" : "MAPI", false, c.kind);
    // Only the open dialog was asked for: each refusal comes before the save dialog.
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.messages, c.messages);
    EXPECT_FALSE(fileExists(dir.file("out.tga")));
    // The progress bar is never even set visible on a refused run.
    EXPECT_FALSE(ctx.visibility.count(kBar));
  }
}

// A texture of no pixels lacks none: missing values read as 0 and the TGA is its header alone. The
// run says that the values were missing, since the name carries them back.
TEST_F(CC3RasterTga, ATextureOfNoPixelsIsNeverShort) {
  // Sixteen bytes: tag, size 0, width 0, height 0, and none of the 8 bytes of values.
  const std::string wall = "txtf" + std::string(12, '\0');
  EXPECT_EQ(toTga(wall, "txtf", false, "txtf", "wall"), tgaHeader({0, 0}));
  EXPECT_EQ(request(1).suggestedName, "wall.0.0.tga");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("wall") +
                                                       "\" ends early: the last 8 bytes of its two texture values, "
                                                       "read as 0."});
  // The first value whole, the second cut short.
  reset();
  // Four bytes of the first value plus one byte of the second leave 3 missing; the byte present
  // gives the second value 7.
  EXPECT_EQ(toTga(wall + le32(5) + "\x07", "txtf", true, "txtf", "wall"), tgaHeader({0, 0, 0x01}));
  EXPECT_EQ(request(1).suggestedName, "wall.5.7.tga");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("wall") +
                                                       "\" ends early: the last 3 bytes of its two texture values, "
                                                       "read as 0."});
}

TEST_F(CC3RasterTga, ImportTakesTheTextureValuesAndNameFromTheTgaName) {
  const Picture p = patterned(3, 2);
  struct Case {
    std::string tgaName;
    std::string suggested;
    std::array<int32_t, 2> values;
  };
  // Each name maps to the suggested name and the values shown; a name of four characters or fewer
  // leaves the default "new txtf".
  const Case cases[] = {
      {"wall.3.7.tga", "wall", {3, 7}},
      {"wall.-1.2147483647.tga", "wall", {-1, 2147483647}},
      {"tree.txtf.3.7.tga", "tree", {0, 3}},  // a dot in the texture's name does not survive
      {"12wall.tga", "12wall", {0, 0}},
      {"w.tga", "w", {0, 0}},
      {".tga", "new txtf", {0, 0}},  // four characters: the name is not read
      {".5.6.tga", "new txtf", {5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tgaName);
    reset();
    // The output must equal a raster built with the values parsed from the TGA's name.
    EXPECT_EQ(fromTga(tgaBytes(p), "txtf", "txtf", c.tgaName), cc3RasterBytes("txtf", p, c.values));
    expectDialog(0, DialogKind::OpenFile, "Select TARGA-graphics File for Input",
                 "select a file for conversion from TARGA graphics to CC3-txtf");
    EXPECT_EQ(request(1).suggestedName, c.suggested);
    EXPECT_TRUE(dialogs.messages.empty());
  }
  // Only a texture reads its name.
  reset();
  // A map ignores the name: no values are read and the suggestion is "new bgm".
  EXPECT_EQ(fromTga(tgaBytes(p), "MAPI", "bgm", "wall.3.7.tga"), cc3RasterBytes("MAPI", p));
  EXPECT_EQ(request(0).prompt, "select a file for conversion from TARGA graphics to CC3/CC4/CC5/RtB *.bgm");
  EXPECT_EQ(request(1).suggestedName, "new bgm");
}

TEST_F(CC3RasterTga, ImportFileKindFollowsTheKind) {
  const Picture p = patterned(716, 716);
  struct Case {
    std::string tag, kind, macType;
  };
  const Case cases[] = {
      {"MAPI", "bgm", "CC5M"}, {kZeroTag, "mmm", "CC5M"}, {kZeroTag, "ovm", "CC5O"}, {"txtf", "txtf", "CC3T"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    reset();
    // The TGA runs bottom-to-top, yet the output equals the raster in its own row order, so the
    // import reorders the rows.
    const std::string out = fromTga(tgaBytes(p, {0, 0, 0x01}), c.tag, c.kind);
    EXPECT_EQ(out, cc3RasterBytes(c.tag, p));
    // 716 x 716 x 2 = 1025312, the size field right after the tag.
    EXPECT_EQ(out.substr(4, 4), le32(1025312));
    if (const MacInfo info = readMacInfo(dir.file("out")); !info.type.empty()) {
      EXPECT_EQ(info.type, c.macType);
    }
  }
}

TEST_F(CC3RasterTga, ImportRefusalsLeaveTheOldFile) {
  const Picture p = patterned(4, 3);
  const std::string incomplete =
      "file \"" + dir.file("in.tga") + "\" holds fewer pixels than its header names. Operation stopped.";
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"24-bit", tgaHeader({4, 3, 0x21, 2, 24}) + std::string(36, 'p'),
       "image is not 16-bit encoded: file in.tga is a 24-bit Uncompressed, True-color Image. Operation stopped."},
      {"header alone", tgaHeader({4, 3}), "unexpected end of file after header."},
      {"bottom-left, one row short", tgaBytes(p, {0, 0, 0x01}).substr(0, 18 + 16), incomplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    // The existing "old" content must survive every refused import.
    writeFile(dir.file("out"), "old");
    fromTga(c.bytes, "MAPI", "bgm");
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(dialogs.requests.size(), 1u);  // refused before the new file is named
    EXPECT_EQ(readFile(dir.file("out")), "old");
  }
}

TEST_F(CC3RasterTga, RoundTripsKeepEveryByte) {
  // 37 x 23 is an odd size, so any row or byte-order slip would show up in the bytes compared.
  const Picture p = patterned(37, 23, 7);
  for (bool bottomToTop : {false, true}) {
    SCOPED_TRACE(bottomToTop);
    reset();
    const std::string texture = cc3RasterBytes("txtf", p, {-5, 123456});
    const std::string tga = toTga(texture, "txtf", bottomToTop, "txtf", "wall");
    // The bar's maximum is the picture height, 23, so it counts rows.
    EXPECT_EQ(ctx.progress[kBar].maximum, 23);
    EXPECT_FALSE(ctx.visible(kBar));
    // The export's suggested name carries -5 and 123456 back in. With no reset between the runs,
    // request(1) is the export's save dialog and request(3) the import's.
    EXPECT_EQ(fromTga(tga, "txtf", "txtf", request(1).suggestedName), texture);
    EXPECT_EQ(request(3).suggestedName, "wall");
    EXPECT_TRUE(dialogs.messages.empty());
  }
}

}  // namespace
}  // namespace wendrake
