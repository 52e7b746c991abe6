#pragma once
// The scrolling base of the page controls: a control with a horizontal and a vertical scroll bar whose
// one content widget moves with the scroll position, on a silver desk, with a border and the read-only
// About text.
//
// The scroll model: each direction has a range (the size of what there is to show) and a position. The
// ranges are only what the control sets. A scroll bar is shown when its range exceeds the client size in
// its direction (the client being narrowed by the other bar when that one shows); the position stays
// between 0 and range - client. The content widget is placed at minus the position and sized to the
// larger of range and client, so it fills the client area when everything fits.

#include "platform/core/Geometry.h"
#include "platform/core/Object.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <cstdint>
#include <string>

enum TBorderStyle : uint8_t { bsNone = 0, bsSingle = 1 };

class TGmScrollingWinControl : public QAbstractScrollArea, public plat::Persistent {
    Q_OBJECT
public:
    // Pixels of one line step of either scroll bar.
    static constexpr int LineStep = 8;

    explicit TGmScrollingWinControl(QWidget* parent = nullptr);
    ~TGmScrollingWinControl() override;

    // "<class name> v2.96.6" with the user's decimal separator in the number (so "v2,96.6" where the
    // separator is the comma). Writing it changes nothing.
    std::string About() const;
    void SetAbout(const std::string&) {}

    // bsSingle at start: a sunken edge with the 3D look, a plain one-pixel line without it; bsNone: no
    // border.
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle value);
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool value);
    // The desk's colour, silver at start.
    plat::Color Color() const { return m_color; }
    void SetColor(plat::Color value);
    // Kept as designed. Every widget paints through Qt's backing store, so the control never flickers
    // whatever this says.
    bool DoubleBuffered() const { return m_doubleBuffered; }
    void SetDoubleBuffered(bool value) { m_doubleBuffered = value; }
    // Kept as designed; the ranges are those the control sets either way.
    bool AutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool value) { m_autoScroll = value; }

    // The scroll model.
    int HorzRange() const { return m_horzRange; }
    int VertRange() const { return m_vertRange; }
    // Sets both ranges, shows or hides the bars, clamps the positions and places the content.
    void SetScrollRanges(int horz, int vert);
    int HorzPosition() const;
    int VertPosition() const;
    // Clamped to 0..range - client.
    void SetHorzPosition(int value);
    void SetVertPosition(int value);
    bool HorzScrollBarVisible() const;
    bool VertScrollBarVisible() const;
    // The client area: the control inside its border and its visible scroll bars.
    QSize ClientSize() const;

protected:
    // The widget that moves with the scroll position (a child of the viewport).
    void SetContentWidget(QWidget* content);
    // Places the content at minus the positions, at the larger of range and client.
    void AlignContent();
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyBorder();
    void UpdateScrollBars();

    TBorderStyle m_borderStyle = bsSingle;
    bool m_ctl3D = true;
    plat::Color m_color = plat::clSilver;
    bool m_doubleBuffered = true;
    bool m_autoScroll = true;
    int m_horzRange = 0;
    int m_vertRange = 0;
    bool m_updatingBars = false;
    QPointer<QWidget> m_content;
};
