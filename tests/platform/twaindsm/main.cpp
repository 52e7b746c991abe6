#include "QtTestSupport.h"
#include "SaneTestScannerOnly.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv)
{
    // The remembered default source goes to a folder of this run, not the user's configuration.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QTemporaryDir sane;
    UseSaneTestScannersOnly(sane.path().toStdString());
    QApplication app(argc, argv);
    QuietOffscreenWarnings();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
