#pragma once
// The main window: toolbar, menus, the preview panel and the command handlers that make the copier.
// The window holds one picture and two offsets; the work is done by the preview and scanner engines that
// the handlers call. Every handler runs through the application's error handling.
//
// While a scan or a print runs the window stays live: its status bar says what is going on, a scan can be
// cancelled there, and the commands that would start a second scan wait until it is over. Closing the
// window meanwhile cancels the scan and closes it once the command has ended.

#include "platform/graphics/Picture.h"

#include <QMainWindow>

#include <memory>
#include <string>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class TAPropos_Frm;
class TGmPreview;
class TPrinterChoice;
class TTwainy;

namespace plat {
class QtWindowForm;
class OpenDialog;
class PrintDialog;
class SaveDialog;
class SpinEdit;
} // namespace plat

class TVantric_Form : public QMainWindow {
    Q_OBJECT
public:
    explicit TVantric_Form(QWidget* parent = nullptr);
    ~TVantric_Form() override;

    // The About box that "A propos..." shows; created by the start-up after this window.
    void SetAProposFrm(TAPropos_Frm* about) { m_about = about; }

    // Puts the preview control into its panel, filling it and following the window's size.
    void InstallPreviewWidget(QWidget* preview);

    // Window states: which commands a held picture enables.
    void EnterPictureHeld();
    void EnterNoPicture();
    // After "Ouvrir" read a file: the position edits always, printing and saving for a non-empty bitmap.
    void EnterOpenedPicture(bool bitmapNotEmpty);

    // The print mode as the combo shows it: 0 "Couleur", 1 "Noir et blanc", -1 for any other text.
    int ModeIndex() const;

    // The printer the page prints on, as "Configurer l'impression" chooses it: a printer of the system, or
    // a PDF file. The print settings and the copies shown stay; the page is laid out again for the new
    // printer's printable area.
    void SelectPrinter(const std::string& name);
    void SelectPdfFile(const std::string& path);

    // What the window is busy with; a scan may be cancelled with CancelScan (the status bar's button).
    enum class TActivity { Idle, Scanning, Printing };
    TActivity Activity() const { return m_activity; }
    void CancelScan();

    // Creation handler: runs once at the end of construction.
    void FormCreate();

    // Command handlers.
    void ZoomMoin_BtnClick();
    void ZoomPlus_BtnClick();
    void ZoomCent_BtnClick();
    void Scanner_BtnClick();
    void NBScanner_EditChange();
    void NBScanner_EditKeyPress(char16_t& key);
    void MargeGauche_EditChange();
    void MargeGauche_EditKeyDown(int& key, Qt::KeyboardModifiers shift);
    void MargeGauche_EditKeyPress(char16_t& key);
    void MargeHaut_EditChange();
    void MargeHaut_EditKeyDown(int& key, Qt::KeyboardModifiers shift);
    void MargeHaut_EditKeyPress(char16_t& key);
    void Nouveau_BtnClick();
    void Ouvrir_MenuClick();
    void Enregistrer_MenuClick();
    void Imprimante_MenuClick();
    void Imprimer_MenuClick();
    void Sanner_MenuClick();
    void SelectionnerSource_MenuClick();
    void Quitter_MenuClick();
    void APropos1Click();

    // Controls, named as in the window's design (also their object names).
    QLineEdit* Zoom_Edit = nullptr;
    QToolButton* ZoomMoin_Btn = nullptr;
    QToolButton* ZoomPlus_Btn = nullptr;
    QToolButton* ZoomCent_Btn = nullptr;
    QToolButton* Scanner_Btn = nullptr;
    plat::SpinEdit* NBScanner_Edit = nullptr;
    plat::SpinEdit* MargeGauche_Edit = nullptr;
    plat::SpinEdit* MargeHaut_Edit = nullptr;
    QComboBox* Mode_Edit = nullptr;

    QMenu* Fichier_Menu = nullptr;
    QAction* Nouveau_Btn = nullptr;
    QAction* Ouvrir_Menu = nullptr;
    QAction* Enregistrer_Menu = nullptr;
    QAction* Imprimante_Menu = nullptr;
    QAction* Imprimer_Menu = nullptr;
    QAction* Sanner_Menu = nullptr;
    QAction* SelectionnerSource_Menu = nullptr;
    QAction* Quitter_Menu = nullptr;
    QMenu* Aide1 = nullptr;
    QAction* APropos1 = nullptr;

    TGmPreview* GmPreview1 = nullptr;
    QFrame* PreviewPanel = nullptr;

    std::unique_ptr<plat::PrintDialog> PrintDialog;
    std::unique_ptr<plat::OpenDialog> OpenPictureDialog;
    std::unique_ptr<plat::SaveDialog> SavePictureDialog;

    // The status bar: what the window is doing, its progress, and the button that cancels a scan.
    QLabel* Status_Label = nullptr;
    QProgressBar* Progress_Bar = nullptr;
    QPushButton* Annuler_Btn = nullptr;

    // The scanner component, with this window as its form.
    std::unique_ptr<TTwainy> Scan;

    // The held picture, the hidden picture holder's: nothing, or one bitmap.
    plat::Picture Image1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The busy state of a scan or a print (BusyScope_p.h).
    class BusyScope;

    // The window's design (Vantric_FormDesign.cpp).
    void BuildMenus();
    QWidget* BuildToolBar();
    void BuildStatusBar();
    void BuildDialogs();
    void CreatePreview();
    void ApplyPreviewDesign();
    void CreateScanner();
    void ConnectHandlers();

    // The steps the commands share (Vantric_Form.cpp).
    // The rebuild sequence: the page laid out again from the held picture and the two offsets.
    void Rebuild();
    // Acquires into the held picture; true when a new picture came. A failure is raised with what to check;
    // a cancel answers false and says nothing.
    bool AcquirePicture();
    // Prints the page with the copies the edit shows once settled.
    void PrintPage();
    // The copy count into the print dialog and the current printer.
    void ApplyCopies(int copies);
    void SettleCopies();
    void ShowZoom();
    void SetPictureCommandsEnabled(bool enabled);
    void SetPositionEditsEnabled(bool enabled);

    TAPropos_Frm* m_about = nullptr;
    std::unique_ptr<plat::QtWindowForm> m_scanForm;
    std::unique_ptr<TPrinterChoice> m_printerChoice;
    TActivity m_activity = TActivity::Idle;
    bool m_closeWanted = false;
};
