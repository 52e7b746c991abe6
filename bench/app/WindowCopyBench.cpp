// The window's one-click copy ("Scanner et imprimer") of a 200 x 200 mm colour page at 300 dpi from SANE's
// test scanner to the print rig's IPP printer, next to vantric-copy and to the shell pipeline a user would
// otherwise type (scanimage to a PNG, then lp of it to the same queue), in the same run, rounds taken in
// turn. Timed until the printer holds the document (the rig's printer has recorded the job): the window
// from the click, the others from their start. Memory: the peak of each process; for the window also its
// peak during the copy and how far that lies above the window idling before the click. Each round starts
// once the queue is idle again.
//
//   QT_QPA_PLATFORM=offscreen bench_window_copy [rounds]   (default 5)
//
// The window runs in a process of its own for each round: bench_window_copy --window RESULT-FILE.

#include "../RigCopy.h"

#include "Startup.h"
#include "VantricApplication.h"
#include "Vantric_Form.h"

#include "platform/core/MessagePresenter.h"
#include "platform/twain/qt/QtMessageQueue.h"
#include "scanner/Twainy.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

using namespace rigcopy;

namespace {

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const std::string& name)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::atol(line.c_str() + name.size() + 1);
    return 0;
}

// One copy in the window, as the program starts it; writes "returned seconds idleKb peakKb" into result:
// the click's handler returned (the document handed to CUPS), the printer held it.
int RunWindow(int argc, char** argv, const std::string& result)
{
    TVantricApplication application(argc, argv);
    plat::InstallMessagePresenter(nullptr); // a failure is written out, not shown in a box nobody closes
    TVantricForms forms = StartVantric();
    TVantric_Form& form = *forms.Vantric_Form;
    form.show();
    form.SelectPrinter("Vantric_IPP");
    // The manager beside the build's programs, SANE's test scanner by its device name.
    plat::WindowForm* windowForm = form.Scan->GetForm();
    TTwainy::Platform platform;
    platform.Queue = std::make_unique<plat::QtMessageQueue>();
    platform.ManagerPath = VANTRIC_MANAGER;
    form.Scan = std::make_unique<TTwainy>(windowForm, std::move(platform));
    form.Scan->SetSourceName("test:0", "SANE");
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();

    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
    const long idleKb = StatusKb("VmRSS");
    const auto click = Clock::now();
    form.Scanner_Btn->click();
    const double returned = Seconds(Clock::now() - click);
    if (!form.Status_Label->text().startsWith(QStringLiteral("Page envoyée")) ||
        std::abs(form.Scan->ScannedBmp().GetWidth() - PagePixels) > 1) {
        std::fprintf(stderr, "the window did not print the whole page\n");
        return 1;
    }
    const char* user = std::getenv("CUPS_USER");
    if (!user || !PrinterHolds(user))
        return 1;
    const double seconds = Seconds(Clock::now() - click);
    std::ofstream(result) << returned << ' ' << seconds << ' ' << idleKb << ' ' << StatusKb("VmHWM") << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--window")
        return RunWindow(argc, argv, argv[2]);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!fs::is_directory(RigJobs())) {
        std::fprintf(stderr, "the print rig does not run: scripts/print-rig.sh start\n");
        return 1;
    }
    const Scanner scanner;
    const std::string result = (scanner.Dir() / "window.txt").string();
    std::vector<Round> window, copier, pipeline;
    std::vector<long> windowIdle, windowPeak;
    enum Contender { Window, Copier, Pipe };
    std::vector<Contender> order{Window, Pipe};
#ifdef VANTRIC_COPY
    order.insert(order.begin() + 1, Copier);
#endif
    for (int i = 0; i < rounds + 1; ++i) {
        for (Contender c : order) {
            const std::string user = "bench-window-" + std::to_string(getpid()) + "-" + std::to_string(i) + "-" +
                                     std::to_string(static_cast<int>(c));
            std::vector<std::string> env = scanner.Env();
            env.push_back("CUPS_USER=" + user);
            if (!QueueIdle()) {
                std::fprintf(stderr, "the rig's queue stays busy\n");
                return 1;
            }
            Round r;
            const auto start = Clock::now();
            Step s;
            if (c == Window)
                s = Spawn({argv[0], "--window", result}, env);
#ifdef VANTRIC_COPY
            else if (c == Copier)
                s = Spawn({VANTRIC_COPY, "--source", "test:0", "--printer", "Vantric_IPP"}, env);
#endif
            else
                s = Pipeline(scanner, env);
            r.returned = Seconds(Clock::now() - start);
            if (!s.ok || (c != Window && !PrinterHolds(user))) {
                std::fprintf(stderr, "round %d: contender %d failed\n", i, static_cast<int>(c));
                return 1;
            }
            r.seconds = Seconds(Clock::now() - start);
            r.peakKb = s.peakKb;
            if (c == Window) {
                long idle = 0, peak = 0;
                std::ifstream(result) >> r.returned >> r.seconds >> idle >> peak;
                if (i > 0)
                    windowIdle.push_back(idle), windowPeak.push_back(peak);
            }
            if (i > 0) // the first round warms the caches up
                (c == Window ? window : c == Copier ? copier : pipeline).push_back(r);
        }
    }
    std::printf("200 x 200 mm at 300 dpi in colour: %d x %d pixels, %.1f MB raw; %d rounds each\n", PagePixels,
                PagePixels, RawMb, rounds);
    Report("window, from the click", window);
    std::printf("%-28s peak %.1f MB during the copy, %.1f MB above the idle window (%.2f x raw)\n", "",
                Median(windowPeak) / 1024.0, Median(windowPeak) / 1024.0 - Median(windowIdle) / 1024.0,
                (Median(windowPeak) - Median(windowIdle)) / 1024.0 / RawMb);
    if (!copier.empty())
        Report("vantric-copy", copier);
    Report("scanimage to PNG, then lp", pipeline);
    return 0;
}
