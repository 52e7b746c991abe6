/*
 * Builds a PDF in memory from sheets drawn through a surface. Pass is one run of the Qt PDF writer
 * into a byte buffer. Impl keeps each sheet's metrics and recorded drawing steps beside the shared
 * pictures. Finish ends the writer and lets the pictures put their data into its output. When they
 * cannot, every sheet's steps are replayed into a fresh Pass whose surface gets neither pictures
 * nor a step list.
 */
#include "PdfDocument.h"

#include "PdfPictures.h"
#include "PdfSheetSurface_p.h"

#include "platform/core/Exceptions.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace plat {

namespace {

// Device pixels to PDF points of 1/72 inch: 2480 pixels at 300 ppi are 595.2 points.
qreal ToPoints(int pixels, int ppi) { return static_cast<qreal>(pixels) * 72.0 / ppi; }

} // namespace

// One run of the PDF writer over the sheets.
struct PdfDocument::Pass {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<PdfSheetSurface> surface;
    int ppi = 0;

    explicit Pass(const std::string& title)
    {
        buffer.open(QIODevice::WriteOnly);
        writer = std::make_unique<QPdfWriter>(&buffer);
        writer->setTitle(QString::fromStdString(title));
        writer->setCreator(QStringLiteral("Vantric"));
    }

    // Drops the surface, then ends the painter while the writer it paints on is still alive.
    ~Pass()
    {
        surface.reset();
        if (painter && painter->isActive())
            painter->end();
    }

    void StartSheet(const DeviceMetrics& sheet, PdfPictures* pictures, std::vector<SheetStep>* steps)
    {
        // One resolution for the whole document: the painter's unit is one device pixel.
        const int dpi = ppi ? ppi : std::max(sheet.LogPixelsX, 1);
        // The margin left after the offset and the printable width. A sheet 2480 wide, 2400
        // printable, with offset 40 leaves a right margin of 40; a negative result is laid out as
        // 0.
        const int right = sheet.PhysicalWidth - sheet.HorzRes - sheet.PhysicalOffsetX;
        const int bottom = sheet.PhysicalHeight - sheet.VertRes - sheet.PhysicalOffsetY;
        QPageLayout layout(QPageSize(QSizeF(ToPoints(sheet.PhysicalWidth, dpi), ToPoints(sheet.PhysicalHeight, dpi)),
                                     QPageSize::Point, QString(), QPageSize::ExactMatch),
                           QPageLayout::Portrait,
                           QMarginsF(ToPoints(sheet.PhysicalOffsetX, dpi), ToPoints(sheet.PhysicalOffsetY, dpi),
                                     ToPoints(std::max(right, 0), dpi), ToPoints(std::max(bottom, 0), dpi)),
                           QPageLayout::Point, QMarginsF(0, 0, 0, 0));
        // The painter is begun once, on the first sheet, after the writer has its resolution and
        // layout; later sheets change only the layout.
        if (!painter) {
            ppi = dpi;
            writer->setResolution(dpi);
            writer->setPageLayout(layout);
            painter = std::make_unique<QPainter>();
            if (!painter->begin(writer.get()))
                throw EPrinter(std::string("Impossible de préparer le document d'impression"));
            surface = std::make_unique<PdfSheetSurface>(*painter, pictures, steps);
        } else {
            // The layout must be set before newPage so that the new page takes this sheet's size
            // and margins.
            writer->setPageLayout(layout);
            writer->newPage();
            // Later drawing is recorded into this sheet's step list.
            surface->KeepStepsIn(steps);
        }
    }

    std::string Finish()
    {
        // Ending the painter completes the document in the buffer; only after that are its bytes
        // whole and worth copying.
        surface.reset();
        if (painter && painter->isActive())
            painter->end();
        painter.reset();
        writer.reset();
        buffer.close();
        std::string pdf(bytes.constData(), static_cast<size_t>(bytes.size()));
        bytes.clear();
        return pdf;
    }
};

struct PdfDocument::Impl {
    explicit Impl(const std::string& t) : title(t), pass(t) {}

    struct Sheet {
        DeviceMetrics Metrics;
        std::vector<SheetStep> Steps;
    };

    std::string title;
    Pass pass;
    PdfPictures pictures;
    std::vector<Sheet> sheets;
};

PdfDocument::PdfDocument(const std::string& title) : d(std::make_unique<Impl>(title)) {}

PdfDocument::~PdfDocument() = default;

void PdfDocument::StartSheet(const DeviceMetrics& sheet)
{
    // push_back may move the earlier sheets, so the pointer to the steps is handed to the pass
    // again at every sheet rather than kept.
    d->sheets.push_back(Impl::Sheet{sheet, {}});
    d->pass.StartSheet(sheet, &d->pictures, &d->sheets.back().Steps);
    ++m_sheets;
}

// Nothing to close here: the next StartSheet opens the next page, and Finish ends the last one.
void PdfDocument::EndSheet() {}

Surface& PdfDocument::Canvas()
{
    // The surface exists only from the first StartSheet until Finish.
    if (!d->pass.surface)
        throw EPrinter::NotPrinting();
    return *d->pass.surface;
}

std::string PdfDocument::Finish()
{
    std::string pdf = d->pass.Finish();
    // The test hook runs before injection, so it can make the placeholders impossible to find.
    if (m_filter)
        m_filter(pdf);
    try {
        d->pictures.Inject(pdf);
    } catch (const EPrinter&) {
        // The placeholders are not where we look for them: every sheet is drawn again, its pictures given to
        // the writer as they are.
        Pass again(d->title);
        for (const Impl::Sheet& sheet : d->sheets) {
            // No pictures and no step list: the surface draws pictures itself and records nothing,
            // since the steps being replayed are already held.
            again.StartSheet(sheet.Metrics, nullptr, nullptr);
            for (const SheetStep& step : sheet.Steps)
                step(*again.surface);
        }
        pdf = again.Finish();
        m_redrawn = true;
    }
    // Both are released whichever way the PDF was made.
    d->pictures.Clear();
    d->sheets.clear();
    return pdf;
}

} // namespace plat
