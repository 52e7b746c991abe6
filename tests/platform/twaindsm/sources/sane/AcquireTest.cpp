// SANE's scanners as the window reaches them: the scanner component, our manager and the SANE source,
// one acquisition at a time into ScannedBmp. Pictures of the three transfers against scanimage's, the
// feeder, a scanner's failures with their reasons, backends that hang or crash, a slow scan with the
// window live, and the scanner chosen in the manager's dialog.

#include "SaneTestRig.h"

#include "ModalProbe.h"
#include "QtTestSupport.h"
#include "SourceListProbe.h"

#include "platform/twain/qt/QtMessageQueue.h"
#include "platform/twaindsm/sources/sane/ScanSettings.h"
#include "scanner/TwainConditions.h"
#include "scanner/Twainy.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <dlfcn.h>
#include <sys/wait.h>

using namespace sanetest;

namespace {

// A backend silent this long is given up (the source's bound for real scanners is minutes).
constexpr int kBoundMs = 1500;

class AcquireEnv : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", m_home.Path().c_str(), 1);
        setenv("XDG_CACHE_HOME", m_home.Path().c_str(), 1);
        setenv("LD_LIBRARY_PATH", FaultBackendDir, 1);
        // The file the manager loads, so the same library: kept loaded with the bound set for the test.
        void* source = dlopen(VANTRIC_SANE_DS, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(nullptr, source) << dlerror();
        auto bounds = reinterpret_cast<void (*)(int)>(dlsym(source, "VantricSaneTestBounds"));
        ASSERT_NE(nullptr, bounds);
        bounds(kBoundMs);
    }

private:
    TempDir m_home;
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new AcquireEnv);

bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

struct Report {
    int32_t code;
    std::string misc;
};

class SaneAcquire : public ::testing::Test {
protected:
    SaneAcquire() { Configure({}); }

    // SANE's configuration for the next acquisitions (each starts a worker that reads it).
    void Configure(const TestConf& conf)
    {
        config = std::make_unique<SaneConfig>(conf);
        setenv("SANE_CONFIG_DIR", config->Dir().c_str(), 1);
    }

    // The scanner the next acquisition opens, as if the user had chosen it, with these settings (the
    // source remembers them per device, as its dialog leaves them).
    static void UseScanner(const std::string& title, const std::string& device, plat::sane::PixelKind kind,
                           double dpi)
    {
        plat::sane::ScanSettings settings;
        settings.kind = kind;
        settings.dpi = dpi;
        ASSERT_TRUE(plat::sane::SaveSettings(device, settings));
        std::filesystem::create_directories(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "vantric");
        std::ofstream(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "vantric" / "twain-default-source")
            << title << '\n'
            << VANTRIC_SANE_DS << '\n';
    }

    // The component as the window sets it up for a one-click copy: no source dialog.
    void Make()
    {
        TTwainy::Platform platform;
        platform.Queue = std::make_unique<plat::QtMessageQueue>();
        platform.ManagerPath = VANTRIC_MANAGER;
        twainy = std::make_unique<TTwainy>(nullptr, std::move(platform));
        twainy->ShowUI = false;
        twainy->MessageLevel = mlInfo;
        twainy->OnMessage.Set([this](plat::Object*, TMessageType, int32_t code, const std::string& misc) {
            reports.push_back({code, misc});
        });
        twainy->OnChangeBitmap.Set([this](plat::Object*) { ++changes; });
    }

    // Pixels of ScannedBmp that differ from scanimage's picture (colour, or grey as three equal channels).
    int Mismatches(const Pnm& theirs) const
    {
        const plat::Bitmap& ours = twainy->ScannedBmp();
        int wrong = 0;
        for (int y = 0; y < theirs.height; ++y) {
            for (int x = 0; x < theirs.width; ++x) {
                const auto c = static_cast<std::uint32_t>(ours.GetPixel(x, y));
                const int r = theirs.At(x, y, 0);
                const int g = theirs.kind == '6' ? theirs.At(x, y, 1) : r;
                const int b = theirs.kind == '6' ? theirs.At(x, y, 2) : r;
                wrong += int(c & 0xFF) != r || int((c >> 8) & 0xFF) != g || int((c >> 16) & 0xFF) != b;
            }
        }
        return wrong;
    }

    const Report* Find(int32_t code) const
    {
        for (auto it = reports.rbegin(); it != reports.rend(); ++it)
            if (it->code == code) return &*it;
        return nullptr;
    }

    std::unique_ptr<SaneConfig> config;
    std::unique_ptr<TTwainy> twainy;
    std::vector<Report> reports;
    int changes = 0;
};

struct PictureRow {
    const char* name;
    TTransferMode mode;
    bool grey;
};
VANTRIC_PRINTS_NAME(PictureRow)

class ScannedPicture : public SaneAcquire, public ::testing::WithParamInterface<PictureRow> {};

TEST_P(ScannedPicture, IsScanimagesPictureAtTheResolutionScanned)
{
    const bool grey = GetParam().grey;
    UseScanner("Scanner virtuel (test)", "test:0", grey ? plat::sane::PixelKind::Gray : plat::sane::PixelKind::Rgb, 50);
    const Pnm theirs = Scanimage(*config, "test:0", {"--mode", grey ? "Gray" : "Color", "--depth", "8", "--resolution", "50"});
    ASSERT_GT(theirs.width, 0);
    Make();
    twainy->TransferMode = GetParam().mode;
    twainy->Acquire();
    ASSERT_EQ(1, changes);
    const plat::Bitmap& ours = twainy->ScannedBmp();
    ASSERT_EQ(theirs.width, ours.GetWidth());
    ASSERT_EQ(theirs.height, ours.GetHeight());
    EXPECT_EQ(grey ? 8 : 24, ours.BitsPerPixel());
    EXPECT_EQ(0, Mismatches(theirs));
    EXPECT_NEAR(50, ours.XPelsPerMeter() * 0.0254, 0.05);
    EXPECT_NEAR(50, ours.YPelsPerMeter() * 0.0254, 0.05);
    EXPECT_FALSE(twainy->ManagerOpen());
    EXPECT_TRUE(NoChildLeft());
}

INSTANTIATE_TEST_SUITE_P(TestScanner, ScannedPicture,
                         ::testing::Values(PictureRow{"ColourNative", tmNative, false},
                                           PictureRow{"GreyNative", tmNative, true},
                                           PictureRow{"ColourFile", tmFile, false},
                                           PictureRow{"GreyFile", tmFile, true},
                                           PictureRow{"ColourMemory", tmMemory, false},
                                           PictureRow{"GreyMemory", tmMemory, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaneAcquire, TheFeederScansItsSheetsThenEndsEmpty)
{
    UseScanner("Scanner virtuel (test)", "test:0", plat::sane::PixelKind::Gray, 10);
    Make();
    twainy->AutoFeed = true;
    twainy->Acquire();
    EXPECT_TRUE(twainy->AutoFeedOk());
    // SANE's test scanner holds ten sheets; the last transfer ends with none pending.
    EXPECT_EQ(10, changes);
    ASSERT_NE(nullptr, Find(-40));
    EXPECT_EQ("0", Find(-40)->misc);
    EXPECT_EQ(nullptr, Find(-43));
    EXPECT_FALSE(twainy->SourceOpen());
    EXPECT_FALSE(twainy->ManagerOpen());
}

// A scan that fails after a good one: its report says why (the window words it with
// twain_conditions::Text), the earlier picture stays, the acquisition ends within the bound and nothing
// of the scanner is left running.
struct FailureRow {
    const char* name;
    const char* scanner;
    const char* device;
    TestConf conf;
    int32_t code;
    TW_UINT16 condition;
};
VANTRIC_PRINTS_NAME(FailureRow)

class FailedScan : public SaneAcquire, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(FailedScan, IsReportedWithItsReasonAndKeepsTheEarlierPicture)
{
    const FailureRow& row = GetParam();
    UseScanner("Scanner virtuel (test)", "test:0", plat::sane::PixelKind::Rgb, 25);
    Make();
    twainy->Acquire();
    ASSERT_EQ(1, changes);
    const std::vector<uint8_t> before = twainy->ScannedBmp().DibBits();

    Configure(row.conf);
    UseScanner(row.scanner, row.device, plat::sane::PixelKind::Rgb, 25);
    reports.clear();
    const auto start = std::chrono::steady_clock::now();
    twainy->Acquire();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kBoundMs + 4000));
    const Report* failure = Find(row.code);
    ASSERT_NE(nullptr, failure);
    EXPECT_EQ(std::to_string(row.condition), failure->misc);
    EXPECT_STREQ(twain_conditions::Text(row.condition), twain_conditions::Text(failure->misc));
    EXPECT_EQ(1, changes);
    EXPECT_TRUE(before == twainy->ScannedBmp().DibBits());
    EXPECT_FALSE(twainy->SourceOpen());
    EXPECT_TRUE(NoChildLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Scanners, FailedScan,
    ::testing::Values(
        FailureRow{"Jammed", "Scanner virtuel (test)", "test:0", {{"read-status-code", "\"SANE_STATUS_JAMMED\""}},
                   -43, TWCC_PAPERJAM},
        FailureRow{"CoverOpen", "Scanner virtuel (test)", "test:0",
                   {{"read-status-code", "\"SANE_STATUS_COVER_OPEN\""}}, -43, TWCC_INTERLOCK},
        FailureRow{"BackendHangs", "Vantric hang-read", "hang-read", {}, -43, TWCC_CHECKDEVICEONLINE},
        FailureRow{"BackendCrashes", "Vantric abort-read", "abort-read", {}, -43, TWCC_OPERATIONERROR},
        FailureRow{"BackendCrashesOpening", "Vantric abort-open", "abort-open", {}, -13, TWCC_OPERATIONERROR}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaneAcquire, ASlowScanLeavesTheWindowLive)
{
    // About a second of reading, in pieces with a pause after each.
    Configure({{"read-delay", "true"}, {"read-delay-duration", "50000"}, {"read-limit", "true"},
               {"read-limit-size", "65536"}});
    UseScanner("Scanner virtuel (test)", "test:0", plat::sane::PixelKind::Rgb, 50);
    Make();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    const auto start = std::chrono::steady_clock::now();
    twainy->Acquire();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(1, changes);
    EXPECT_GE(took, std::chrono::milliseconds(500));
    // 50 a second at best; a busy machine still fires a good part of them.
    EXPECT_GE(ticks, 10);
}

TEST_F(SaneAcquire, TheScannerChosenInTheDialogIsTheOneScanned)
{
    plat::sane::ScanSettings grey;
    grey.kind = plat::sane::PixelKind::Gray;
    grey.dpi = 50;
    ASSERT_TRUE(plat::sane::SaveSettings("test:1", grey));
    Make();
    ModalProbe probe;
    probe.Arm({}, [](QWidget* dialog) {
        QListWidget* list = FilledSourceList(dialog);
        const auto found = list ? list->findItems(QStringLiteral("Scanner virtuel (test) 2"), Qt::MatchExactly)
                                : QList<QListWidgetItem*>{};
        if (found.size() != 1)
            return static_cast<QDialog*>(dialog)->reject();
        list->setCurrentItem(found[0]);
        static_cast<QDialog*>(dialog)->accept();
    });
    twainy->SelectSource();
    ASSERT_EQ("Scanner virtuel (test) 2", std::string(twainy->SourceIdentity().ProductName));
    twainy->Acquire();
    ASSERT_EQ(1, changes);
    const Pnm theirs = Scanimage(*config, "test:1", {"--mode", "Gray", "--depth", "8", "--resolution", "50"});
    ASSERT_EQ(theirs.width, twainy->ScannedBmp().GetWidth());
    EXPECT_EQ(0, Mismatches(theirs));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QuietOffscreenWarnings();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
