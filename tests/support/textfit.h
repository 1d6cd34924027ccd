// Whether the texts a window shows fit their controls at the controls' own fonts: a caption cut off,
// a list row clipped or a text running under the control beside it is a text the user cannot read.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace wendrake::test {

namespace textfit {
// The width a text needs in a widget's font; a label's line breaks give several lines.
inline int textWidth(const QWidget* w, const QString& text) {
  QFontMetrics fm(w->font());
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

// What does not fit in one control, or an empty text.
inline std::string misfit(const ui::Control& c) {
  QWidget* w = c.widget();
  const QString where = QString::fromStdString(c.window()->className() + "." + c.name());
  QStyle* style = w->style();
  if (auto* text = dynamic_cast<const ui::StaticText*>(&c)) {
    QLabel* label = text->label();
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText) return {};
    // A status text may scroll once the program writes to it, but not with the text it opens with.
    if (text->isStatusText() && !text->wholeTextShown())
      return (where + ": \"" + label->text() + "\" outgrows its box").toStdString();
    const QRect area = text->isStatusText() ? QRect(0, 0, text->shownBounds().width, text->shownBounds().height)
                                            : label->contentsRect();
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
  return {};
}

// The rows of a list box that its closed field cannot show whole. A drop-down list opens as wide as
// its widest row, but closed it shows whichever row the user picked, so every row must fit its field
// (the ellipsis the list draws is a fallback for other machines' fonts, not a fit).
inline std::vector<std::string> rowMisfits(const ui::Control& c) {
  auto* combo = qobject_cast<QComboBox*>(c.widget());
  if (!combo) return {};
  QStyleOptionComboBox opt;
  opt.initFrom(combo);
  opt.rect = combo->rect();
  opt.editable = combo->isEditable();
  const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
  std::vector<std::string> misfits;
  for (int row = 0; row < combo->count(); ++row) {
    const int needed = textWidth(combo, combo->itemText(row));
    if (needed > field.width())
      misfits.push_back((QString::fromStdString(c.window()->className() + "." + c.name()) + ": row \"" +
                         combo->itemText(row) + "\" needs " + QString::number(needed) + " of " +
                         QString::number(field.width()) + " pixels in width")
                            .toStdString());
  }
  return misfits;
}

// A one-line label's text must not run under a control beside it (another label may overlap it:
// windows lay texts over each other on purpose, such as a status over a progress bar).
inline std::string runsUnder(const ui::Window& w, const ui::Control& c) {
  auto* label = qobject_cast<QLabel*>(c.widget());  // a one-line text's widget is its label
  if (!label || label->wordWrap() || label->text().isEmpty() || !c.visible()) return {};
  const ui::Rect r = c.bounds();
  const int advance = std::min(textWidth(label, label->text()), r.width);
  int left = r.left;
  if (label->alignment() & Qt::AlignHCenter) left += (r.width - advance) / 2;
  if (label->alignment() & Qt::AlignRight) left += r.width - advance;
  const QRect text(left, r.top, advance, std::min(r.height, QFontMetrics(label->font()).height()));
  for (const ui::Control* other : w.controls()) {
    if (other == &c || !other->visible() || dynamic_cast<const ui::StaticText*>(other)) continue;
    if (other->page() != c.page() && other->page() != 0 && c.page() != 0) continue;
    if (other->widget()->inherits("QTabWidget") || dynamic_cast<const ui::TabPanel*>(other)) continue;
    const ui::Rect o = other->bounds();
    // A sliver of a pixel or two is the controls' frames touching, not a covered text.
    const QRect both = text.intersected(QRect(o.left, o.top, o.width, o.height));
    if (both.width() > 2 && both.height() > 2)
      return (QString::fromStdString(w.className() + "." + c.name()) + ": \"" + label->text() +
              "\" runs under " + QString::fromStdString(other->name()))
          .toStdString();
  }
  return {};
}
}  // namespace textfit

// One line per text that does not fit, naming the window and the control; empty when all fit.
inline std::vector<std::string> textMisfits(const ui::Window& w) {
  std::vector<std::string> misfits;
  for (const ui::Control* c : w.controls()) {
    for (std::string m : {textfit::misfit(*c), textfit::runsUnder(w, *c)})
      if (!m.empty()) misfits.push_back(m);
    for (std::string& m : textfit::rowMisfits(*c)) misfits.push_back(std::move(m));
  }
  return misfits;
}

inline std::string joinedLines(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

}  // namespace wendrake::test
