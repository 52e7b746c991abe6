/*
 * Lays out one sheet centred between the gutters, paints it from the kept tiles (DrawSheet
 * redrawing what is missing) with the desk around it and the shadow on top, and forwards mouse and
 * drag events. DrawSheet maps 600 units per inch of paper onto PaperPixels(96) and draws paper,
 * page, margins, grid and border in that order. Invalidate drops the kept tiles, and Refresh only
 * schedules a paint; both wait while the paint lock is held. Every mouse and drag event goes first
 * to a view hook in pixels, then through PixelsToPage to a page hook in lengths from the paper's
 * corner.
 */
#include "GmPaperImage.h"

#include "GmPageGrid.h"
#include "GmShadow.h"

#include "model/GmMargins.h"
#include "model/units/GmValuePoint.h"
#include "pages/GmPage.h"
#include "pages/GmPageList.h"

#include "platform/core/Rounding.h"
#include "platform/surface/qt/PainterSurface.h"

#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

namespace {

QRect ToQRect(const plat::Rect& r)
{
    // plat::Rect keeps edges and QRect keeps origin and size, so the size comes from Width and
    // Height.
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// The paper's outline with a one-pixel black pen; inside with the brush in force.
void PaperPass(plat::Surface& canvas, const plat::Rect& paper)
{
    // The pen is set in full because the pass after the page and the grid would otherwise draw the
    // border with whatever pen they left on the surface.
    plat::Pen& pen = canvas.GetPen();
    pen.SetWidth(0);
    pen.SetMode(plat::PenMode::Copy);
    pen.SetStyle(plat::PenStyle::Solid);
    pen.SetColor(plat::clBlack);
    canvas.Rectangle(paper);
}

void ClipTo(plat::Surface& canvas, const plat::Rect& paper)
{
    // When the surface cannot begin a path, no clip is set and the drawing that follows is not
    // held to the paper.
    if (!canvas.BeginPath())
        return;
    canvas.Rectangle(paper);
    canvas.EndPath();
    canvas.SelectClipPath();
}

} // namespace

TGmPaperImage::TGmPaperImage(QWidget* parent)
    : QWidget(parent),
      m_paperSize(PaperDimensions(A4)),
      m_mousePoint(std::make_unique<TGmValuePoint>()),
      m_dragPoint(std::make_unique<TGmValuePoint>())
{
    // The paint covers every pixel, the desk around the sheet and the sheet's tiles, so Qt need
    // not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events then come without a button held, so the move hooks also see the pointer passing
    // over.
    setMouseTracking(true);
    setAcceptDrops(true);
}

TGmPaperImage::~TGmPaperImage() = default;

void TGmPaperImage::EndUpdate()
{
    // Example: two BeginUpdate calls and then two EndUpdate calls; the first brings the count to 1
    // and does nothing, and the second brings it to 0 and invalidates once.
    if (m_paintLock > 0 && --m_paintLock == 0)
        Invalidate();
}

plat::Size TGmPaperImage::PaperPixels(int pixelsPerInch) const
{
    // Multiplied before the division by 100, so zoom 20 gives 19.2 pixels per inch, not 19; an A4
    // width of 8.27 in becomes 158.7, rounded to 159.
    const Extended scale = static_cast<Extended>(pixelsPerInch) * m_zoom / 100;
    return {plat::RoundToInt(scale * m_paperSize.Width), plat::RoundToInt(scale * m_paperSize.Height)};
}

plat::Rect TGmPaperImage::GetPageRect() const
{
    const plat::Size paper = PaperPixels(96);
    // Example: a width of 400, gutters of 30 and a sheet of 159 give (400 - 60 - 159) / 2 = 90,
    // plus the left gutter, so the sheet starts at 120.
    const int left = (width() - m_gutters.Left - m_gutters.Right - paper.Width) / 2 + m_gutters.Left;
    const int top = (height() - m_gutters.Top - m_gutters.Bottom - paper.Height) / 2 + m_gutters.Top;
    return {left, top, left + paper.Width, top + paper.Height};
}

void TGmPaperImage::SetZoom(int value)
{
    if (value == m_zoom)
        return;
    // The kept pixels were drawn at the old scale, so a new zoom invalidates them.
    m_zoom = value;
    Invalidate();
}

void TGmPaperImage::SetPage(TGmPage* page)
{
    m_page = page;
    // A null page keeps the last paper size, so the sheet keeps its place and size, drawn without
    // page content.
    if (page) {
        const TGmSize size = page->GetSize(gmInches);
        m_paperSize = size;
    }
    Invalidate();
}

void TGmPaperImage::SetGutters(const TGmGutters& gutters)
{
    if (gutters == m_gutters)
        return;
    m_gutters = gutters;
    Invalidate();
}

void TGmPaperImage::SetShadow(TGmShadow* shadow)
{
    m_shadow = shadow;
    if (shadow)
        shadow->OnChange.Set([this](plat::Object*) { Refresh(); }); // drawn at each paint, never kept
}

void TGmPaperImage::SetPageGrid(TGmPageGrid* grid)
{
    m_pageGrid = grid;
    // Unlike the shadow, the grid is part of the kept sheet pixels, so a change to it must draw
    // the page again.
    if (grid)
        grid->OnChange.Set([this](plat::Object*) { Invalidate(); });
}

void TGmPaperImage::PixelsToPage(int x, int y, TGmValuePoint& point) const
{
    const plat::Rect r = GetPageRect();
    // The same scale as PaperPixels(96), but unrounded: at zoom 20 it is 19.2, so a point 192
    // pixels right of the sheet's left edge is 10 inches into the paper.
    const Extended pixelsPerInch = 96.0L * m_zoom / 100;
    point.X().SetAsInches((x - r.Left) / pixelsPerInch);
    point.Y().SetAsInches((y - r.Top) / pixelsPerInch);
}

void TGmPaperImage::Invalidate()
{
    // With no tiles kept, the next paint draws the whole sheet through DrawSheet.
    m_tiles.Clear();
    Refresh();
}

void TGmPaperImage::Refresh()
{
    // While locked no paint is asked for; the EndUpdate that ends the lock invalidates, which
    // catches up.
    if (m_paintLock == 0)
        update();
}

// --- painting ----------------------------------------------------------------------------------------

void TGmPaperImage::DrawSheet(QPainter& painter, bool paperIsWhite) const
{
    // The page is drawn in fine units and scaled down: an A4 width of 4961 units maps onto 159
    // pixels at zoom 20, and the mapping scales each axis separately so that rounding one side
    // does not skew the other.
    const int r = PageUnitsPerInch;
    const plat::Size pixels = PaperPixels(96);
    const plat::Rect paper{0, 0, plat::RoundToInt(r * m_paperSize.Width), plat::RoundToInt(r * m_paperSize.Height)};
    // A sheet rounded to no pixels, or paper of no size, returns before any mapping with an extent
    // of zero is set up.
    if (pixels.Width <= 0 || pixels.Height <= 0 || paper.Right <= 0 || paper.Bottom <= 0)
        return;
    // Without a page the margins are placed as for portrait.
    const TGmOrientation orientation = m_page ? m_page->Orientation() : gmPortrait;

    plat::PainterSurface canvas(painter);
    canvas.SetScaledPictures(&m_scaledPictures);
    canvas.GetBrush().SetColor(plat::clWhite);
    // On white paper the clear brush leaves the inside alone, so the first pass draws only the
    // outline; otherwise it fills with white.
    canvas.GetBrush().SetStyle(paperIsWhite ? plat::BrushStyle::Clear : plat::BrushStyle::Solid);
    canvas.SetMapMode(plat::MapMode::Anisotropic);
    canvas.SetWindowExt(paper.Right, paper.Bottom);
    canvas.SetWindowOrg(0, 0);
    canvas.SetViewportExt(pixels.Width, pixels.Height);
    canvas.SetViewportOrg(0, 0);

    PaperPass(canvas, paper);
    canvas.GetBrush().SetStyle(plat::BrushStyle::Solid); // the page finds the canvas as after a filled pass
    ClipTo(canvas, paper);
    // The margins and the grid are drawn after the page, so they lie over its objects.
    if (m_margins)
        m_margins->ClipToMargins(m_paperSize, orientation, r, canvas);
    if (m_page)
        m_page->Draw(canvas, r, r, false);
    if (m_margins)
        m_margins->DrawMargins(m_paperSize, orientation, r, canvas);
    if (m_pageGrid)
        m_pageGrid->Draw(canvas, m_paperSize, r);
    // The clip is removed before the second border pass so that the outline's stroke is drawn in
    // full.
    canvas.RemoveClip();

    // The border again, over whatever the page drew across it.
    canvas.GetBrush().SetStyle(plat::BrushStyle::Clear);
    PaperPass(canvas, paper);
    ClipTo(canvas, paper);
}

void TGmPaperImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QColor desk = palette().color(QPalette::Window); // the container's colour
    if (m_paintLock > 0) {
        // While locked only the desk colour is painted, over the whole damaged area, so the sheet
        // stays blank until the lock ends.
        painter.fillRect(event->rect(), desk);
        return;
    }
    const plat::Rect r = GetPageRect();
    const QRect sheet = ToQRect(r);
    // The desk around the sheet only: the sheet covers the rest.
    for (const QRect& part : QRegion(event->rect()).subtracted(sheet))
        painter.fillRect(part, desk);
    // The damaged area is moved into sheet coordinates because DrawSheet draws with the sheet's
    // corner at the origin.
    m_tiles.Paint(painter, sheet.topLeft(), sheet.size(), event->rect().translated(-sheet.topLeft()),
                  [this](QPainter& p) { DrawSheet(p, true); });
    if (m_shadow) {
        plat::PainterSurface canvas(painter);
        // The shadow is drawn over the tiles at every paint, in a frame whose origin is the
        // sheet's corner.
        canvas.SetViewportOrg(r.Left, r.Top);
        m_shadow->Draw(canvas, {0, 0, r.Width(), r.Height()});
    }
}

// --- mouse and drag ----------------------------------------------------------------------------------

void TGmPaperImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Here the page position is taken before the view hook runs; in move and release it is taken
    // after it.
    PixelsToPage(at.x(), at.y(), *m_mousePoint);
    OnViewMouseDown(event->button(), event->modifiers(), at.x(), at.y());
    OnPageMouseDown(event->button(), event->modifiers(), m_mousePoint->X(), m_mousePoint->Y());
}

void TGmPaperImage::mouseMoveEvent(QMouseEvent* event)
{
    // Moves are dropped while the paint lock is held; presses and releases still pass.
    if (m_paintLock > 0)
        return;
    const QPoint at = event->position().toPoint();
    OnViewMouseMove(event->modifiers(), at.x(), at.y());
    PixelsToPage(at.x(), at.y(), *m_mousePoint);
    OnPageMouseMove(event->modifiers(), m_mousePoint->X(), m_mousePoint->Y());
}

void TGmPaperImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    OnViewMouseUp(event->button(), event->modifiers(), at.x(), at.y());
    PixelsToPage(at.x(), at.y(), *m_mousePoint);
    OnPageMouseUp(event->button(), event->modifiers(), m_mousePoint->X(), m_mousePoint->Y());
}

void TGmPaperImage::DragOver(QObject* source, QPoint at, TGmDragState state, bool& accept)
{
    OnViewDragOver(source, at.x(), at.y(), state, accept);
    PixelsToPage(at.x(), at.y(), *m_dragPoint);
    // Both hooks share the flag, so the page hook sees, and may overturn, the view hook's answer.
    OnPageDragOver(source, m_dragPoint->X(), m_dragPoint->Y(), state, accept);
}

void TGmPaperImage::dragEnterEvent(QDragEnterEvent* event)
{
    bool accept = false;
    DragOver(event->source(), event->position().toPoint(), TGmDragState::DragEnter, accept);
    // Left false when no hook accepts; Qt then sends no further move or drop events for that drag.
    event->setAccepted(accept);
}

void TGmPaperImage::dragMoveEvent(QDragMoveEvent* event)
{
    bool accept = false;
    DragOver(event->source(), event->position().toPoint(), TGmDragState::DragMove, accept);
    event->setAccepted(accept);
}

void TGmPaperImage::dragLeaveEvent(QDragLeaveEvent*)
{
    bool accept = false;
    // A leave event carries no position, so the cursor's current place mapped into this view
    // stands for it; there is no source, and the answer goes unused.
    DragOver(nullptr, mapFromGlobal(QCursor::pos()), TGmDragState::DragLeave, accept);
}

void TGmPaperImage::dropEvent(QDropEvent* event)
{
    const QPoint at = event->position().toPoint();
    OnViewDragDrop(event->source(), at.x(), at.y());
    PixelsToPage(at.x(), at.y(), *m_dragPoint);
    OnPageDragDrop(event->source(), m_dragPoint->X(), m_dragPoint->Y());
    // The drop is accepted whatever the hooks did with it.
    event->acceptProposedAction();
}

void TGmPaperImage::enterEvent(QEnterEvent*)
{
    // Enter and leave carry no position and reach only the plain hooks.
    OnMouseEnter();
}

void TGmPaperImage::leaveEvent(QEvent*)
{
    OnMouseLeave();
}
