// Every text of the utility windows fits its control at the window's fonts on this machine.
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "support/shellfixture.h"
#include "utilities/windowexepatch.h"
#include "utilities/windowpcpatch.h"
#include "utilities/windowstriresedit.h"

namespace wendrake {
namespace {

using test::ShellTest;

void expectTextsFit(ui::Window* w) {
  for (ui::Control* c : w->controls()) {
    SCOPED_TRACE(w->className() + " " + c->name());
    QWidget* widget = c->widget();
    const ui::Rect r = c->bounds();
    const QFontMetrics metrics(widget->font());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->wordWrap()) {
        EXPECT_LE(label->heightForWidth(r.width), r.height);
        continue;
      }
      const int advance = metrics.horizontalAdvance(label->text());
      EXPECT_LE(advance, r.width);
      // Nor does the text run under another control.
      const int left = r.left + (label->alignment() & Qt::AlignHCenter ? (r.width - advance) / 2 : 0);
      const QRect text(left, r.top, advance, metrics.height());
      for (ui::Control* other : w->controls()) {
        const ui::Rect o = other->bounds();
        if (other != c && !qobject_cast<QLabel*>(other->widget())) {
          EXPECT_FALSE(text.intersects(QRect(o.left, o.top, o.width, o.height))) << other->name();
        }
      }
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      const int margin = widget->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget);
      EXPECT_LE(metrics.horizontalAdvance(button->text()) + 2 * margin, r.width);
    } else if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_LE(widget->sizeHint().width(), r.width);
    }
  }
}

TEST_F(ShellTest, UtilityWindowTextsFitTheirControls) {
  expectTextsFit(WindowExePatch::instance());
  expectTextsFit(WindowPCpatch::instance());
  auto* stri = WindowStriResEdit::instance();
  // The longest report and comment a load of the game's resource shows.
  stri->control<ui::StaticText>("StaticTextReport")->setText("925 entries found.");
  stri->control<ui::StaticText>("StaticTextComment")->setText("(unknown number of entries)");
  expectTextsFit(stri);
}

}  // namespace
}  // namespace wendrake
