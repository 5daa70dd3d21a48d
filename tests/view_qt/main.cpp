// The test program's entry: a QGuiApplication on the offscreen platform
// must exist before any font is made.
#include <gtest/gtest.h>

#include "platform/qt/qt_graphics.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  quorvel::platform::EnsureGuiApplication();
  return RUN_ALL_TESTS();
}
