// The main of every test binary: a fresh STENDOR_HOME, an offscreen application, headless mode.

#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>

#include "automation/classregistry.h"
#include "platform/registrystore.h"
#include "platform/runmode.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("STENDOR_HOME", home.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
  platform::registry::resetCache();
  automation::classes::resetCache();
  platform::setHeadless(true);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
