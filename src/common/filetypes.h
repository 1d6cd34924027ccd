// The application's 26 named file kinds, built once at start-up and registered with the platform,
// so that dialogs filter by kind names and created files carry the kind's Mac type and creator.
#pragma once

#include <array>

#include "platform/io/filekinds.h"

namespace wendrake {

struct FileTypeEntry {
  const char* reference;  // the name the kind is known by in the code (pImageXTarga, ...)
  FileKind kind;
};

struct FileTypes {
  // The kinds in the order in which they are built and released.
  static const std::array<FileTypeEntry, 26>& table();
  static void _Initialize();
  // Releases the kinds, in table order, when the program ends.
  static void release();
};

}  // namespace wendrake
