// Renders the main window into a PNG for the documentation: the window as it starts, holding a picture
// laid on the page as a scan would be (the rebuild the window's commands make), at the design zoom.
// Usage: vantric_screenshot OUTPUT.png   (under any Qt platform; the documentation's is taken under Xvfb)
//        vantric_screenshot OUTPUT.png --source-dialog [MS]   (the whole screen with "Selectionner une
//        source" open, MS milliseconds after it opened, 800 by default; needs a real X server, e.g. under
//        xvfb-run)

#include "Startup.h"
#include "VantricApplication.h"
#include "Vantric_Form.h"

#include "model/GmCanvas.h"
#include "preview/GmPreview.h"

#include "platform/graphics/Bitmap.h"
#include "platform/surface/qt/BitmapImage.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

// A page as a scanner would give it at 96 pixels per inch: a heading, a photograph and lines of text.
plat::Bitmap ScannedPage()
{
    QImage page(680, 900, QImage::Format_RGB32);
    page.fill(QColor(252, 251, 247));
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(40, 40, 600, 70), QColor(30, 70, 140));
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(60, 40, 580, 70), Qt::AlignVCenter, QStringLiteral("Compte rendu"));

    const QRect photo(40, 140, 600, 330);
    QLinearGradient sky(photo.topLeft(), photo.bottomLeft());
    sky.setColorAt(0, QColor(90, 150, 220));
    sky.setColorAt(1, QColor(200, 225, 245));
    p.fillRect(photo, sky);
    p.setClipRect(photo);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 200, 60));
    p.drawEllipse(QPoint(520, 220), 45, 45);
    p.setBrush(QColor(70, 130, 60));
    p.drawEllipse(QRect(-40, 350, 460, 260));
    p.setBrush(QColor(50, 105, 45));
    p.drawEllipse(QRect(260, 380, 520, 240));
    p.setClipping(false);

    p.setBrush(QColor(120, 120, 120));
    for (int line = 0; line < 14; ++line) {
        const int width = line % 5 == 4 ? 340 : 600 - (line * 37) % 60;
        p.drawRect(QRect(40, 510 + line * 26, width, 9));
    }
    p.end();
    return plat::ImageToBitmap(page);
}

} // namespace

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
    TVantricForms forms = StartVantric();
    TVantric_Form& form = *forms.Vantric_Form;
    TGmPreview& preview = *form.GmPreview1;
    const plat::Bitmap picture = ScannedPage();
    preview.BeginUpdate();
    preview.Clear();
    preview.Canvas().Draw(picture, gmMillimeters, 0, 0, 1);
    preview.EndUpdate();
    form.EnterPictureHeld();
    form.show();
    // Let the window lay itself out and paint once.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    if (sourceDialog) {
        bool saved = false;
        QTimer::singleShot(shotAfterMs, [&] {
            saved = QGuiApplication::primaryScreen()->grabWindow(0).save(args[1], "PNG", 9);
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        form.SelectionnerSource_Menu->trigger();
        return saved ? 0 : 1;
    }
    const QPixmap shot = form.grab();
    if (!shot.save(args[1], "PNG", 9)) {
        std::fprintf(stderr, "vantric_screenshot: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
