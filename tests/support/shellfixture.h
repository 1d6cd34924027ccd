// A started application for window tests: file kinds, the application object with its menu bar and
// handlers, and scripted dialogs. Every window still open is closed and destroyed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/io/dialogs.h"
#include "platform/ui/controls.h"
#include "shell/app.h"

namespace wendrake::test {

// The text a control shows: a push button's caption, a static text's text, a toggle's label; empty
// for other controls.
std::string captionOf(const ui::Control& control);

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Destroys the windows whose close is pending.
  static void flushDeletes();
  static void closeAllWindows();

  ScopedScriptedDialogs dialogs;
  App* app = nullptr;
};

}  // namespace wendrake::test
