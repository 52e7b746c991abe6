#include "QtTestSupport.h"
#include "TestConfigFolder.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    // The manager's remembered default source lives in a configuration folder of this run: the scripted
    // source, so an acquisition with no source chosen opens it.
    TestConfigFolder config("vantric-scanner-tests", TestConfigFolder::DefaultSource::Scripted);
    QApplication app(argc, argv);
    QuietOffscreenWarnings();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
