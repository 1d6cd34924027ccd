/*
 * Tests of the gadget-archive window, driven through the shell fixture. Each test takes the one
 * window from WindowGadget::instance(), sets its gap fields, queues dialog answers and pushes
 * buttons. It then checks the TGA names in the "set" folder, the status text, the bars and the
 * recorded dialog requests and messages. Controls are found by their built names, such as
 * "PushButton1" or "StaticText3", so renaming a control in the window breaks these lookups.
 */
#include "archives/windowgadget.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gadgetfiles.h"
#include "support/shellfixture.h"

namespace wendrake {
namespace {

using namespace test;

class GadgetWindow : public ShellTest {
 protected:
  // The base setup runs first, and each test gets its own TempDir. The "set" folder therefore
  // starts empty, which is what setNames() relies on.
  void SetUp() override {
    ShellTest::SetUp();
    w = WindowGadget::instance();
    std::filesystem::create_directory(dir.file("set"));
  }
  ui::PushButton* button(const std::string& name) { return w->control<ui::PushButton>(name); }
  ui::PopupMenu* gapSize() { return w->control<ui::PopupMenu>("PopupMenu1"); }
  ui::EditField* gapPosition() { return w->control<ui::EditField>("EditField1"); }
  // Reads the text even while the control is hidden, so tests check visibility on their own.
  std::string status() { return w->control<ui::StaticText>("StaticText3")->text(); }
  bool visible(const std::string& name) { return w->control<ui::Control>(name)->visible(); }
  // Lists the names in the order children() returns them; the expected vectors compare that order
  // too.
  std::vector<std::string> setNames() {
    std::vector<std::string> names;
    for (const FileItem& f : FileItem(dir.file("set")).children()) names.push_back(f.name());
    return names;
  }

  TempDir dir;
  WindowGadget* w = nullptr;
};

TEST_F(GadgetWindow, SettingsAndControlsAsBuilt) {
  EXPECT_EQ(w->title(), "CC2/CC3 Gadget X/I");
  EXPECT_EQ(w->contentWidth(), 352);
  EXPECT_EQ(w->contentHeight(), 250);
  // Equal minimum and maximum sizes keep the window at one size.
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_EQ(w->backdrop(), CC2upperleftbackground());
  EXPECT_TRUE(w->menuBar());
  EXPECT_EQ(w->defaultButton(), nullptr);
  struct Row {
    const char* name;
    const char* caption;
  };
  const Row rows[] = {
      {"StaticText1", "Close Combat 2/3 Gadget-file\rdata extractor/rebuilder"},
      {"PushButton1", "Extract CC2..."},
      {"PushButton2", "Rebuild CC2..."},
      {"StaticText4", "while extracting insert \ra gap in numbering at position:"},
      {"StaticText5", "(CC2 only: recommended position for team 133 in Gadget1's sequence is 806 (counted from 0). "
                      "Nothing entered means 'no gap'.)"},
      {"StaticText6", "size of intended gap \r(minimum 1 entry):"},
      {"PushButton3", "Extract CC3..."},
      {"PushButton4", "Rebuild CC3..."},
  };
  // ASSERT_NE stops before a missing control is dereferenced, and the streamed name tells which
  // row failed.
  for (const Row& r : rows) {
    ASSERT_NE(w->control<ui::Control>(r.name), nullptr) << r.name;
    EXPECT_EQ(captionOf(*w->control<ui::Control>(r.name)), r.caption);
  }
  EXPECT_FALSE(visible("ProgressBar1"));
  EXPECT_FALSE(visible("StaticText3"));
  EXPECT_EQ(gapPosition()->text(), "");
  // Row i shows i + 1, padded to two characters up to " 9", so the default row 0 means a gap of
  // one entry.
  ASSERT_EQ(gapSize()->rowCount(), 66);
  EXPECT_EQ(gapSize()->rowText(0), " 1");
  EXPECT_EQ(gapSize()->rowText(8), " 9");
  EXPECT_EQ(gapSize()->rowText(9), "10");
  EXPECT_EQ(gapSize()->rowText(65), "66");
  EXPECT_EQ(gapSize()->selectedRow(), 0);
}

TEST_F(GadgetWindow, GapSettingsLastUntilTheWindowCloses) {
  gapPosition()->type("806");
  // Row 4 is " 5"; it is lost once the window closes, as the checks after the close show.
  gapSize()->choose(4);
  EXPECT_EQ(WindowGadget::instance(), w);
  EXPECT_EQ(gapPosition()->text(), "806");
  w->close();
  // Once the closed window is deleted, instance() builds a fresh one with the default fields.
  flushDeletes();
  w = WindowGadget::instance();
  EXPECT_EQ(gapPosition()->text(), "");
  EXPECT_EQ(gapSize()->text(), " 1");
}

// The gap is position 1 and size 3 (row 2). Entry 0 keeps number 0000, and entry 1 is numbered 1 +
// 3 = 0004.
TEST_F(GadgetWindow, ButtonsExtractWithTheGapAndRebuildEachForm) {
  const auto images = goldenImages();
  writeFile(dir.file("Gadget0"), gadgetBytes(images, true));
  gapPosition()->type("1");
  gapSize()->choose(2);
  // Answers are used in order: the Gadget file to extract, then the folder for the TGAs.
  dialogs.answer(dir.file("Gadget0"));
  dialogs.answer(dir.file("set"));
  ASSERT_TRUE(button("PushButton1")->push());
  EXPECT_EQ(setNames(), (std::vector<std::string>{"Gadget0-0AB-0000.tga", "Gadget0-123-0004.tga"}));
  EXPECT_EQ(status(), "2 entries processed.");
  EXPECT_TRUE(visible("StaticText3"));
  EXPECT_FALSE(visible("ProgressBar1"));

  // The gap closes up again: the rebuilt CC3 archive holds the same two images.
  dialogs.answer(dir.file("set"));
  // A rebuild asks for the input folder first, then for the output file.
  dialogs.answer(dir.file("cc3"));
  ASSERT_TRUE(button("PushButton4")->push());
  // Rebuilding ignores the gap in the numbering, so the CC3 output equals gadgetBytes without the
  // CC2 flag.
  EXPECT_EQ(readFile(dir.file("cc3")), gadgetBytes(images, false));
  dialogs.answer(dir.file("set"));
  dialogs.answer(dir.file("cc2"));
  ASSERT_TRUE(button("PushButton2")->push());
  EXPECT_EQ(readFile(dir.file("cc2")), gadgetBytes(images, true));
  EXPECT_TRUE(dialogs.messages.empty());
  // Requests 0 and 1 belong to the extraction, 2 and 3 to the CC3 rebuild, and 4 and 5 to the CC2
  // rebuild.
  EXPECT_EQ(dialogs.requests.at(2).request.title, "Select Gadgets-Folder for Input");
  EXPECT_EQ(dialogs.requests.at(3).request.title, "Create new CC3 File for Output");
  EXPECT_EQ(dialogs.requests.at(5).request.title, "Create new CC2 File for Output");
}

TEST_F(GadgetWindow, ExtractOfTheOtherFormIsRefusedAndTheWindowStays) {
  writeFile(dir.file("Gadget1"), gadgetBytes(goldenImages(), true));
  dialogs.answer(dir.file("Gadget1"));
  dialogs.answer(dir.file("set"));
  ASSERT_TRUE(button("PushButton3")->push());
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"GADG file found of CC2, stopped!"});
  EXPECT_EQ(dialogs.requests.at(0).request.title, "Select CC3 Gadget# File for Input");
  // The CC2 file is refused at the file check, so the status text and the progress bar are never
  // shown.
  EXPECT_EQ(dialogs.requests.size(), 1u);  // refused before the folder is asked for
  EXPECT_TRUE(setNames().empty());
  EXPECT_FALSE(visible("ProgressBar1"));
  EXPECT_FALSE(visible("StaticText3"));
}

}  // namespace
}  // namespace wendrake
