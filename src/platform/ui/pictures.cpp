#include "platform/ui/pictures.h"

#include <QFile>
#include <QPixmap>

// The pictures are compiled into a static library, whose resources must be registered by hand.
static void registerResources() { Q_INIT_RESOURCE(assets); }

namespace wendrake::ui {

namespace {
int reads = 0;
}

QPixmap* readApplicationPicture(int id) {
  static const bool registered = (registerResources(), true);
  (void)registered;
  ++reads;
  const QString path = QString(":/pictures/%1.png").arg(id);
  if (!QFile::exists(path)) return nullptr;
  auto* picture = new QPixmap(path);
  if (picture->isNull()) {
    delete picture;
    return nullptr;
  }
  return picture;
}

int applicationPictureReads() { return reads; }

}  // namespace wendrake::ui
