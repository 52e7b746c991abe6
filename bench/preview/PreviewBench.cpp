// Repaint and zoom change of the preview showing one A4 page that holds a 2480 x 3508 24-bit picture (a
// 300 dpi scan filling the page), in an 800 x 600 view at zoom 30, 100 and 400, next to Qt's
// QPrintPreviewWidget showing the same picture on the same page size.
//
//   QT_QPA_PLATFORM=offscreen build-x/bench/preview/bench_preview --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true   (one line)
//
// A repaint is a synchronous paint of the widget that shows the page; a zoom change is the zoom set
// (alternately to the zoom measured and to its next step down) followed by that paint; a new picture is
// the page laid again with a fresh copy of the scan (the window's rebuild after a scan) followed by the
// paint that first shows it. At a zoom factor
// of 1 Qt's preview shows the A4 sheet larger than 96 pixels per inch would: its factor is scaled so that
// its sheet has our sheet's size in pixels at every zoom (the counter sheet_px shows both).

#include "../A4Scan.h"

#include "preview/GmPreview.h"
#include "preview/GmPaperImage.h"

#include "model/GmCanvas.h"
#include "platform/graphics/Bitmap.h"
#include "platform/printer/CurrentPrinter.h"
#include "platform/surface/qt/BitmapImage.h"
#include "platform/surface/qt/QtFontEngine.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QSize View(800, 600);

// The same pixels for Qt, in the format it draws fastest.
const QImage& ScanImage()
{
    static const QImage image = plat::BitmapToImage(A4Scan()).convertToFormat(QImage::Format_RGB32);
    return image;
}

// Our preview with the picture stretched over the whole A4 page.
struct Ours {
    TGmPreview Preview;
    Ours()
    {
        Preview.SetBorderStyle(bsNone);
        Preview.resize(View);
        Preview.show();
        Preview.BeginUpdate();
        Preview.Clear();
        Preview.Canvas().SetCoordsRelativeTo(gmFromPage);
        Preview.Canvas().StretchDraw(A4Scan(), gmMillimeters, 0, 0, 210, 297);
        Preview.EndUpdate();
        QApplication::processEvents();
    }
    void SetZoom(int zoom) { Preview.SetZoom(zoom); }
    void Paint() { Preview.PaperImage().repaint(); }
    void NewPicture()
    {
        Preview.BeginUpdate();
        Preview.Clear();
        Preview.Canvas().SetCoordsRelativeTo(gmFromPage);
        Preview.Canvas().StretchDraw(A4Scan(), gmMillimeters, 0, 0, 210, 297);
        Preview.EndUpdate();
    }
    int SheetWidth() const { return Preview.PaperImage().GetPageRect().Width(); }
};

// Qt's preview of a printer page holding the same picture over the whole A4 paper.
struct Theirs {
    QPrinter Printer{QPrinter::HighResolution};
    QPrintPreviewWidget Preview{&Printer};
    QGraphicsView* Graphics = nullptr;
    double Scale = 1;
    Theirs()
    {
        Printer.setPageSize(QPageSize(QPageSize::A4));
        Printer.setFullPage(true);
        QObject::connect(&Preview, &QPrintPreviewWidget::paintRequested, [](QPrinter* printer) {
            QPainter painter(printer);
            painter.drawImage(printer->paperRect(QPrinter::DevicePixel), ScanImage());
        });
        Preview.resize(View);
        Preview.setZoomMode(QPrintPreviewWidget::CustomZoom);
        Preview.show();
        Preview.updatePreview();
        Graphics = Preview.findChild<QGraphicsView*>();
        QApplication::processEvents();
        Preview.setZoomFactor(1);
        QApplication::processEvents();
        Scale = 96 * 210 / 25.4 / SheetWidth();
    }
    void SetZoom(int zoom) { Preview.setZoomFactor(zoom / 100.0 * Scale); }
    void Paint() { Graphics->viewport()->repaint(); }
    void NewPicture() { Preview.updatePreview(); }
    int SheetWidth() const
    {
        QRectF page;
        for (QGraphicsItem* item : Graphics->scene()->items())
            if (item->boundingRect().width() > page.width())
                page = item->sceneBoundingRect();
        return Graphics->mapFromScene(page).boundingRect().width();
    }
};

Ours& OurPreview()
{
    static Ours* ours = new Ours;
    return *ours;
}

Theirs& TheirPreview()
{
    static Theirs* theirs = new Theirs;
    return *theirs;
}

int StepBelow(int zoom)
{
    int below = TGmPreview::ZoomSteps.front();
    for (int step : TGmPreview::ZoomSteps)
        if (step < zoom)
            below = step;
    return below;
}

template <class Preview>
void BM_Repaint(benchmark::State& state, Preview& (*preview)())
{
    Preview& p = preview();
    p.SetZoom(static_cast<int>(state.range(0)));
    p.Paint();
    for (auto _ : state)
        p.Paint();
    state.counters["sheet_px"] = p.SheetWidth();
}

template <class Preview>
void BM_ZoomChange(benchmark::State& state, Preview& (*preview)())
{
    Preview& p = preview();
    const int zoom = static_cast<int>(state.range(0));
    const int other = StepBelow(zoom);
    p.SetZoom(other);
    p.Paint();
    bool up = true;
    for (auto _ : state) {
        p.SetZoom(up ? zoom : other);
        p.Paint();
        up = !up;
    }
}

template <class Preview>
void BM_NewPicture(benchmark::State& state, Preview& (*preview)())
{
    Preview& p = preview();
    p.SetZoom(static_cast<int>(state.range(0)));
    p.Paint();
    for (auto _ : state) {
        p.NewPicture();
        p.Paint();
    }
}

// With --benchmark_repetitions, the fastest repetition too: on a shared machine it is the one least
// disturbed by others.
double Fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK_CAPTURE(BM_Repaint, Vantric, &OurPreview)
    ->Arg(30)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(BM_Repaint, QPrintPreviewWidget, &TheirPreview)
    ->Arg(30)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(BM_ZoomChange, Vantric, &OurPreview)
    ->Arg(30)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(BM_ZoomChange, QPrintPreviewWidget, &TheirPreview)
    ->Arg(30)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(BM_NewPicture, Vantric, &OurPreview)
    ->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(BM_NewPicture, QPrintPreviewWidget, &TheirPreview)
    ->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    plat::InstallQtFontEngine();
    plat::InstallPrinter(nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
