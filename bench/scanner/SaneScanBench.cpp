// A 300 dpi colour A4 page from SANE's test backend: scanimage writing it to a file, next to our SANE
// source handing it over as a native transfer (the worker process, the pipe, the packed bitmap in the
// manager's memory), in the same run. For ours: the wall time from opening the source to the end of the
// transfer, and the growth of this process's peak memory, beside the picture's size.
//
//   bench_sane_scan [rounds]    (default 5)

#include "scanner/Twain.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::mutex g_lock;
std::condition_variable g_changed;
bool g_ready = false;

TW_UINT16 Manager(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF)
{
    std::lock_guard lock(g_lock);
    g_ready = g_ready || msg == MSG_XFERREADY;
    g_changed.notify_all();
    return TWRC_SUCCESS;
}
TW_HANDLE Allocate(TW_UINT32 size) { return std::calloc(1, size); }
void Free(TW_HANDLE h) { std::free(h); }
TW_MEMREF Lock(TW_HANDLE h) { return h; }
void Unlock(TW_HANDLE) {}

long PeakKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    fs::path dir = fs::temp_directory_path() / ("vantric-bench-sane-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "dll.conf") << "test\n";
    std::ofstream(dir / "test.conf") << "number_of_devices 1\nmode Color\ndepth 8\nresolution 300.0\n"
                                        "test-picture \"Color pattern\"\ngeometry_min 0.0\ngeometry_max 300.0\n"
                                        "geometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 210.0\nbr_y 297.0\n"
                                        "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n";
    setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

    void* library = dlopen(VANTRIC_SANE_DS, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto ds = reinterpret_cast<DSENTRYPROC>(dlsym(library, "DS_Entry"));
    TW_IDENTITY app{};
    app.Id = 1;
    app.ProtocolMajor = 1;
    app.ProtocolMinor = 8;
    app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    TW_ENTRYPOINT ep{sizeof ep, Manager, Allocate, Free, Lock, Unlock};
    ds(&app, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep);
    auto set = [&](TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
        TW_ONEVALUE one{type, value};
        auto* h = static_cast<TW_ONEVALUE*>(std::malloc(sizeof one));
        *h = one;
        TW_CAPABILITY c{cap, TWON_ONEVALUE, h};
        ds(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
        std::free(h);
    };

    std::vector<double> theirs, ours;
    long growthKb = 0;
    std::size_t imageBytes = 0;
    for (int r = 0; r < rounds; ++r) {
        std::string command = "scanimage -d test:0 --mode Color --depth 8 --resolution 300 -l 0 -t 0 -x 210 -y 297 > '" +
                              (dir / "page.pnm").string() + "' 2>/dev/null";
        auto t0 = Clock::now();
        if (std::system(command.c_str()) != 0) return 1;
        theirs.push_back(Seconds(Clock::now() - t0));

        ResetPeak();
        long before = PeakKb();
        t0 = Clock::now();
        TW_IDENTITY source{};
        std::strcpy(source.ProductName, "Scanner virtuel (test)");
        if (ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) != TWRC_SUCCESS) return 1;
        set(CAP_INDICATORS, TWTY_BOOL, 0);
        set(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE);
        set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB);
        TW_USERINTERFACE ui{0, 0, nullptr};
        g_ready = false;
        ds(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
        {
            std::unique_lock lock(g_lock);
            g_changed.wait(lock, [] { return g_ready; });
        }
        TW_HANDLE h = nullptr;
        if (ds(&app, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &h) != TWRC_XFERDONE) return 1;
        TW_PENDINGXFERS pending{};
        ds(&app, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        ds(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
        ours.push_back(Seconds(Clock::now() - t0));
        growthKb = std::max(growthKb, PeakKb() - before);
        std::uint32_t sizeImage;
        std::memcpy(&sizeImage, static_cast<std::uint8_t*>(h) + 20, 4);
        imageBytes = sizeImage;
        std::free(h);
    }
    std::printf("A4 300 dpi colour, %d rounds, median wall time\n", rounds);
    std::printf("  scanimage to a file        %.3f s\n", Median(theirs));
    std::printf("  our source, native block   %.3f s  (%.2fx)\n", Median(ours), Median(ours) / Median(theirs));
    std::printf("  peak memory growth         %.1f MB for a %.1f MB picture (%.2fx)\n", growthKb / 1024.0,
                imageBytes / 1048576.0, growthKb * 1024.0 / static_cast<double>(imageBytes));
    fs::remove_all(dir);
    return 0;
}
