// The program's own start-up: the devices it installs and the design values the window gives its
// preview, on the printer that start-up finds.

#include "Startup.h"
#include "Vantric_Form.h"

#include "model/GmCanvas.h"
#include "model/GmGraphicObject.h"
#include "model/GmMargins.h"
#include "pages/GmHeader.h"
#include "pages/GmPageList.h"
#include "preview/GmPageGrid.h"
#include "preview/GmPreview.h"
#include "printing/GmPrinter.h"

#include "platform/graphics/Bitmap.h"
#include "platform/printer/CurrentPrinter.h"
#include "platform/printer/FakePrinterDevice.h"
#include "platform/printer/cups/CupsPrinterDevice.h"
#include "platform/surface/FontEngine.h"
#include "platform/surface/qt/QtFontEngine.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The printable corner of the current printer in inches, as the page list takes it.
TGmRect CornerOfTheObjectDrawnAtZero(TGmPreview& preview)
{
    const plat::Bitmap picture(10, 10, plat::PixelFormat::Bit24);
    preview.BeginUpdate();
    preview.Clear();
    TGmGraphicObject* object = preview.Canvas().Draw(picture, gmMillimeters, 0, 0, 1);
    preview.EndUpdate();
    return object->Rect();
}

} // namespace

TEST(StartUp, RunsOnCupsAndQtFontsWithAPumpThatKeepsTheWindowPainting)
{
    // The rig's printer as the user's default, when CUPS has it.
    ::setenv("LPDEST", "Vantric_IPP", 1);
    const auto* engineBefore = &plat::CurrentFontEngine();
    {
        TVantricForms forms = StartVantric();
        ASSERT_NE(forms.Vantric_Form, nullptr);
        plat::PrinterDevice& device = plat::CurrentPrinter();
        EXPECT_NE(dynamic_cast<plat::CupsPrinterDevice*>(&device), nullptr);
        EXPECT_NE(dynamic_cast<plat::QtFontEngine*>(&plat::CurrentFontEngine()), nullptr);

        bool timerRan = false;
        QTimer::singleShot(0, [&] { timerRan = true; });
        ASSERT_TRUE(device.OnProcessMessages.Assigned());
        device.OnProcessMessages();
        EXPECT_TRUE(timerRan) << "events go on while CUPS works";

        TGmPreview& preview = *forms.Vantric_Form->GmPreview1;
        EXPECT_EQ(preview.Zoom(), 30);
        const TGmRect corner = CornerOfTheObjectDrawnAtZero(preview);
        if (device.PrinterCount() == 0) {
            // No printer: the corner is the paper's, and the settings keep their defaults.
            EXPECT_EQ(corner.Left, 0);
            EXPECT_EQ(preview.GmPrinter().GetPrintCopies(), 1);
        } else {
            const auto& printers = device.Printers();
            plat::PrinterNames names;
            device.GetPrinter(names);
            if (std::find(printers.begin(), printers.end(), "Vantric_IPP") != printers.end()) {
                EXPECT_EQ(names.Device, "Vantric_IPP");
            }
            RecordProperty("Printer", names.Device);
            const plat::DeviceMetrics m = device.GetMetrics();
            ASSERT_GT(m.LogPixelsX, 0);
            EXPECT_DOUBLE_EQ(static_cast<double>(corner.Left), static_cast<double>(m.PhysicalOffsetX) / m.LogPixelsX);
            EXPECT_DOUBLE_EQ(static_cast<double>(corner.Top), static_cast<double>(m.PhysicalOffsetY) / m.LogPixelsY);
            // The design's print settings are the printer's now, with the copies the window shows.
            EXPECT_EQ(device.GetCopies(), 1);
            EXPECT_EQ(preview.GmPrinter().GetPrintQuality(), gmHigh);
            EXPECT_TRUE(preview.GmPrinter().GetCollate());
        }
    }
    ::unsetenv("LPDEST");
    EXPECT_EQ(&plat::CurrentFontEngine(), engineBefore) << "the devices in force before come back";
    EXPECT_EQ(dynamic_cast<plat::CupsPrinterDevice*>(&plat::CurrentPrinter()), nullptr);
}

// The window built on a fake printer: every design value of the preview and of the document it owns.
TEST(StartUp, ThePreviewTakesTheWindowsDesign)
{
    auto fake = plat::FakePrinterDevice::WithOnePrinter();
    auto previous = plat::InstallPrinter(std::move(fake));
    {
        TVantricForms forms = CreateForms();
        TGmPreview& preview = *forms.Vantric_Form->GmPreview1;
        EXPECT_EQ(preview.objectName(), "GmPreview1");
        EXPECT_EQ(preview.Zoom(), 30);
        EXPECT_EQ(preview.PagesPerSheet(), gmOnePage);
        EXPECT_FALSE(preview.AutoScroll());
        EXPECT_EQ(preview.Canvas().GetCoordsRelativeTo(), gmFromPrinterMargins);
        EXPECT_TRUE(preview.Canvas().GetCompareGraphics());
        EXPECT_EQ(preview.MarginValues(), R"(720,720,720,720,"12632256,1,2,4","12632256,1,2,4")");
        EXPECT_EQ(preview.PageGrid().GetGridStyle(), gmNoGrid);
        const plat::Font& caption = preview.Header().CaptionCenter().Font();
        EXPECT_EQ(caption.GetName(), "Arial");
        EXPECT_EQ(caption.GetPixelHeight(), 16);
        EXPECT_EQ(caption.GetStyle(), 0);
        EXPECT_EQ(preview.GmPrinter().GetTitle(), "<document>");

        // Written into the printer's own settings; the copies are those the copies edit shows, not the
        // design's 0.
        plat::PrinterNames names;
        const plat::DevMode* block = plat::CurrentPrinter().GetPrinter(names);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->dmCopies, 1);
        EXPECT_EQ(block->dmCollate, plat::DMCOLLATE_TRUE);
        EXPECT_EQ(block->dmPrintQuality, plat::DMRES_HIGH);
        EXPECT_EQ(block->dmColor, plat::DMCOLOR_COLOR);
        EXPECT_EQ(block->dmDuplex, plat::DMDUP_SIMPLEX);

        // Pictures are placed from the fake's printable corner: 65 and 50 pixels at 300 per inch.
        const TGmRect corner = CornerOfTheObjectDrawnAtZero(preview);
        EXPECT_DOUBLE_EQ(static_cast<double>(corner.Left), 65.0 / 300);
        EXPECT_DOUBLE_EQ(static_cast<double>(corner.Top), 50.0 / 300);
    }
    plat::InstallPrinter(std::move(previous));
}

// The window is French; the dialogs Qt draws for it (files, printing, message buttons) must be too,
// whatever language the user's session runs in.
TEST(StartUp, QtDialogsSpeakFrench)
{
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Annuler"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text().remove(u'&'), QStringLiteral("Enregistrer"));
}
