/*
 * Builds the preview control: it owns the page list, the grid and the shadow, puts the paper view
 * into its scrolling viewport and wires the view's and the document's hooks to its own events.
 * Document notifications hand the current page to the view, repaint it, refresh the scroll ranges
 * and broadcast a message to the associated controls, except while the list is updating. Zoom
 * changes keep each scroll bar at the same percentage of its travel. BeginUpdate and EndUpdate
 * bracket the list and the view together, and the view's lock is always released, even when an
 * error is thrown.
 */
#include "GmPreview.h"

#include "GmPageGrid.h"
#include "GmPreviewMessage.h"
#include "GmShadow.h"

#include "model/GmMargins.h"
#include "model/units/GmValuePoint.h"
#include "pages/GmFooter.h"
#include "pages/GmHeader.h"
#include "pages/GmPageList.h"
#include "printing/GmPrinter.h"

#include "platform/core/Rounding.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace {

// Runs its action when the scope ends, also by an exception. An error of the action itself goes on to the
// caller, unless the scope is ending by an error already: the first error is the one reported.
template <class Action>
class AtScopeEnd {
public:
    // The count of exceptions already in flight at construction lets the destructor tell a normal
    // end of scope from unwinding.
    explicit AtScopeEnd(Action action) : m_action(std::move(action)), m_errors(std::uncaught_exceptions()) {}
    ~AtScopeEnd() noexcept(false)
    {
        // The count is unchanged, so the scope ends normally and an error of the action goes on to
        // the caller; during unwinding it is swallowed, since a second exception escaping would
        // end the program through std::terminate.
        if (std::uncaught_exceptions() == m_errors) {
            m_action();
            return;
        }
        try {
            m_action();
        } catch (...) {
        }
    }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    Action m_action;
    int m_errors;
};

// The paper view's paint lock held for a scope; its release repaints.
class PaintLock {
public:
    explicit PaintLock(TGmPaperImage& view) : m_view(view) { m_view.BeginUpdate(); }
    ~PaintLock() { m_view.EndUpdate(); }
    PaintLock(const PaintLock&) = delete;
    PaintLock& operator=(const PaintLock&) = delete;

private:
    TGmPaperImage& m_view;
};

long double ScrollPercent(int position, int range, int client)
{
    // Example: position 150, range 700, client 400 gives 150 / 300 × 100 = 50 percent; when
    // nothing scrolls (range not above client) it is 0.
    return range > client ? static_cast<long double>(position) / (range - client) * 100 : 0.0L;
}

} // namespace

TGmPreview::TGmPreview(QWidget* parent) : TGmCanvasWinControl(parent)
{
    m_pageList = std::make_unique<TGmPageList>();
    // The view is a child of the viewport, but the destructor deletes it first, ahead of the
    // objects it points to.
    m_paperImage = new TGmPaperImage(viewport());
    m_paperImage->setObjectName(QStringLiteral("PaperImage"));
    m_pageGrid = std::make_unique<TGmPageGrid>();
    m_shadow = std::make_unique<TGmShadow>();

    resize(240, 300);
    SetContentWidget(m_paperImage);
    m_paperImage->SetShadow(m_shadow.get());
    m_paperImage->SetMargins(&m_pageList->Margins());
    m_paperImage->SetPageGrid(m_pageGrid.get());
    setFocusPolicy(Qt::ClickFocus);

    // The first page is added before the other hooks are connected: no page-changed event for it.
    m_pageList->OnRichEditNeeded.Set(
        [this](plat::Object*, std::unique_ptr<TGmMemo>& memo) { OnNeedRichEdit(this, memo); });
    // Set before NewPage, unlike the document hooks ConnectDocument sets after it.
    m_pageList->OnPageAdded.Set([this](plat::Object*) { NewPageReaction(); });
    ConnectView();
    m_pageList->NewPage();
    m_pageList->SetCurrentPage(1);
    // The current-page hook is not yet connected, so the first page is given to the view directly.
    m_paperImage->SetPage(&m_pageList->GetPage(1));

    SetCanvas(m_pageList->Canvas());
    ConnectDocument();
    // Sets the ranges from the first sheet's size and the gutters.
    UpdateScrollRanges();
}

TGmPreview::~TGmPreview()
{
    // The view refers to the shadow, the grid, the margins and a page: it goes before them.
    delete m_paperImage;
    m_paperImage = nullptr;
}

void TGmPreview::ConnectView()
{
    TGmPaperImage& view = *m_paperImage;
    view.OnViewMouseDown.Set([this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        // The preview takes focus on a click in the view, since the view, not the preview,
        // receives the press.
        setFocus(Qt::MouseFocusReason);
        OnMouseDown(this, button, shift, x, y);
    });
    view.OnViewMouseMove.Set([this](Qt::KeyboardModifiers shift, int x, int y) { OnMouseMove(this, shift, x, y); });
    view.OnViewMouseUp.Set([this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        OnMouseUp(this, button, shift, x, y);
    });
    view.OnPageMouseDown.Set([this](Qt::MouseButton button, Qt::KeyboardModifiers shift, TGmValue& x, TGmValue& y) {
        OnPageMouseDown(this, button, shift, x, y);
        // The object lookup runs only when a handler listens and the current page is within
        // 1..PageCount.
        if (!OnObjectMouseDown.Assigned() || CurrentPage() < 1 || CurrentPage() > PageCount())
            return;
        TGmPage& page = m_pageList->GetPage(CurrentPage());
        // No object at the point means no object event; the page-level event has already been
        // sent.
        if (TGmVisibleObject* object = page.ObjectAtPoint(gmInches, x.AsInches(), y.AsInches()))
            OnObjectMouseDown(this, button, shift, x, y, object);
    });
    view.OnPageMouseMove.Set(
        [this](Qt::KeyboardModifiers shift, TGmValue& x, TGmValue& y) { OnPageMouseMove(this, shift, x, y); });
    view.OnPageMouseUp.Set([this](Qt::MouseButton button, Qt::KeyboardModifiers shift, TGmValue& x, TGmValue& y) {
        OnPageMouseUp(this, button, shift, x, y);
    });
    view.OnViewDragOver.Set([this](QObject* source, int x, int y, TGmDragState state, bool& accept) {
        OnDragOver(this, source, x, y, state, accept);
    });
    view.OnViewDragDrop.Set([this](QObject* source, int x, int y) { OnDragDrop(this, source, x, y); });
    view.OnPageDragOver.Set([this](QObject* source, TGmValue& x, TGmValue& y, TGmDragState state, bool& accept) {
        OnPageDragOver(this, source, x, y, state, accept);
    });
    view.OnPageDragDrop.Set([this](QObject* source, TGmValue& x, TGmValue& y) { OnPageDragDrop(this, source, x, y); });
    view.OnMouseEnter.Set([this] { OnMouseEnter(this); });
    view.OnMouseLeave.Set([this] { OnMouseLeave(this); });
}

void TGmPreview::ConnectDocument()
{
    TGmPageList& list = *m_pageList;
    list.OnPagesChange.Set([this](plat::Object*) { Broadcast(MsgPages); });
    list.OnPageContentChange.Set([this](plat::Object*) {
        // Handing the page over again re-reads its size and invalidates the view, and the ranges
        // then follow the new size.
        GiveCurrentPage();
        UpdateScrollRanges();
        Broadcast(MsgPageContent);
    });
    list.OnCurrentPageChange.Set([this](plat::Object*) {
        GiveCurrentPage();
        OnPageChanged(this);
        Broadcast(MsgCurrentPage);
    });
    list.OnOrientationChange.Set([this](plat::Object*) {
        Broadcast(MsgOrientation);
        m_paperImage->Invalidate();
        OnOrientationChanged(this);
    });
    list.OnPaperSizeChange.Set([this](plat::Object*) {
        GiveCurrentPage();
        Broadcast(MsgPaperSize);
    });
    list.OnHeaderFooterChange.Set([this](plat::Object*) {
        m_paperImage->Invalidate();
        Broadcast(MsgHeaderFooter);
    });
    list.OnMarginsChange.Set([this](plat::Object*) {
        m_paperImage->Invalidate();
        // Margins send the same message as header and footer; no separate message exists for them.
        Broadcast(MsgHeaderFooter);
    });
    list.OnCleared.Set([this](plat::Object*) {
        // Inside a bracket the page the view held is gone and no content notification came: the view
        // takes the new one now, so that it never refers to a freed page.
        GiveCurrentPage();
        OnClear(this);
    });
    list.OnPrintProgress.Set([this](plat::Object*, int printed, int total) { OnPrintProgress(this, printed, total); });

    TGmPrinter& printer = list.GmPrinter();
    printer.OnChangePrinter.Set([this](plat::Object*) {
        Broadcast(MsgPrinter);
        m_paperImage->Invalidate();
    });
    printer.BeforePrint.Set([this](plat::Object*) { BeforePrint(this); });
    printer.AfterPrint.Set([this](plat::Object*) { AfterPrint(this); });
    printer.OnAbortPrint.Set([this](plat::Object*) { OnAbortPrint(this); });
}

void TGmPreview::Loaded()
{
    // Runs the new-page reaction once more, for the document as it now stands.
    NewPageReaction();
}

void TGmPreview::NewPageReaction()
{
    OnNewPage(this);
    // The header and footer rectangles are computed only when a handler is assigned.
    if (OnDrawHeader.Assigned())
        OnDrawHeader(this, m_pageList->HeaderRect(), Canvas());
    if (OnDrawFooter.Assigned())
        OnDrawFooter(this, m_pageList->FooterRect(), Canvas());
}

void TGmPreview::GiveCurrentPage()
{
    const int current = m_pageList->CurrentPage();
    // An out-of-range current page, such as 0, gives the view null, and it keeps the last paper
    // size.
    m_paperImage->SetPage(current >= 1 && current <= PageCount() ? &m_pageList->GetPage(current) : nullptr);
}

// --- properties --------------------------------------------------------------------------------------

std::string TGmPreview::MarginValues() const { return m_pageList->Margins().WriteMarginValues(); }
void TGmPreview::SetMarginValues(const std::string& text) { m_pageList->Margins().ReadMarginValues(text); }

TGmPrinter& TGmPreview::GmPrinter() const { return m_pageList->GmPrinter(); }
TGmFooter& TGmPreview::Footer() const { return m_pageList->Footer(); }
TGmHeader& TGmPreview::Header() const { return m_pageList->Header(); }
TGmMargins& TGmPreview::Margins() const { return m_pageList->Margins(); }
void TGmPreview::SetFooter(const TGmFooter& footer) { m_pageList->Footer().Assign(&footer); }
void TGmPreview::SetHeader(const TGmHeader& header) { m_pageList->Header().Assign(&header); }
void TGmPreview::SetMargins(const TGmMargins& margins) { m_pageList->Margins().Assign(&margins); }
TGmOrientation TGmPreview::Orientation() const { return m_pageList->Orientation(); }
TGmPagesPerSheet TGmPreview::PagesPerSheet() const { return m_pageList->PagesPerSheet(); }
TGmPaperSize TGmPreview::PaperSize() const { return m_pageList->PaperSize(); }
void TGmPreview::SetPaperSize(TGmPaperSize value) { m_pageList->SetPaperSize(value); }
int TGmPreview::PageCount() const { return m_pageList->PageCount(); }
int TGmPreview::CurrentPage() const { return m_pageList->CurrentPage(); }

void TGmPreview::SetOrientation(TGmOrientation value)
{
    {
        // The view's repaint requests from the orientation notifications are held while the lock
        // lasts; its release draws the page once, and the ranges are updated after that.
        PaintLock lock(*m_paperImage);
        m_pageList->SetOrientation(value);
    }
    UpdateScrollRanges();
}

void TGmPreview::SetPagesPerSheet(TGmPagesPerSheet value)
{
    m_pageList->SetPagesPerSheet(value);
    Broadcast(MsgPagesPerSheet);
}

void TGmPreview::SetPageGrid(const TGmPageGrid& grid)
{
    // Copied setting by setting: each step may raise the grid's OnChange, and each change the grid
    // reports makes the view invalidate.
    m_pageGrid->SetGridStyle(grid.GetGridStyle());
    m_pageGrid->SetGridPen(grid.GridPen());
    m_pageGrid->Spacing().SetAsInches(grid.Spacing().AsInches());
}

void TGmPreview::SetShadow(const TGmShadow& shadow)
{
    m_shadow->Assign(&shadow);
}

int TGmPreview::Gutter() const
{
    return m_paperImage->Gutters().Left;
}

void TGmPreview::SetGutter(int value)
{
    // Every side takes the same value; Gutter reads back only the left one.
    m_paperImage->SetGutters({value, value, value, value});
}

// --- zoom ----------------------------------------------------------------------------------------------

int TGmPreview::Zoom() const
{
    return m_paperImage->Zoom();
}

void TGmPreview::SetZoom(int value)
{
    // Clamped first, so a value of 600 with a maximum of 500 becomes 500, and a value equal to the
    // current zoom after clamping changes nothing.
    if (value > m_maxZoom)
        value = m_maxZoom;
    if (value < m_minZoom)
        value = m_minZoom;
    if (value == Zoom())
        return;
    // Scroll places are saved as percentages before the new zoom changes the ranges.
    const QSize client = ClientSize();
    m_horzPercent = ScrollPercent(HorzPosition(), HorzRange(), client.width());
    m_vertPercent = ScrollPercent(VertPosition(), VertRange(), client.height());
    // Example: 50 percent, then a new range of 1300 with a client of 400, gives a position of
    // (1300 - 400) × 50 / 100 = 450. It runs even if the zoom change throws.
    AtScopeEnd restore([this] {
        const QSize now = ClientSize();
        SetHorzPosition(plat::RoundToInt((HorzRange() - now.width()) * m_horzPercent / 100));
        SetVertPosition(plat::RoundToInt((VertRange() - now.height()) * m_vertPercent / 100));
    });
    m_paperImage->SetZoom(value);
    UpdateScrollRanges();
    // Taken after the zoom and ranges are set and, as locals end in reverse order, released before
    // the restore runs, so its release invalidates the view before the scroll bars move.
    PaintLock lock(*m_paperImage);
}

void TGmPreview::SetMinZoom(int value)
{
    if (value == m_minZoom)
        return;
    // The minimum never goes above the maximum: with a maximum of 400, asking for 500 gives 400,
    // and a zoom below it is raised to it.
    m_minZoom = std::min(value, m_maxZoom);
    if (Zoom() < m_minZoom)
        SetZoom(m_minZoom);
}

void TGmPreview::SetMaxZoom(int value)
{
    if (value == m_maxZoom)
        return;
    m_maxZoom = std::max(value, m_minZoom);
    if (Zoom() > m_maxZoom)
        SetZoom(m_maxZoom);
}

void TGmPreview::ZoomIn()
{
    if (m_zoomStyle == gmFixedZoom) {
        SetZoom(Zoom() + m_zoomIncrement);
        return;
    }
    // Needs ZoomSteps in ascending order; it takes the first step above the current zoom, so a
    // zoom between two steps goes to the higher one, and at or past the last step nothing changes.
    const auto next = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), Zoom());
    if (next != ZoomSteps.end())
        SetZoom(*next);
}

void TGmPreview::ZoomOut()
{
    if (m_zoomStyle == gmFixedZoom) {
        SetZoom(Zoom() - m_zoomIncrement);
        return;
    }
    // The step just below the current zoom; at or below the first step nothing changes.
    const auto next = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), Zoom());
    if (next != ZoomSteps.begin())
        SetZoom(*std::prev(next));
}

void TGmPreview::UpdateScrollRanges()
{
    const plat::Size sheet = m_paperImage->PaperPixels(96);
    const TGmGutters& g = m_paperImage->Gutters();
    // The scrolled area is the sheet plus the gutters: 159 + 30 + 30 = 219 pixels wide for A4 at
    // zoom 20.
    SetScrollRanges(sheet.Width + g.Left + g.Right, sheet.Height + g.Top + g.Bottom);
    // Only a repaint from the kept pixels; the page's look has not changed here.
    m_paperImage->Refresh();
}

// --- update bracket, clear, print ----------------------------------------------------------------------

void TGmPreview::BeginUpdate()
{
    // Sent before the list starts updating, since Broadcast drops every message while it is.
    Broadcast(MsgBeginUpdate);
    m_pageList->BeginUpdate();
    m_paperImage->BeginUpdate();
}

void TGmPreview::EndUpdate()
{
    {
        // The view is unlocked even when a reaction to the document's notifications fails: a view left
        // locked would never paint again.
        AtScopeEnd unlock([this] { m_paperImage->EndUpdate(); });
        // Reactions to the list's notifications reach the view while it is still locked, so their
        // repaint requests wait; the unlock then draws once.
        m_pageList->EndUpdate();
    }
    // Sent after the list's bracket closes; if the list still reports that it is updating,
    // Broadcast drops it.
    Broadcast(MsgEndUpdate);
}

void TGmPreview::Clear()
{
    m_pageList->ClearPages(false, true);
}

void TGmPreview::Print()
{
    PrintRange(1, PageCount());
}

void TGmPreview::PrintRange(int from, int to)
{
    BeginUpdate();
    // The bracket is closed even when printing throws, so the controls get MsgEndUpdate and the
    // view is unlocked.
    AtScopeEnd end([this] { EndUpdate(); });
    m_pageList->PrintPages(from, to);
}

// --- associated controls --------------------------------------------------------------------------------

void TGmPreview::AddAssociatedControl(QWidget* control)
{
    // Null controls are skipped, but duplicates are not checked: a control added twice gets every
    // message twice, and a removal clears both entries.
    if (control)
        m_associated.emplace_back(control);
}

void TGmPreview::RemoveAssociatedControl(QWidget* control)
{
    // Also drops entries whose widget has been destroyed.
    std::erase_if(m_associated, [control](const QPointer<QWidget>& c) { return c.isNull() || c == control; });
}

void TGmPreview::Broadcast(int message)
{
    // Messages sent during an update are dropped, not queued.
    if (m_pageList->IsUpdating())
        return;
    // A copy: a control may add or remove controls while it handles the message.
    const std::vector<QPointer<QWidget>> controls = m_associated;
    for (const QPointer<QWidget>& control : controls) {
        // Destroyed controls and controls without a parent widget are passed over.
        if (control && control->parentWidget()) {
            TGmPreviewMessage event(message);
            // Sent at once, each control handling its message before the next one is reached.
            QCoreApplication::sendEvent(control, &event);
        }
    }
}

// --- keyboard, wheel, size, focus --------------------------------------------------------------------------

QScrollBar* TGmPreview::ScrollBarInUse() const
{
    // The vertical bar is preferred when both are shown.
    if (VertScrollBarVisible())
        return verticalScrollBar();
    if (HorzScrollBarVisible())
        return horizontalScrollBar();
    return nullptr;
}

void TGmPreview::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = ScrollBarInUse();
    if (!bar) {
        // Ignored keys go on to the parent widget.
        event->ignore();
        return;
    }
    switch (event->key()) {
    // A page is ten line steps.
    case Qt::Key_PageUp: bar->setValue(bar->value() - 10 * LineStep); break;
    case Qt::Key_PageDown: bar->setValue(bar->value() + 10 * LineStep); break;
    case Qt::Key_Home:
        SetVertPosition(0);
        SetHorzPosition(0);
        break;
    case Qt::Key_End:
        SetVertPosition(verticalScrollBar()->maximum());
        SetHorzPosition(horizontalScrollBar()->maximum());
        break;
    case Qt::Key_Left: SetHorzPosition(HorzPosition() - LineStep); break;
    case Qt::Key_Right: SetHorzPosition(HorzPosition() + LineStep); break;
    case Qt::Key_Up: SetVertPosition(VertPosition() - LineStep); break;
    case Qt::Key_Down: SetVertPosition(VertPosition() + LineStep); break;
    default: event->ignore(); return;
    }
    event->accept();
}

void TGmPreview::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // Fine-grained wheels send parts of a notch: they add up.
    m_wheelRemainder += delta;
    // Integer division truncates toward zero: three events of 40 give 40, 80 and then 120, which
    // is one notch, leaving 0; -40 leaves -40 with no notch, and +80 then -40 leaves 40.
    const int notches = m_wheelRemainder / 120;
    m_wheelRemainder -= notches * 120;
    if (QScrollBar* bar = ScrollBarInUse())
        bar->setValue(bar->value() - notches * LineStep);
    // Accepted even with no bar shown, so the wheel does not scroll a parent.
    event->accept();

    const QPoint at = event->position().toPoint();
    bool handled = false;
    // The hooks get the raw delta, not whole notches; OnMouseWheel comes first and can stop the up
    // and down events, and a delta of 0 sends neither.
    OnMouseWheel(this, event->modifiers(), delta, at, handled);
    if (handled)
        return;
    if (delta > 0)
        OnMouseWheelUp(this, event->modifiers(), at, handled);
    else if (delta < 0)
        OnMouseWheelDown(this, event->modifiers(), at, handled);
}

void TGmPreview::resizeEvent(QResizeEvent* event)
{
    TGmCanvasWinControl::resizeEvent(event);
    // A new size changes the client area, so the ranges are set again.
    UpdateScrollRanges();
}

void TGmPreview::focusInEvent(QFocusEvent* event)
{
    TGmCanvasWinControl::focusInEvent(event);
    // OnEnter and OnExit run after the base class has handled the focus change.
    OnEnter(this);
}

void TGmPreview::focusOutEvent(QFocusEvent* event)
{
    TGmCanvasWinControl::focusOutEvent(event);
    OnExit(this);
}
