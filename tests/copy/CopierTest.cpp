// The copy behind vantric-copy on a test printer and the scripted source: where the scan lands on the page
// and what the printer is asked for, what is refused before anything is scanned, what a failed scan says,
// a failed print that keeps the scan in a file, and a request to stop at each step of the copy.
#include "copy/Copier.h"

#include "ScriptedSourceFixture.h"

#include "scanner/Twainy.h"

#include "platform/core/Rounding.h"
#include "platform/core/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/printer/CurrentPrinter.h"
#include "platform/printer/FakePrinterDevice.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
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
        auto queue = std::make_unique<plat::ThreadMessageQueue>();
        m_waits = queue.get();
        platform.Queue = std::move(queue);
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
        copier.SetStopRequest(stopRequest);
        // As vantric-copy has it: the scanner's waits let the copier see a request to stop.
        m_waits->OnWaited.Set([&copier] { copier.Pump(); });
        const TCopier::TStatus status = copier.Copy(options);
        m_waits->OnWaited.Clear();
        return status;
    }

    // Whether the scripted scanner was asked for anything at all.
    static bool ScannerAsked() { return !ScriptedSource().Log().empty(); }

    plat::FakePrinterDevice* Fake = nullptr;
    scripted::Script script;
    std::unique_ptr<TTwainy> scanner;
    std::ostringstream said;
    fs::path rescue;
    std::function<int()> stopRequest;   // what the copy asks while it waits: a signal number, or 0

private:
    std::unique_ptr<plat::PrinterDevice> m_previous;
    plat::ThreadMessageQueue* m_waits = nullptr;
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

// A stop asked by a signal at a step of the copy: the step ends cleanly (the source is closed, the job
// taken back), nothing is printed nor kept, and the status is 128 + the signal.
struct StopRow {
    const char* name;
    int signal;
    // Whether the stop is asked by now; the script is the scanner's (arranged before the copy).
    bool (*asked)(TTwainy& scanner, const plat::FakePrinterDevice& printer);
    void (*arrange)(scripted::Script&);
    const char* says;
    bool scannerAsked;
    std::vector<std::string> printerCalls;
};
void PrintTo(const StopRow& row, std::ostream* os) { *os << row.name; }

bool LastCall(const plat::FakePrinterDevice& printer, const std::string& call)
{
    return !printer.Calls().empty() && printer.Calls().back() == call;
}

class Stop : public Copier, public testing::WithParamInterface<StopRow> {};

TEST_P(Stop, EndsTheStepCleanlyPrintsNothingAndExitsWithTheSignalsStatus)
{
    const StopRow& row = GetParam();
    row.arrange(script);
    stopRequest = [this, &row] { return row.asked(*scanner, *Fake) ? row.signal : 0; };
    EXPECT_EQ(128 + row.signal, Copy(TCopyOptions{}));
    EXPECT_NE(std::string::npos, said.str().find(row.says)) << said.str();
    EXPECT_EQ(row.scannerAsked, ScannerAsked());
    // The source is closed with the manager, as after a cancel: its worker (a SANE source's) stops there.
    EXPECT_FALSE(scanner->SourceOpen());
    EXPECT_FALSE(scanner->ManagerOpen());
    if (row.scannerAsked) {
        EXPECT_EQ("CLOSEDS", ScriptedSource().Log().back().substr(0, 7));
    }
    EXPECT_EQ(row.printerCalls, Fake->Calls());
    for (const plat::FakeDocument& doc : Fake->Documents())
        EXPECT_EQ(plat::FakeDocument::State::Dropped, doc.Result);
    EXPECT_TRUE(fs::is_empty(rescue));
}

INSTANTIATE_TEST_SUITE_P(
    Copies, Stop,
    testing::Values(
        StopRow{"BeforeTheScan", SIGHUP, [](TTwainy&, const plat::FakePrinterDevice&) { return true; },
                [](scripted::Script&) {}, "interrompu (SIGHUP) : rien n'a été numérisé, aucune copie n'a été faite.",
                false, {}},
        // The source never announces a picture: only the stop ends the acquisition.
        StopRow{"WhileScanning", SIGTERM, [](TTwainy& s, const plat::FakePrinterDevice&) { return s.Acquiring(); },
                [](scripted::Script& s) { s.Timing = scripted::When::Never; },
                "interrompu (SIGTERM) pendant la numérisation : aucune copie n'a été faite.", true, {}},
        StopRow{"WhileThePageIsDrawn", SIGINT,
                [](TTwainy&, const plat::FakePrinterDevice& p) { return LastCall(p, "StartPage portrait"); },
                [](scripted::Script&) {},
                "interrompu (SIGINT) pendant l'impression : l'impression est annulée, aucune copie n'a été faite.",
                true, {"StartDoc <document>", "StartPage portrait", "AbortDoc"}},
        StopRow{"WhileTheDocumentIsHandedOver", SIGINT,
                [](TTwainy&, const plat::FakePrinterDevice& p) { return LastCall(p, "EndPage"); },
                [](scripted::Script&) {},
                "interrompu (SIGINT) pendant l'impression : l'impression est annulée, aucune copie n'a été faite.",
                true, {"StartDoc <document>", "StartPage portrait", "EndPage", "AbortDoc"}}),
    [](const testing::TestParamInfo<StopRow>& info) { return std::string(info.param.name); });

} // namespace
