#include "VantricApplication.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

int main(int argc, char** argv)
{
    // Choices of the scanner manager and its sources in a folder of this run; SANE knows only its test
    // scanner, which the tests configure.
    const auto dir = std::filesystem::temp_directory_path() / ("vantric-app-rig-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    setenv("XDG_CACHE_HOME", dir.c_str(), 1);
    setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
    std::ofstream(dir / "dll.conf") << "test\n";
    TVantricApplication app(argc, argv);
    QuietOffscreenWarnings();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(dir);
    return result;
}
