// Printing through the real CUPS and IPP printer of the print rig (scripts/print-rig.sh): what the printer
// receives for the settings made, where a picture lands on the paper, and the failures a user must see.
// Skipped when the rig does not run.

#include "../platform/printer/PdfTools.h"
#include "../platform/printer/ThreadCount.h"

#include "CupsProxy.h"
#include "PrintingFixture.h"
#include "RigJobs.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Rounding.h"
#include "platform/graphics/Bitmap.h"
#include "platform/printer/cups/CupsPrinterDevice.h"
#include "platform/surface/Surface.h"

#include <QCoreApplication>
#include <QTimer>

#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using rigjobs::Attributes;
using rigjobs::RigDir;
using rigjobs::UniqueTitle;
using rigjobs::WaitForJob;

namespace {

// A 96 x 96 picture (one inch at its natural 96 pixels per inch): a red frame 12 pixels wide round noise.
plat::Bitmap FramedPicture()
{
    plat::Bitmap b(96, 96, plat::PixelFormat::Bit24);
    uint32_t seed = 99;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            seed = seed * 1664525u + 1013904223u;
            bool frame = x < 12 || y < 12 || x >= 84 || y >= 84;
            b.SetPixel(x, y, frame ? plat::RGBColor(255, 0, 0) : static_cast<plat::Color>(seed >> 8) & 0xFFFFFF);
        }
    return b;
}

// The state CUPS gives the job of that title on the rig's queue (asked directly, not through the device).
std::optional<ipp_jstate_t> JobStateAtCups(const std::string& title)
{
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Vantric_IPP", 0, CUPS_WHICHJOBS_ALL);
    std::optional<ipp_jstate_t> state;
    for (int i = 0; i < n; ++i)
        if (jobs[i].title && title == jobs[i].title)
            state = jobs[i].state;
    cupsFreeJobs(n, jobs);
    return state;
}

class PrintRig : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        if (!fs::is_directory(RigDir() / "jobs"))
            GTEST_SKIP() << "the print rig does not run (scripts/print-rig.sh start)";
        m_threadsBefore = threadcount::ThreadsOfProcess();
        auto device = std::make_unique<plat::CupsPrinterDevice>(Timeouts, Server);
        Cups = device.get();
        m_previous = plat::InstallPrinter(std::move(device));
        m_installed = true;
        if (Cups->IndexOf("Vantric_IPP") < 0 || !Cups->CreateIC("", "Vantric_IPP", ""))
            GTEST_SKIP() << "the rig's queue Vantric_IPP is missing or does not answer";
        Printer = std::make_unique<TGmPrinter>();
        Printer->SetPrinterIndex(Cups->IndexOf("Vantric_IPP"));
    }

    void TearDown() override
    {
        Printer.reset();
        if (m_installed) {
            plat::InstallPrinter(std::move(m_previous));
            // The device is gone, and every thread it talked to CUPS on with it.
            EXPECT_EQ(threadcount::ThreadsOfProcess(), m_threadsBefore);
        }
        PrintingTest::TearDown();
    }

    // The window: a timer that counts its ticks, and the device letting it run while it waits.
    void KeepWindowAlive()
    {
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(20);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { ++Ticks; });
        m_timer->start();
        Cups->OnProcessMessages.Set([] { QCoreApplication::processEvents(); });
    }

    // The message EndDoc raised, or "" when it reported the document sent.
    std::string EndDocMessage()
    {
        try {
            Printer->EndDoc();
        } catch (const plat::EPrinter& e) {
            return e.Message();
        }
        return {};
    }

    // One A4 portrait page with picture drawn G and H millimetres from the printable area's corner at its
    // natural size, as the page list draws it.
    void PrintPage(const std::string& title, const plat::Bitmap& picture, Extended g, Extended h,
                   TGmOrientation orientation = gmPortrait, bool end = true)
    {
        Printer->SetTitle(title);
        Printer->SetOrientation(orientation);
        Printer->SetPaperSize(A4);
        ASSERT_TRUE(Printer->BeginDoc());
        TGmPrinterInfo& info = Printer->PrinterInfo();
        TGmRect margins = info.GetPrinterMarginsInches(orientation == gmLandscape);
        const int ppiX = info.PixelsPerInchX(), ppiY = info.PixelsPerInchY();
        Extended left = margins.Left + g / 25.4L, top = margins.Top + h / 25.4L;
        plat::Rect dest{plat::RoundToInt(left * ppiX), plat::RoundToInt(top * ppiY),
                        plat::RoundToInt((left + picture.GetWidth() / 96.0L) * ppiX),
                        plat::RoundToInt((top + picture.GetHeight() / 96.0L) * ppiY)};
        Printer->Canvas().StretchDIBits(dest, plat::Rect{0, 0, picture.GetWidth(), picture.GetHeight()}, picture,
                                        0x00CC0020);
        if (end)
            Printer->EndDoc();
    }

    // The device's limits and CUPS server (empty: the system's), as a fixture sets them before SetUp.
    plat::CupsTimeouts Timeouts;
    std::string Server;
    plat::CupsPrinterDevice* Cups = nullptr;
    std::unique_ptr<TGmPrinter> Printer;
    int Ticks = 0;

private:
    std::unique_ptr<plat::PrinterDevice> m_previous;
    bool m_installed = false;
    int m_threadsBefore = 0;
    std::unique_ptr<QTimer> m_timer;
};

struct SettingsRow {
    const char* name;
    int copies;
    bool collate;
    TGmPrintColor color;
    TGmPrintQuality quality;
    TGmDuplexType duplex;
    TGmPaperSize paper;
    Attributes expected;          // IPP_* values the printer must receive ("": none, the printer's default)
    std::string mediaSize;        // "x-dimension=... y-dimension=..." of the media received
    friend void PrintTo(const SettingsRow& row, std::ostream* os) { *os << row.name; }
};

class PrintRigSettings : public PrintRig, public testing::WithParamInterface<SettingsRow> {};

TEST_P(PrintRigSettings, ReachThePrinterAsSet)
{
    const SettingsRow& row = GetParam();
    Printer->SetCollate(row.collate);
    Printer->SetDuplex(row.duplex);
    Printer->SetPrintCopies(row.copies);
    Printer->SetPrintColor(row.color);
    Printer->SetPrintQuality(row.quality);
    Watch(*Printer);
    std::string title = UniqueTitle(row.name);
    Printer->SetTitle(title);
    Printer->SetOrientation(gmPortrait);
    Printer->SetPaperSize(row.paper);
    ASSERT_TRUE(Printer->BeginDoc());
    Printer->EndDoc();
    EXPECT_EQ(FullLog(), (std::vector<std::string>{"BeforePrint", "AfterPrint"}));
    EXPECT_GT(Cups->LastJobId(), 0);

    auto job = WaitForJob(title);
    ASSERT_TRUE(job) << "the printer received no job named " << title;
    Attributes& got = job->first;
    for (const auto& [key, value] : row.expected)
        EXPECT_EQ(got.count(key) ? got[key] : "", value) << key;
    const std::string media = got.count("IPP_MEDIA_COL") ? got["IPP_MEDIA_COL"] : "";
    EXPECT_NE(media.find(row.mediaSize), std::string::npos) << media;
}

INSTANTIATE_TEST_SUITE_P(
    Rig, PrintRigSettings,
    testing::Values(
        SettingsRow{"ThreeCollatedMonochromeHighLongEdgeA4", 3, true, gmMonochrome, gmHigh, gmVertDuplex, A4,
                    {{"IPP_COPIES", "3"},
                     {"IPP_MULTIPLE_DOCUMENT_HANDLING", "separate-documents-collated-copies"},
                     {"IPP_PRINT_COLOR_MODE", "monochrome"},
                     {"IPP_PRINT_QUALITY", "high"},
                     {"IPP_SIDES", "two-sided-long-edge"}},
                    "x-dimension=21000 y-dimension=29700"},
        SettingsRow{"TwoUncollatedColourDraftShortEdgeA5", 2, false, gmColor, gmDraft, gmHorzDuplex, A5,
                    {{"IPP_COPIES", "2"},
                     {"IPP_MULTIPLE_DOCUMENT_HANDLING", "separate-documents-uncollated-copies"},
                     {"IPP_PRINT_COLOR_MODE", "color"},
                     {"IPP_PRINT_QUALITY", "draft"},
                     {"IPP_SIDES", "two-sided-short-edge"}},
                    "x-dimension=14800 y-dimension=21000"},
        // The copy count the main window starts with: one copy is printed, not none.
        SettingsRow{"NoCopiesPrintsOneOnLetter", 0, true, gmColor, gmMedium, gmSimplex, Letter,
                    {{"IPP_COPIES", ""}, {"IPP_PRINT_QUALITY", "normal"}, {"IPP_SIDES", "one-sided"}},
                    "x-dimension=21590 y-dimension=27940"}),
    [](const testing::TestParamInfo<SettingsRow>& info) { return std::string(info.param.name); });

TEST_F(PrintRig, APictureArrivesUnchangedWhereTheMappingPutsIt)
{
    if (!pdftools::HaveTools())
        GTEST_SKIP() << "poppler-utils missing";
    plat::Bitmap picture = FramedPicture();
    std::string title = UniqueTitle("picture");
    PrintPage(title, picture, 20, 30);
    auto job = WaitForJob(title);
    ASSERT_TRUE(job);

    auto dir = pdftools::TempDir("rig-picture");
    fs::copy_file(job->second, dir / "received.pdf", fs::copy_options::overwrite_existing);
    auto pictures = pdftools::Pictures(dir / "received.pdf");
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(pictures[0].Width, 96);
    ASSERT_EQ(pictures[0].Height, 96);
    int wrong = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            plat::Color c = picture.GetPixel(x, y);
            wrong += !pictures[0].IsColor(x, y, plat::RedOf(c), plat::GreenOf(c), plat::BlueOf(c), 0);
        }
    EXPECT_EQ(wrong, 0);

    // At 100 pixels per inch the picture covers one inch from the printable corner (left margin 3.4 mm,
    // top 1.02 mm for A4 on the rig's printer) moved 20 mm right and 30 mm down.
    auto page = pdftools::Rasterise(dir / "received.pdf", 100);
    ASSERT_TRUE(page);
    TGmRect margins = Printer->PrinterInfo().GetPrinterMarginsInches(false);
    const int left = plat::RoundToInt((margins.Left + 20 / 25.4L) * 100);
    const int top = plat::RoundToInt((margins.Top + 30 / 25.4L) * 100);
    EXPECT_NEAR(left, 92, 1);
    EXPECT_NEAR(top, 122, 1);
    for (auto [x, y] : {std::pair{left + 2, top + 2}, std::pair{left + 97, top + 2}, std::pair{left + 2, top + 97},
                        std::pair{left + 97, top + 97}})
        EXPECT_TRUE(page->IsColor(x, y, 255, 0, 0, 40)) << "inside at " << x << "," << y;
    for (auto [x, y] : {std::pair{left - 3, top + 50}, std::pair{left + 50, top - 3}, std::pair{left + 103, top + 50},
                        std::pair{left + 50, top + 103}})
        EXPECT_TRUE(page->IsColor(x, y, 255, 255, 255, 40)) << "outside at " << x << "," << y;
    fs::remove_all(dir);
}

TEST_F(PrintRig, ALandscapePageIsPlacedFromThePrintersOwnPrintableCorner)
{
    if (!pdftools::HaveTools())
        GTEST_SKIP() << "poppler-utils missing";
    std::string title = UniqueTitle("landscape");
    PrintPage(title, FramedPicture(), 20, 30, gmLandscape);
    auto job = WaitForJob(title);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->first["IPP_ORIENTATION_REQUESTED"].empty() ? "landscape" : job->first["IPP_ORIENTATION_REQUESTED"],
              "landscape");
    auto dir = pdftools::TempDir("rig-landscape");
    fs::copy_file(job->second, dir / "received.pdf", fs::copy_options::overwrite_existing);
    auto page = pdftools::Rasterise(dir / "received.pdf", 100);
    fs::remove_all(dir);
    ASSERT_TRUE(page);
    ASSERT_LT(page->Width, page->Height) << "the paper comes out upright";
    // The printer lays the landscape page's top along the paper's left edge. Its printable corner is then
    // 3.4 mm from the left (the paper's left margin) and 11.68 mm from the bottom (the bottom margin) of
    // A4 on the rig's printer; the picture's inch square starts 30 mm right of that and 20 mm above it.
    const int left = plat::RoundToInt((3.4L + 30) / 25.4L * 100);
    const int bottom = plat::RoundToInt((297 - 11.68L - 20) / 25.4L * 100);
    const int top = bottom - 100;
    for (auto [x, y] : {std::pair{left + 3, top + 3}, std::pair{left + 96, top + 3}, std::pair{left + 3, bottom - 3},
                        std::pair{left + 96, bottom - 3}})
        EXPECT_TRUE(page->IsColor(x, y, 255, 0, 0, 40)) << "inside at " << x << "," << y;
    for (auto [x, y] : {std::pair{left - 4, top + 50}, std::pair{left + 50, top - 4}, std::pair{left + 104, top + 50},
                        std::pair{left + 50, bottom + 4}})
        EXPECT_TRUE(page->IsColor(x, y, 255, 255, 255, 40)) << "outside at " << x << "," << y;
}

TEST_F(PrintRig, ADocumentTheQueueRefusesIsAFailureNotAPrint)
{
    int index = Cups->IndexOf("Vantric_Reject");
    if (index < 0 || std::system("command -v cupsreject >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no Vantric_Reject queue";
    Printer->SetPrinterIndex(index);
    Watch(*Printer);
    ASSERT_TRUE(Printer->BeginDoc());
    // The queue stops taking jobs while the document is being made.
    ASSERT_EQ(std::system("cupsreject Vantric_Reject"), 0);
    try {
        Printer->EndDoc();
        ADD_FAILURE() << "a refused document was reported printed";
    } catch (const plat::EPrinter& e) {
        EXPECT_NE(e.Message().find("a refusé le document"), std::string::npos) << e.Message();
    }
    std::system("cupsaccept Vantric_Reject");
    EXPECT_FALSE(Printer->Printing());
    EXPECT_FALSE(Cups->Printing());
    EXPECT_EQ(FullLog(), std::vector<std::string>{"BeforePrint"});
}

TEST_F(PrintRig, APrinterThatAcceptsAndThenStopsAnsweringGetsTheBoxInTimeWhileTheWindowLives)
{
    int index = Cups->IndexOf("Vantric_Hung");
    if (index < 0)
        GTEST_SKIP() << "no Vantric_Hung queue";
    const std::string uri = Cups->Entry(index).Port;   // ipp://127.0.0.1:<port>/ipp/print
    const size_t colon = uri.rfind(':');
    cupsproxy::Proxy printer("", std::atoi(uri.c_str() + colon + 1), cupsproxy::Mode::Silent);
    if (!printer.Listening())
        GTEST_SKIP() << "cannot listen as the printer of " << uri;
    Printer->SetPrinterIndex(index);
    Watch(*Printer);
    KeepWindowAlive();

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Printer->BeginDoc());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Shown, std::vector<std::string>{"Unable to print... No Printer available."});
    EXPECT_TRUE(FullLog().empty());
    // Bounded by the reachability limit (with the slack of a stopping exchange), the window alive throughout.
    EXPECT_LT(waited, Timeouts.Reach + std::chrono::seconds(3));
    EXPECT_GT(Ticks, 10);
}

TEST_F(PrintRig, APrinterThatDoesNotAnswerGetsTheBoxAndNoJob)
{
    int index = Cups->IndexOf("Vantric_Dead");
    if (index < 0)
        GTEST_SKIP() << "no Vantric_Dead queue";
    Printer->SetPrinterIndex(index);
    Watch(*Printer);
    EXPECT_FALSE(Printer->BeginDoc());
    EXPECT_EQ(Shown, std::vector<std::string>{"Unable to print... No Printer available."});
    EXPECT_TRUE(FullLog().empty());
}

// The device talks to the rig's cupsd through a proxy that misbehaves as the row says, with short limits.
enum class AbortWhen { Never, DocumentStarts };

struct FlakyRow {
    const char* name;
    cupsproxy::Mode mode;
    AbortWhen abort;
    const char* message;                   // what EndDoc raises ("" for none: the document counts as sent)
    std::optional<ipp_jstate_t> atCups;    // the job's state at CUPS afterwards (none: any)
    friend void PrintTo(const FlakyRow& row, std::ostream* os) { *os << row.name; }
};

class PrintRigFlaky : public PrintRig, public testing::WithParamInterface<FlakyRow> {
protected:
    PrintRigFlaky() : m_proxy(cupsServer())
    {
        Timeouts.Send = std::chrono::milliseconds(1500);
        Timeouts.JobCheck = std::chrono::milliseconds(1500);
        Server = m_proxy.Server();
    }

    void SetUp() override
    {
        if (!m_proxy.Listening())
            GTEST_SKIP() << "the proxy cannot listen";
        PrintRig::SetUp();
    }

    cupsproxy::Proxy m_proxy;
};

TEST_P(PrintRigFlaky, TheUserIsToldWhatBecameOfTheJob)
{
    const FlakyRow& row = GetParam();
    Watch(*Printer);
    KeepWindowAlive();
    std::string title = UniqueTitle(row.name);
    PrintPage(title, FramedPicture(), 20, 30, gmPortrait, false);
    m_proxy.SetMode(row.mode);
    if (row.abort == AbortWhen::DocumentStarts)
        Cups->OnProcessMessages.Set([this] {
            QCoreApplication::processEvents();
            if (m_proxy.DocumentStarted() && Printer->Printing())
                Printer->AbortDoc();
        });

    const std::string message = EndDocMessage();
    EXPECT_EQ(message, row.message);
    EXPECT_FALSE(Printer->Printing());
    EXPECT_FALSE(Cups->Printing());
    EXPECT_GT(Ticks, 0);
    std::vector<std::string> events{"BeforePrint"};
    if (row.abort != AbortWhen::Never)
        events.push_back("OnAbortPrint");
    if (message.empty())
        events.push_back("AfterPrint");
    EXPECT_EQ(FullLog(), events);
    m_proxy.SetMode(cupsproxy::Mode::Forward);

    auto state = JobStateAtCups(title);
    ASSERT_TRUE(state) << "CUPS has no job " << title;
    if (row.atCups) {
        EXPECT_EQ(*state, *row.atCups);
    }
    if (message.empty()) {
        EXPECT_GT(Cups->LastJobId(), 0);
        EXPECT_TRUE(WaitForJob(title)) << "the printer did not get the job reported sent";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rig, PrintRigFlaky,
    testing::Values(
        // CUPS took the whole document and holds the job: it prints, so it is no failure.
        FlakyRow{"LostConfirmationOfAJobCupsHolds", cupsproxy::Mode::MuteAfterDocument, AbortWhen::Never, "",
                 std::nullopt},
        FlakyRow{"NoAnswerAtAllAfterTheDocument", cupsproxy::Mode::HangAfterDocument, AbortWhen::Never,
                 "L'imprimante \"Vantric_IPP\" ne répond plus : impossible de savoir si le document a été imprimé, "
                 "vérifiez l'imprimante",
                 std::nullopt},
        // Part of a document is taken back from CUPS: it would never print.
        FlakyRow{"DocumentHeldBack", cupsproxy::Mode::StallDocument, AbortWhen::Never,
                 "L'imprimante \"Vantric_IPP\" ne répond pas : le document n'a pas été imprimé", IPP_JSTATE_CANCELED},
        FlakyRow{"AbortWhileTheDocumentGoes", cupsproxy::Mode::StallDocument, AbortWhen::DocumentStarts,
                 "Impression annulée : le document n'a pas été imprimé", IPP_JSTATE_CANCELED}),
    [](const testing::TestParamInfo<FlakyRow>& info) { return std::string(info.param.name); });

} // namespace
