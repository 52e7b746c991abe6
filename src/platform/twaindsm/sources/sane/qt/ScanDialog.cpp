/*
 * Builds the scan dialog from DeviceCaps and the starting ScanSettings. Each combo box offers only
 * choices the device supports, and each item carries its value as item data. Settings() starts
 * from m_base and overwrites only the fields that have a widget, so settings the dialog does not
 * show pass through unchanged. The Scan, Cancel and Close buttons and the close box go to onScan,
 * onCancel and onClose, and SetScanning swaps the Scan and Cancel buttons and locks the inputs
 * while a scan runs.
 */
#include "platform/twaindsm/sources/sane/qt/ScanDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace plat::sane {

namespace {

QSlider* Slider(const char* name, int value)
{
    auto* s = new QSlider(Qt::Horizontal);
    s->setObjectName(name);
    // QSlider clamps a starting value that lies outside -100..100.
    s->setRange(-100, 100);
    s->setValue(value);
    return s;
}

void Select(QComboBox* box, const QVariant& value)
{
    // When the value is not offered, the box keeps its first item. Asking for Rgb on a device that
    // offers only gray shows gray.
    int i = box->findData(value);
    if (i >= 0) box->setCurrentIndex(i);
}

}  // namespace

ScanDialog::ScanDialog(const QString& title, const DeviceCaps& caps, const ScanSettings& settings)
    : m_caps(caps), m_base(settings)
{
    setObjectName("VantricSaneDialog");
    setWindowTitle(QStringLiteral("Numériser - %1").arg(title));
    auto* form = new QFormLayout;

    m_mode = new QComboBox;
    m_mode->setObjectName("mode");
    for (auto [kind, text] : {std::pair{PixelKind::Rgb, "Couleur"}, std::pair{PixelKind::Gray, "Niveaux de gris"},
                              std::pair{PixelKind::BlackWhite, "Noir et blanc"}})
        if (caps.Offers(kind)) m_mode->addItem(QString::fromUtf8(text), static_cast<int>(kind));
    Select(m_mode, static_cast<int>(settings.kind));
    form->addRow(QStringLiteral("Mode :"), m_mode);

    m_resolution = new QComboBox;
    m_resolution->setObjectName("resolution");
    auto dpis = caps.UsualDpis();
    double current = caps.NearestDpi(settings.dpi);
    // The nearest resolution the device offers is added if it is not among the usual ones, then
    // the list is sorted, so the resolution the settings ask for stays selectable. Usual {75, 150,
    // 300} with a nearest of 200 gives 75, 150, 200, 300.
    if (std::find(dpis.begin(), dpis.end(), current) == dpis.end()) dpis.push_back(current);
    std::sort(dpis.begin(), dpis.end());
    for (double d : dpis) m_resolution->addItem(QStringLiteral("%1 ppp").arg(d), d);
    Select(m_resolution, current);
    form->addRow(QStringLiteral("Résolution :"), m_resolution);

    m_area = new QComboBox;
    m_area->setObjectName("area");
    bool bed = caps.bedWidthMm > 0;
    // With no known bed size (a width of 0 or less), A4 and Letter are both offered. Otherwise
    // each is offered only when the bed holds the sheet to within half a millimetre: A4 is 210 by
    // 297 mm, Letter 215.9 by 279.4 mm.
    if (!bed || (caps.bedWidthMm >= 209.5 && caps.bedHeightMm >= 296.5)) m_area->addItem("A4", 0);
    if (!bed || (caps.bedWidthMm >= 215.4 && caps.bedHeightMm >= 278.9)) m_area->addItem("Lettre US", 1);
    // The whole surface is always offered, so this box is never empty.
    m_area->addItem(QStringLiteral("Toute la surface"), 2);
    Select(m_area, static_cast<int>(settings.area));
    form->addRow(QStringLiteral("Zone :"), m_area);

    if (caps.hasFeeder) {
        m_source = new QComboBox;
        m_source->setObjectName("source");
        // Item data false means the glass and true means the feeder. The glass is listed only when
        // the device also has a flatbed.
        if (caps.hasFlatbed) m_source->addItem(QStringLiteral("Vitre"), false);
        m_source->addItem(QStringLiteral("Chargeur de documents"), true);
        Select(m_source, settings.feeder);
        form->addRow(QStringLiteral("Source :"), m_source);
    }
    // The member is assigned inside addRow and stays nullptr when the device lacks the feature,
    // which Settings() checks.
    if (caps.hasBrightness) form->addRow(QStringLiteral("Luminosité :"), m_brightness = Slider("brightness", settings.brightness));
    if (caps.hasContrast) form->addRow(QStringLiteral("Contraste :"), m_contrast = Slider("contrast", settings.contrast));

    m_progress = new QProgressBar;
    m_progress->setObjectName("progress");
    m_progress->setVisible(false);
    m_status = new QLabel;
    m_status->setObjectName("status");
    m_status->setWordWrap(true);

    m_scan = new QPushButton(QStringLiteral("Numériser"));
    m_scan->setObjectName("scan");
    m_scan->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Annuler"));
    m_cancel->setObjectName("cancel");
    m_cancel->setVisible(false);
    m_close = new QPushButton(QStringLiteral("Fermer"));
    m_close->setObjectName("close");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_scan);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    connect(m_scan, &QPushButton::clicked, this, [this] {
        // Clears any earlier error and locks the inputs before handing the settings to onScan.
        m_status->clear();
        SetScanning(true);
        if (onScan) onScan(Settings());
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // The dialog unlocks at once, without waiting for the worker to confirm the cancel.
        SetScanning(false);
        if (onCancel) onCancel();
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (onClose) onClose();
    });
}

ScanSettings ScanDialog::Settings() const
{
    ScanSettings s = m_base;
    s.kind = static_cast<PixelKind>(m_mode->currentData().toInt());
    s.dpi = m_resolution->currentData().toDouble();
    s.area = static_cast<ScanArea>(m_area->currentData().toInt());
    if (m_source) s.feeder = m_source->currentData().toBool();
    if (m_brightness) s.brightness = m_brightness->value();
    if (m_contrast) s.contrast = m_contrast->value();
    return s;
}

void ScanDialog::SetScanning(bool scanning)
{
    // Covers every combo box and slider; the buttons are handled separately below.
    for (QWidget* w : findChildren<QComboBox*>()) w->setEnabled(!scanning);
    for (QWidget* w : findChildren<QSlider*>()) w->setEnabled(!scanning);
    m_scan->setVisible(!scanning);
    m_cancel->setVisible(scanning);
    m_progress->setVisible(scanning);
    // Resetting the range undoes the busy state a progress of -1 set, so each scan, and each
    // return to idle, starts from 0 of 100.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
}

void ScanDialog::SetProgress(int percent)
{
    // A 0..0 range makes Qt show a busy indicator.
    if (percent < 0)
        m_progress->setRange(0, 0);
    else
        m_progress->setValue(percent);
}

void ScanDialog::ShowError(const QString& text) { m_status->setText(text); }

void ScanDialog::closeEvent(QCloseEvent* event)
{
    // The application closes the source, which hides this dialog; until then it stays.
    event->ignore();
    if (onClose) onClose();
}

void ScanDialog::reject()
{
    // Escape calls reject(). Overriding it keeps the dialog open and sends onClose, as the close
    // box does.
    if (onClose) onClose();
}

}  // namespace plat::sane
