#pragma once
// The jobs the print rig's IPP printer received (scripts/print-rig.sh records each one's IPP attributes and
// document under the rig's jobs/ folder).

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

namespace rigjobs {

namespace fs = std::filesystem;
using Attributes = std::map<std::string, std::string>;

// VANTRIC_RIG_DIR from the environment, else the tree's rig folder given at build time.
inline fs::path RigDir()
{
    const char* dir = std::getenv("VANTRIC_RIG_DIR");
    return dir && *dir ? fs::path(dir) : fs::path(VANTRIC_RIG_DIR);
}

inline Attributes ReadEnv(const fs::path& path)
{
    Attributes a;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (size_t eq = line.find('='); eq != std::string::npos)
            a[line.substr(0, eq)] = line.substr(eq + 1);
    return a;
}

// The job the rig's printer recorded under that name: its attributes and its document; none when it has not
// come within the wait.
inline std::optional<std::pair<Attributes, fs::path>> WaitForJob(const std::string& title,
                                                                  std::chrono::seconds wait = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(RigDir() / "jobs", ec)) {
            if (entry.path().extension() != ".env")
                continue;
            Attributes a = ReadEnv(entry.path());
            if (a["IPP_JOB_NAME"] == title) {
                fs::path doc = entry.path();
                doc.replace_extension(".doc");
                return std::make_pair(a, doc);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

// Why a test of the rig cannot run here ("" when it can): the rig is down, or poppler's tools are missing.
inline std::string RigMissing()
{
    if (!fs::is_directory(RigDir() / "jobs"))
        return "the print rig does not run (scripts/print-rig.sh start)";
    if (std::system("command -v pdftoppm >/dev/null 2>&1 && command -v pdfimages >/dev/null 2>&1") != 0)
        return "poppler-utils missing";
    return {};
}

inline std::string UniqueTitle(const std::string& what)
{
    static int counter = 0;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return "vantric-" + what + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + "-" +
           std::to_string(++counter);
}

} // namespace rigjobs
