#pragma once
// The paper view: one sheet of paper, the preview's current page, drawn at the preview's zoom inside the
// preview's scrolling area. A white sheet with a black border, the page's objects, the margins and the
// grid when they are switched on, and a shadow. It also turns mouse and drag actions over it into
// positions on the paper for the preview.
//
// The page is drawn through a surface on which one logical unit is 1/600 inch of paper, mapped onto
// PaperPixels(96) at the corner GetPageRect gives. The sheet's pixels are kept between paints (scrolling
// and repainting copy them); every change that reaches the view through its setters, Invalidate or the
// end of an update bracket draws the page afresh.

#include "SheetTiles_p.h"

#include "model/units/GmTypes.h"

#include "platform/core/Geometry.h"
#include "platform/core/Hook.h"
#include "platform/surface/qt/ScaledPictureCache.h"

#include <QWidget>

#include <memory>

class QPainter;
class TGmMargins;
class TGmPage;
class TGmPageGrid;
class TGmShadow;
class TGmValue;
class TGmValuePoint;

// The space kept free around the sheet, in pixels.
struct TGmGutters {
    int Left = 30, Top = 30, Right = 30, Bottom = 30;
    friend bool operator==(const TGmGutters&, const TGmGutters&) = default;
};

// Where a drag is in its passage over a control.
enum class TGmDragState : uint8_t { DragEnter, DragLeave, DragMove };

class TGmPaperImage : public QWidget {
    Q_OBJECT
public:
    // Units per inch of the page as it is drawn here.
    static constexpr int PageUnitsPerInch = 600;

    explicit TGmPaperImage(QWidget* parent = nullptr);
    ~TGmPaperImage() override;

    // The paint lock: painting is skipped while it is above 0; the EndUpdate that brings it back to 0
    // repaints. EndUpdate never takes it below 0.
    void BeginUpdate() { ++m_paintLock; }
    void EndUpdate();
    bool IsUpdating() const { return m_paintLock > 0; }

    // The sheet at pixelsPerInch x zoom / 100, each side rounded to the nearest pixel.
    plat::Size PaperPixels(int pixelsPerInch) const;
    // The sheet's rectangle in this view: centred in the space the gutters leave (halves truncated toward
    // zero), at the gutters when that space is too small.
    virtual plat::Rect GetPageRect() const;

    // 20 at start; a new value repaints.
    int Zoom() const { return m_zoom; }
    void SetZoom(int value);
    // The page drawn (not owned; may be null). Setting takes its size in inches unless it is null, and
    // repaints.
    TGmPage* Page() const { return m_page; }
    void SetPage(TGmPage* page);
    // The paper in inches: the last page's, A4 until a page is set.
    TGmSize PaperSize() const { return m_paperSize; }
    const TGmGutters& Gutters() const { return m_gutters; }
    // Repaints when any of the four differs.
    void SetGutters(const TGmGutters& gutters);
    // Not owned; the shadow and the grid make the view repaint on each of their changes.
    TGmShadow* Shadow() const { return m_shadow; }
    void SetShadow(TGmShadow* shadow);
    TGmPageGrid* PageGrid() const { return m_pageGrid; }
    void SetPageGrid(TGmPageGrid* grid);
    TGmMargins* Margins() const { return m_margins; }
    void SetMargins(TGmMargins* margins) { m_margins = margins; }
    // A position in this view's pixels as lengths from the paper's top-left corner (negative left of
    // or above it), written into point.
    void PixelsToPage(int x, int y, TGmValuePoint& point) const;
    // The last mouse and drag positions on the paper.
    TGmValuePoint& MousePoint() { return *m_mousePoint; }
    TGmValuePoint& DragPoint() { return *m_dragPoint; }

    // Draws the page afresh at the next paint. While locked, the paint waits for the end of the lock.
    void Invalidate();
    // Paints again from the kept pixels (nothing while locked).
    void Refresh();
    // Draws the sheet (paper, page, margins, grid, border; no shadow) with its top-left corner at the
    // painter's origin, as a paint does, without the kept pixels (pictures shrunk by area average, as
    // on the screen). On paper that is white already the first pass draws the border alone.
    void DrawSheet(QPainter& painter, bool paperIsWhite = false) const;
    // The pictures kept shrunk for the screen.
    const plat::ScaledPictureCache& ScaledPictures() const { return m_scaledPictures; }

    // Notifications to the preview: the view's own mouse and drag events (view pixels), then the same on
    // the paper (lengths from its corner).
    plat::Hook<Qt::MouseButton, Qt::KeyboardModifiers, int, int> OnViewMouseDown, OnViewMouseUp;
    plat::Hook<Qt::KeyboardModifiers, int, int> OnViewMouseMove;
    plat::Hook<QObject*, int, int, TGmDragState, bool&> OnViewDragOver;
    plat::Hook<QObject*, int, int> OnViewDragDrop;
    plat::Hook<Qt::MouseButton, Qt::KeyboardModifiers, TGmValue&, TGmValue&> OnPageMouseDown, OnPageMouseUp;
    plat::Hook<Qt::KeyboardModifiers, TGmValue&, TGmValue&> OnPageMouseMove;
    plat::Hook<QObject*, TGmValue&, TGmValue&, TGmDragState, bool&> OnPageDragOver;
    plat::Hook<QObject*, TGmValue&, TGmValue&> OnPageDragDrop;
    plat::Hook<> OnMouseEnter, OnMouseLeave;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void DragOver(QObject* source, QPoint at, TGmDragState state, bool& accept);

    TGmPageGrid* m_pageGrid = nullptr;
    TGmGutters m_gutters;
    TGmMargins* m_margins = nullptr;
    TGmSize m_paperSize;
    TGmPage* m_page = nullptr;
    TGmShadow* m_shadow = nullptr;
    int m_paintLock = 0;
    std::unique_ptr<TGmValuePoint> m_mousePoint;
    std::unique_ptr<TGmValuePoint> m_dragPoint;
    int m_zoom = 20;
    SheetTiles m_tiles;
    // Pictures shown smaller than their pixels, area-averaged once for all the pieces and paints.
    mutable plat::ScaledPictureCache m_scaledPictures;
};
