#include "TestConfigFolder.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The manager's remembered default source lives in a configuration folder of this run: the scripted
    // source. SANE knows only its test scanners, so that a name the manager hands it is answered at once.
    TestConfigFolder config("vantric-copy-tests", TestConfigFolder::DefaultSource::Scripted);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
