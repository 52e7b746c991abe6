#pragma once
// The source's own dialog: mode, resolution, area, flatbed or feeder, brightness and contrast where the
// device has them, and a progress bar with a cancel button while it scans.

#include "platform/twaindsm/sources/sane/ScanSettings.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;

namespace plat::sane {

class ScanDialog : public QDialog {
    Q_OBJECT
public:
    ScanDialog(const QString& title, const DeviceCaps& caps, const ScanSettings& settings);

    ScanSettings Settings() const;
    void SetScanning(bool scanning);
    void SetProgress(int percent);   // -1: unknown
    void ShowError(const QString& text);

    std::function<void(const ScanSettings&)> onScan;
    std::function<void()> onCancel;
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    DeviceCaps m_caps;
    ScanSettings m_base;
    QComboBox* m_mode;
    QComboBox* m_resolution;
    QComboBox* m_area;
    QComboBox* m_source = nullptr;
    QSlider* m_brightness = nullptr;
    QSlider* m_contrast = nullptr;
    QProgressBar* m_progress;
    QLabel* m_status;
    QPushButton* m_scan;
    QPushButton* m_cancel;
    QPushButton* m_close;
};

}  // namespace plat::sane
