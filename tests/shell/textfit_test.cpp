// Every text a window shows at its open, and every row a user can pick in its lists, must fit its
// control at the control's own font, on the fonts this system has: a caption cut off or a list row
// clipped is a text the user cannot read.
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

class TextFit : public test::ShellTest {};

TEST_F(TextFit, EveryTextOfEveryWindowFitsItsControl) {
  const std::vector<std::function<Window*()>> windows = {
      [] { return WindowMain::instance(); },         [] { return WindowAbout::instance(); },
      [] { return WindowMapData::instance(); },      [] { return WindowHelpRoofConvert::instance(); },
      [] { return WindowTexture::instance(); },      [] { return WindowCC3::instance(); },
      [] { return WindowGadget::instance(); },       [] { return WindowIntrface::instance(); },
      [] { return WindowExePatch::instance(); },     [] { return WindowPCpatch::instance(); },
      [] { return WindowStriResEdit::instance(); },  [] { return WindowEOLstripper::instance(); },
      [] { return WindowGenerate::instance(); },     [] { return WindowBridge::instance(); },
  };
  std::vector<std::string> misfits;
  for (const auto& open : windows) {
    Window* w = open();
    ASSERT_TRUE(w);
    for (const std::string& m : test::textMisfits(*w)) misfits.push_back(m);
  }
  EXPECT_TRUE(misfits.empty()) << test::joinedLines(misfits);
}

}  // namespace
}  // namespace wendrake
