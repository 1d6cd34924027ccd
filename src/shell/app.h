// The application object: start-up, the twelve menu handlers, the shared utility operations every
// tool reaches through it, and the two backdrop pictures.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/application.h"
#include "common/lineutils.h"
#include "common/utilities.h"
#include "common/version.h"

class QPixmap;

namespace wendrake {

class App : public ui::Application {
 public:
  // The application object registered at start-up.
  static App* instance();

  // Start-up, in this order, then the event loop (_Main runs them all).
  static void _InitFileTypes();
  static App* _NewAppInstance();
  void _ApplicationAddMenuHandlers();
  void _MakeDefaultView();
  static int _Main(int argc, char** argv);
  // What the program releases after the event loop has ended.
  static void _Shutdown();

  bool _MenuItemGadget_Action();
  bool _MenuItemAbout_Action();
  bool _MenuItemPatch_Action();
  bool _MenuItemTxtr_Action();
  bool _MenuItemCC3_Action();
  bool _MenuItemCC2exe_Action();
  bool _MenuItemMapData_Action();
  bool _MenuItemIntrface_Action();
  bool _MenuItemStriPatch_Action();
  bool _MenuItemLFentire_Action();
  bool _MenuItemLFcc2_Action();
  bool _MenuItemLFcc3_Action();

  // The shared operations, reached through the application object.
  std::string gmTargaImageTypeToText(int32_t code) const { return wendrake::gmTargaImageTypeToText(code); }
  int32_t gmStringStoredToLongWord(const std::string& b) const { return wendrake::gmStringStoredToLongWord(b); }
  std::string gmIntegerToStringStored(int32_t v) const { return wendrake::gmIntegerToStringStored(v); }
  std::string gmAddPathDelimiter(const std::string& p) const { return wendrake::gmAddPathDelimiter(p); }
  int32_t gmDetermineFileDelimiter(const FileItem* f) const { return wendrake::gmDetermineFileDelimiter(f); }
  std::string gmGetEOL(int32_t code) const { return wendrake::gmGetEOL(code); }
  void gmWriteLine(BinaryStream& s, int32_t code, const std::string& t) const { wendrake::gmWriteLine(s, code, t); }
  // The next line of an input's reader (which holds its end-of-line code): the empty text where there is
  // none. Whether the reader gave up on the input, and on which line, stays with the reader.
  std::string gmReadLine(LineReader& in) const {
    std::string line;
    in.next(line);
    return line;
  }
  std::string gmGetAppVersionString() const { return wendrake::gmGetAppVersionString(); }
  int32_t DetermineBTDType(const FileItem& f) const { return wendrake::DetermineBTDType(f); }
};

// Opens a tool window: asks its accessor for the shared instance and makes it visible, then asks
// again and brings it to the front.
template <class W>
void openToolWindow() {
  W::instance()->makeVisible();
  W::instance()->showInFront();
}

// The backdrop pictures (168: the CC2 tools, 169: the later-games tool), read once and shared by
// every window that shows them; nullptr when the picture cannot be read (then tried again next time).
const QPixmap* CC2upperleftbackground();
const QPixmap* CC4upperleftbackground();
void releaseBackdrops();

}  // namespace wendrake
