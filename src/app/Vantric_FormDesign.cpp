// The window's design: its menus, toolbar, status bar and dialogs, the preview with its design values, the
// scanner component, and the wiring of every control to its command handler (Vantric_Form.cpp).
#include "Vantric_Form.h"

#include "AppResources.h"
#include "PrinterChoice.h"

#include "model/GmCanvas.h"
#include "model/GmMargins.h"
#include "pages/GmFooter.h"
#include "pages/GmHeader.h"
#include "preview/GmPageGrid.h"
#include "preview/GmPreview.h"
#include "printing/GmPrinter.h"

#include "platform/twain/qt/QtMessageQueue.h"
#include "platform/twain/qt/QtScreenCursor.h"
#include "platform/twain/qt/QtWindowForm.h"
#include "scanner/Twainy.h"
#include "platform/ui/CommandErrors.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/KeyEvents.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/SpinEdit.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QProxyStyle>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// A gap of the toolbar with an etched line in its middle.
class ToolSeparator : public QWidget {
public:
    ToolSeparator(int width, QWidget* parent) : QWidget(parent) { setFixedWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int x = width() / 2 - 1;
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(x, 3, x, height() - 4);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(x + 1, 3, x + 1, height() - 4);
    }
};

// Menus show their icons at the toolbar's 24 x 24.
class MenuIconStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_SmallIconSize)
            return 24;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Connects a handler so that it runs under the application's error handling.
template <class Handler>
auto Command(TVantric_Form* form, Handler handler)
{
    return [form, handler](auto&&...) { plat::RunCommand([&] { (form->*handler)(); }); };
}

QLabel* NewLabel(const QString& text, const QString& name, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

QToolButton* NewToolButton(const QString& name, const QString& hint, const QIcon& icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setFixedSize(31, 30);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

plat::SpinEdit* NewSpinEdit(const QString& name, const QString& hint, int width, QWidget* parent)
{
    auto* edit = new plat::SpinEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    edit->setFixedWidth(width);
    edit->setAccelerated(false);
    edit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return edit;
}

} // namespace

TVantric_Form::TVantric_Form(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Vantric_Form"));
    setWindowTitle(QStringLiteral("Vantric 2.02"));
    setFont(VantricFont(11));

    BuildMenus();

    // A panel with a 4-pixel border fills the client area: the toolbar band on top, the preview panel below.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    column->addWidget(BuildToolBar());
    PreviewPanel = new QFrame(panel);
    PreviewPanel->setObjectName(QStringLiteral("Panel2"));
    PreviewPanel->setFrameShape(QFrame::StyledPanel);
    PreviewPanel->setFrameShadow(QFrame::Sunken);
    auto* previewLayout = new QVBoxLayout(PreviewPanel);
    previewLayout->setContentsMargins(4, 4, 4, 4);
    column->addWidget(PreviewPanel, 1);
    setCentralWidget(panel);

    BuildStatusBar();
    CreatePreview();
    BuildDialogs();
    CreateScanner();
    m_printerChoice = std::make_unique<TPrinterChoice>(GmPreview1->GmPrinter());
    ConnectHandlers();

    resize(742, 621);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

TVantric_Form::~TVantric_Form() = default;

void TVantric_Form::CreateScanner()
{
    // ShowUI and Disable true, the form this window; MessageLevel mlError, TransferMode tmNative and AutoFeed
    // false are the component's own defaults.
    m_scanForm = std::make_unique<plat::QtWindowForm>(this);
    TTwainy::Platform platform;
    platform.Queue = std::make_unique<plat::QtMessageQueue>();
    platform.Cursor = std::make_shared<plat::QtScreenCursor>();
    Scan = std::make_unique<TTwainy>(m_scanForm.get(), std::move(platform));
    Scan->ShowUI = true;
    Scan->Disable = true;
    Scan->SetForm(m_scanForm.get());
}

void TVantric_Form::BuildMenus()
{
    auto* menuStyle = new MenuIconStyle;
    menuStyle->setParent(this);

    auto action = [this](const QString& name, const QString& caption, const QString& icon,
                         const QKeySequence& shortcut = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        if (!icon.isEmpty())
            a->setIcon(VantricIcon(icon));
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a); // shortcuts work while the menu is closed
        return a;
    };

    Fichier_Menu = menuBar()->addMenu(QStringLiteral("Fichier"));
    Fichier_Menu->setObjectName(QStringLiteral("Fichier_Menu"));
    Fichier_Menu->setStyle(menuStyle);
    Nouveau_Btn = action(QStringLiteral("Nouveau_Btn"), QStringLiteral("Nouveau"), QStringLiteral("document-new"),
                         QKeySequence(Qt::CTRL | Qt::Key_N));
    Ouvrir_Menu = action(QStringLiteral("Ouvrir_Menu"), QStringLiteral("Ouvrir"), QStringLiteral("document-open"),
                         QKeySequence(Qt::CTRL | Qt::Key_O));
    Enregistrer_Menu = action(QStringLiteral("Enregistrer_Menu"), QStringLiteral("Enregistrer"),
                              QStringLiteral("document-save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    Imprimante_Menu = action(QStringLiteral("Imprimante_Menu"), QStringLiteral("Configurer l'impression"), {});
    Imprimer_Menu = action(QStringLiteral("Imprimer_Menu"), QStringLiteral("Imprimer"),
                           QStringLiteral("document-print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    Sanner_Menu = action(QStringLiteral("Sanner_Menu"), QStringLiteral("Scanner"), QStringLiteral("scanner"));
    SelectionnerSource_Menu =
        action(QStringLiteral("SelectionnerSource_Menu"), QStringLiteral("Selectionner une source"), {});
    Quitter_Menu = action(QStringLiteral("Quitter_Menu"), QStringLiteral("Quitter"), QStringLiteral("application-exit"));
    Fichier_Menu->addActions({Nouveau_Btn, Ouvrir_Menu, Enregistrer_Menu});
    Fichier_Menu->addSeparator();
    Fichier_Menu->addActions({Imprimante_Menu, Imprimer_Menu});
    Fichier_Menu->addSeparator();
    Fichier_Menu->addActions({Sanner_Menu, SelectionnerSource_Menu});
    Fichier_Menu->addSeparator();
    Fichier_Menu->addAction(Quitter_Menu);

    Aide1 = menuBar()->addMenu(QStringLiteral("Aide"));
    Aide1->setObjectName(QStringLiteral("Aide1"));
    Aide1->setStyle(menuStyle);
    APropos1 = action(QStringLiteral("APropos1"), QStringLiteral("A propos..."), {});
    Aide1->addAction(APropos1);

    Enregistrer_Menu->setEnabled(false);
    Imprimer_Menu->setEnabled(false);
}

QWidget* TVantric_Form::BuildToolBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setFixedHeight(39);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 4, 0, 5);
    row->setSpacing(0);
    auto gap = [&](int width) { row->addWidget(new ToolSeparator(width, bar)); };

    gap(8);
    Zoom_Edit = new QLineEdit(bar);
    Zoom_Edit->setObjectName(QStringLiteral("Zoom_Edit"));
    Zoom_Edit->setReadOnly(true);
    Zoom_Edit->setMaxLength(3);
    Zoom_Edit->setValidator(new QIntValidator(Zoom_Edit));
    Zoom_Edit->setFixedWidth(29);
    Zoom_Edit->setFocusPolicy(Qt::ClickFocus);
    row->addWidget(Zoom_Edit);
    row->addSpacing(2);
    row->addWidget(NewLabel(QStringLiteral("%"), QStringLiteral("Pourcent_Label"), true, bar));
    gap(7);
    ZoomMoin_Btn = NewToolButton(QStringLiteral("ZoomMoin_Btn"), QStringLiteral("Diminuer le zoom..."),
                                 VantricIcon(QStringLiteral("zoom-out")), bar);
    row->addWidget(ZoomMoin_Btn);
    gap(8);
    ZoomPlus_Btn = NewToolButton(QStringLiteral("ZoomPlus_Btn"), QStringLiteral("Agrandir le zoom..."),
                                 VantricIcon(QStringLiteral("zoom-in")), bar);
    row->addWidget(ZoomPlus_Btn);
    gap(11);
    ZoomCent_Btn = NewToolButton(QStringLiteral("ZoomCent_Btn"), QStringLiteral("Taille réel..."),
                                 VantricIcon(QStringLiteral("zoom-original")), bar);
    row->addWidget(ZoomCent_Btn);
    gap(46);
    Scanner_Btn = NewToolButton(QStringLiteral("Scanner_Btn"), QStringLiteral("Scanner et imprimer"),
                                VantricIcon(QStringLiteral("scanner")), bar);
    row->addWidget(Scanner_Btn);
    row->addSpacing(4);

    NBScanner_Edit = NewSpinEdit(QStringLiteral("NBScanner_Edit"), QStringLiteral("Nombre de copies"), 45, bar);
    NBScanner_Edit->setRange(1, 99);
    NBScanner_Edit->setValue(1);
    NBScanner_Edit->Editor()->setMaxLength(2);
    {
        QFont f = NBScanner_Edit->font();
        f.setPixelSize(16);
        f.setBold(true);
        NBScanner_Edit->setFont(f);
        QPalette pal = NBScanner_Edit->palette();
        pal.setColor(QPalette::Text, QColor(0, 0x80, 0)); // green
        NBScanner_Edit->setPalette(pal);
    }
    row->addWidget(NBScanner_Edit);
    gap(23);

    // The offsets have no bounds; Qt needs a range, so the widest one. Their texts may grow past the
    // two characters a user could type (e.g. "-10"), so the limit is not put on the edit's text.
    constexpr int unbounded = std::numeric_limits<int>::max();
    // "G: [edit] mm" and "H: [edit] mm": a letter, the offset's edit, its unit.
    auto offsetEdit = [&](const QString& letter, const QString& side, const QString& hint) {
        row->addWidget(NewLabel(letter + QLatin1Char(':'), letter + QStringLiteral("_Label"), false, bar));
        row->addSpacing(2);
        auto* edit = NewSpinEdit(QStringLiteral("Marge%1_Edit").arg(side), hint, 49, bar);
        edit->setRange(-unbounded, unbounded);
        edit->setSingleStep(1);
        edit->setValue(0);
        row->addWidget(edit);
        row->addSpacing(2);
        row->addWidget(NewLabel(QStringLiteral("mm"), QStringLiteral("Mm%1_Label").arg(side), false, bar));
        return edit;
    };
    row->addWidget(NewLabel(QStringLiteral("Pos :"), QStringLiteral("Pos_Label"), false, bar));
    row->addSpacing(4);
    MargeGauche_Edit = offsetEdit(QStringLiteral("G"), QStringLiteral("Gauche"), QStringLiteral("Position gauche..."));
    row->addSpacing(8);
    MargeHaut_Edit = offsetEdit(QStringLiteral("H"), QStringLiteral("Haut"), QStringLiteral("Position haut..."));
    row->addSpacing(12);
    SetPositionEditsEnabled(false);

    Mode_Edit = new QComboBox(bar);
    Mode_Edit->setObjectName(QStringLiteral("Mode_Edit"));
    Mode_Edit->setToolTip(QStringLiteral("Mode d'impression..."));
    Mode_Edit->setEditable(true);
    Mode_Edit->setInsertPolicy(QComboBox::NoInsert);
    Mode_Edit->addItems({QStringLiteral("Couleur"), QStringLiteral("Noir et blanc")});
    Mode_Edit->setCurrentIndex(-1);
    Mode_Edit->setFixedWidth(90);
    row->addWidget(Mode_Edit);
    row->addStretch(1);
    return bar;
}

void TVantric_Form::BuildDialogs()
{
    PrintDialog = std::make_unique<plat::PrintDialog>();

    OpenPictureDialog = std::make_unique<plat::OpenDialog>();
    OpenPictureDialog->DefaultExt = QStringLiteral("*.bmp");
    // The bitmaps first, as designed; the other pictures the window opens (as bitmaps) after them.
    OpenPictureDialog->Filter =
        QStringLiteral("Bitmaps (*.bmp)|*.bmp|Images|*.bmp;*.jpg;*.jpeg;*.gif;*.ico");

    SavePictureDialog = std::make_unique<plat::SaveDialog>();
    SavePictureDialog->DefaultExt = QStringLiteral("*.bmp");
    SavePictureDialog->Filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg");
    SavePictureDialog->OverwritePrompt = true;
    SavePictureDialog->HideReadOnly = true;
    SavePictureDialog->EnableSizing = true;
    // "Jpeg (*.jpg)" chosen, a name typed without extension becomes a .jpg, written as JPEG.
    SavePictureDialog->ExtensionFollowsFilter = true;
}

void TVantric_Form::CreatePreview()
{
    // The preview is created with its document (one empty A4 page), then takes the window's design values.
    GmPreview1 = new TGmPreview(PreviewPanel);
    GmPreview1->setObjectName(QStringLiteral("GmPreview1"));
    ApplyPreviewDesign();
    InstallPreviewWidget(GmPreview1);
}

void TVantric_Form::ApplyPreviewDesign()
{
    // The window's design values for the preview and the document it owns, in the design's order. The
    // print settings are written into the current printer's settings (nothing happens without a printer).
    TGmPreview& preview = *GmPreview1;
    preview.SetZoom(30);
    preview.SetPagesPerSheet(gmOnePage);
    preview.SetAutoScroll(false);
    preview.Canvas().SetCoordsRelativeTo(gmFromPrinterMargins);
    preview.Canvas().SetCompareGraphics(true);

    TGmPrinter& printer = preview.GmPrinter();
    printer.SetCollate(true);
    printer.SetDuplex(gmSimplex);
    printer.SetPrintCopies(0);
    printer.SetPrintColor(gmColor);
    printer.SetDitherType(gmNone);
    printer.SetPrintQuality(gmHigh);
    printer.SetTitle("<document>");

    TGmMargins& margins = preview.Margins();
    for (int side = 0; side < 4; ++side)
        margins.Values().SetValue(side, 0.5f);
    for (plat::Pen* pen : {&margins.Pen(), &margins.PrinterMarginPen()}) {
        pen->SetColor(plat::clSilver);
        pen->SetStyle(plat::PenStyle::Dot);
    }
    preview.PageGrid().GridPen().SetColor(plat::clSilver);
    for (TGmHeaderFooter* band : {static_cast<TGmHeaderFooter*>(&preview.Header()),
                                  static_cast<TGmHeaderFooter*>(&preview.Footer())})
        for (int i = 0; i < 3; ++i) {
            plat::Font& font = band->GetByIndex(i).Font();
            font.SetName("Arial");
            font.SetPixelHeight(16);
            font.SetStyle(0);
            font.SetColor(plat::clWindowText);
            font.SetCharset(plat::DEFAULT_CHARSET);
        }
    // The streamed property comes after the published ones.
    preview.SetMarginValues(R"(720,720,720,720,"12632256,1,2,4","12632256,1,2,4")");
    preview.Loaded();
}

void TVantric_Form::InstallPreviewWidget(QWidget* preview)
{
    auto* layout = PreviewPanel->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget(); old && old != preview)
            old->hide();
        delete item;
    }
    preview->setParent(PreviewPanel);
    layout->addWidget(preview);
    preview->show();
}

void TVantric_Form::ConnectHandlers()
{
    connect(ZoomMoin_Btn, &QToolButton::clicked, this, Command(this, &TVantric_Form::ZoomMoin_BtnClick));
    connect(ZoomPlus_Btn, &QToolButton::clicked, this, Command(this, &TVantric_Form::ZoomPlus_BtnClick));
    connect(ZoomCent_Btn, &QToolButton::clicked, this, Command(this, &TVantric_Form::ZoomCent_BtnClick));
    connect(Scanner_Btn, &QToolButton::clicked, this, Command(this, &TVantric_Form::Scanner_BtnClick));

    connect(NBScanner_Edit, &plat::SpinEdit::TextChanged, this, Command(this, &TVantric_Form::NBScanner_EditChange));
    connect(MargeGauche_Edit, &plat::SpinEdit::TextChanged, this,
            Command(this, &TVantric_Form::MargeGauche_EditChange));
    connect(MargeHaut_Edit, &plat::SpinEdit::TextChanged, this, Command(this, &TVantric_Form::MargeHaut_EditChange));

    auto keyPress = [this](QWidget* edit, void (TVantric_Form::*handler)(char16_t&)) {
        auto* keys = new plat::KeyEvents(edit);
        keys->OnKeyPress.Set([this, handler](char16_t& key) { plat::RunCommand([&] { (this->*handler)(key); }); });
        return keys;
    };
    auto keyDown = [this](plat::KeyEvents* keys, void (TVantric_Form::*handler)(int&, Qt::KeyboardModifiers)) {
        keys->OnKeyDown.Set([this, handler](int& key, Qt::KeyboardModifiers shift) {
            plat::RunCommand([&] { (this->*handler)(key, shift); });
        });
    };
    keyPress(NBScanner_Edit, &TVantric_Form::NBScanner_EditKeyPress);
    keyDown(keyPress(MargeGauche_Edit, &TVantric_Form::MargeGauche_EditKeyPress), &TVantric_Form::MargeGauche_EditKeyDown);
    keyDown(keyPress(MargeHaut_Edit, &TVantric_Form::MargeHaut_EditKeyPress), &TVantric_Form::MargeHaut_EditKeyDown);

    connect(Nouveau_Btn, &QAction::triggered, this, Command(this, &TVantric_Form::Nouveau_BtnClick));
    connect(Ouvrir_Menu, &QAction::triggered, this, Command(this, &TVantric_Form::Ouvrir_MenuClick));
    connect(Enregistrer_Menu, &QAction::triggered, this, Command(this, &TVantric_Form::Enregistrer_MenuClick));
    connect(Imprimante_Menu, &QAction::triggered, this, Command(this, &TVantric_Form::Imprimante_MenuClick));
    connect(Imprimer_Menu, &QAction::triggered, this, Command(this, &TVantric_Form::Imprimer_MenuClick));
    connect(Sanner_Menu, &QAction::triggered, this, Command(this, &TVantric_Form::Sanner_MenuClick));
    connect(SelectionnerSource_Menu, &QAction::triggered, this,
            Command(this, &TVantric_Form::SelectionnerSource_MenuClick));
    connect(Quitter_Menu, &QAction::triggered, this, Command(this, &TVantric_Form::Quitter_MenuClick));
    connect(APropos1, &QAction::triggered, this, Command(this, &TVantric_Form::APropos1Click));
}

void TVantric_Form::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    Status_Label = new QLabel(bar);
    Status_Label->setObjectName(QStringLiteral("Status_Label"));
    bar->addWidget(Status_Label, 1);
    Progress_Bar = new QProgressBar(bar);
    Progress_Bar->setObjectName(QStringLiteral("Progress_Bar"));
    Progress_Bar->setRange(0, 0); // the scanner and the printer tell no figures: a busy bar
    Progress_Bar->setTextVisible(false);
    Progress_Bar->setFixedWidth(140);
    Progress_Bar->hide();
    bar->addPermanentWidget(Progress_Bar);
    Annuler_Btn = new QPushButton(QStringLiteral("Annuler"), bar);
    Annuler_Btn->setObjectName(QStringLiteral("Annuler_Btn"));
    Annuler_Btn->setToolTip(QStringLiteral("Arrêter la numérisation"));
    Annuler_Btn->hide();
    bar->addPermanentWidget(Annuler_Btn);
    connect(Annuler_Btn, &QPushButton::clicked, this, [this] { CancelScan(); });
}
