#pragma once
// The SANE source sits beside our manager in the build tree, so a test that lists every scanner also runs
// SANE's device search. With the machine's own configuration that probes the network for seconds; a test
// gives SANE a folder of its own that knows only its virtual test scanners.

#include <cstdlib>
#include <fstream>
#include <string>

inline void UseSaneTestScannersOnly(const std::string& folder)
{
    std::ofstream(folder + "/dll.conf") << "test\n";
    std::ofstream(folder + "/test.conf") << "number_of_devices 2\n";
    setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
}
