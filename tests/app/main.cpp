#include "VantricApplication.h"

#include "QtTestSupport.h"
#include "SaneTestScannerOnly.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

int main(int argc, char** argv)
{
    // The scanner manager and its sources keep their choices in a configuration folder of this run, and
    // SANE knows only its test scanners (no search of the network).
    const auto dir = std::filesystem::temp_directory_path() / ("vantric-app-tests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    setenv("XDG_CACHE_HOME", dir.c_str(), 1);
    UseSaneTestScannersOnly(dir.string());
    TVantricApplication app(argc, argv);
    QuietOffscreenWarnings();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(dir);
    return result;
}
