// Every text a window shows at its open, and every row a user can pick in its lists, must fit its
// control at the control's own font: a caption cut off or a list row clipped is a text the user
// cannot read. The windows draw with the application's own faces, so this holds on every machine;
// CTest runs these tests once more with fontconfig offering none of those faces, only others.
#include <QApplication>
#include <QFontInfo>
#include <functional>

#include "support/textfit.h"

#include "archives/windowgadget.h"
#include "archives/windowintrface.h"
#include "cc2graphics/windowbridge.h"
#include "cc2graphics/windowtexture.h"
#include "latergraphics/windowcc3.h"
#include "mapdata/windowgenerate.h"
#include "mapwindow/windowhelproofconvert.h"
#include "mapwindow/windowmapdata.h"
#include "platform/ui/fonts.h"
#include "shell/windowabout.h"
#include "shell/windowmain.h"
#include "support/shellfixture.h"
#include "utilities/windoweolstripper.h"
#include "utilities/windowexepatch.h"
#include "utilities/windowpcpatch.h"
#include "utilities/windowstriresedit.h"

namespace wendrake {
namespace {

using ui::Window;

class TextFit : public test::ShellTest {
 protected:
  static std::vector<Window*> openEveryWindow() {
    const std::vector<std::function<Window*()>> windows = {
        [] { return WindowMain::instance(); },         [] { return WindowAbout::instance(); },
        [] { return WindowMapData::instance(); },      [] { return WindowHelpRoofConvert::instance(); },
        [] { return WindowTexture::instance(); },      [] { return WindowCC3::instance(); },
        [] { return WindowGadget::instance(); },       [] { return WindowIntrface::instance(); },
        [] { return WindowExePatch::instance(); },     [] { return WindowPCpatch::instance(); },
        [] { return WindowStriResEdit::instance(); },  [] { return WindowEOLstripper::instance(); },
        [] { return WindowGenerate::instance(); },     [] { return WindowBridge::instance(); },
    };
    std::vector<Window*> open;
    for (const auto& build : windows) open.push_back(build());
    return open;
  }
};

TEST_F(TextFit, EveryTextOfEveryWindowFitsItsControl) {
  std::vector<std::string> misfits;
  for (Window* w : openEveryWindow()) {
    ASSERT_TRUE(w);
    for (const std::string& m : test::textMisfits(*w)) misfits.push_back(m);
  }
  EXPECT_TRUE(misfits.empty()) << test::joinedLines(misfits);
}

// What fontconfig would pick for the system font or for "Times" differs from machine to machine;
// the face a control draws with must not.
TEST_F(TextFit, EveryControlDrawsWithABuiltInFace) {
  EXPECT_EQ(QFontInfo(QApplication::font()).family().toStdString(), ui::kSansFamily);
  std::vector<std::string> strangers;
  for (Window* w : openEveryWindow()) {
    ASSERT_TRUE(w);
    for (const ui::Control* c : w->controls()) {
      const QString face = QFontInfo(c->widget()->font()).family();
      if (face != ui::kSansFamily && face != ui::kSerifFamily)
        strangers.push_back(w->className() + "." + c->name() + " draws with " + face.toStdString());
    }
  }
  EXPECT_TRUE(strangers.empty()) << test::joinedLines(strangers);
  // "Times" is the serif face: the map window's step numerals and the About window's credits.
  for (const ui::Control* c :
       {WindowMapData::instance()->find("StaticTextStep1"), WindowAbout::instance()->find("StaticText1")}) {
    ASSERT_TRUE(c);
    const QFontInfo face(c->widget()->font());
    EXPECT_EQ(face.family().toStdString(), ui::kSerifFamily) << c->name();
  }
  EXPECT_TRUE(QFontInfo(WindowMapData::instance()->find("StaticTextStep1")->widget()->font()).italic());
}

}  // namespace
}  // namespace wendrake
