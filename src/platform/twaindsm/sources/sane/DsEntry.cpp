// The source library's one export. The manager (ours or the public one) loads this file, hands it its
// entry points and talks to it through DS_Entry; the worker program is found beside the library's folder
// (lib/vantric/vantric-sane-worker for lib/vantric/twain/vantric-sane.ds), in the build tree as once
// installed.

#include "platform/twaindsm/sources/sane/SaneSource.h"

#ifdef VANTRIC_SANE_QT_UI
#include "platform/twaindsm/sources/sane/qt/QtSourceUi.h"
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include <dlfcn.h>

namespace fs = std::filesystem;
using namespace plat::sane;

namespace {

fs::path LibraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) && info.dli_fname)
        return fs::path(info.dli_fname).parent_path();
    return {};
}

// SANE's configuration for our worker: the system's backends and SANE's test backend (Debian ships it
// disabled), as a virtual scanner with an A4 bed. The system's own files are left as they are.
std::string SaneConfigDir()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path dir = cache && *cache == '/' ? fs::path(cache) : fs::path(home && *home ? home : "/tmp") / ".cache";
    dir /= "vantric/sane-config";
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::ostringstream backends;
    std::ifstream system("/etc/sane.d/dll.conf");
    std::string line;
    bool test = false;
    while (std::getline(system, line)) {
        if (line == "test") test = true;
        backends << line << '\n';
    }
    if (!test) backends << "test\n";
    auto write = [&dir](const char* name, const std::string& text) {
        std::ifstream in(dir / name);
        std::ostringstream old;
        old << in.rdbuf();
        if (old.str() != text) std::ofstream(dir / name, std::ios::trunc) << text;
    };
    write("dll.conf", backends.str());
    write("test.conf", "number_of_devices 1\nmode Color\ndepth 8\nresolution 300.0\n"
                       "test-picture \"Color pattern\"\ngeometry_min 0.0\ngeometry_max 300.0\n"
                       "geometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 210.0\nbr_y 297.0\n"
                       "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n");
    // The trailing colon keeps the system's folder behind ours for every other backend's file.
    return dir.string() + ":";
}

std::mutex g_lock;
std::unique_ptr<SaneSource> g_source;
int g_testBoundMs = 0;   // guarded by g_lock

SourceEnvironment Environment()
{
    SourceEnvironment env;
    env.worker.program = (LibraryFolder().parent_path() / "vantric-sane-worker").string();
    if (!std::getenv("SANE_CONFIG_DIR")) env.worker.env.emplace_back("SANE_CONFIG_DIR", SaneConfigDir());
    if (g_testBoundMs > 0) env.worker.startTimeoutMs = env.worker.scanTimeoutMs = g_testBoundMs;
#ifdef VANTRIC_SANE_QT_UI
    env.ui = MakeQtSourceUi;
#endif
    return env;
}

}  // namespace

// For tests only; the program never calls it. Bounds the wait for a silent backend (and for a device to
// open) to ms in place of the bounds meant for real scanners, so that a test of a hanging backend ends in
// seconds. Holds for the devices opened afterwards, while the library stays loaded.
extern "C" __attribute__((visibility("default"))) void VantricSaneTestBounds(int ms)
{
    std::lock_guard lock(g_lock);
    g_testBoundMs = ms;
    if (g_source) g_source->SetWorkerBounds(ms);
}

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                                                                    TW_UINT16 msg, TW_MEMREF data)
{
    SaneSource* source;
    {
        std::lock_guard lock(g_lock);
        if (!g_source) g_source = std::make_unique<SaneSource>(Environment());
        source = g_source.get();
    }
    return source->Entry(origin, dg, dat, msg, data);
}
