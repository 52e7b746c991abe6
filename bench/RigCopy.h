#pragma once
// What the copy benchmarks share: SANE's test scanner with a 200 x 200 mm bed scanned whole in colour at
// 300 dpi, programs run with their peak memory taken, the print rig's printer watched until it holds a job,
// and the shell pipeline a user would otherwise type (scanimage to a PNG, then lp of it to the same queue).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rigcopy {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The page: 200 mm at 300 dpi.
constexpr int PagePixels = 2362;
constexpr double RawMb = double(PagePixels) * PagePixels * 3 / (1024 * 1024);

struct Step {
    bool ok = false;
    long peakKb = 0;
};

// Runs a program with extra environment variables and its output thrown away; its peak memory.
inline Step Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env)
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

// VANTRIC_RIG_DIR from the environment, else the tree's rig folder given at build time (as scripts/print-rig.sh).
inline fs::path RigJobs()
{
    const char* dir = std::getenv("VANTRIC_RIG_DIR");
    return fs::path(dir && *dir ? dir : VANTRIC_RIG_DIR) / "jobs";
}

// Waits until the rig's printer has recorded a job from this user (CUPS_USER of the program that printed).
inline bool PrinterHolds(const std::string& user)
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

// Waits until the rig's queue has finished with the jobs before (CUPS's backend keeps the queue busy for a
// while after the printer has a job), so that a round measures its own job and not the queue's last one.
inline bool QueueIdle()
{
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        std::string out;
        if (FILE* p = popen("lpstat -o Vantric_IPP -p Vantric_IPP 2>/dev/null", "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, p))
                out += buffer;
            pclose(p);
        }
        // No job listed, only the printer's own line, and that one says it is idle.
        if (out.rfind("printer Vantric_IPP is idle", 0) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class T>
T Median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A folder with SANE's configuration for the 200 x 200 mm bed and the SANE source's settings for it (the
// whole bed, colour, 300 dpi), and the environment that points the programs at them. Removed at the end.
class Scanner {
public:
    Scanner()
        : m_dir(fs::temp_directory_path() / ("vantric-bench-copy-" + std::to_string(getpid())))
    {
        fs::create_directories(m_dir / "sane");
        fs::create_directories(m_dir / "config" / "vantric" / "sane");
        std::ofstream(m_dir / "sane" / "dll.conf") << "test\n";
        std::ofstream(m_dir / "sane" / "test.conf")
            << "number_of_devices 1\nmode Color\ndepth 8\nresolution 300.0\ntest-picture \"Color pattern\"\n"
               "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 200.0\n"
               "br_y 200.0\nresolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n";
        std::ofstream(m_dir / "config" / "vantric" / "sane" / "test%3A0.conf")
            << "mode=color\nresolution=300\narea=bed\nfeeder=0\nbrightness=0\ncontrast=0\n";
    }
    ~Scanner() { fs::remove_all(m_dir); }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    const fs::path& Dir() const { return m_dir; }
    std::vector<std::string> Env() const
    {
        return {"SANE_CONFIG_DIR=" + (m_dir / "sane").string(), "XDG_CONFIG_HOME=" + (m_dir / "config").string(),
                "XDG_CACHE_HOME=" + (m_dir / "cache").string()};
    }

private:
    fs::path m_dir;
};

// The pipeline: scanimage to a PNG, then lp of it to the rig's queue. Its peak memory is the larger of the
// two programs'.
inline Step Pipeline(const Scanner& scanner, const std::vector<std::string>& env)
{
    const std::string png = (scanner.Dir() / "page.png").string();
    const Step scan = Spawn({"scanimage", "-d", "test:0", "--mode", "Color", "--depth", "8", "--resolution", "300",
                             "-x", "200", "-y", "200", "--format=png", "-o", png},
                            env);
    const Step print = Spawn({"lp", "-d", "Vantric_IPP", png}, env);
    return {scan.ok && print.ok, std::max(scan.peakKb, print.peakKb)};
}

struct Round {
    double returned = 0;   // until the command (or lp) returned
    double seconds = 0;    // until the printer held the document
    long peakKb = 0;
};

inline void Report(const char* name, const std::vector<Round>& v)
{
    std::vector<double> t, back;
    std::vector<long> m;
    for (const Round& r : v)
        t.push_back(r.seconds), back.push_back(r.returned), m.push_back(r.peakKb);
    std::printf("%-28s printer holds it %.3f s median (%.3f .. %.3f); returned %.3f s; peak memory %.1f MB\n",
                name, Median(t), *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()),
                Median(back), Median(m) / 1024.0);
}

} // namespace rigcopy
