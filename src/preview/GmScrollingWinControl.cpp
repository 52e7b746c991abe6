/*
 * Provides the scrolling base control: it keeps one range per direction, decides from those ranges
 * which scroll bars show, and moves one content widget so that it mirrors the bar positions.
 * SetScrollRanges and resize or style changes all lead to UpdateScrollBars, which sets bar
 * visibility, ranges and page steps. Then AlignContent places the content. Border and colour
 * changes feed into the same path, because the frame alters the space available to the viewport.
 */
#include "GmScrollingWinControl.h"

#include <QEvent>
#include <QLocale>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int MajorVersion = 2;
constexpr int MinorVersion = 96; // shown with two decimals: 2.96
constexpr int Build = 6;

QColor ToQColor(plat::Color c)
{
    return QColor(plat::RedOf(c), plat::GreenOf(c), plat::BlueOf(c));
}

} // namespace

TGmScrollingWinControl::TGmScrollingWinControl(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Both bars start hidden; UpdateScrollBars is the only place that turns them on, based on the
    // ranges.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setSingleStep(LineStep);
    verticalScrollBar()->setSingleStep(LineStep);
    viewport()->setAutoFillBackground(true);
    SetColor(plat::clSilver);
    // Sets the initial frame, which also runs the first bar update.
    ApplyBorder();
}

TGmScrollingWinControl::~TGmScrollingWinControl() = default;

std::string TGmScrollingWinControl::About() const
{
    // The number is built with the locale's decimal point, while the build is joined with a plain
    // dot.
    const QString number = QString::number(MajorVersion) + QLocale().decimalPoint() + QString::number(MinorVersion);
    return ClassName() + " v" + number.toStdString() + "." + std::to_string(Build);
}

void TGmScrollingWinControl::SetBorderStyle(TBorderStyle value)
{
    if (value != m_borderStyle) {
        m_borderStyle = value;
        ApplyBorder();
    }
}

void TGmScrollingWinControl::SetCtl3D(bool value)
{
    if (value != m_ctl3D) {
        m_ctl3D = value;
        ApplyBorder();
    }
}

void TGmScrollingWinControl::ApplyBorder()
{
    if (m_borderStyle == bsNone)
        setFrameStyle(QFrame::NoFrame);
    else if (m_ctl3D)
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    else {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }
    // The frame width changes maximumViewportSize, so the bars must be worked out again.
    UpdateScrollBars();
}

void TGmScrollingWinControl::SetColor(plat::Color value)
{
    m_color = value;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(value));
    pal.setColor(QPalette::Base, ToQColor(value));
    viewport()->setPalette(pal);
    viewport()->setBackgroundRole(QPalette::Window);
    // The content widget, if one is set, is repainted after the desk colour changes.
    if (m_content)
        m_content->update();
}

// --- scroll model --------------------------------------------------------------------------------------

int TGmScrollingWinControl::HorzPosition() const { return horizontalScrollBar()->value(); }
int TGmScrollingWinControl::VertPosition() const { return verticalScrollBar()->value(); }
void TGmScrollingWinControl::SetHorzPosition(int value) { horizontalScrollBar()->setValue(value); }
void TGmScrollingWinControl::SetVertPosition(int value) { verticalScrollBar()->setValue(value); }

bool TGmScrollingWinControl::HorzScrollBarVisible() const
{
    // Visibility is read from the policy, because this control only ever sets AlwaysOn or
    // AlwaysOff.
    return horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

bool TGmScrollingWinControl::VertScrollBarVisible() const
{
    return verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

QSize TGmScrollingWinControl::ClientSize() const
{
    return viewport()->size();
}

void TGmScrollingWinControl::SetScrollRanges(int horz, int vert)
{
    // Negative ranges count as 0, which means nothing to scroll.
    m_horzRange = std::max(0, horz);
    m_vertRange = std::max(0, vert);
    UpdateScrollBars();
    AlignContent();
}

void TGmScrollingWinControl::UpdateScrollBars()
{
    // Changing a policy lays the control out again, and the resulting viewport resize comes back
    // here; the flag stops that recursion.
    if (m_updatingBars)
        return;
    m_updatingBars = true;
    // Which bars show: a bar narrows the client for the other direction.
    const QSize full = maximumViewportSize();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool horz = false, vert = false;
    // Two passes are enough: the second rechecks each bar after the other may have appeared. With
    // a viewport of 240 x 300, a bar extent of 16 and ranges of 230 x 310: the first pass shows
    // only the vertical bar, and the second shows the horizontal one too, since 230 > 224.
    for (int pass = 0; pass < 2; ++pass) {
        horz = m_horzRange > full.width() - (vert ? extent : 0);
        vert = m_vertRange > full.height() - (horz ? extent : 0);
    }
    // Setting a policy lays the control out again even when it does not change.
    if (horz != HorzScrollBarVisible())
        setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (vert != VertScrollBarVisible())
        setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int clientWidth = full.width() - (vert ? extent : 0);
    const int clientHeight = full.height() - (horz ? extent : 0);
    // The position runs from 0 to range - client; a range that fits gives 0..0.
    horizontalScrollBar()->setRange(0, std::max(0, m_horzRange - clientWidth));
    horizontalScrollBar()->setPageStep(std::max(1, clientWidth));
    verticalScrollBar()->setRange(0, std::max(0, m_vertRange - clientHeight));
    verticalScrollBar()->setPageStep(std::max(1, clientHeight));
    m_updatingBars = false;
}

void TGmScrollingWinControl::SetContentWidget(QWidget* content)
{
    m_content = content;
    if (content) {
        content->setParent(viewport());
        AlignContent();
        content->show();
    }
}

void TGmScrollingWinControl::AlignContent()
{
    if (!m_content)
        return;
    const QSize client = ClientSize();
    // With a range of 500, a client of 240 and a position of 100, the content sits at x = -100 and
    // is 500 wide.
    m_content->setGeometry(-HorzPosition(), -VertPosition(), std::max(m_horzRange, client.width()),
                           std::max(m_vertRange, client.height()));
}

void TGmScrollingWinControl::scrollContentsBy(int, int)
{
    // The deltas are ignored, and the content is placed again from the current bar values.
    AlignContent();
}

bool TGmScrollingWinControl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // A new viewport size changes which bars are needed and how large the client is.
        UpdateScrollBars();
        AlignContent();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TGmScrollingWinControl::changeEvent(QEvent* event)
{
    // A style change can change the bar extent.
    if (event->type() == QEvent::StyleChange)
        UpdateScrollBars();
    QAbstractScrollArea::changeEvent(event);
}
