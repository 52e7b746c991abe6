// The window's commands on a test printer and the scripted scanner: the one-click copy and what it prints,
// what a scan that brings nothing leaves, the window while a scan runs, the copies a printer gets, the
// colour "Imprimer" uses, and a print that fails.
#include "WindowFixture.h"

#include "ModalProbe.h"
#include "QtTestSupport.h"
#include "ScriptedSourceFixture.h"

#include "model/GmBaseObjectList.h"
#include "model/GmGraphicObject.h"
#include "pages/GmPage.h"
#include "pages/GmPageList.h"
#include "preview/GmPreview.h"

#include "platform/core/Rounding.h"
#include "platform/printer/FakePrinterDevice.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/SpinEdit.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// A 300 x 150 scan at 300 per inch (one inch by half an inch), a different colour in each row.
scripted::Transfer Scan(uint8_t blue = 200)
{
    scripted::Transfer t;
    t.Native = PackedDib(300, 150, 24, 0, 11811, 11811);
    for (int row = 0; row < 150; ++row)
        for (int x = 0; x < 300; ++x) {
            const size_t at = 40 + static_cast<size_t>(row) * 900 + 3 * static_cast<size_t>(x);
            t.Native[at] = blue;
            t.Native[at + 1] = static_cast<uint8_t>(x);
            t.Native[at + 2] = static_cast<uint8_t>(row);
        }
    return t;
}

// The picture object of the page the preview shows, or null.
const TGmGraphicObject* PagePicture(TVantric_Form& form)
{
    const TGmPage& page = form.GmPreview1->PageList().GetPage(1);
    if (page.Objects().Count() != 1)
        return nullptr;
    return dynamic_cast<const TGmGraphicObject*>(page.Objects().Items(0));
}

// The pictures drawn on the sheets of a document, as the printer got them.
std::vector<std::string> PrintedPictures(const plat::FakeDocument& doc)
{
    std::vector<std::string> pictures;
    for (const plat::FakeSheet& sheet : doc.Sheets)
        for (const plat::SurfaceRecord& r : sheet.Records)
            if (r.Kind == plat::SurfaceCall::StretchDIBits)
                pictures.push_back(r.ToString());
    return pictures;
}

class CopyCommands : public WindowTest {
protected:
    void SetUp() override
    {
        auto device = plat::FakePrinterDevice::WithOnePrinter(); // A4 at 300 per inch, margins 65 and 50
        Fake = device.get();
        m_previousPrinter = plat::InstallPrinter(std::move(device));
        OpenWindow();
        UseBuiltManager(*form, "Vantric Scripted");
        script.Transfers.push_back(Scan());
        ScriptedSource().SetScript(script);
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        plat::InstallPrinter(std::move(m_previousPrinter));
    }

    void Arrange()
    {
        ScriptedSource().SetScript(script);
    }

    size_t Sent() const
    {
        return static_cast<size_t>(std::count_if(Fake->Documents().begin(), Fake->Documents().end(),
                                                 [](const plat::FakeDocument& d) {
                                                     return d.Result == plat::FakeDocument::State::Sent;
                                                 }));
    }

    plat::FakePrinterDevice* Fake = nullptr;
    scripted::Script script;

private:
    std::unique_ptr<plat::PrinterDevice> m_previousPrinter;
};

TEST_F(CopyCommands, ScanAndPrintLaysTheScanAtItsTrueSizeAndPrintsItInTheCopiesAndColourShown)
{
    form->MargeGauche_Edit->setValue(20);
    form->MargeHaut_Edit->setValue(30);
    TypeCopies("3");
    form->Mode_Edit->setCurrentIndex(1);
    ClickScanAndPrint();

    EXPECT_EQ(std::vector<std::string>{}, Boxes);
    // Acquired without the scanner's dialog.
    EXPECT_EQ(std::vector<std::string>{"ENABLEDS 0"}, Only(ScriptedSource().Log(), {"ENABLEDS"}));
    EXPECT_FALSE(form->Scan->ShowUI);
    EXPECT_TRUE(form->Image1.GetBitmap().DibBits() == form->Scan->ScannedBmp().DibBits());
    EXPECT_TRUE(form->Imprimer_Menu->isEnabled());
    EXPECT_TRUE(form->Enregistrer_Menu->isEnabled());
    EXPECT_TRUE(form->MargeGauche_Edit->isEnabled());

    ASSERT_EQ(1u, Fake->Documents().size());
    const plat::FakeDocument& doc = Fake->Documents()[0];
    EXPECT_EQ(plat::FakeDocument::State::Sent, doc.Result);
    EXPECT_EQ("<document>", doc.Title);
    EXPECT_EQ(3, doc.Mode.dmCopies);
    EXPECT_EQ(plat::DMCOLOR_MONOCHROME, doc.Mode.dmColor);
    // One inch by half an inch, 20 and 30 mm from the printable corner (65, 50) of the paper, at 300 per inch.
    const int left = plat::RoundToInt(65 + 20 / 25.4L * 300), top = plat::RoundToInt(50 + 30 / 25.4L * 300);
    EXPECT_EQ((std::vector<std::string>{"StretchDIBits " + std::to_string(left) + "," + std::to_string(top) + "," +
                                        std::to_string(left + 300) + "," + std::to_string(top + 150) +
                                        " src 0,0,300,150 rop CC0020"}),
              PrintedPictures(doc));
    EXPECT_EQ("Page envoyée à « Fake Printer ».", form->Status_Label->text());
}

// A scan that brings no new picture, after an earlier copy or as the first command.
struct NothingScannedCase {
    const char* name;
    bool afterACopy;
    void (*arrange)(scripted::Script&, TVantric_Form&);
    const char* box;   // "" for none
};
VANTRIC_PRINTS_NAME(NothingScannedCase)

class NothingScanned : public CopyCommands, public testing::WithParamInterface<NothingScannedCase> {};

TEST_P(NothingScanned, PrintsNothingAndKeepsWhatTheWindowHeld)
{
    const NothingScannedCase& c = GetParam();
    if (c.afterACopy) {
        ClickScanAndPrint();
        ASSERT_EQ(1u, Sent());
    }
    const std::vector<uint8_t> heldBefore = form->Image1.GetBitmap().DibBits();
    const bool pictureBefore = PagePicture(*form) != nullptr;
    script.Transfers[0] = Scan(10);
    c.arrange(script, *form);
    Arrange();
    ClickScanAndPrint();

    EXPECT_EQ(c.afterACopy ? 1u : 0u, Fake->Documents().size()) << "nothing more reaches the printer";
    if (*c.box) {
        ASSERT_EQ(1u, Boxes.size());
        EXPECT_EQ(0u, Boxes[0].find(std::string("error: ") + c.box)) << Boxes[0];
        EXPECT_EQ('.', Boxes[0].back());
    } else {
        EXPECT_EQ(std::vector<std::string>{}, Boxes) << "a cancel says nothing";
    }
    EXPECT_TRUE(form->Image1.GetBitmap().DibBits() == heldBefore);
    EXPECT_EQ(pictureBefore, PagePicture(*form) != nullptr);
    EXPECT_EQ(c.afterACopy, form->Imprimer_Menu->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Scans, NothingScanned,
    testing::Values(
        NothingScannedCase{"CancelledFirst", false,
                           [](scripted::Script& s, TVantric_Form&) { s.Transfers[0].Result = TWRC_CANCEL; }, ""},
        NothingScannedCase{"CancelledAfterACopy", true,
                           [](scripted::Script& s, TVantric_Form&) { s.Transfers[0].Result = TWRC_CANCEL; }, ""},
        NothingScannedCase{"PaperJam", true,
                           [](scripted::Script& s, TVantric_Form&) {
                               s.Transfers[0].Result = TWRC_FAILURE;
                               s.Condition = TWCC_PAPERJAM;
                           },
                           "Bourrage papier"},
        NothingScannedCase{"NoSuchScanner", false,
                           [](scripted::Script&, TVantric_Form& f) { f.Scan->SetSourceName("Scanner absent"); },
                           "Scanner introuvable"}),
    [](const testing::TestParamInfo<NothingScannedCase>& info) { return std::string(info.param.name); });

TEST_F(CopyCommands, WhileAScanRunsTheWindowShowsItCanCancelItAndRefusesASecondOne)
{
    script.Timing = scripted::When::Never;   // the scanner keeps scanning until it is stopped
    Arrange();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    struct Seen {
        QString status;
        bool bar = false, cancel = false, scanButton = true, scanMenu = true, sourceMenu = true;
    } seen;
    QTimer::singleShot(150, [&] {
        seen = {form->Status_Label->text(),          form->Progress_Bar->isVisible(),
                form->Annuler_Btn->isVisible(),      form->Scanner_Btn->isEnabled(),
                form->Sanner_Menu->isEnabled(),      form->SelectionnerSource_Menu->isEnabled()};
        form->Sanner_Menu->trigger();             // refused while the first runs
        form->Scanner_BtnClick();
        QTest::mouseClick(form->Annuler_Btn, Qt::LeftButton);
    });
    ClickScanAndPrint();

    EXPECT_EQ("Numérisation en cours…", seen.status);
    EXPECT_TRUE(seen.bar);
    EXPECT_TRUE(seen.cancel);
    EXPECT_FALSE(seen.scanButton);
    EXPECT_FALSE(seen.scanMenu);
    EXPECT_FALSE(seen.sourceMenu);
    EXPECT_GE(ticks, 5) << "the window's events went on";
    EXPECT_EQ(std::vector<std::string>{"ENABLEDS 0"}, Only(ScriptedSource().Log(), {"ENABLEDS"}));
    EXPECT_EQ(std::vector<std::string>{}, Boxes);
    EXPECT_TRUE(Fake->Documents().empty());
    EXPECT_EQ("", form->Status_Label->text());
    EXPECT_FALSE(form->Progress_Bar->isVisible());
    EXPECT_FALSE(form->Annuler_Btn->isVisible());
    EXPECT_TRUE(form->Scanner_Btn->isEnabled());
    EXPECT_TRUE(form->Sanner_Menu->isEnabled());
    EXPECT_FALSE(form->Scan->ManagerOpen());
}

TEST_F(CopyCommands, ClosingTheWindowDuringAScanStopsTheScanThenCloses)
{
    script.Timing = scripted::When::Never;
    Arrange();
    bool stillOpen = false;
    QTimer::singleShot(100, [&] {
        form->close();
        stillOpen = form->isVisible();
    });
    ClickScanAndPrint();
    EXPECT_TRUE(stillOpen) << "not while the command runs inside it";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 2000));
    EXPECT_TRUE(Fake->Documents().empty());
    EXPECT_FALSE(form->Scan->SourceOpen());
}

TEST_F(CopyCommands, APrintThatFailsKeepsTheScanToPrintAgainOrSave)
{
    Fake->FailNextEndDoc("L'imprimante a refusé le document");
    ClickScanAndPrint();
    EXPECT_EQ(std::vector<std::string>{"error: L'imprimante a refusé le document."}, Boxes);
    EXPECT_EQ(0u, Sent());
    EXPECT_EQ(300, form->Image1.GetBitmap().GetWidth());
    EXPECT_NE(nullptr, PagePicture(*form));
    EXPECT_TRUE(form->Imprimer_Menu->isEnabled());
    EXPECT_TRUE(form->Enregistrer_Menu->isEnabled());

    form->Imprimer_Menu->trigger();
    EXPECT_EQ(1u, Sent());
    EXPECT_EQ(1u, PrintedPictures(Fake->Documents().back()).size());
}

TEST_F(CopyCommands, ImprimerPrintsInTheColourTheLastCopyApplied)
{
    auto colours = [this] {
        std::vector<int> c;
        for (const plat::FakeDocument& d : Fake->Documents())
            c.push_back(d.Mode.dmColor);
        return c;
    };
    const int colour = plat::DMCOLOR_COLOR, mono = plat::DMCOLOR_MONOCHROME;
    form->Mode_Edit->setCurrentIndex(1);
    form->EnterPictureHeld();
    form->Imprimer_Menu->trigger();        // no copy yet: the design's colour
    ClickScanAndPrint();                    // "Noir et blanc" applied
    form->Mode_Edit->setCurrentIndex(0);
    form->Imprimer_Menu->trigger();        // the combo alone applies nothing
    form->Mode_Edit->setEditText("Sépia");
    ClickScanAndPrint();                    // no mode: the colour stays
    form->Mode_Edit->setCurrentIndex(0);
    ClickScanAndPrint();
    form->Imprimer_Menu->trigger();
    EXPECT_EQ((std::vector<int>{colour, mono, mono, mono, colour, colour}), colours());
}

TEST_F(CopyCommands, ScannerShowsTheScannersDialogUntilTheFirstOneClickCopyAndPrintsNothing)
{
    form->Sanner_Menu->trigger();
    ClickScanAndPrint();
    form->Sanner_Menu->trigger();
    EXPECT_EQ((std::vector<std::string>{"ENABLEDS 1", "ENABLEDS 0", "ENABLEDS 0"}),
              Only(ScriptedSource().Log(), {"ENABLEDS"}));
    EXPECT_EQ(1u, Fake->Documents().size());
    EXPECT_NE(nullptr, PagePicture(*form));
}

TEST_F(CopyCommands, EachStepOfAnOffsetMovesThePictureOneMillimetreWithoutBounds)
{
    ClickScanAndPrint();
    const TGmGraphicObject* at0 = PagePicture(*form);
    ASSERT_NE(nullptr, at0);
    const Extended left0 = at0->Rect().Left, top0 = at0->Rect().Top;
    EXPECT_NEAR(1.0, static_cast<double>(at0->Rect().Right - left0), 1e-9) << "300 pixels at 300 per inch";
    form->MargeGauche_Edit->setFocus();
    QTest::keyClick(form->MargeGauche_Edit, Qt::Key_Down);
    form->MargeHaut_Edit->setFocus();
    QTest::keyClick(form->MargeHaut_Edit, Qt::Key_Up);
    QTest::keyClick(form->MargeHaut_Edit, Qt::Key_Up);
    const TGmGraphicObject* moved = PagePicture(*form);
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ("-1", form->MargeGauche_Edit->Text());
    EXPECT_EQ("2", form->MargeHaut_Edit->Text());

    EXPECT_NEAR(-1 / 25.4, static_cast<double>(moved->Rect().Left - left0), 1e-9);
    EXPECT_NEAR(2 / 25.4, static_cast<double>(moved->Rect().Top - top0), 1e-9);
}

// Without a printer the copy goes into a PDF file (the print dialog's "print to file"); choosing the
// printer again brings back the settings the window made.
TEST_F(CopyCommands, APdfFileStandsInForThePrinterAndTheSettingsFollowTheChoice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("copie.pdf"));
    TypeCopies("2");
    form->Mode_Edit->setCurrentIndex(1);
    form->SelectPdfFile(pdf.toStdString());
    ClickScanAndPrint();
    EXPECT_EQ(std::vector<std::string>{}, Boxes);
    EXPECT_EQ(QStringLiteral("Page écrite dans « %1 ».").arg(pdf), form->Status_Label->text());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_TRUE(Fake->Documents().empty());

    form->SelectPrinter("Fake Printer");
    form->Imprimer_Menu->trigger();
    ASSERT_EQ(1u, Fake->Documents().size());
    EXPECT_EQ(2, Fake->Documents()[0].Mode.dmCopies);
    EXPECT_EQ(plat::DMCOLOR_MONOCHROME, Fake->Documents()[0].Mode.dmColor);
    EXPECT_EQ(plat::DMRES_HIGH, Fake->Documents()[0].Mode.dmPrintQuality);
    EXPECT_EQ(1u, PrintedPictures(Fake->Documents()[0]).size());
}

// A fake print dialog: the user confirms it with a copy count.
class ConfirmedPrintDialog : public plat::PrintDialog {
public:
    explicit ConfirmedPrintDialog(int copies) : m_copies(copies) {}
    bool Execute(QWidget*) override
    {
        SetCopies(m_copies);
        return true;
    }

private:
    int m_copies;
};

// What the user does with the copies, and the count the printer gets and the edit shows at the next print.
struct CopiesCase {
    const char* name;
    std::function<void(CopyCommands&, TVantric_Form&)> act;
    int printed;
};
VANTRIC_PRINTS_NAME(CopiesCase)

class CopiesTest : public CopyCommands, public testing::WithParamInterface<CopiesCase> {
public:
    void Type(const char* text) { TypeCopies(text); }
};

TEST_P(CopiesTest, ThePrinterPrintsWhatTheEditShows)
{
    form->EnterPictureHeld();
    GetParam().act(*this, *form);
    form->Imprimer_Menu->trigger();
    ASSERT_EQ(1u, Fake->Documents().size());
    EXPECT_EQ(GetParam().printed, Fake->Documents()[0].Mode.dmCopies);
    EXPECT_EQ(QString::number(GetParam().printed), form->NBScanner_Edit->Text());
}

INSTANTIATE_TEST_SUITE_P(
    Copies, CopiesTest,
    testing::Values(
        CopiesCase{"AtStart", [](CopyCommands&, TVantric_Form&) {}, 1},
        CopiesCase{"Typed", [](CopyCommands& t, TVantric_Form&) { static_cast<CopiesTest&>(t).Type("42"); }, 42},
        CopiesCase{"TypedZero", [](CopyCommands& t, TVantric_Form&) { static_cast<CopiesTest&>(t).Type("0"); }, 1},
        CopiesCase{"DialogAboveTheMaximum",
                   [](CopyCommands&, TVantric_Form& f) {
                       f.PrintDialog = std::make_unique<ConfirmedPrintDialog>(150);
                       f.Imprimante_Menu->trigger();
                   },
                   99},
        CopiesCase{"DialogAboveTheMaximumWhileTheEditShowsIt",
                   [](CopyCommands& t, TVantric_Form& f) {
                       static_cast<CopiesTest&>(t).Type("99");
                       f.PrintDialog = std::make_unique<ConfirmedPrintDialog>(150);
                       f.Imprimante_Menu->trigger();
                   },
                   99},
        CopiesCase{"Dialog", [](CopyCommands&, TVantric_Form& f) {
                       f.PrintDialog = std::make_unique<ConfirmedPrintDialog>(7);
                       f.Imprimante_Menu->trigger();
                   },
                   7}),
    [](const testing::TestParamInfo<CopiesCase>& info) { return std::string(info.param.name); });

} // namespace
