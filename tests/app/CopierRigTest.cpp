// The window's one-click copy from end to end: SANE's virtual test scanner through our manager and SANE
// source, the real CUPS device, and the print rig's IPP printer, which records each job's attributes and
// document. Skipped when the rig does not run.
#include "WindowFixture.h"

#include "PdfTools.h"
#include "QtTestSupport.h"
#include "RigJobs.h"

#include "preview/GmPreview.h"
#include "printing/GmPrinter.h"

#include "platform/core/Rounding.h"
#include "platform/graphics/Bitmap.h"
#include "platform/printer/cups/CupsPrinterDevice.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

namespace fs = std::filesystem;

namespace {

// SANE's test scanner as the tests want it: a colour pattern at 300 dots per inch on a 50 x 50 mm bed (the
// source scans the whole bed, A4 not fitting), with what a test adds.
void ConfigureTestScanner(const std::map<std::string, std::string>& extra = {})
{
    const char* dir = std::getenv("SANE_CONFIG_DIR");
    ASSERT_NE(nullptr, dir);
    std::map<std::string, std::string> conf = {
        {"number_of_devices", "1"}, {"mode", "Color"},       {"depth", "8"},           {"resolution", "300.0"},
        {"test-picture", "\"Color pattern\""}, {"geometry_min", "0.0"}, {"geometry_max", "50.0"},
        {"geometry_quant", "1.0"},  {"tl_x", "0.0"},         {"tl_y", "0.0"},          {"br_x", "50.0"},
        {"br_y", "50.0"}};
    for (const auto& [key, value] : extra)
        conf[key] = value;
    std::ofstream out(fs::path(dir) / "test.conf");
    for (const auto& [key, value] : conf)
        out << key << ' ' << value << '\n';
}

// A margin of the paper as the printer recorded it in the job's media-col, in millimetres.
double MediaMargin(const std::string& mediaCol, const std::string& side)
{
    std::smatch m;
    const std::regex pattern("media-" + side + "-margin=([0-9]+)");
    if (!std::regex_search(mediaCol, m, pattern))
        return -1;
    return std::stod(m[1]) / 100.0;
}

struct Box {
    int Left = -1, Top = -1, Right = -1, Bottom = -1;   // inclusive
};

// Where the page has ink: pixels away from white.
Box InkedBox(const pdftools::Image& page)
{
    Box b{page.Width, page.Height, -1, -1};
    for (int y = 0; y < page.Height; ++y)
        for (int x = 0; x < page.Width; ++x)
            if (!page.IsColor(x, y, 255, 255, 255, 60)) {
                b.Left = std::min(b.Left, x);
                b.Top = std::min(b.Top, y);
                b.Right = std::max(b.Right, x);
                b.Bottom = std::max(b.Bottom, y);
            }
    return b;
}

// Blocks of 15 x 15 pixels of the scan whose mean colour the page shows at (left, top) onward differs by
// more than the tolerance.
int DifferingBlocks(const plat::Bitmap& scan, const pdftools::Image& page, int left, int top)
{
    constexpr int n = 15;
    int differing = 0;
    for (int by = 0; by + n <= scan.GetHeight(); by += n)
        for (int bx = 0; bx + n <= scan.GetWidth(); bx += n) {
            long ours[3] = {0, 0, 0}, theirs[3] = {0, 0, 0};
            for (int y = by; y < by + n; ++y)
                for (int x = bx; x < bx + n; ++x) {
                    const plat::Color c = scan.GetPixel(x, y);
                    ours[0] += plat::RedOf(c), ours[1] += plat::GreenOf(c), ours[2] += plat::BlueOf(c);
                    const uint8_t* p = page.At(left + x, top + y);
                    theirs[0] += p[0], theirs[1] += p[1], theirs[2] += p[2];
                }
            for (int k = 0; k < 3; ++k)
                if (std::abs(ours[k] - theirs[k]) > 24 * n * n) {
                    ++differing;
                    break;
                }
        }
    return differing;
}

class CopierRig : public WindowTest {
protected:
    void SetUp() override
    {
        if (const std::string missing = rigjobs::RigMissing(); !missing.empty())
            GTEST_SKIP() << missing;
        ConfigureTestScanner();
        OpenWindow(/*startUp=*/true);
        Cups = dynamic_cast<plat::CupsPrinterDevice*>(&plat::CurrentPrinter());
        ASSERT_NE(nullptr, Cups);
        if (Cups->IndexOf("Vantric_IPP") < 0)
            GTEST_SKIP() << "the rig's queue Vantric_IPP is missing";
        form->SelectPrinter("Vantric_IPP");
        UseBuiltManager(*form, "test:0", "SANE");
        Title = rigjobs::UniqueTitle("window");
        form->GmPreview1->GmPrinter().SetTitle(Title);
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        ConfigureTestScanner();
    }

    // The job the printer recorded for the title, its document rasterised at 300 per inch.
    struct Job {
        rigjobs::Attributes Attributes;
        pdftools::Image Page;
    };
    std::optional<Job> Printed(const std::string& title)
    {
        auto job = rigjobs::WaitForJob(title);
        if (!job)
            return std::nullopt;
        const fs::path dir = pdftools::TempDir("window-rig");
        fs::copy_file(job->second, dir / "received.pdf", fs::copy_options::overwrite_existing);
        auto page = pdftools::Rasterise(dir / "received.pdf", 300);
        fs::remove_all(dir);
        if (!page)
            return std::nullopt;
        return Job{job->first, std::move(*page)};
    }

    plat::CupsPrinterDevice* Cups = nullptr;
    std::string Title;
};

TEST_F(CopierRig, OneClickCopiesTheScanAtItsTrueSizeInTheCopiesAndColourShownThenImprimerKeepsThem)
{
    form->MargeGauche_Edit->setValue(20);
    form->MargeHaut_Edit->setValue(30);
    TypeCopies("3");
    form->Mode_Edit->setCurrentIndex(1);
    ClickScanAndPrint();
    ASSERT_EQ(std::vector<std::string>{}, Boxes);
    const plat::Bitmap scan = form->Scan->ScannedBmp();
    ASSERT_NEAR(591, scan.GetWidth(), 1) << "50 mm at 300 dots per inch";
    ASSERT_EQ(11811, scan.XPelsPerMeter()) << "the scan says it is 300 dots per inch";

    auto job = Printed(Title);
    ASSERT_TRUE(job);
    EXPECT_EQ("3", job->Attributes["IPP_COPIES"]);
    EXPECT_EQ("monochrome", job->Attributes["IPP_PRINT_COLOR_MODE"]);

    // G and H millimetres from the printable corner the printer gives for the paper, one scanned pixel a
    // device pixel at 300 per inch.
    const std::string media = job->Attributes["IPP_MEDIA_COL"];
    const double marginLeft = MediaMargin(media, "left"), marginTop = MediaMargin(media, "top");
    ASSERT_GE(marginLeft, 0) << media;
    ASSERT_GE(marginTop, 0) << media;
    const int left = plat::RoundToInt((marginLeft + 20) / 25.4L * 300);
    const int top = plat::RoundToInt((marginTop + 30) / 25.4L * 300);
    const Box inked = InkedBox(job->Page);
    EXPECT_NEAR(left, inked.Left, 1);
    EXPECT_NEAR(top, inked.Top, 1);
    EXPECT_NEAR(left + scan.GetWidth() - 1, inked.Right, 1);
    EXPECT_NEAR(top + scan.GetHeight() - 1, inked.Bottom, 1);
    EXPECT_EQ(0, DifferingBlocks(scan, job->Page, left, top)) << "the page shows the scanned picture";

    // "Imprimer" afterwards: the colour last applied, whatever the combo shows now.
    form->Mode_Edit->setCurrentIndex(0);
    const std::string again = rigjobs::UniqueTitle("window-again");
    form->GmPreview1->GmPrinter().SetTitle(again);
    form->Imprimer_Menu->trigger();
    auto second = Printed(again);
    ASSERT_TRUE(second);
    EXPECT_EQ("3", second->Attributes["IPP_COPIES"]);
    EXPECT_EQ("monochrome", second->Attributes["IPP_PRINT_COLOR_MODE"]);
}

TEST_F(CopierRig, AJammedScanPrintsNothingAndSaysWhy)
{
    ConfigureTestScanner({{"read-status-code", "\"SANE_STATUS_JAMMED\""}});
    const int jobBefore = Cups->LastJobId();
    ClickScanAndPrint();
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_NE(std::string::npos, Boxes[0].find("Bourrage papier")) << Boxes[0];
    EXPECT_NE(std::string::npos, Boxes[0].find("Retirez la feuille coincée")) << Boxes[0];
    EXPECT_EQ(jobBefore, Cups->LastJobId());
    EXPECT_FALSE(form->Imprimer_Menu->isEnabled());
}

TEST_F(CopierRig, AScanCancelledFromTheWindowPrintsNothingAndSaysNothing)
{
    // About a second of reading, in pieces with a pause after each.
    ConfigureTestScanner({{"read-delay", "true"}, {"read-delay-duration", "50000"}, {"read-limit", "true"},
                          {"read-limit-size", "65536"}});
    const int jobBefore = Cups->LastJobId();
    QTimer::singleShot(300, [this] { QTest::mouseClick(form->Annuler_Btn, Qt::LeftButton); });
    ClickScanAndPrint();
    EXPECT_EQ(std::vector<std::string>{}, Boxes);
    EXPECT_EQ(jobBefore, Cups->LastJobId());
    EXPECT_TRUE(form->Scan->ScannedBmp().Empty());
    EXPECT_FALSE(form->Scan->ManagerOpen());
}

} // namespace
