// Every text a window shows at its open must fit its control at the control's own font, on the
// fonts this system has: a caption cut off or a list row clipped is a text the user cannot read.
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <functional>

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

// The width a text needs in a widget's font; a label's line breaks give several lines.
int textWidth(const QWidget* w, const QString& text) {
  QFontMetrics fm(w->font());
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

// What does not fit in one control, or an empty text.
std::string misfit(const ui::Control& c) {
  QWidget* w = c.widget();
  const QString where = QString::fromStdString(c.window()->className() + "." + c.name());
  QStyle* style = w->style();
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText) return {};
    const QRect area = label->contentsRect();
    if (!label->wordWrap()) {
      if (textWidth(label, label->text()) > area.width())
        return (where + ": \"" + label->text() + "\" needs " + QString::number(textWidth(label, label->text())) +
                " of " + QString::number(area.width()) + " pixels in width")
            .toStdString();
      if (QFontMetrics(label->font()).height() * (label->text().count('\n') + 1) > area.height())
        return (where + ": \"" + label->text() + "\" is taller than its text").toStdString();
      return {};
    }
    // A wrapped text: no word may be cut, and every line must be inside the control.
    QFontMetrics fm(label->font());
    for (const QString& word : label->text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
      if (fm.horizontalAdvance(word) > area.width())
        return (where + ": the word \"" + word + "\" is wider than its text").toStdString();
    QRect needed = fm.boundingRect(QRect(0, 0, area.width(), 100000), Qt::TextWordWrap, label->text());
    if (needed.height() > area.height())
      return (where + ": \"" + label->text() + "\" needs " + QString::number(needed.height()) + " of " +
              QString::number(area.height()) + " pixels in height")
          .toStdString();
    return {};
  }
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.rect = button->rect();
    const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    const int room = contents.width() - style->pixelMetric(QStyle::PM_ButtonMargin, &opt, button) / 2;
    const int needed = textWidth(button, button->text().replace("&&", "&"));
    if (needed > room)
      return (where + ": \"" + button->text() + "\" needs " + QString::number(needed) + " of " +
              QString::number(room) + " pixels in width")
          .toStdString();
    return {};
  }
  if (auto* toggle = qobject_cast<QAbstractButton*>(w)) {
    QStyleOptionButton opt;
    opt.initFrom(toggle);
    opt.rect = toggle->rect();
    const bool radio = toggle->inherits("QRadioButton");
    const QRect contents =
        style->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, toggle);
    if (!toggle->text().isEmpty() && textWidth(toggle, toggle->text()) > contents.width())
      return (where + ": \"" + toggle->text() + "\" is wider than its button").toStdString();
    return {};
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.rect = combo->rect();
    opt.editable = combo->isEditable();
    const QRect field = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    // A drop-down list opens as wide as its widest row; closed, it must show the row it opens with.
    // An editable box shows any of its rows in its field.
    const int first = combo->isEditable() ? 0 : std::max(0, combo->currentIndex());
    const int last = combo->isEditable() ? combo->count() : std::min(first + 1, combo->count());
    for (int row = first; row < last; ++row)
      if (textWidth(combo, combo->itemText(row)) > field.width())
        return (where + ": row \"" + combo->itemText(row) + "\" needs " +
                QString::number(textWidth(combo, combo->itemText(row))) + " of " + QString::number(field.width()) +
                " pixels in width")
            .toStdString();
    return {};
  }
  return {};
}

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
    for (const ui::Control* c : w->controls()) {
      std::string m = misfit(*c);
      if (!m.empty()) misfits.push_back(m);
    }
  }
  std::string all;
  for (const auto& m : misfits) all += m + "\n";
  EXPECT_TRUE(misfits.empty()) << all;
}

}  // namespace
}  // namespace wendrake
