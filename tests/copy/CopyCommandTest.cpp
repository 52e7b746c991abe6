// vantric-copy run as a user runs it, with SANE's virtual test scanner: the job the rig's printer receives
// (its attributes, and its page rasterised: the scanned picture at its true size, G and H millimetres from
// the printable corner, within one device pixel at 300 per inch), the same copy into a PDF file, and the
// status and message of a copy that cannot be made, and a copy stopped by a signal while it scans (its
// status, its message, and no scanner worker left behind). The printing test is skipped when the rig is down.
#include "../platform/printer/PdfTools.h"
#include "../printing/RigJobs.h"

#include "printing/GmPrinter.h"

#include "platform/core/Rounding.h"
#include "platform/printer/CurrentPrinter.h"
#include "platform/printer/cups/CupsPrinterDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// What SANE's test backend is set to by our SANE source: one A4 colour-pattern scanner.
constexpr const char* kTestConf =
    "number_of_devices 1\nmode Color\ndepth 8\nresolution 300.0\ntest-picture \"Color pattern\"\n"
    "geometry_min 0.0\ngeometry_max 300.0\ngeometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 210.0\nbr_y 297.0\n"
    "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n";

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

struct Outcome {
    int status = -1;
    std::string said;   // its error output
};

class CopyCommand : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = pdftools::TempDir("copy-command-" + std::to_string(++s_runs));
        fs::create_directories(m_dir / "sane");
        std::ofstream(m_dir / "sane" / "dll.conf") << "test\n";
        std::ofstream(m_dir / "sane" / "test.conf") << kTestConf;
        m_user = rigjobs::UniqueTitle("copy");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Makes SANE's test scanner read a few bytes at a time, slowly: a scan lasts far longer than any test.
    void SlowScanner() const
    {
        std::ofstream(m_dir / "sane" / "test.conf", std::ios::app)
            << "read-limit true\nread-limit-size 1024\nread-delay true\nread-delay-duration 200000\n";
    }

    // Starts vantric-copy in a process group of its own, its error output into said.txt; its pid.
    pid_t Start(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> words{VANTRIC_COPY};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e)
            vars.emplace_back(*e);
        vars.push_back("SANE_CONFIG_DIR=" + (m_dir / "sane").string());
        vars.push_back("XDG_CONFIG_HOME=" + (m_dir / "config").string());
        vars.push_back("XDG_CACHE_HOME=" + (m_dir / "cache").string());
        std::vector<char*> argv, envp;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        for (auto& v : vars)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        const std::string said = (m_dir / "said.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        return rc == 0 ? pid : -1;
    }

    std::string Environment() const
    {
        return "SANE_CONFIG_DIR='" + (m_dir / "sane").string() + "' XDG_CONFIG_HOME='" + (m_dir / "config").string() +
               "' XDG_CACHE_HOME='" + (m_dir / "cache").string() + "' CUPS_USER='" + m_user + "' ";
    }

    // Runs vantric-copy with these arguments (each quoted as given).
    Outcome Copy(const std::vector<std::string>& arguments)
    {
        std::string command = "cd '" + m_dir.string() + "' && " + Environment() + "'" VANTRIC_COPY "'";
        for (const auto& a : arguments)
            command += " '" + a + "'";
        command += " >'" + (m_dir / "out.txt").string() + "' 2>'" + (m_dir / "said.txt").string() + "'";
        Outcome run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.said = Slurp(m_dir / "said.txt");
        return run;
    }

    // What scanimage makes of the same scanner with the settings our source uses by default.
    std::optional<pdftools::Image> Scanimage()
    {
        const fs::path out = m_dir / "scanimage.pnm";
        const std::string command = "SANE_CONFIG_DIR='" + (m_dir / "sane").string() +
                                    "' scanimage -d test:0 --mode Color --depth 8 --resolution 300 -x 210 -y 297 "
                                    "--format=pnm >'" + out.string() + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            return std::nullopt;
        return pdftools::ReadPnm(out);
    }

    // Whether the page shows the scan with its top-left pixel at (left, top), pixel for pixel: every
    // sampled scan pixel whose neighbours share its colour (so that a shift of one device pixel still
    // reads it) has that colour on the page; the page is white just left of and above the picture.
    static void ExpectPlaced(const pdftools::Image& page, const pdftools::Image& scan, int left, int top, bool grey)
    {
        auto colour = [&](int x, int y, int c) {
            const uint8_t* p = scan.At(x, y);
            return grey ? (299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000 : p[c];
        };
        auto uniform = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    for (int c = 0; c < 3; ++c)
                        if (std::abs(colour(x + dx, y + dy, c) - colour(x, y, c)) > 8)
                            return false;
            return true;
        };
        int checked = 0, wrong = 0;
        for (int y = 1; y + 1 < scan.Height && top + y < page.Height; y += 3)
            for (int x = 1; x + 1 < scan.Width && left + x < page.Width; x += 3) {
                if (!uniform(x, y))
                    continue;
                ++checked;
                const uint8_t* p = page.At(left + x, top + y);
                for (int c = 0; c < 3; ++c)
                    if (std::abs(p[c] - colour(x, y, c)) > 24) {
                        ++wrong;
                        break;
                    }
            }
        EXPECT_GT(checked, 100000) << "page " << page.Width << " x " << page.Height << ", scan " << scan.Width << " x "
                                  << scan.Height << " at " << left << ", " << top;
        EXPECT_LT(wrong, checked / 200) << wrong << " of " << checked << " samples differ";
        for (int y = top + 10; y < page.Height; y += 97)
            EXPECT_TRUE(page.IsColor(left - 2, y, 255, 255, 255, 8)) << "left of the picture at " << y;
        for (int x = left + 10; x < page.Width; x += 97)
            EXPECT_TRUE(page.IsColor(x, top - 2, 255, 255, 255, 8)) << "above the picture at " << x;
    }

    // The job the rig's printer received from this test's user.
    std::optional<std::pair<rigjobs::Attributes, fs::path>> RigJob() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(rigjobs::RigDir() / "jobs", ec)) {
                if (entry.path().extension() != ".env")
                    continue;
                rigjobs::Attributes a = rigjobs::ReadEnv(entry.path());
                if (a["IPP_JOB_ORIGINATING_USER_NAME"] == m_user)
                    return std::make_pair(a, fs::path(entry.path()).replace_extension(".doc"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::nullopt;
    }

    const fs::path& Dir() const { return m_dir; }

private:
    static inline int s_runs = 0;
    fs::path m_dir;
    std::string m_user;
};

// The corner of the printer's printable area on A4 as our printer device has it, in millimetres.
std::pair<long double, long double> PrintableCornerMm(const std::string& printerName)
{
    auto previous = plat::InstallPrinter(std::make_unique<plat::CupsPrinterDevice>());
    std::pair<long double, long double> corner{-1, -1};
    if (const int index = plat::CurrentPrinter().IndexOf(printerName); index >= 0) {
        TGmPrinter printer;
        printer.SetPrinterIndex(index);
        printer.SetPaperSize(A4);
        const TGmRect margins = printer.PrinterInfo().GetPrinterMarginsInches(false);
        corner = {margins.Left * 25.4L, margins.Top * 25.4L};
    }
    plat::InstallPrinter(std::move(previous));
    return corner;
}

TEST_F(CopyCommand, PrintsTheScanOnTheRigsPrinterInTheCopiesAndColourAsked)
{
    if (!fs::is_directory(rigjobs::RigDir() / "jobs") || std::system("lpstat -p Vantric_IPP >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the print rig does not run (scripts/print-rig.sh start)";
    if (!pdftools::HaveTools() || !Have("scanimage"))
        GTEST_SKIP() << "poppler-utils or sane-utils missing";
    const Outcome run = Copy({"--source", "test:0", "--printer", "Vantric_IPP", "--copies", "3", "--monochrome", "--left",
                          "20", "--top", "30"});
    ASSERT_EQ(0, run.status) << run.said;
    EXPECT_NE(std::string::npos, run.said.find("copie envoyée à « Vantric_IPP »")) << run.said;

    auto job = RigJob();
    ASSERT_TRUE(job) << "the printer received no job from " << run.said;
    rigjobs::Attributes& got = job->first;
    EXPECT_EQ("<document>", got["IPP_JOB_NAME"]);
    EXPECT_EQ("3", got["IPP_COPIES"]);
    EXPECT_EQ("monochrome", got["IPP_PRINT_COLOR_MODE"]);
    EXPECT_EQ("separate-documents-collated-copies", got["IPP_MULTIPLE_DOCUMENT_HANDLING"]);
    EXPECT_EQ("high", got["IPP_PRINT_QUALITY"]);
    const std::string media = got["IPP_MEDIA_COL"];
    EXPECT_NE(std::string::npos, media.find("x-dimension=21000 y-dimension=29700")) << media;

    const auto scan = Scanimage();
    ASSERT_TRUE(scan);
    fs::copy_file(job->second, Dir() / "received.pdf");
    const auto page = pdftools::Rasterise(Dir() / "received.pdf", 300);
    ASSERT_TRUE(page);
    const auto [marginLeft, marginTop] = PrintableCornerMm("Vantric_IPP");
    ASSERT_GE(marginLeft, 0);
    ExpectPlaced(*page, *scan, plat::RoundToInt((marginLeft + 20) / 25.4L * 300),
                 plat::RoundToInt((marginTop + 30) / 25.4L * 300), false);
}

TEST_F(CopyCommand, WritesEachCopyAsAPageOfAPdfFileInGreyForBlackAndWhite)
{
    if (!pdftools::HaveTools() || !Have("scanimage"))
        GTEST_SKIP() << "poppler-utils or sane-utils missing";
    const Outcome run = Copy({"--source", "test:0", "--output", "copie.pdf", "--copies", "2", "--monochrome", "--left",
                          "12.5", "--top", "7"});
    ASSERT_EQ(0, run.status) << run.said;
    EXPECT_NE(std::string::npos, run.said.find("copie écrite dans « " + (Dir() / "copie.pdf").string() + " » (2 pages)"))
        << run.said;
    const auto scan = Scanimage();
    ASSERT_TRUE(scan);
    for (int n : {1, 2}) {
        const auto page = pdftools::Rasterise(Dir() / "copie.pdf", 300, n);
        ASSERT_TRUE(page) << "page " << n;
        // A file has no unprintable margin: the printable corner is the paper's.
        ExpectPlaced(*page, *scan, plat::RoundToInt(12.5L / 25.4L * 300), plat::RoundToInt(7 / 25.4L * 300), true);
    }
    EXPECT_FALSE(pdftools::Rasterise(Dir() / "copie.pdf", 30, 3));
}

struct FailureRow {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* says;
    bool needsCups;
};
void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }

class CopyFailure : public CopyCommand, public testing::WithParamInterface<FailureRow> {};

TEST_P(CopyFailure, EndsWithItsStatusAndSaysWhy)
{
    const FailureRow& row = GetParam();
    if (row.needsCups && std::system("lpstat -r 2>/dev/null | grep -q 'is running'") != 0)
        GTEST_SKIP() << "no CUPS scheduler";
    const Outcome run = Copy(row.arguments);
    EXPECT_EQ(row.status, run.status) << run.said;
    EXPECT_NE(std::string::npos, run.said.find(row.says)) << run.said;
    EXPECT_FALSE(fs::exists(Dir() / "copie.pdf"));
}

INSTANTIATE_TEST_SUITE_P(
    Command, CopyFailure,
    testing::Values(FailureRow{"NoSuchScanner", {"--source", "test:9", "--output", "copie.pdf"}, 1,
                               "Scanner introuvable", false},
                    FailureRow{"NoSuchPrinter", {"--source", "test:0", "--printer", "Absente"}, 3,
                               "l'imprimante « Absente » n'existe pas", true},
                    FailureRow{"FolderThatCannotBeWritten", {"--source", "test:0", "--output", "/nonexistent/copie.pdf"},
                               3, "son dossier n'existe pas", false},
                    FailureRow{"BadOption", {"--copies", "deux", "--output", "copie.pdf"}, 2,
                               "Essayez « vantric-copy --help »", false}),
    [](const testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

// The processes whose parent is pid, with their names (as the kernel shortens them).
std::vector<std::pair<pid_t, std::string>> ChildrenOf(pid_t parent)
{
    std::vector<std::pair<pid_t, std::string>> children;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string stat = Slurp(entry.path() / "stat");
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent)
            children.emplace_back(std::stoi(stat.substr(0, open)), stat.substr(open + 1, close - open - 1));
    }
    return children;
}

struct SignalRow {
    const char* name;
    int signal;
    bool toGroup;   // to the whole process group, as a terminal sends Ctrl+C: the worker gets it too
    int status;
    const char* says;
};
void PrintTo(const SignalRow& row, std::ostream* os) { *os << row.name; }

class CopySignal : public CopyCommand, public testing::WithParamInterface<SignalRow> {};

TEST_P(CopySignal, WhileScanningStopsTheScannerItsWorkerAndExitsWithTheSignalsStatus)
{
    const SignalRow& row = GetParam();
    SlowScanner();
    // Any worker that outlives vantric-copy becomes this test's child, so it is seen (and ended) here.
    ASSERT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1));
    const pid_t copy = Start({"--source", "test:0", "--output", "copie.pdf"});
    ASSERT_GT(copy, 0);

    // Scanning: it said so, and SANE's worker runs.
    std::vector<std::pair<pid_t, std::string>> children;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto scanning = [&] {
        children = ChildrenOf(copy);
        return Slurp(Dir() / "said.txt").find("numérisation sur") != std::string::npos &&
               std::any_of(children.begin(), children.end(), [](const auto& c) { return c.second == "vantric-sane-wo"; });
    };
    while (!scanning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(scanning()) << Slurp(Dir() / "said.txt");

    ::kill(row.toGroup ? -copy : copy, row.signal);
    int raw = 0;
    pid_t done = 0;
    while ((done = waitpid(copy, &raw, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        ::kill(-copy, SIGKILL);
        waitpid(copy, &raw, 0);
        ADD_FAILURE() << "vantric-copy did not stop";
    }
    const std::string said = Slurp(Dir() / "said.txt");
    EXPECT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0) << ": " << said;
    EXPECT_EQ(row.status, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1) << said;
    EXPECT_NE(std::string::npos, said.find(row.says)) << said;
    EXPECT_FALSE(fs::exists(Dir() / "copie.pdf"));

    // vantric-copy ended its worker and waited for it: nothing of it is left, not even an unreaped exit.
    for (const auto& [pid, name] : children) {
        EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid))) << name << " " << pid << " outlived vantric-copy";
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Command, CopySignal,
    testing::Values(
        SignalRow{"Sigint", SIGINT, false, 130, "vantric-copy: interrompu (SIGINT) pendant la numérisation : aucune copie n'a été faite."},
        SignalRow{"Sigterm", SIGTERM, false, 143, "vantric-copy: interrompu (SIGTERM) pendant la numérisation : aucune copie n'a été faite."},
        SignalRow{"Sighup", SIGHUP, false, 129, "vantric-copy: interrompu (SIGHUP) pendant la numérisation : aucune copie n'a été faite."},
        SignalRow{"CtrlCInItsTerminal", SIGINT, true, 130, "vantric-copy: interrompu (SIGINT) pendant la numérisation : aucune copie n'a été faite."}),
    [](const testing::TestParamInfo<SignalRow>& info) { return std::string(info.param.name); });

} // namespace
