// One acquisition from the scripted source whose image is announced from the source's own thread after a
// delay, through our manager: the time from the announcement to the transfer request, and the processor
// time the whole process used while waiting, per second of waiting. Two ways are measured in the same
// run: with the manager's callback (how our client runs with our manager) and without it (the client then
// asks the manager for events every few milliseconds, as it must with a manager that offers no callback).
//
//   QT_QPA_PLATFORM=offscreen bench_acquire [rounds] [delay-ms]   (default: 5 rounds, 1000 ms)

#include "platform/twain/qt/QtMessageQueue.h"
#include "platform/twaindsm/sources/scripted/ScriptedSource.h"
#include "scanner/Twainy.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fstream>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// The manager library, timing the enable and the transfer request; optionally refusing the callback.
class TimingLibrary : public plat::DsmLibrary {
public:
    TimingLibrary(bool refuseCallback, Clock::time_point* enabled, Clock::time_point* transfer)
        : m_refuse(refuseCallback), m_enabled(enabled), m_transfer(transfer)
    {
    }
    TW_UINT16 Call(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                   TW_MEMREF data) override
    {
        if (m_refuse && (dat == DAT_CALLBACK || dat == DAT_CALLBACK2))
            return TWRC_FAILURE;
        if (dat == DAT_IMAGENATIVEXFER)
            *m_transfer = Clock::now();
        const TW_UINT16 rc = plat::DsmLibrary::Call(origin, dest, dg, dat, msg, data);
        if (dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS)
            *m_enabled = Clock::now();
        return rc;
    }

private:
    bool m_refuse;
    Clock::time_point* m_enabled;
    Clock::time_point* m_transfer;
};

std::vector<uint8_t> SmallDib()
{
    std::vector<uint8_t> dib(40 + 8, 0);
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 1;
    dib[12] = 1;
    dib[14] = 24;
    return dib;
}

struct Figures {
    double latencyMs;
    double cpuPercent;
};

Figures Measure(bool callback, int delayMs)
{
    auto* get = reinterpret_cast<scripted::Control* (*)()>(
        dlsym(dlopen(VANTRIC_SCRIPTED_SOURCE, RTLD_NOW | RTLD_NODELETE), "VantricScriptedSource"));
    scripted::Script script;
    script.Timing = scripted::When::FromThread;
    script.DelayMs = delayMs;
    scripted::Transfer t;
    t.Native = SmallDib();
    script.Transfers.push_back(t);
    get()->SetScript(script);

    Clock::time_point enabled, transfer;
    TTwainy::Platform platform;
    platform.Library = std::make_unique<TimingLibrary>(!callback, &enabled, &transfer);
    platform.Queue = std::make_unique<plat::QtMessageQueue>();
    platform.ManagerPath = VANTRIC_MANAGER;
    TTwainy twainy(nullptr, std::move(platform));
    twainy.ShowUI = false;
    const std::clock_t cpu0 = std::clock();
    const auto wall0 = Clock::now();
    twainy.Acquire();
    const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    if (twainy.ScannedBmp().Empty()) {
        std::fprintf(stderr, "no picture arrived\n");
        std::exit(1);
    }
    const double latency = std::chrono::duration<double, std::milli>(transfer - enabled).count() - delayMs;
    return {latency, 100.0 * cpu / wall};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int delayMs = argc > 2 ? std::max(10, std::atoi(argv[2])) : 1000;
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    std::system(("mkdir -p " + config.path().toStdString() + "/vantric").c_str());
    std::ofstream(config.path().toStdString() + "/vantric/twain-default-source") << "Vantric Scripted\n";

    std::printf("%-26s %14s %14s\n", "way (delay ms)", "latency ms", "cpu while waiting %");
    for (bool callback : {true, false}) {
        std::vector<double> latency, cpu;
        for (int i = 0; i < rounds; ++i) {
            const Figures f = Measure(callback, delayMs);
            latency.push_back(f.latencyMs);
            cpu.push_back(f.cpuPercent);
        }
        std::sort(latency.begin(), latency.end());
        std::sort(cpu.begin(), cpu.end());
        std::printf("%-20s (%4d) %10.2f med %6.2f max %8.2f med\n", callback ? "callback" : "events every 5 ms",
                    delayMs, latency[latency.size() / 2], latency.back(), cpu[cpu.size() / 2]);
    }
    return 0;
}
