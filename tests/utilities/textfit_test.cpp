// The 'stri' editor's texts also fit with the longest report and comment a load of the game's
// resource shows (the test over every window sees them empty).
#include "support/shellfixture.h"
#include "support/textfit.h"
#include "utilities/windowstriresedit.h"

namespace wendrake {
namespace {

using test::ShellTest;

TEST_F(ShellTest, StriEditorTextsFitWithTheLongestReport) {
  auto* stri = WindowStriResEdit::instance();
  stri->control<ui::StaticText>("StaticTextReport")->setText("925 entries found.");
  stri->control<ui::StaticText>("StaticTextComment")->setText("(unknown number of entries)");
  const auto misfits = test::textMisfits(*stri);
  EXPECT_TRUE(misfits.empty()) << test::joinedLines(misfits);
}

}  // namespace
}  // namespace wendrake
