/*
 * Draws a printer sheet into a PDF through Qt and records it at the same time. The overridden
 * calls run on the painter at once and are also stored as SheetSteps, through Do or through
 * DoDrawing, which also stores the pen, brush, font and copy mode in force, so the sheet can be
 * played again on another PainterSurface. Plain bitmap copies go to PdfPictures, which encodes
 * them, while the painter draws only a one-pixel-high white placeholder over the device rectangle
 * the bitmap would cover. Their stored step draws the decoded picture instead. Other copies are
 * drawn by the writer and stored with a shared copy of the bitmap. Steps are stored only while
 * m_steps is set, and pictures are diverted only while m_pictures is set.
 */
#include "PdfSheetSurface_p.h"

#include "platform/graphics/Bitmap.h"
#include "platform/surface/Mapping.h"
#include "platform/surface/RasterOp.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace plat {

PdfSheetSurface::PdfSheetSurface(QPainter& painter, PdfPictures* pictures, std::vector<SheetStep>* steps)
    : PainterSurface(painter, "TPrinterCanvas"), m_pictures(pictures), m_steps(steps)
{
}

void PdfSheetSurface::Keep(SheetStep step)
{
    if (m_steps)
        m_steps->push_back(std::move(step));
}

void PdfSheetSurface::KeepDrawing(SheetStep step)
{
    if (!m_steps)
        return;
    // The style is read when the call is made and set on the playing surface before the step. A
    // step played elsewhere therefore draws with the pen, brush, font and copy mode this call saw,
    // not with whatever that surface holds.
    m_steps->push_back([style = Style{GetPen(), GetBrush(), GetFont(), GetCopyMode()}, step](PainterSurface& s) {
        s.GetPen() = style.PenUsed;
        s.GetBrush() = style.BrushUsed;
        s.GetFont() = style.FontUsed;
        s.SetCopyMode(style.CopyMode);
        step(s);
    });
}

// Each call is a step run here at once and kept; the painter surface's own drawing is called by name so
// that a step played again on another sheet surface draws there without being kept again.
void PdfSheetSurface::Do(SheetStep step)
{
    Keep(step);
    step(*this);
}

void PdfSheetSurface::DoDrawing(SheetStep step)
{
    KeepDrawing(step);
    step(*this);
}

void PdfSheetSurface::SetMapMode(MapMode mode)
{
    // Mapping calls read no style, so they are kept as they are. They must be kept all the same,
    // since later drawing steps give their coordinates in this mapping.
    Do([=](PainterSurface& s) { s.PainterSurface::SetMapMode(mode); });
}

void PdfSheetSurface::SetWindowExt(int cx, int cy)
{
    Do([=](PainterSurface& s) { s.PainterSurface::SetWindowExt(cx, cy); });
}

void PdfSheetSurface::SetWindowOrg(int x, int y)
{
    Do([=](PainterSurface& s) { s.PainterSurface::SetWindowOrg(x, y); });
}

void PdfSheetSurface::SetViewportExt(int cx, int cy)
{
    Do([=](PainterSurface& s) { s.PainterSurface::SetViewportExt(cx, cy); });
}

void PdfSheetSurface::SetViewportOrg(int x, int y)
{
    Do([=](PainterSurface& s) { s.PainterSurface::SetViewportOrg(x, y); });
}

void PdfSheetSurface::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    Do([=](PainterSurface& s) { s.PainterSurface::ScaleViewportExt(xNum, xDenom, yNum, yDenom); });
}

bool PdfSheetSurface::BeginPath()
{
    // This call is kept by hand rather than through Do, because Do has no way to answer the
    // painter surface's result.
    Keep([](PainterSurface& s) { s.PainterSurface::BeginPath(); });
    return PainterSurface::BeginPath();
}

void PdfSheetSurface::EndPath() { Do([](PainterSurface& s) { s.PainterSurface::EndPath(); }); }
void PdfSheetSurface::SelectClipPath() { Do([](PainterSurface& s) { s.PainterSurface::SelectClipPath(); }); }
void PdfSheetSurface::IntersectClipPath()
{
    Do([](PainterSurface& s) { s.PainterSurface::IntersectClipPath(); });
}

void PdfSheetSurface::RemoveClip() { Do([](PainterSurface& s) { s.PainterSurface::RemoveClip(); }); }
// Saved with the pen, brush and font in force.
void PdfSheetSurface::SaveState() { DoDrawing([](PainterSurface& s) { s.PainterSurface::SaveState(); }); }
void PdfSheetSurface::RestoreState() { Do([](PainterSurface& s) { s.PainterSurface::RestoreState(); }); }

void PdfSheetSurface::Polygon(std::span<const Point> points)
{
    // The span points into the caller's memory and the step outlives this call, so the points are
    // copied into the step. TextOut copies its text, advances and clip the same way.
    DoDrawing([points = std::vector<Point>(points.begin(), points.end())](PainterSurface& s) {
        s.PainterSurface::Polygon(points);
    });
}

void PdfSheetSurface::Rectangle(const Rect& r)
{
    DoDrawing([=](PainterSurface& s) { s.PainterSurface::Rectangle(r); });
}

// Moving the current position reads no style; the LineTo that follows is the call kept with its
// style.
void PdfSheetSurface::MoveTo(int x, int y) { Do([=](PainterSurface& s) { s.PainterSurface::MoveTo(x, y); }); }
void PdfSheetSurface::LineTo(int x, int y)
{
    DoDrawing([=](PainterSurface& s) { s.PainterSurface::LineTo(x, y); });
}

// The pixel's colour comes with the call, so it is kept without the style.
void PdfSheetSurface::SetPixel(int x, int y, Color color)
{
    Do([=](PainterSurface& s) { s.PainterSurface::SetPixel(x, y, color); });
}
void PdfSheetSurface::FillRect(const Rect& r)
{
    DoDrawing([=](PainterSurface& s) { s.PainterSurface::FillRect(r); });
}

void PdfSheetSurface::Refresh() { Do([](PainterSurface& s) { s.PainterSurface::Refresh(); }); }

void PdfSheetSurface::TextOut(int x, int y, const Rect* clip, std::string_view text, std::span<const int> advances)
{
    DoDrawing([x, y, clip = clip ? std::optional<Rect>(*clip) : std::nullopt, text = std::string(text),
               advances = std::vector<int>(advances.begin(), advances.end())](PainterSurface& s) {
        s.PainterSurface::TextOut(x, y, clip ? &*clip : nullptr, text, advances);
    });
}

void PdfSheetSurface::StretchBitmap(const Rect& dest, const Bitmap& bitmap, uint32_t rop)
{
    StretchDIBits(dest, Rect{0, 0, bitmap.GetWidth(), bitmap.GetHeight()}, bitmap, rop);
}

void PdfSheetSurface::StretchDIBits(const Rect& dest, const Rect& source, const Bitmap& bitmap, uint32_t rop)
{
    // A raster operation outside the standard set is treated as a plain copy, both for the choice
    // below and for the writer.
    if (!IsStandardRasterOp(rop))
        rop = SRCCOPY;
    // Only plain copies of a non-empty bitmap from a non-empty source become pictures. Every other
    // copy, and every copy on a surface without pictures, is drawn by the writer.
    if (m_pictures && rop == SRCCOPY && !bitmap.Empty() && source.Width() > 0 && source.Height() > 0) {
        DrawPlaceholder(dest, source, bitmap);
        return;
    }
    // Drawn by the writer itself; should the sheet be drawn again, it needs the bitmap as it is now.
    if (m_steps) {
        // One shared copy of the pixels serves the step however often the step is copied or
        // played.
        auto copy = std::make_shared<const Bitmap>(bitmap);
        KeepDrawing([dest, source, copy, rop](PainterSurface& s) { s.PainterSurface::StretchDIBits(dest, source, *copy, rop); });
    }
    PainterSurface::StretchDIBits(dest, source, bitmap, rop);
}

void PdfSheetSurface::DrawPlaceholder(const Rect& dest, const Rect& source, const Bitmap& bitmap)
{
    // The same placement as the painter surface gives a bitmap: the part of the source inside the bitmap,
    // into the matching part of the destination.
    const Mapping& mapping = GetMapping();
    Point a = mapping.ToDevice(Point{dest.Left, dest.Top});
    Point b = mapping.ToDevice(Point{dest.Right, dest.Bottom});
    // A destination that maps to no width or no height on the device draws nothing and adds no
    // picture.
    if (a.X == b.X || a.Y == b.Y)
        return;
    // Example: source {-10, 0, 10, 20} on a 15 by 10 bitmap gives inside {0, 0, 10, 10}.
    Rect inside{std::max(source.Left, 0), std::max(source.Top, 0), std::min(source.Right, bitmap.GetWidth()),
                std::min(source.Bottom, bitmap.GetHeight())};
    if (inside.Width() <= 0 || inside.Height() <= 0)
        return;
    // These are device pixels per source pixel, signed: they are negative when the destination
    // runs right to left or bottom to top.
    const long double sx = static_cast<long double>(b.X - a.X) / source.Width();
    const long double sy = static_cast<long double>(b.Y - a.Y) / source.Height();
    // Continuing the example with a at (100, 200) and b at (300, 400), sx and sy are 200 / 20 =
    // 10. Then x0 = 100 + 10 * 10 = 200, x1 = 100 + 20 * 10 = 300, y0 = 200 and y1 = 200 + 10 * 10
    // = 300: a 100 by 100 target holding the bitmap's 10 by 10 part.
    int x0 = a.X + PinToDevice((inside.Left - source.Left) * sx);
    int x1 = a.X + PinToDevice((inside.Right - source.Left) * sx);
    int y0 = a.Y + PinToDevice((inside.Top - source.Top) * sy);
    int y1 = a.Y + PinToDevice((inside.Bottom - source.Top) * sy);
    if (x1 < x0 || y1 < y0) {
        // Mirrored: rare, the writer encodes it.
        PdfPictures* pictures = std::exchange(m_pictures, nullptr);
        StretchDIBits(dest, source, bitmap, SRCCOPY);
        m_pictures = pictures;
        return;
    }
    QRect target(QPoint(x0, y0), QSize(x1 - x0, y1 - y0));
    // This check comes before Add, so a target that rounds to nothing takes no picture index.
    if (target.isEmpty())
        return;

    // The index fixes both the placeholder's width below and the picture a played step decodes.
    const int index = m_pictures->Add(bitmap, inside);
    // Drawn again, the picture comes back from its encoded form: the part inside, its source moved with it.
    const Rect shifted{source.Left - inside.Left, source.Top - inside.Top, source.Right - inside.Left,
                       source.Bottom - inside.Top};
    // The step holds the PdfPictures pointer and decodes at play time, so it draws from the
    // pictures as they stand then. For example, source {5, 5, 25, 25} with inside {5, 5, 15, 15}
    // gives shifted {0, 0, 20, 20} for the decoded 10 by 10 picture.
    KeepDrawing([pictures = m_pictures, index, dest, shifted](PainterSurface& s) {
        s.PainterSurface::StretchDIBits(dest, shifted, pictures->Decode(index), SRCCOPY);
    });

    // This is a white image one pixel high whose width names the picture: placeholder 2 is 30013
    // pixels wide, stretched over the whole target.
    QImage placeholder(PdfPictures::PlaceholderWidth(index), 1, QImage::Format_RGB32);
    placeholder.fill(Qt::white);
    QPainter& painter = Painter();
    // The placeholder is opaque and drawn with plain source-over, so it lands as itself whatever
    // composition mode the painter was left in.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(target), placeholder, QRectF(placeholder.rect()));
}

} // namespace plat
