#include "QtTestSupport.h"
#include "SaneTestScannerOnly.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv)
{
    // The manager's remembered default source lives in a configuration folder of this run: the scripted
    // source, so an acquisition with no source chosen opens it.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QDir(config.path()).mkpath(QStringLiteral("vantric"));
    QFile remembered(config.filePath(QStringLiteral("vantric/twain-default-source")));
    if (remembered.open(QIODevice::WriteOnly))
        remembered.write("Vantric Scripted\n");
    remembered.close();
    QTemporaryDir sane;
    UseSaneTestScannersOnly(sane.path().toStdString());
    QApplication app(argc, argv);
    QuietOffscreenWarnings();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
