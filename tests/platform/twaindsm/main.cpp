#include "QtTestSupport.h"
#include "TestConfigFolder.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    // The remembered default source goes to a folder of this run, not the user's configuration.
    TestConfigFolder config("vantric-twaindsm-tests", TestConfigFolder::DefaultSource::None);
    QApplication app(argc, argv);
    QuietOffscreenWarnings();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
