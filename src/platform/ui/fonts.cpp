#include "platform/ui/fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

// The faces are compiled into a static library, whose resources must be registered by hand.
static void registerFontResources() { Q_INIT_RESOURCE(fonts); }

namespace wendrake::ui {

namespace {
bool install() {
  registerFontResources();
  bool all = true;
  const QDir folder(":/fonts");
  for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
    if (QFontDatabase::addApplicationFont(folder.filePath(name)) < 0) all = false;
  QFont font = QGuiApplication::font();
  font.setFamily(kSansFamily);
  // Light hinting, as most desktops set it: glyph advances stay the faces' own, so a text is as wide
  // on a machine whose fontconfig asks for full hinting as on any other.
  font.setHintingPreference(QFont::PreferVerticalHinting);
  QGuiApplication::setFont(font);
  return all;
}
}  // namespace

bool useBuiltInFonts() {
  static const bool installed = install();
  return installed;
}

QString builtInFamily(const QString& requested) {
  if (requested.isEmpty()) return kSansFamily;
  if (requested == "Times") return kSerifFamily;
  return requested;
}

}  // namespace wendrake::ui
