#include "latergraphics/cc3rooftga.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/enginesteps.h"
#include "support/rooffiles.h"
#include "support/tgafiles.h"

namespace wendrake {
namespace {

using namespace test;

const std::string kBar = "ProgressBar1";

class CC3RoofTga : public EngineTest {
 protected:
  // Splits `roofFile` (written as "roofs.rfm") into the emptied folder "sets"; returns the names
  // there.
  std::vector<std::string> split(const std::string& roofFile, bool bottomToTop = false) {
    std::filesystem::remove_all(dir.file("sets"));
    std::filesystem::create_directory(dir.file("sets"));
    dialogs.answer(put("roofs.rfm", roofFile));
    dialogs.answer(dir.file("sets"));
    CC3RoofsToTGA(ctx, bottomToTop, "rfm");
    std::vector<std::string> names;
    for (const FileItem& f : FileItem(dir.file("sets")).children()) names.push_back(f.name());
    return names;
  }
  std::string set(const std::string& name) { return readFile(dir.file("sets/" + name)); }
};

// The TGA of a roof image of `width` x `height` words.
std::string tgaOf(int32_t width, int32_t height, const std::vector<uint16_t>& words, uint8_t descriptor = 0x21) {
  return tgaBytes(Picture{width, height, words}, {0, 0, descriptor});
}

TEST_F(CC3RoofTga, OneTgaPerImageNamedByEntry) {
  const std::vector<TestRoof> roofs = {roofAt(0, 4, 0, 3, 1), roofAt(40, 42, 0, 5, 2, false), roofAt(80, 83, 40, 41, 3)};
  EXPECT_EQ(split(cc3RoofFile(roofs)),
            (std::vector<std::string>{"Ext0000.tga", "Ext0001.tga", "Ext0002.tga", "Int0000.tga", "Int0002.tga"}));
  EXPECT_TRUE(dialogs.messages.empty());
  expectDialog(0, DialogKind::OpenFile, "Select a CC3/CC5 *.rfm file for Input",
               "select a roof-file to be splitted into TARGA graphics files.");
  expectDialog(1, DialogKind::Folder, "Select Folder for new Files", "select folder to store the new files.");
  EXPECT_EQ(request(1).folder, dir.path());
  EXPECT_EQ(set("Ext0000.tga"), tgaOf(4, 3, roofs[0].exterior));
  EXPECT_EQ(set("Int0000.tga"), tgaOf(4, 3, roofs[0].interior));
  EXPECT_EQ(set("Ext0001.tga"), tgaOf(2, 5, roofs[1].exterior));
  EXPECT_EQ(set("Int0002.tga"), tgaOf(3, 1, roofs[2].interior));
  EXPECT_EQ(ctx.progress[kBar].maximum, 3);
  EXPECT_EQ(ctx.progress[kBar].value, 2);
  EXPECT_FALSE(ctx.visible(kBar));
}

TEST_F(CC3RoofTga, ImageCountStrideAndRowOrder) {
  // An entry without images writes nothing and moves no number.
  std::string file = cc3RoofFile({roofAt(0, 2, 0, 2, 1), roofAt(0, 2, 0, 2, 2), roofAt(0, 2, 0, 2, 3)});
  file.replace(16 + 132, 4, le32(0));
  EXPECT_EQ(split(file), (std::vector<std::string>{"Ext0000.tga", "Ext0002.tga", "Int0000.tga", "Int0002.tga"}));

  // Width is stride / 2 and height y2 - y1; x1 and x2 play no part, the stride's gap is copied.
  TestRoof wide = roofAt(7, 12, 100, 130, 4, false);
  wide.stride = 40;
  const std::string stored = storedImage(wide, wide.exterior, false);
  std::vector<uint16_t> words;
  for (size_t i = 0; i < stored.size(); i += 2) words.push_back(uint16_t(uint8_t(stored[i]) | uint8_t(stored[i + 1]) << 8));
  split(cc3RoofFile({wide}));
  EXPECT_EQ(set("Ext0000.tga"), tgaOf(20, 30, words));

  // Bottom row first: the descriptor says so and the pixels are the file's own bytes.
  const TestRoof roof = roofAt(0, 3, 0, 4, 5, false);
  split(cc3RoofFile({roof}), true);
  EXPECT_EQ(set("Ext0000.tga"), tgaOf(3, 4, roof.exterior, 0x01));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CC3RoofTga, RefusalsWriteNothing) {
  const std::string good = cc3RoofFile({roofAt(0, 4, 0, 3, 1)});
  std::string negative = good;
  negative.replace(16 + 124 - 4, 4, le32(uint32_t(-2)));  // y2 above y1
  const std::string roofs = "file \"" + dir.file("roofs.rfm") + "\"";
  const std::string incomplete = roofs + " holds fewer pixels than its header names. Operation stopped.";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"empty", "", {"empty file: roofs.rfm"}},
      {"twelve bytes", good.substr(0, 12), {"unexpected end of file in header."}},
      {"count 0", kCC3Tag + le32(0) + le32(0) + le32(0), {"empty roof file."}},
      {"count 1501", kCC3Tag + le32(1501) + le32(0) + le32(0), {"out of bounds: can handle only 1500 entries max."}},
      {"a CC2 roof file",
       cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1)}),
       {"file format may be wrong, header found: ROOF", "out of bounds: can handle only 1500 entries max."}},
      {"an image cut short", good.substr(0, good.size() - 1), {incomplete}},
      {"an image past the end", good.substr(0, 16 + 132), {incomplete}},
      {"negative height",
       negative,
       {roofs + " names a picture of 4 x -2 pixels; a TGA image holds 0 to 65535 in each direction. Operation "
                "stopped."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    dialogs.requests.clear();
    EXPECT_TRUE(split(c.bytes).empty());
    EXPECT_EQ(dialogs.messages, c.messages);
    // Refused before the folder is asked for.
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_FALSE(ctx.visibility.count(kBar));
    while (dialogs.pendingAnswers()) dialogs.openFile({});
  }

  // Cancelling either dialog ends the run.
  dialogs.messages.clear();
  dialogs.requests.clear();
  dialogs.cancel();
  CC3RoofsToTGA(ctx, false, "rfm");
  dialogs.answer(put("roofs.rfm", good));
  dialogs.cancel();
  CC3RoofsToTGA(ctx, false, "rfm");
  EXPECT_EQ(dialogs.requests.size(), 3u);
  EXPECT_TRUE(dialogs.messages.empty());
}

// A directory that ends inside an entry: values past the end read as 0, so an entry whose image
// count lies past the end has no image, and the images of an entry cut after its count are
// degraded: written only where no file of their names stood. The run says what the file lacks.
TEST_F(CC3RoofTga, ACutDirectoryNeverReplacesATga) {
  const std::string file = cc3RoofFile({roofAt(0, 0, 0, 0, 1, false), roofAt(0, 2, 0, 2, 2), roofAt(0, 2, 0, 2, 3)});
  std::filesystem::remove_all(dir.file("sets"));
  std::filesystem::create_directory(dir.file("sets"));
  writeFile(dir.file("sets/Ext0000.tga"), "old");
  writeFile(dir.file("sets/Ext0001.tga"), "old");
  dialogs.answer(put("roofs.rfm", file.substr(0, 16 + 132 + 4)));
  dialogs.answer(dir.file("sets"));
  CC3RoofsToTGA(ctx, false, "rfm");
  // Entry 0 is whole and replaces its file; entry 1 names two images of no pixels.
  EXPECT_EQ(set("Ext0000.tga"), tgaOf(0, 0, {}));
  EXPECT_EQ(set("Ext0001.tga"), "old");
  EXPECT_EQ(set("Int0001.tga"), tgaOf(0, 0, {}));
  EXPECT_EQ(FileItem(dir.file("sets")).count(), 3);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("roofs.rfm") +
                                                       "\" ends early: directory entries 1 to 2. One image was written "
                                                       "with zeros in place of what is missing. The existing file \"" +
                                                       dir.file("sets/Ext0001.tga") + "\" was kept unchanged."});

  // An entry of one image needs no interior offset: cut there, the file lacks nothing.
  dialogs.messages.clear();
  EXPECT_EQ(split(cc3RoofFile({roofAt(0, 0, 0, 0, 1, false)}).substr(0, 16 + 128)),
            std::vector<std::string>{"Ext0000.tga"});
  EXPECT_TRUE(dialogs.messages.empty());
}

// The folder for the set must be one that can be written into.
TEST_F(CC3RoofTga, AMissingSetFolderIsNamed) {
  dialogs.answer(put("roofs.rfm", cc3RoofFile({roofAt(0, 2, 0, 2, 1)})));
  dialogs.answer(dir.file("missing"));
  CC3RoofsToTGA(ctx, false, "rfm");
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{cannotWriteIntoMessage(FileItem(dir.file("missing")), FileProblem::Missing)});
  EXPECT_EQ(FileItem(dir.path()).count(), 1);
}

}  // namespace
}  // namespace wendrake
