// Renders the main window as it stands at start-up into a PNG, for the documentation.
// Usage: vantric_screenshot OUTPUT.png   (runs on any Qt platform, e.g. QT_QPA_PLATFORM=offscreen)
//        vantric_screenshot OUTPUT.png --source-dialog [MS]   (the whole screen with "Selectionner une
//        source" open, MS milliseconds after it opened, 800 by default; needs a real X server, e.g. under
//        xvfb-run)

#include "Startup.h"
#include "VantricApplication.h"
#include "Vantric_Form.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    TVantricApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool sourceDialog = (args.size() == 3 || args.size() == 4) && args[2] == QLatin1String("--source-dialog");
    const int shotAfterMs = args.size() == 4 ? args[3].toInt() : 800;
    if (args.size() != 2 && !sourceDialog) {
        std::fputs("usage: vantric_screenshot OUTPUT.png [--source-dialog [MS]]\n", stderr);
        return 2;
    }
    TVantricForms forms = CreateForms();
    forms.Vantric_Form->show();
    // Let the window lay itself out and paint once.
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    if (sourceDialog) {
        bool saved = false;
        QTimer::singleShot(shotAfterMs, [&] {
            saved = QGuiApplication::primaryScreen()->grabWindow(0).save(args[1], "PNG", 9);
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        forms.Vantric_Form->SelectionnerSource_Menu->trigger();
        return saved ? 0 : 1;
    }
    const QPixmap shot = forms.Vantric_Form->grab();
    if (!shot.save(args[1], "PNG", 9)) {
        std::fprintf(stderr, "vantric_screenshot: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
