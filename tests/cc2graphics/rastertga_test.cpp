/*
 * Tests the raster converters TxtrToTGA and TGAToTxtr against a scripted context. The input is
 * written into the temporary folder, and answers for the open and save dialogs are queued. The
 * tests then compare the output bytes, the recorded dialog requests, the messages and the
 * progress-bar records. Most tests loop over cases, and reset() clears queued answers, the
 * context, the records and both output files between them. Refusal cases plant "old" in the output
 * and check that it survives. That shows refusals happen before the save dialog, and that no file
 * is replaced.
 */
#include "cc2graphics/rastertga.h"

#include <gtest/gtest.h>


#include <optional>

#include "common/enginesteps.h"
#include "platform/io/macinfo.h"
#include "support/tgafiles.h"

namespace wendrake {
namespace {

using namespace test;

// The progress bar the converters drive. Refused runs must never touch it, and finished runs must
// leave it hidden.
const std::string kBar = "ProgressBar1";

class RasterTga : public EngineTest {
 protected:
  // Runs the export of `input` (written as "in") into "out.tga"; returns the TGA's bytes.
  std::string toTga(const std::string& input, const std::string& tag, bool bottomToTop,
                    const std::string& kind = "BGMap") {
    // Queues the path of "in" for the open dialog and "out.tga" for the save dialog.
    answer(put("in", input), dir.file("out.tga"));
    TxtrToTGA(ctx, tag, bottomToTop, kind);
    return readFile(dir.file("out.tga"));
  }
  // Runs the import of `tga` (written as "in.tga") into "out"; returns the raster file's bytes.
  std::string fromTga(const std::string& tga, const std::string& tag, const std::string& kind = "BGMap") {
    answer(put("in.tga", tga), dir.file("out"));
    TGAToTxtr(ctx, tag, kind);
    return readFile(dir.file("out"));
  }
  void expectKind(const std::string& path, const char* type) {
    MacInfo info = readMacInfo(path);
    // Platforms without a Mac type give an empty type, and the check is skipped there.
    if (!info.type.empty()) {  // where extended attributes exist
      EXPECT_EQ(info.type, type);
    }
  }
  // Starts a new run: answers a refusal left unused are dropped, requests and messages forgotten.
  void reset() {
    while (dialogs.pendingAnswers()) dialogs.openFile({});
    // A fresh context starts the progress and refresh counts at zero for the next run.
    ctx = ScriptedContext();
    dialogs.messages.clear();
    dialogs.requests.clear();
    // Removing both outputs keeps a case from seeing a file left by an earlier one.
    std::remove(dir.file("out").c_str());
    std::remove(dir.file("out.tga").c_str());
  }
};

TEST_F(RasterTga, ExportDialogsAndTgaBytes) {
  const Picture p = patterned(3, 2);
  // A 3 x 2 picture gives 18 header bytes plus 6 pixels of 2 bytes each, 30 bytes in all.
  const std::string tgaTop = tgaBytes(p);
  // Descriptor 0x01 stores the bottom row first, so the bytes after the header are the picture's
  // row 1.
  const std::string tgaBottom = tgaBytes(p, {0, 0, 0x01});
  ASSERT_EQ(tgaTop.size(), 18u + 12u);
  ASSERT_EQ(tgaBottom.substr(18, 6), pixelBytes({p.at(0, 1), p.at(1, 1), p.at(2, 1)}, false));

  EXPECT_EQ(toTga(cc2RasterBytes("txtf", p), "txtf", false, "Txtr"), tgaTop);
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[0].kind, DialogKind::OpenFile);
  EXPECT_EQ(request(0).title, "Select a Txtr### for Input");
  EXPECT_EQ(request(0).prompt, "select a file for conversion into TARGA graphics file");
  EXPECT_EQ(request(0).actionCaption, "Select");
  EXPECT_EQ(request(0).filter, "special/any");
  EXPECT_EQ(dialogs.requests[1].kind, DialogKind::SaveFile);
  EXPECT_EQ(request(1).title, "Enter Name for new File");
  EXPECT_EQ(request(1).prompt, "enter name for the new file.");
  EXPECT_EQ(request(1).actionCaption, "Save");
  // The suggested name is the input's name with ".tga" added.
  EXPECT_EQ(request(1).suggestedName, "in.tga");
  EXPECT_EQ(request(1).filter, "special/any");
  EXPECT_EQ(request(1).folder, dir.path());
  EXPECT_TRUE(dialogs.messages.empty());
  expectKind(dir.file("out.tga"), "TPIC");

  reset();
  // Exporting with bottomToTop gives the bottom-first TGA; the default kind BGMap appears in the
  // title.
  EXPECT_EQ(toTga(cc2RasterBytes("MAPI", p), "MAPI", true), tgaBottom);
  EXPECT_EQ(request(0).title, "Select a BGMap### for Input");
  reset();
  EXPECT_EQ(toTga(cc2RasterBytes(kZeroTag, p), kZeroTag, false, "OVMap"), tgaTop);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RasterTga, ExportTagWarningsAndShortHeaders) {
  const Picture p = patterned(4, 3);
  // A different tag, in any letter case but the expected one, only warns.
  EXPECT_EQ(toTga(cc2RasterBytes(kZeroTag, p), "MAPI", false), tgaBytes(p));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"file format may be wrong, header found: " + kZeroTag});
  reset();
  // A tag differing only in letter case is accepted without a message.
  EXPECT_EQ(toTga("mapi" + cc2RasterBytes("MAPI", p).substr(4), "MAPI", false), tgaBytes(p));
  EXPECT_TRUE(dialogs.messages.empty());

  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> messages;
  };
  const std::string head = cc2RasterBytes("MAPI", p).substr(0, 16);
  const std::string in = "file \"" + dir.file("in") + "\"";
  // For 4 x 3 pixels the data is 24 bytes, so 16 + 23 bytes lacks one. 65536 x 1 with 131072 bytes
  // holds every pixel, so that case is refused for its size alone. The width field stops TGAs at
  // 65535, and uint32_t(-2) is read as a height of -2.
  const Case cases[] = {
      {"empty", "", {"empty file: in"}},
      {"two bytes", "MA", {"file format may be wrong, header found: MA", "unexpected end of file in header."}},
      {"ten bytes", head.substr(0, 10), {"unexpected end of file in header."}},
      {"twelve bytes", head.substr(0, 12), {"unexpected end of file in header."}},
      // Header values are checked before a byte is written.
      {"height cut short", head.substr(0, 14), {in + " holds fewer pixels than its header names. Operation stopped."}},
      {"last pixel byte missing",
       cc2RasterBytes("MAPI", p).substr(0, 16 + 23),
       {in + " holds fewer pixels than its header names. Operation stopped."}},
      {"claims 65535 x 65535",
       "MAPI" + std::string("\0\x02\0\0", 4) + be32(65535) + be32(65535) + "px",
       {in + " holds fewer pixels than its header names. Operation stopped."}},
      {"wider than a TGA",
       "MAPI" + std::string("\0\x02\0\0", 4) + be32(65536) + be32(1) + std::string(131072, 'p'),
       {in + " names a picture of 65536 x 1 pixels; a TGA image holds 0 to 65535 in each direction. Operation "
             "stopped."}},
      {"negative height",
       "MAPI" + std::string("\0\x02\0\0", 4) + be32(1) + be32(uint32_t(-2)),
       {in + " names a picture of 1 x -2 pixels; a TGA image holds 0 to 65535 in each direction. Operation "
             "stopped."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    writeFile(dir.file("out.tga"), "old");
    toTga(c.bytes, "MAPI", false);
    EXPECT_EQ(dialogs.requests.size(), 1u);  // refused before the TGA is named
    EXPECT_EQ(dialogs.messages, c.messages);
    EXPECT_EQ(readFile(dir.file("out.tga")), "old");
    // count() checks that the bar was never even given a visibility.
    EXPECT_FALSE(ctx.visibility.count(kBar));
  }
  EXPECT_EQ(FileItem(dir.path()).count(), 2);  // no temporary file left behind
}

TEST_F(RasterTga, ImportHeaderFieldAndFileKindFollowTagAndWidth) {
  // For kZeroTag the field is the pixel byte count, width x height x 2: 140 x 140 x 2 = 39200, and
  // 172 x 2 x 2 = 688. The Mac type goes by width: 140 and 172 give MAPM, while 173 gives MAPO
  // even from MMMap.
  const Picture square = patterned(140, 140);
  const Picture wide = patterned(173, 2);
  const Picture narrow = patterned(172, 2);
  struct Case {
    const char* what;
    const Picture& p;
    std::string tag, kind, field, macType;
  };
  const Case cases[] = {
      {"mini map", square, kZeroTag, "MMMap", be32(39200), "MAPM"},
      {"overview map button, narrow picture", square, kZeroTag, "OVMap", be32(39200), "MAPM"},
      {"172 wide", narrow, kZeroTag, "OVMap", be32(172 * 2 * 2), "MAPM"},
      {"173 wide from the mini map button", wide, kZeroTag, "MMMap", be32(173 * 2 * 2), "MAPO"},
      {"texture", square, "txtf", "Txtr", std::string("\0\x01\0\0", 4), "txtr"},
      {"background map", square, "MAPI", "BGMap", std::string("\0\x02\0\0", 4), "MAPI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    const std::string out = fromTga(tgaBytes(c.p), c.tag, c.kind);
    // The file is the tag, the field, the 32-bit width and height, then the pixel words as
    // pixelBytes writes them with true.
    EXPECT_EQ(out, c.tag + c.field + be32(c.p.width) + be32(c.p.height) + pixelBytes(c.p.pixels, true));
    EXPECT_EQ(request(0).title, "Select TARGA-graphics File for Input");
    EXPECT_EQ(request(0).prompt, "select a file for conversion from TARGA graphics to CC2 " + c.kind);
    EXPECT_EQ(request(0).actionCaption, "Select");
    EXPECT_EQ(request(1).title, "Enter Name for new File");
    // The suggested name is "new " followed by the kind.
    EXPECT_EQ(request(1).suggestedName, "new " + c.kind);
    EXPECT_EQ(request(1).folder, dir.path());
    EXPECT_TRUE(dialogs.messages.empty());
    expectKind(dir.file("out"), c.macType.c_str());
  }
}

// Every layout here must give the same raster bytes. That includes bottom-first rows, depth 15, an
// id field, a colour map and the two other descriptors.
TEST_F(RasterTga, ImportReadsEveryAcceptedLayoutAlike) {
  const Picture p = patterned(5, 3);
  const std::string expected = cc2RasterBytes("MAPI", p);
  struct Case {
    const char* what;
    TgaHead head;
  };
  const Case cases[] = {
      {"top-left", {0, 0, 0x21}},
      {"bottom-left", {0, 0, 0x01}},
      {"depth 15", {0, 0, 0x21, 2, 15}},
      {"20-byte id field", {0, 0, 0x01, 2, 16, std::string(20, 'i')}},
      {"colour map", {0, 0, 0x21, 2, 16, "", 1, 3, 24}},
      {"descriptor 0x28", {0, 0, 0x28}},
      {"descriptor 0x10", {0, 0, 0x10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    EXPECT_EQ(fromTga(tgaBytes(p, c.head), "MAPI"), expected);
    EXPECT_TRUE(dialogs.messages.empty());
  }
}

TEST_F(RasterTga, ImportRefusalsLeaveNoFile) {
  const Picture p = patterned(4, 3);
  // The path is quoted in full here, while the other messages name only "in.tga".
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
      {"run-length encoded", tgaHeader({4, 3, 0x21, 10, 16}) + std::string(24, 'p'),
       "image is not 16-bit encoded: file in.tga is a 16-bit RLE-compressed, True-color Image. Operation stopped."},
      {"shorter than a header", "\x01\x02",
       "image is not 16-bit encoded: file in.tga is a 0-bit No Image Data Included. Operation stopped."},
      {"header alone", tgaHeader({4, 3}), "unexpected end of file after header."},
      {"id field to the end", tgaHeader({4, 3, 0x21, 2, 16, "id"}), "unexpected end of file after header."},
      {"top-left, one row short", tgaBytes(p).substr(0, 18 + 16), incomplete},
      {"bottom-left, one row short", tgaBytes(p, {0, 0, 0x01}).substr(0, 18 + 16), incomplete},
      {"claims 65535 x 65535", tgaHeader({65535, 65535}) + "pp", incomplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    writeFile(dir.file("out"), "old");
    fromTga(c.bytes, "MAPI");
    EXPECT_EQ(dialogs.requests.size(), 1u);  // refused before the new file is named
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(readFile(dir.file("out")), "old");
    EXPECT_FALSE(ctx.visibility.count(kBar));
  }
}

// Each run queues answers for an export and then an import. A cancel ends that converter with no
// message. A folder or a missing file is named, and in that case no save dialog follows. The
// folder must still hold only "in" and "in.tga" after each run.
TEST_F(RasterTga, CancelledChoicesEndSilentlyAndUnusableOnesAreNamed) {
  put("in", cc2RasterBytes("MAPI", patterned(2, 2)));
  put("in.tga", tgaBytes(patterned(2, 2)));
  // The answers to the dialogs of an export and then an import (nothing: cancel).
  using Answers = std::vector<std::optional<std::string>>;
  struct Run {
    Answers answers;
    std::vector<std::string> messages;
  };
  const Run runs[] = {
      {{std::nullopt, std::nullopt}, {}},
      // a folder, a missing file: no save dialog follows
      {{dir.path(), dir.file("missing")},
       {cannotReadMessage(FileItem(dir.path()), FileProblem::Folder),
        cannotReadMessage(FileItem(dir.file("missing")), FileProblem::Missing)}},
      {{dir.file("in"), std::nullopt, dir.file("in.tga"), std::nullopt}, {}},
  };
  for (const auto& run : runs) {
    reset();
    // nullopt queues a cancel, and any other answer queues that path.
    for (const auto& a : run.answers) a ? dialogs.answer(*a) : dialogs.cancel();
    TxtrToTGA(ctx, "MAPI", false, "BGMap");
    TGAToTxtr(ctx, "MAPI", "BGMap");
    EXPECT_EQ(dialogs.requests.size(), run.answers.size());
    EXPECT_EQ(dialogs.messages, run.messages);
    EXPECT_EQ(FileItem(dir.path()).count(), 2);
  }
}

// Each orientation and tag must export a 37 x 23 picture and import the TGA back to the same
// raster bytes.
TEST_F(RasterTga, RoundTripsAndProgress) {
  const Picture p = patterned(37, 23, 7);
  for (bool bottomToTop : {false, true}) {
    for (const std::string& tag : {std::string("txtf"), std::string("MAPI"), kZeroTag}) {
      SCOPED_TRACE(testing::Message() << bottomToTop << " " << int(tag[0]));
      reset();
      const std::string tga = toTga(cc2RasterBytes(tag, p), tag, bottomToTop);
      const auto& bar = ctx.progress[kBar];
      // The maximum is the row count, 23. The value ends at 23 top-down but at 22 bottom-up.
      EXPECT_EQ(bar.maximum, 23);
      EXPECT_EQ(bar.value, bottomToTop ? 22 : 23);
      EXPECT_EQ(bar.updates, 24);  // 0 when shown, then one per row
      // One refresh per row, while the bar has one more update for being shown.
      EXPECT_EQ(ctx.refreshes, 23);
      EXPECT_FALSE(ctx.visible(kBar));
      EXPECT_EQ(fromTga(tga, tag), cc2RasterBytes(tag, p));
      EXPECT_TRUE(dialogs.messages.empty());
    }
  }
}

}  // namespace
}  // namespace wendrake
