// The faces the windows draw with are the application's own, compiled in: the classic Mac's system
// font becomes the built-in sans face and "Times" the built-in serif face, so every machine lays out
// and draws the same pixels whatever fonts it has installed and whichever of them fontconfig would
// pick for those names.
#pragma once

#include <QString>

namespace wendrake::ui {

inline constexpr const char* kSansFamily = "DejaVu Sans";
inline constexpr const char* kSerifFamily = "DejaVu Serif";

// Registers the built-in faces and makes the sans face the application's font (menus, dialogs and
// message boxes too). Needs the QApplication; later calls do nothing. False when a face could not be
// registered.
bool useBuiltInFonts();

// The built-in family a font request names: the sans face for the system font (the empty name), the
// serif face for "Times"; any other name as it is.
QString builtInFamily(const QString& requested);

}  // namespace wendrake::ui
