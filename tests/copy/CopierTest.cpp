// The copy behind vantric-copy on a test printer and the scripted source: where the scan lands on the page
// and what the printer is asked for, what is refused before anything is scanned, what a failed scan says,
// and a failed print that keeps the scan in a file.
#include "copy/Copier.h"

#include "ScriptedSourceFixture.h"

#include "scanner/Twainy.h"

#include "platform/core/Rounding.h"
#include "platform/core/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/printer/CurrentPrinter.h"
#include "platform/printer/FakePrinterDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A 300 x 150 scan at 300 per inch (one inch by half an inch), a different colour in each row.
scripted::Transfer Scan()
{
    scripted::Transfer t;
    t.Native = PackedDib(300, 150, 24, 0, 11811, 11811);
    for (int row = 0; row < 150; ++row)
        for (int x = 0; x < 300; ++x) {
            const size_t at = 40 + static_cast<size_t>(row) * 900 + 3 * static_cast<size_t>(x);
            t.Native[at] = static_cast<uint8_t>(row);
            t.Native[at + 1] = static_cast<uint8_t>(x);
            t.Native[at + 2] = 200;
        }
    return t;
}

class Copier : public testing::Test {
protected:
    void SetUp() override
    {
        auto device = plat::FakePrinterDevice::WithOnePrinter();   // A4 at 300 per inch, margins 65 and 50
        Fake = device.get();
        m_previous = plat::InstallPrinter(std::move(device));
        script.Transfers.push_back(Scan());
        TTwainy::Platform platform;
        platform.ManagerPath = VANTRIC_MANAGER;
        scanner = std::make_unique<TTwainy>(nullptr, std::move(platform));
        rescue = fs::temp_directory_path() / ("vantric-copier-test-" + std::to_string(::getpid()));
        fs::create_directories(rescue);
    }

    void TearDown() override
    {
        scanner.reset();
        plat::InstallPrinter(std::move(m_previous));
        fs::remove_all(rescue);
    }

    TCopier::TStatus Copy(const TCopyOptions& options)
    {
        ScriptedSource().SetScript(script);
        TCopier copier(*scanner, said);
        copier.SetRescueFolder(rescue.string());
        return copier.Copy(options);
    }

    // Whether the scripted scanner was asked for anything at all.
    static bool ScannerAsked() { return !ScriptedSource().Log().empty(); }

    plat::FakePrinterDevice* Fake = nullptr;
    scripted::Script script;
    std::unique_ptr<TTwainy> scanner;
    std::ostringstream said;
    fs::path rescue;

private:
    std::unique_ptr<plat::PrinterDevice> m_previous;
};

TEST_F(Copier, LaysTheScanOutAtItsTrueSizeFromThePrintableCornerAndAsksForTheCopiesAndColour)
{
    TCopyOptions options;
    options.Copies = 3;
    options.Monochrome = true;
    options.LeftMm = 20;
    options.TopMm = 30;
    ASSERT_EQ(TCopier::csCopyMade, Copy(options)) << said.str();

    // Acquired without the dialog and without the source's progress window.
    EXPECT_EQ((std::vector<std::string>{"SET CAP_INDICATORS 0", "ENABLEDS 0"}),
              Only(ScriptedSource().Log(), {"SET CAP_INDICATORS", "ENABLEDS"}));

    ASSERT_EQ(1u, Fake->Documents().size());
    const plat::FakeDocument& doc = Fake->Documents()[0];
    EXPECT_EQ(plat::FakeDocument::State::Sent, doc.Result);
    EXPECT_EQ("<document>", doc.Title);
    EXPECT_EQ(3, doc.Mode.dmCopies);
    EXPECT_EQ(plat::DMCOLOR_MONOCHROME, doc.Mode.dmColor);
    EXPECT_EQ(plat::DMCOLLATE_TRUE, doc.Mode.dmCollate);
    EXPECT_EQ(plat::DMRES_HIGH, doc.Mode.dmPrintQuality);
    EXPECT_EQ(plat::DMPAPER_A4, doc.Mode.dmPaperSize);
    ASSERT_EQ(1u, doc.Sheets.size());

    // One inch by half an inch, 20 and 30 mm from the printable corner (65, 50) of the paper, at 300 per inch.
    const int left = plat::RoundToInt(65 + 20 / 25.4L * 300), top = plat::RoundToInt(50 + 30 / 25.4L * 300);
    std::vector<std::string> pictures;
    for (const plat::SurfaceRecord& r : doc.Sheets[0].Records)
        if (r.Kind == plat::SurfaceCall::StretchDIBits)
            pictures.push_back(r.ToString());
    EXPECT_EQ((std::vector<std::string>{"StretchDIBits " + std::to_string(left) + "," + std::to_string(top) + "," +
                                        std::to_string(left + 300) + "," + std::to_string(top + 150) +
                                        " src 0,0,300,150 rop CC0020"}),
              pictures);
    EXPECT_NE(std::string::npos, said.str().find("copie envoyée à « Fake Printer »")) << said.str();
}

struct RefusalRow {
    const char* name;
    void (*arrange)(plat::FakePrinterDevice&, scripted::Script&, TCopyOptions&);
    TCopier::TStatus status;
    const char* says;
    bool scannerAsked;
};
void PrintTo(const RefusalRow& row, std::ostream* os) { *os << row.name; }

class Refusal : public Copier, public testing::WithParamInterface<RefusalRow> {};

TEST_P(Refusal, IsToldAndPrintsNothing)
{
    TCopyOptions options;
    GetParam().arrange(*Fake, script, options);
    EXPECT_EQ(GetParam().status, Copy(options));
    EXPECT_NE(std::string::npos, said.str().find(GetParam().says)) << said.str();
    EXPECT_EQ(GetParam().scannerAsked, ScannerAsked());
    for (const plat::FakeDocument& doc : Fake->Documents())
        EXPECT_NE(plat::FakeDocument::State::Sent, doc.Result);
    EXPECT_TRUE(fs::is_empty(rescue));
}

INSTANTIATE_TEST_SUITE_P(
    Copies, Refusal,
    testing::Values(
        RefusalRow{"UnknownPrinter",
                   [](plat::FakePrinterDevice&, scripted::Script&, TCopyOptions& o) { o.Printer = "Bureau"; },
                   TCopier::csPrintFailed, "l'imprimante « Bureau » n'existe pas (imprimantes : Fake Printer)",
                   false},
        RefusalRow{"NoDefaultPrinter",
                   [](plat::FakePrinterDevice& d, scripted::Script&, TCopyOptions&) { d.Printer(0).IsDefault = false; },
                   TCopier::csPrintFailed, "aucune imprimante par défaut", false},
        RefusalRow{"PrinterThatDoesNotAnswer",
                   [](plat::FakePrinterDevice& d, scripted::Script&, TCopyOptions&) { d.Printer(0).Reachable = false; },
                   TCopier::csPrintFailed, "ne répond pas", false},
        RefusalRow{"PaperJam",
                   [](plat::FakePrinterDevice&, scripted::Script& s, TCopyOptions&) {
                       s.Transfers[0].Result = TWRC_FAILURE;
                       s.Condition = TWCC_PAPERJAM;
                   },
                   TCopier::csScanFailed, "Bourrage papier", true},
        RefusalRow{"ScanCancelled",
                   [](plat::FakePrinterDevice&, scripted::Script& s, TCopyOptions&) {
                       s.Transfers[0].Result = TWRC_CANCEL;
                   },
                   TCopier::csScanFailed, "numérisation annulée : rien n'a été imprimé", true},
        RefusalRow{"NoSuchScanner",
                   [](plat::FakePrinterDevice&, scripted::Script&, TCopyOptions& o) { o.Source = "test:9"; },
                   TCopier::csScanFailed, "Scanner introuvable", false}),
    [](const testing::TestParamInfo<RefusalRow>& info) { return std::string(info.param.name); });

TEST_F(Copier, APrintThatFailsKeepsTheScanInTheFileItsMessageNames)
{
    Fake->FailNextEndDoc("L'imprimante a refusé le document");
    EXPECT_EQ(TCopier::csPrintFailed, Copy(TCopyOptions{}));
    const std::string text = said.str();
    EXPECT_NE(std::string::npos, text.find("l'impression a échoué : L'imprimante a refusé le document.")) << text;

    ASSERT_EQ(1, std::distance(fs::directory_iterator(rescue), fs::directory_iterator{}));
    const fs::path saved = fs::directory_iterator(rescue)->path();
    EXPECT_NE(std::string::npos, text.find("La page numérisée est enregistrée dans « " + saved.string() + " »"))
        << text;
    plat::Bitmap kept;
    plat::FileStream file(saved.string(), plat::FileStream::Mode::OpenRead);
    kept.LoadFromStream(file);
    plat::Bitmap sent;
    sent.LoadFromDib(script.Transfers[0].Native.data(), script.Transfers[0].Native.size());
    EXPECT_TRUE(kept.DibBits() == sent.DibBits());
    EXPECT_EQ(11811, kept.XPelsPerMeter());
}

} // namespace
