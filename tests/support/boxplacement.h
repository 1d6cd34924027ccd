// Where a dialog or message box opens beside the window it belongs to, as the user sees them: by
// their frames, once the box is laid out and placed.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>

namespace wendrake::test {

struct Placement {
  const QWidget* parent = nullptr;
  QPoint offCentre;  // the box's centre from its window's
};

inline Placement placementOf(const QWidget* box) {
  QApplication::processEvents();
  Placement placement;
  placement.parent = box->parentWidget();
  if (placement.parent)
    placement.offCentre = box->frameGeometry().center() - placement.parent->frameGeometry().center();
  return placement;
}

// Both halves are rounded down, the box's and its window's: a pixel either way is still the centre.
inline void expectCentred(const Placement& seen, const QWidget* parent) {
  EXPECT_EQ(seen.parent, parent);
  EXPECT_LE(std::abs(seen.offCentre.x()), 1) << "off the centre by " << seen.offCentre.x() << ", " << seen.offCentre.y();
  EXPECT_LE(std::abs(seen.offCentre.y()), 1) << "off the centre by " << seen.offCentre.x() << ", " << seen.offCentre.y();
}

}  // namespace wendrake::test
