#include "SaneTestScannerOnly.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

int main(int argc, char** argv)
{
    // The manager's remembered default source lives in a configuration folder of this run: the scripted
    // source. SANE knows only its test scanners, so that a name the manager hands it is answered at once.
    const auto dir = std::filesystem::temp_directory_path() / ("vantric-copy-tests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "vantric");
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    setenv("XDG_CACHE_HOME", dir.c_str(), 1);
    std::ofstream(dir / "vantric" / "twain-default-source") << "Vantric Scripted\n";
    UseSaneTestScannersOnly(dir.string());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(dir);
    return result;
}
