// The window's states and command handlers; its design (controls, preview design values, wiring) is built
// in Vantric_FormDesign.cpp, and the busy state of a scan or a print is BusyScope_p.h's.
#include "Vantric_Form.h"

#include "APropos_Frm.h"
#include "BusyScope_p.h"
#include "PictureFiles.h"
#include "PrinterChoice.h"

#include "model/GmCanvas.h"
#include "model/GmTrueSize.h"
#include "preview/GmPreview.h"
#include "printing/GmPrinter.h"

#include "platform/core/Convert.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "scanner/AcquireOutcome.h"
#include "scanner/Twainy.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/SpinEdit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>

// --- window states -----------------------------------------------------------------------------------

void TVantric_Form::SetPictureCommandsEnabled(bool enabled)
{
    Imprimer_Menu->setEnabled(enabled);
    Enregistrer_Menu->setEnabled(enabled);
}

void TVantric_Form::SetPositionEditsEnabled(bool enabled)
{
    MargeGauche_Edit->setEnabled(enabled);
    MargeHaut_Edit->setEnabled(enabled);
}

void TVantric_Form::EnterPictureHeld()
{
    SetPictureCommandsEnabled(true);
    SetPositionEditsEnabled(true);
}

void TVantric_Form::EnterNoPicture()
{
    SetPictureCommandsEnabled(false);
    SetPositionEditsEnabled(false);
}

void TVantric_Form::EnterOpenedPicture(bool bitmapNotEmpty)
{
    if (bitmapNotEmpty)
        SetPictureCommandsEnabled(true);
    SetPositionEditsEnabled(true);
}

int TVantric_Form::ModeIndex() const
{
    return Mode_Edit->findText(Mode_Edit->currentText(), Qt::MatchExactly);
}

void TVantric_Form::ShowZoom()
{
    Zoom_Edit->setText(QString::number(GmPreview1->Zoom()));
}


void TVantric_Form::CancelScan()
{
    if (m_activity == TActivity::Scanning && Scan) {
        Annuler_Btn->setEnabled(false);
        Status_Label->setText(QStringLiteral("Arrêt de la numérisation…"));
        Scan->CancelAcquire();
    }
}

void TVantric_Form::closeEvent(QCloseEvent* event)
{
    // The window cannot go while a command runs inside it: it goes once the command has ended.
    if (m_activity != TActivity::Idle) {
        m_closeWanted = true;
        CancelScan();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// --- the steps the commands share --------------------------------------------------------------------------

void TVantric_Form::Rebuild()
{
    TGmPreview& preview = *GmPreview1;
    preview.BeginUpdate();
    struct EndUpdate {
        TGmPreview& preview;
        ~EndUpdate() { preview.EndUpdate(); }
    } end{preview};
    preview.Clear();
    // At the picture's own size: a 300 dpi scan is one inch for 300 pixels, not for 96.
    if (const plat::Graphic* picture = Image1.GetGraphic(); picture && !picture->Empty())
        DrawAtTrueSize(preview.Canvas(), *picture, gmMillimeters, MargeGauche_Edit->value(), MargeHaut_Edit->value());
}

bool TVantric_Form::AcquirePicture()
{
    TAcquireOutcome outcome;
    {
        BusyScope busy(*this, TActivity::Scanning, QStringLiteral("Numérisation en cours…"));
        outcome = AcquireOnce(*Scan);
    }
    // Nothing is laid out or printed from a scan that brought nothing: the page keeps what it showed.
    if (outcome.Kind == TAcquireOutcome::aoFailed)
        throw plat::Exception(outcome.Message);
    if (!outcome.NewPicture() || m_closeWanted)
        return false;
    Image1.SetGraphic(&Scan->ScannedBmp());
    return true;
}

void TVantric_Form::ApplyCopies(int copies)
{
    PrintDialog->SetCopies(copies);
    GmPreview1->GmPrinter().SetPrintCopies(copies);
}

void TVantric_Form::SettleCopies()
{
    // The edit shows the count it will keep (a typed 0 becomes 1), and the printer gets that count.
    NBScanner_Edit->interpretText();
    ApplyCopies(NBScanner_Edit->value());
}

void TVantric_Form::PrintPage()
{
    SettleCopies();
    BusyScope busy(*this, TActivity::Printing, QStringLiteral("Impression en cours…"));
    bool sent = false;
    GmPreview1->AfterPrint.Set([&sent](plat::Object*) { sent = true; });
    struct Unhook {
        TGmPreview& preview;
        ~Unhook() { preview.AfterPrint.Set(nullptr); }
    } unhook{*GmPreview1};
    GmPreview1->Print();
    if (sent)
        busy.SetDoneText((m_printerChoice->PrintsToFile() ? QStringLiteral("Page écrite dans « %1 ».")
                                                          : QStringLiteral("Page envoyée à « %1 »."))
                             .arg(QString::fromStdString(m_printerChoice->CurrentName())));
}

void TVantric_Form::SelectPrinter(const std::string& name)
{
    m_printerChoice->UsePrinter(name);
    if (Image1.GetGraphic())
        Rebuild();
    ApplyCopies(NBScanner_Edit->value());
}

void TVantric_Form::SelectPdfFile(const std::string& path)
{
    m_printerChoice->UsePdfFile(path);
    if (Image1.GetGraphic())
        Rebuild();
    ApplyCopies(NBScanner_Edit->value());
}

// --- handlers ------------------------------------------------------------------------------------------

void TVantric_Form::FormCreate()
{
    Mode_Edit->setCurrentIndex(0);
    ShowZoom();
    // The printer prints what the copies edit shows from the start, not the design's count of 0.
    ApplyCopies(NBScanner_Edit->value());
}

void TVantric_Form::ZoomMoin_BtnClick()
{
    GmPreview1->ZoomOut();
    ShowZoom();
}

void TVantric_Form::ZoomPlus_BtnClick()
{
    GmPreview1->ZoomIn();
    ShowZoom();
}

void TVantric_Form::ZoomCent_BtnClick()
{
    GmPreview1->SetZoom(100);
    ShowZoom();
}

void TVantric_Form::Scanner_BtnClick()
{
    if (m_activity == TActivity::Scanning)
        return; // a second click while the first scan runs
    Scan->ShowUI = false; // for good: "Scanner" too acquires without the dialog from now on
    if (!AcquirePicture())
        return;
    switch (ModeIndex()) {
    case 0: GmPreview1->GmPrinter().SetPrintColor(gmColor); break;
    case 1: GmPreview1->GmPrinter().SetPrintColor(gmMonochrome); break;
    default: break; // a typed text that is no mode leaves the colour as it was
    }
    Rebuild();
    if (!Image1.GetBitmap().Empty())
        EnterPictureHeld();
    PrintPage();
}

void TVantric_Form::NBScanner_EditChange()
{
    if (NBScanner_Edit->Text().isEmpty())
        NBScanner_Edit->SetText(QStringLiteral("1")); // runs this handler again, which applies 1
    const int copies = plat::StrToInt(NBScanner_Edit->Text().toStdString());
    // What the edit will show once settled: a count outside 1..99 is brought inside it.
    ApplyCopies(std::clamp(copies, NBScanner_Edit->minimum(), NBScanner_Edit->maximum()));
}

void TVantric_Form::NBScanner_EditKeyPress(char16_t&)
{
    // Typing is limited by the spin edit alone.
}

void TVantric_Form::MargeGauche_EditChange()
{
    Rebuild();
}

void TVantric_Form::MargeHaut_EditChange()
{
    Rebuild();
}

// The offsets change only by the spin buttons and the arrow keys: nothing can be typed, erased or pasted.
void TVantric_Form::MargeGauche_EditKeyDown(int& key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Delete)
        key = Qt::Key_Return;
}

void TVantric_Form::MargeGauche_EditKeyPress(char16_t& key)
{
    key = 0;
}

void TVantric_Form::MargeHaut_EditKeyDown(int& key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Delete)
        key = Qt::Key_Return;
}

void TVantric_Form::MargeHaut_EditKeyPress(char16_t& key)
{
    key = 0;
}

void TVantric_Form::Nouveau_BtnClick()
{
    Image1.SetGraphic(nullptr);
    GmPreview1->Clear();
    EnterNoPicture();
}

void TVantric_Form::Ouvrir_MenuClick()
{
    if (!OpenPictureDialog->Execute(this))
        return;
    // Any picture the window can show becomes a bitmap; a failure leaves the held picture and the page.
    plat::Bitmap read = ReadPictureFile(OpenPictureDialog->FileName.toStdString());
    const bool notEmpty = !read.Empty();
    Image1.GetBitmap() = std::move(read);
    if (notEmpty)
        SetPictureCommandsEnabled(true);
    Rebuild();
    SetPositionEditsEnabled(true);
}

void TVantric_Form::Enregistrer_MenuClick()
{
    if (!SavePictureDialog->Execute(this))
        return;
    WritePictureFile(Image1.GetBitmap(), SavePictureDialog->FileName.toStdString(),
                     SavePictureDialog->FilterIndex == 2);
}

void TVantric_Form::Imprimante_MenuClick()
{
    QPrinter& printer = *PrintDialog->Printer();
    m_printerChoice->ShowIn(printer);
    if (!PrintDialog->Execute(this))
        return;
    m_printerChoice->TakeFrom(printer);
    if (Image1.GetGraphic())
        Rebuild();
    // The dialog's count as the edit can show it (1..99); the printer gets what the edit shows, also when
    // its text did not change.
    NBScanner_Edit->setValue(PrintDialog->Copies());
    ApplyCopies(NBScanner_Edit->value());
}

void TVantric_Form::Imprimer_MenuClick()
{
    PrintPage();
}

void TVantric_Form::Sanner_MenuClick()
{
    if (m_activity == TActivity::Scanning)
        return;
    if (!AcquirePicture())
        return;
    Rebuild();
    if (!Image1.GetBitmap().Empty())
        EnterPictureHeld();
}

void TVantric_Form::SelectionnerSource_MenuClick()
{
    Scan->SelectSource();
}

void TVantric_Form::Quitter_MenuClick()
{
    close();
}

void TVantric_Form::APropos1Click()
{
    if (m_about)
        m_about->exec();
}
