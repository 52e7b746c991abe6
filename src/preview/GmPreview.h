#pragma once
// The print preview: it owns a document (a page list with its canvas, print settings, margins, header and
// footer), shows its current page as a sheet of paper at a zoom in percent inside a scrolling area, and
// prints the document.
//
// The sheet is drawn by a child paper view at 96 pixels per inch times zoom / 100. The update bracket
// (BeginUpdate ... EndUpdate) silences the document's notifications and the view's painting; the
// outermost EndUpdate shows the current page and repaints once. Every notification of the document
// reaches the preview's events (each raised only when assigned, with the preview as sender) and, as a
// TGmPreviewMessage, the associated controls.

#include "GmCanvasWinControl.h"
#include "GmPaperImage.h"

#include "model/units/GmTypes.h"

#include "platform/core/Hook.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>
#include <vector>

class TGmCanvas;
class TGmFooter;
class TGmHeader;
class TGmMargins;
class TGmMemo;
class TGmPageGrid;
class TGmPageList;
class TGmPrinter;
class TGmShadow;
class TGmValue;
class TGmValueRect;
class TGmVisibleObject;

class TGmPreview : public TGmCanvasWinControl {
    Q_OBJECT
public:
    PLAT_CLASS_NAME(TGmPreview)

    // Zoom steps in percent, ascending; the last three lie above the default MaxZoom.
    static constexpr std::array<int, 15> ZoomSteps{7, 10, 14, 20, 30, 45, 60, 80, 120, 170, 250, 350, 500, 650, 800};

    // Messages to the associated controls.
    static constexpr int MsgPagesPerSheet = 7034;
    static constexpr int MsgHeaderFooter = 7035;
    static constexpr int MsgOrientation = 7036;
    static constexpr int MsgPageContent = 7038;
    static constexpr int MsgPages = 7039;
    static constexpr int MsgPrinter = 7042;
    static constexpr int MsgBeginUpdate = 7043;
    static constexpr int MsgEndUpdate = 7044;
    static constexpr int MsgPaperSize = 7045;
    static constexpr int MsgCurrentPage = 7047;

    // A document of one empty page, page 1 current, zoom 20 in a 240 x 300 control.
    explicit TGmPreview(QWidget* parent = nullptr);
    ~TGmPreview() override;

    // Assigning anything to a preview changes nothing.
    void Assign(const plat::Persistent*) override {}
    // To be called once the design's values are applied: the new-page events for the first page, which
    // was added before any handler could be set.
    void Loaded();

    // The streamed "MarginValues": the four margins in twips and the two margin pens, as comma text.
    std::string MarginValues() const;
    // Applies such a text (stops at the first fault with its error; what came before stays).
    void SetMarginValues(const std::string& text);

    // The document.
    TGmPageList& PageList() const { return *m_pageList; }
    TGmPrinter& GmPrinter() const;
    TGmFooter& Footer() const;
    TGmHeader& Header() const;
    TGmMargins& Margins() const;
    // Setting copies the given settings into the document's.
    void SetFooter(const TGmFooter& footer);
    void SetHeader(const TGmHeader& header);
    void SetMargins(const TGmMargins& margins);
    TGmOrientation Orientation() const;
    void SetOrientation(TGmOrientation value);
    TGmPagesPerSheet PagesPerSheet() const;
    void SetPagesPerSheet(TGmPagesPerSheet value);
    TGmPaperSize PaperSize() const;
    void SetPaperSize(TGmPaperSize value);
    int PageCount() const;
    int CurrentPage() const;

    // The view.
    TGmPaperImage& PaperImage() const { return *m_paperImage; }
    TGmPageGrid& PageGrid() const { return *m_pageGrid; }
    void SetPageGrid(const TGmPageGrid& grid);
    TGmShadow& Shadow() const { return *m_shadow; }
    void SetShadow(const TGmShadow& shadow);
    // The left gutter; setting sets all four (the ranges follow at the next UpdateScrollRanges).
    int Gutter() const;
    void SetGutter(int value);

    // Zoom in percent. Setting clamps to MaxZoom, then to MinZoom, and keeps the relative scroll
    // position: the same place of the page stays in view.
    int Zoom() const;
    void SetZoom(int value);
    int MinZoom() const { return m_minZoom; }
    int MaxZoom() const { return m_maxZoom; }
    // A limit is kept on its side of the other one; the zoom is brought inside the new limits.
    void SetMinZoom(int value);
    void SetMaxZoom(int value);
    int ZoomIncrement() const { return m_zoomIncrement; }
    void SetZoomIncrement(int value) { m_zoomIncrement = value; }
    TGmZoomStyle ZoomStyle() const { return m_zoomStyle; }
    void SetZoomStyle(TGmZoomStyle value) { m_zoomStyle = value; }
    // The next step up or down: a step of ZoomSteps with gmVariableZoom (nothing when there is none),
    // ZoomIncrement with gmFixedZoom.
    void ZoomIn();
    void ZoomOut();
    // Ranges of sheet plus gutters; realigns the view and repaints.
    void UpdateScrollRanges();

    // The update bracket (nestable).
    void BeginUpdate();
    void EndUpdate();
    // The document becomes one empty page, page 1 current; its shared resources are dropped.
    void Clear();
    // Prints every page once on the current printer with its settings, no dialog.
    void Print();
    // Pages From..To (descending when From > To) inside an update bracket, closed whatever happens.
    void PrintRange(int from, int to);

    // Controls the messages are sent to (not owned; one that is destroyed is skipped).
    void AddAssociatedControl(QWidget* control);
    void RemoveAssociatedControl(QWidget* control);
    // Sends message to each associated control that has a parent, unless the document is updating.
    void Broadcast(int message);

    // Events.
    plat::NotifyEvent OnNewPage;
    plat::Hook<plat::Object*, TGmValueRect&, TGmCanvas&> OnDrawHeader, OnDrawFooter;
    plat::NotifyEvent OnClear;
    plat::NotifyEvent OnPageChanged;
    plat::NotifyEvent OnOrientationChanged;
    plat::NotifyEvent BeforePrint, AfterPrint, OnAbortPrint;
    plat::Hook<plat::Object*, int, int> OnPrintProgress;
    plat::Hook<plat::Object*, std::unique_ptr<TGmMemo>&> OnNeedRichEdit;
    // Before a document is loaded (file version, whether to load); no operation of the program loads one.
    plat::Hook<plat::Object*, Extended, bool&> BeforeLoad;
    // Mouse over the paper view, in its pixels.
    plat::Hook<plat::Object*, Qt::MouseButton, Qt::KeyboardModifiers, int, int> OnMouseDown, OnMouseUp;
    plat::Hook<plat::Object*, Qt::KeyboardModifiers, int, int> OnMouseMove;
    // The same as lengths from the paper's top-left corner.
    plat::Hook<plat::Object*, Qt::MouseButton, Qt::KeyboardModifiers, TGmValue&, TGmValue&> OnPageMouseDown,
        OnPageMouseUp;
    plat::Hook<plat::Object*, Qt::KeyboardModifiers, TGmValue&, TGmValue&> OnPageMouseMove;
    // After OnPageMouseDown, when the point is over a visible object of the current page (the topmost).
    plat::Hook<plat::Object*, Qt::MouseButton, Qt::KeyboardModifiers, TGmValue&, TGmValue&, TGmVisibleObject*>
        OnObjectMouseDown;
    plat::Hook<plat::Object*, QObject*, int, int, TGmDragState, bool&> OnDragOver;
    plat::Hook<plat::Object*, QObject*, int, int> OnDragDrop;
    plat::Hook<plat::Object*, QObject*, TGmValue&, TGmValue&, TGmDragState, bool&> OnPageDragOver;
    plat::Hook<plat::Object*, QObject*, TGmValue&, TGmValue&> OnPageDragDrop;
    plat::NotifyEvent OnMouseEnter, OnMouseLeave;
    // After the preview scrolled: modifiers, wheel delta (120 a notch), position, handled.
    plat::Hook<plat::Object*, Qt::KeyboardModifiers, int, QPoint, bool&> OnMouseWheel;
    plat::Hook<plat::Object*, Qt::KeyboardModifiers, QPoint, bool&> OnMouseWheelUp, OnMouseWheelDown;
    // Focus gained and lost.
    plat::NotifyEvent OnEnter, OnExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ConnectView();
    void ConnectDocument();
    void NewPageReaction();
    // The page list's current page to the paper view (none when the list has no such page).
    void GiveCurrentPage();
    // The bar keys and the wheel use: the vertical one if it shows, else the horizontal one; null if neither.
    QScrollBar* ScrollBarInUse() const;

    std::unique_ptr<TGmPageList> m_pageList;
    TGmPaperImage* m_paperImage = nullptr; // a child widget, deleted first
    std::unique_ptr<TGmPageGrid> m_pageGrid;
    std::unique_ptr<TGmShadow> m_shadow;
    std::vector<QPointer<QWidget>> m_associated;
    int m_minZoom = 5;
    int m_maxZoom = 400;
    int m_zoomIncrement = 10;
    TGmZoomStyle m_zoomStyle = gmVariableZoom;
    long double m_horzPercent = 0;
    long double m_vertPercent = 0;
    int m_wheelRemainder = 0;
};
