#pragma once
// A SANE configuration folder owned by a test (SANE's test backend, raised to hold A4, and our faulty
// backend), and scanimage's picture for the same options, to compare ours with.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sanetest {

namespace fs = std::filesystem;

inline const char* const WorkerPath = VANTRIC_SANE_WORKER;
inline const char* const FaultBackendDir = VANTRIC_FAULT_BACKEND_DIR;

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// The test backend's settings that differ from our base (a colour pattern, 50 dpi, A4 fitting), by key.
using TestConf = std::map<std::string, std::string>;

class SaneConfig {
public:
    explicit SaneConfig(const TestConf& overrides = {});
    const fs::path& Dir() const { return m_dir.Path(); }
    // SANE_CONFIG_DIR and the library path of the faulty backend, for a worker or for scanimage.
    std::vector<std::pair<std::string, std::string>> Env() const;

private:
    TempDir m_dir;
};

// A portable anymap as scanimage writes it.
struct Pnm {
    char kind = 0;   // '4' bitmap, '5' grey, '6' colour
    int width = 0, height = 0, maxval = 1;
    std::vector<std::uint8_t> data;
    // The 8-bit sample (high byte of 16-bit ones) of channel c at (x, y); bitmaps: the bit, 1 black.
    int At(int x, int y, int c = 0) const;
};

// Runs scanimage with the folder's configuration and these options; empty on failure.
Pnm Scanimage(const SaneConfig& config, const std::string& device, const std::vector<std::string>& options);

}  // namespace sanetest
