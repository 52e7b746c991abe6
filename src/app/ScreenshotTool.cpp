// Renders the main window into a PNG for the documentation: the window as it starts, holding a picture
// laid on the page as a scan would be (the rebuild the window's commands make), at the design zoom.
// Usage: vantric_screenshot OUTPUT.png   (under any Qt platform; the documentation's is taken under Xvfb)
//        vantric_screenshot OUTPUT.png --copy PDF   (after a real one-click copy: SANE's virtual test scanner,
//        printed into the PDF file; the status bar says where the page went)
//        vantric_screenshot OUTPUT.png --scan   (a 300 dpi A4 page of text, thin lines, halftone dots and
//        one-pixel stripes, at its true size: how fine detail looks shrunk at the design zoom)
//        vantric_screenshot OUTPUT.png --source-dialog [MS]   (the whole screen with "Selectionner une
//        source" open, MS milliseconds after it opened, 800 by default; needs a real X server, e.g. under
//        xvfb-run)

#include "Startup.h"
#include "VantricApplication.h"
#include "Vantric_Form.h"

#include "model/GmCanvas.h"
#include "model/GmTrueSize.h"
#include "preview/GmPreview.h"

#include "platform/graphics/Bitmap.h"
#include "platform/surface/qt/BitmapImage.h"
#include "scanner/Twainy.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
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

// A black and white A4 page scanned at 300 dpi: headings and body text, hairlines, a halftone ramp, and
// fields of one-pixel stripes and checks; drawn without smoothing, as a scanner's threshold gives it.
plat::Bitmap FineScan()
{
    constexpr int dpi = 300;
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    QFont title(QStringLiteral("Serif"));
    title.setPixelSize(dpi / 3);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::black);
    p.drawText(QPoint(200, 300), QStringLiteral("Compte rendu de réunion"));
    QFont body(QStringLiteral("Serif"));
    body.setPixelSize(dpi / 7); // about 10 points
    p.setFont(body);
    const QString text = QStringLiteral("Le présent document résume les décisions prises et les travaux à mener "
                                        "avant la prochaine séance du comité.");
    for (int line = 0; line < 22; ++line)
        p.drawText(QPoint(200, 450 + line * 60), text.left(70 + (line * 7) % 20));
    // Hairlines one pixel wide, some slanted.
    for (int i = 0; i < 12; ++i) {
        p.drawLine(200, 1850 + i * 25, 1200, 1850 + i * 25);
        p.drawLine(1300 + i * 40, 1850, 1500 + i * 60, 2150);
    }
    // A halftone ramp: dots on a 60 lines per inch grid (5 pixels), growing left to right.
    for (int y = 2250; y < 2700; y += 5)
        for (int x = 200; x < 2280; x += 5) {
            const int r = (x - 200) * 3 / 2080;
            p.fillRect(QRect(x, y, r + 1, r + 1), Qt::black);
        }
    // One-pixel stripes across and down, and checks.
    for (int x = 200; x < 900; x += 2)
        p.fillRect(QRect(x, 2800, 1, 500), Qt::black);
    for (int y = 2800; y < 3300; y += 2)
        p.fillRect(QRect(1000, y, 600, 1), Qt::black);
    for (int y = 2800; y < 3300; ++y)
        for (int x = 1700 + (y & 1); x < 2280; x += 2)
            page.setPixel(x, y, qRgb(0, 0, 0));
    p.end();
    return plat::ImageToBitmap(page);
}

} // namespace

int main(int argc, char** argv)
{
    TVantricApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool sourceDialog = (args.size() == 3 || args.size() == 4) && args[2] == QLatin1String("--source-dialog");
    const bool copy = args.size() == 4 && args[2] == QLatin1String("--copy");
    const bool scan = args.size() == 3 && args[2] == QLatin1String("--scan");
    const int shotAfterMs = args.size() == 4 && sourceDialog ? args[3].toInt() : 800;
    if (args.size() != 2 && !sourceDialog && !copy && !scan) {
        std::fputs("usage: vantric_screenshot OUTPUT.png [--copy PDF | --scan | --source-dialog [MS]]\n", stderr);
        return 2;
    }
    TVantricForms forms = StartVantric();
    TVantric_Form& form = *forms.Vantric_Form;
    form.show();
    if (copy) {
        form.SelectPdfFile(args[3].toStdString());
        form.Scan->SetSourceName("test:0", "SANE");
        form.Scanner_Btn->click();
    } else {
        TGmPreview& preview = *form.GmPreview1;
        const plat::Bitmap picture = scan ? FineScan() : ScannedPage();
        preview.BeginUpdate();
        preview.Clear();
        if (scan)
            DrawAtTrueSize(preview.Canvas(), picture, gmMillimeters, 0, 0);
        else
            preview.Canvas().Draw(picture, gmMillimeters, 0, 0, 1);
        preview.EndUpdate();
        form.EnterPictureHeld();
    }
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
