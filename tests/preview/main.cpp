// The preview tests draw widgets with Qt's fonts on the offscreen platform.

#include "QtTestSupport.h"

#include "platform/surface/qt/QtFontEngine.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QuietOffscreenWarnings();
    plat::InstallQtFontEngine();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
