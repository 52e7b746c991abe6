#pragma once
// The small window of a scan started without the dialog: a progress bar and a cancel button.

#include <QWidget>

#include <functional>

class QProgressBar;

namespace plat::sane {

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(const QString& title);
    void SetProgress(int percent);   // -1: unknown
    std::function<void()> onCancel;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* m_bar;
};

}  // namespace plat::sane
