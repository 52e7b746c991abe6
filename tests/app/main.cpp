#include "VantricApplication.h"

#include "QtTestSupport.h"
#include "TestConfigFolder.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The scanner manager and its sources keep their choices in a configuration folder of this run, and
    // SANE knows only its test scanners (no search of the network).
    TestConfigFolder config("vantric-app-tests", TestConfigFolder::DefaultSource::None);
    TVantricApplication app(argc, argv);
    QuietOffscreenWarnings();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
