// The map window opened in a started application, with its controls at hand by name.
#pragma once

#include <string>
#include <vector>

#include "mapwindow/windowmapdata.h"
#include "support/shellfixture.h"
#include "support/testfiles.h"

namespace wendrake::test {

class MapWindowFixture : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    w = WindowMapData::instance();
  }
  ui::StaticText* text(const std::string& name) { return w->control<ui::StaticText>(name); }
  ui::PopupMenu* popup(const std::string& name) { return w->control<ui::PopupMenu>(name); }
  ui::PushButton* button(const std::string& name) { return w->control<ui::PushButton>(name); }
  ui::ComboBox* combo(const std::string& name) { return w->control<ui::ComboBox>(name); }
  std::vector<std::string> rows(const std::string& name) {
    std::vector<std::string> r;
    for (int i = 0; i < popup(name)->rowCount(); ++i) r.push_back(popup(name)->rowText(i));
    return r;
  }
  // Writes a map data file and checks it on the Convert/Shrink page.
  void checkOnPage1(const std::string& bytes, const std::string& name = "map") {
    writeFile(dir.file(name), bytes);
    dialogs.answer(dir.file(name));
    ASSERT_TRUE(button("PushButton1")->push());
  }

  TempDir dir;
  WindowMapData* w = nullptr;
};

}  // namespace wendrake::test
