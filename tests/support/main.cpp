// Test entry: a headless QApplication for the tests that build windows, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/io/outputfile.h"
#include "platform/ui/fonts.h"

namespace {
QtMessageHandler standardHandler = nullptr;

// The offscreen platform cannot raise windows and says so every time; the tests do not need it to.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains("does not support raise()") || message.contains("does not support propagateSizeHints()") ||
      message.contains("XDG_RUNTIME_DIR"))
    return;
  if (standardHandler) standardHandler(type, context, message);
}

// What one test's runs left unsaid (the application says it when a run ends) is never said in the next
// test's messages.
class UnsaidPerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { wendrake::RunAccount::forget(); }
};
}  // namespace

// Windows and the Qt runtime keep some memory until exit by design; leak reports would only be noise.
// Memory the system refuses is handed back as none, as without the sanitizer, so that the tests see
// how an engine takes a refusal.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:allocator_may_return_null=1"; }

int main(int argc, char** argv) {
  standardHandler = qInstallMessageHandler(quietHandler);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // The windows draw with the application's own faces, as the application itself does.
  if (!wendrake::ui::useBuiltInFonts()) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new UnsaidPerTest);
  return RUN_ALL_TESTS();
}
