// A 300 dpi colour A4 page from SANE's test backend, in the same run: scanimage writing it to a file,
// next to the scanner component acquiring it into ScannedBmp as the window does (our manager, the SANE
// source and its worker process, a native transfer, the picture made from the block). For ours: the wall
// time of Acquire, from opening the manager to its return, and the growth of this process's peak
// memory during it, beside the picture's size.
//
//   QT_QPA_PLATFORM=offscreen bench_sane_scan [rounds]    (default 5)

#include "platform/twain/qt/QtMessageQueue.h"
#include "scanner/Twainy.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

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
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    fs::path dir = fs::temp_directory_path() / ("vantric-bench-sane-" + std::to_string(getpid()));
    fs::create_directories(dir / "vantric");
    // SANE's test scanner with its bed raised to A4; the source's first settings are the copy's: colour,
    // A4, 300 dpi. The window's scanner is that one, as if chosen in "Selectionner une source".
    std::ofstream(dir / "dll.conf") << "test\n";
    std::ofstream(dir / "test.conf") << "number_of_devices 1\nmode Color\ndepth 8\nresolution 300.0\n"
                                        "test-picture \"Color pattern\"\ngeometry_min 0.0\ngeometry_max 300.0\n"
                                        "geometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 210.0\nbr_y 297.0\n"
                                        "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n";
    std::ofstream(dir / "vantric" / "twain-default-source") << "Scanner virtuel (test)\n" << VANTRIC_SANE_DS << "\n";
    setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

    std::vector<double> theirs, ours;
    long growthKb = 0;
    std::size_t imageBytes = 0;
    for (int r = 0; r <= rounds; ++r) {
        const std::string command =
            "scanimage -d test:0 --mode Color --depth 8 --resolution 300 -l 0 -t 0 -x 210 -y 297 > '" +
            (dir / "page.pnm").string() + "' 2>/dev/null";
        auto t0 = Clock::now();
        if (std::system(command.c_str()) != 0)
            return 1;
        const double scanimage = Seconds(Clock::now() - t0);

        TTwainy::Platform platform;
        platform.Queue = std::make_unique<plat::QtMessageQueue>();
        platform.ManagerPath = VANTRIC_MANAGER;
        auto twainy = std::make_unique<TTwainy>(nullptr, std::move(platform));
        twainy->ShowUI = false;
        ResetPeak();
        const long before = PeakKb();
        t0 = Clock::now();
        twainy->Acquire();
        const double acquired = Seconds(Clock::now() - t0);
        const long growth = PeakKb() - before;
        const plat::Bitmap& picture = twainy->ScannedBmp();
        if (picture.GetWidth() < 2400 || picture.GetHeight() < 3400) {
            std::fprintf(stderr, "no picture (%d x %d)\n", picture.GetWidth(), picture.GetHeight());
            return 1;
        }
        imageBytes = static_cast<std::size_t>(picture.Stride()) * static_cast<std::size_t>(picture.GetHeight());
        // The first round loads the libraries and warms the caches for both.
        if (r == 0)
            continue;
        theirs.push_back(scanimage);
        ours.push_back(acquired);
        growthKb = std::max(growthKb, growth);
    }
    std::printf("A4 300 dpi colour, %d rounds after one warm-up, median wall time\n", rounds);
    std::printf("  scanimage to a file             %.3f s\n", Median(theirs));
    std::printf("  Acquire into ScannedBmp         %.3f s  (%.2fx)\n", Median(ours), Median(ours) / Median(theirs));
    std::printf("  peak memory growth (largest)    %.1f MB for a %.1f MB picture (%.2fx)\n", growthKb * 1024 / 1e6,
                imageBytes / 1e6, growthKb * 1024.0 / static_cast<double>(imageBytes));
    fs::remove_all(dir);
    return 0;
}
