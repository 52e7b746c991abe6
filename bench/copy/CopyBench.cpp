// vantric-copy making one copy of a 200 x 200 mm colour page at 300 dpi from SANE's test scanner on the
// print rig's IPP printer, next to the shell pipeline a user would otherwise type (scanimage to a PNG, then
// lp of it to the same queue), in the same run, rounds taken in turn. Both are timed from their start to
// the moment the printer holds the document (the rig's printer has recorded the job), and the peak memory
// of their processes is taken (vantric-copy's own; the larger of scanimage's and lp's). The time at which
// the command returned is given too (lp returns once CUPS has the file, before it is converted).
//
//   VANTRIC_RIG_DIR=/work/rig bench_copy [rounds]      (default 5; the rig must run)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Step {
    bool ok = false;
    long peakKb = 0;
};

// Runs a program with extra environment variables and its output thrown away; its peak memory.
Step Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    std::vector<std::string> environment = env;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    std::vector<char*> args, envp;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Step step;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        step.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        step.peakKb = usage.ru_maxrss;
    }
    posix_spawn_file_actions_destroy(&actions);
    return step;
}

fs::path RigJobs()
{
    const char* dir = std::getenv("VANTRIC_RIG_DIR");
    return fs::path(dir && *dir ? dir : "/work/rig") / "jobs";
}

// Waits until the rig's printer has recorded a job from this user.
bool PrinterHolds(const std::string& user)
{
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    const std::string wanted = "IPP_JOB_ORIGINATING_USER_NAME=" + user;
    while (Clock::now() < deadline) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(RigJobs(), ec)) {
            if (entry.path().extension() != ".env")
                continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line))
                if (line == wanted)
                    return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class T>
T Median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Round {
    double returned = 0;   // until the command (or lp) returned
    double seconds = 0;    // until the printer held the document
    long peakKb = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!fs::is_directory(RigJobs())) {
        std::fprintf(stderr, "the print rig does not run: VANTRIC_RIG_DIR=/work/rig scripts/print-rig.sh start\n");
        return 1;
    }
    // SANE's test scanner with a 200 x 200 mm bed, scanned whole in colour at 300 dpi by both.
    const fs::path dir = fs::temp_directory_path() / ("vantric-bench-copy-" + std::to_string(getpid()));
    fs::create_directories(dir / "sane");
    fs::create_directories(dir / "config" / "vantric" / "sane");
    std::ofstream(dir / "sane" / "dll.conf") << "test\n";
    std::ofstream(dir / "sane" / "test.conf")
        << "number_of_devices 1\nmode Color\ndepth 8\nresolution 300.0\ntest-picture \"Color pattern\"\n"
           "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 200.0\n"
           "br_y 200.0\nresolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n";
    std::ofstream(dir / "config" / "vantric" / "sane" / "test%3A0.conf")
        << "mode=color\nresolution=300\narea=bed\nfeeder=0\nbrightness=0\ncontrast=0\n";
    const std::vector<std::string> env{"SANE_CONFIG_DIR=" + (dir / "sane").string(),
                                       "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                       "XDG_CACHE_HOME=" + (dir / "cache").string()};
    const std::string png = (dir / "page.png").string();

    std::vector<Round> ours, theirs;
    for (int i = 0; i < 2 * rounds + 1; ++i) {
        const bool warmUp = i == 0;
        const bool copy = i % 2 == 1 || warmUp;
        const std::string user = "bench-copy-" + std::to_string(getpid()) + "-" + std::to_string(i);
        std::vector<std::string> runEnv = env;
        runEnv.push_back("CUPS_USER=" + user);
        Round r;
        const auto start = Clock::now();
        if (copy) {
            const Step s = Spawn({VANTRIC_COPY, "--source", "test:0", "--printer", "Vantric_IPP"}, runEnv);
            if (!s.ok) {
                std::fprintf(stderr, "vantric-copy failed\n");
                return 1;
            }
            r.peakKb = s.peakKb;
        } else {
            const Step scan = Spawn({"scanimage", "-d", "test:0", "--mode", "Color", "--depth", "8", "--resolution",
                                     "300", "-x", "200", "-y", "200", "--format=png", "-o", png},
                                    runEnv);
            const Step print = Spawn({"lp", "-d", "Vantric_IPP", png}, runEnv);
            if (!scan.ok || !print.ok) {
                std::fprintf(stderr, "the pipeline failed\n");
                return 1;
            }
            r.peakKb = std::max(scan.peakKb, print.peakKb);
        }
        r.returned = Seconds(Clock::now() - start);
        if (!PrinterHolds(user)) {
            std::fprintf(stderr, "the printer never received the job of %s\n", user.c_str());
            return 1;
        }
        r.seconds = Seconds(Clock::now() - start);
        if (!warmUp)
            (copy ? ours : theirs).push_back(r);
    }
    fs::remove_all(dir);

    auto report = [](const char* name, const std::vector<Round>& v) {
        std::vector<double> t, back;
        std::vector<long> m;
        for (const Round& r : v)
            t.push_back(r.seconds), back.push_back(r.returned), m.push_back(r.peakKb);
        std::printf("%-28s printer holds it %.3f s median (%.3f .. %.3f); returned %.3f s; peak memory %.1f MB\n",
                    name, Median(t), *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()),
                    Median(back), Median(m) / 1024.0);
    };
    const double rawMb = 2362.0 * 2362.0 * 3 / (1024 * 1024);
    std::printf("200 x 200 mm at 300 dpi in colour: 2362 x 2362 pixels, %.1f MB raw; %d rounds each\n", rawMb,
                rounds);
    report("vantric-copy", ours);
    report("scanimage to PNG, then lp", theirs);
    return 0;
}
