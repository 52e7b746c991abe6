#pragma once
// A test program's own folder for what the scanner manager and its sources keep: XDG_CONFIG_HOME and
// XDG_CACHE_HOME point to it for the run, not to the user's, and it goes when the run ends. SANE knows only
// its virtual test scanners there (SaneTestScannerOnly.h). Made first in a test main, before a manager loads.

#include "SaneTestScannerOnly.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

class TestConfigFolder {
public:
    // The source the manager remembers as the default: none, or the scripted one, so that an acquisition
    // with no source chosen opens it.
    enum class DefaultSource { None, Scripted };

    // The folder is named after the program and its process, in the temporary folder.
    TestConfigFolder(const std::string& program, DefaultSource source)
        : m_dir(std::filesystem::temp_directory_path() / (program + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_dir);
        setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
        setenv("XDG_CACHE_HOME", m_dir.c_str(), 1);
        if (source == DefaultSource::Scripted) {
            std::filesystem::create_directories(m_dir / "vantric");
            std::ofstream(m_dir / "vantric" / "twain-default-source") << "Vantric Scripted\n";
        }
        UseSaneTestScannersOnly(m_dir.string());
    }
    ~TestConfigFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    TestConfigFolder(const TestConfigFolder&) = delete;
    TestConfigFolder& operator=(const TestConfigFolder&) = delete;

private:
    std::filesystem::path m_dir;
};
