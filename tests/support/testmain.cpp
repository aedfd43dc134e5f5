// The main of every test binary: a fresh STENDOR_HOME, an offscreen application, headless mode.

#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>

#include "automation/classregistry.h"
#include "platform/registrystore.h"
#include "platform/runmode.h"

int main(int argc, char** argv) {
  // Binaries that test the main window as a user sees it ask for the display when there is one
  // (xvfb-run), so the design view gets its OpenGL window; every other binary runs headless.
  const bool onDisplay = qEnvironmentVariableIsSet("STENDOR_TEST_ON_DISPLAY") &&
                         !qEnvironmentVariableIsEmpty("DISPLAY");
  qputenv("QT_QPA_PLATFORM", onDisplay ? "xcb" : "offscreen");
  QTemporaryDir home;
  qputenv("STENDOR_HOME", home.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
  platform::registry::resetCache();
  automation::classes::resetCache();
  platform::setHeadless(!qEnvironmentVariableIsSet("STENDOR_TEST_ON_DISPLAY"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
