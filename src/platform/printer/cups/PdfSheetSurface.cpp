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
    m_steps->push_back([style = Style{GetPen(), GetBrush(), GetFont(), GetCopyMode()}, step](PdfSheetSurface& s) {
        s.GetPen() = style.PenUsed;
        s.GetBrush() = style.BrushUsed;
        s.GetFont() = style.FontUsed;
        s.SetCopyMode(style.CopyMode);
        step(s);
    });
}

void PdfSheetSurface::SetMapMode(MapMode mode)
{
    Keep([mode](PdfSheetSurface& s) { s.SetMapMode(mode); });
    PainterSurface::SetMapMode(mode);
}

void PdfSheetSurface::SetWindowExt(int cx, int cy)
{
    Keep([cx, cy](PdfSheetSurface& s) { s.SetWindowExt(cx, cy); });
    PainterSurface::SetWindowExt(cx, cy);
}

void PdfSheetSurface::SetWindowOrg(int x, int y)
{
    Keep([x, y](PdfSheetSurface& s) { s.SetWindowOrg(x, y); });
    PainterSurface::SetWindowOrg(x, y);
}

void PdfSheetSurface::SetViewportExt(int cx, int cy)
{
    Keep([cx, cy](PdfSheetSurface& s) { s.SetViewportExt(cx, cy); });
    PainterSurface::SetViewportExt(cx, cy);
}

void PdfSheetSurface::SetViewportOrg(int x, int y)
{
    Keep([x, y](PdfSheetSurface& s) { s.SetViewportOrg(x, y); });
    PainterSurface::SetViewportOrg(x, y);
}

void PdfSheetSurface::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    Keep([=](PdfSheetSurface& s) { s.ScaleViewportExt(xNum, xDenom, yNum, yDenom); });
    PainterSurface::ScaleViewportExt(xNum, xDenom, yNum, yDenom);
}

bool PdfSheetSurface::BeginPath()
{
    Keep([](PdfSheetSurface& s) { s.BeginPath(); });
    return PainterSurface::BeginPath();
}

void PdfSheetSurface::EndPath()
{
    Keep([](PdfSheetSurface& s) { s.EndPath(); });
    PainterSurface::EndPath();
}

void PdfSheetSurface::SelectClipPath()
{
    Keep([](PdfSheetSurface& s) { s.SelectClipPath(); });
    PainterSurface::SelectClipPath();
}

void PdfSheetSurface::IntersectClipPath()
{
    Keep([](PdfSheetSurface& s) { s.IntersectClipPath(); });
    PainterSurface::IntersectClipPath();
}

void PdfSheetSurface::RemoveClip()
{
    Keep([](PdfSheetSurface& s) { s.RemoveClip(); });
    PainterSurface::RemoveClip();
}

void PdfSheetSurface::SaveState()
{
    KeepDrawing([](PdfSheetSurface& s) { s.SaveState(); });
    PainterSurface::SaveState();
}

void PdfSheetSurface::RestoreState()
{
    Keep([](PdfSheetSurface& s) { s.RestoreState(); });
    PainterSurface::RestoreState();
}

void PdfSheetSurface::Polygon(std::span<const Point> points)
{
    KeepDrawing([points = std::vector<Point>(points.begin(), points.end())](PdfSheetSurface& s) { s.Polygon(points); });
    PainterSurface::Polygon(points);
}

void PdfSheetSurface::Rectangle(const Rect& r)
{
    KeepDrawing([r](PdfSheetSurface& s) { s.Rectangle(r); });
    PainterSurface::Rectangle(r);
}

void PdfSheetSurface::MoveTo(int x, int y)
{
    Keep([x, y](PdfSheetSurface& s) { s.MoveTo(x, y); });
    PainterSurface::MoveTo(x, y);
}

void PdfSheetSurface::LineTo(int x, int y)
{
    KeepDrawing([x, y](PdfSheetSurface& s) { s.LineTo(x, y); });
    PainterSurface::LineTo(x, y);
}

void PdfSheetSurface::SetPixel(int x, int y, Color color)
{
    Keep([x, y, color](PdfSheetSurface& s) { s.SetPixel(x, y, color); });
    PainterSurface::SetPixel(x, y, color);
}

void PdfSheetSurface::FillRect(const Rect& r)
{
    KeepDrawing([r](PdfSheetSurface& s) { s.FillRect(r); });
    PainterSurface::FillRect(r);
}

void PdfSheetSurface::TextOut(int x, int y, const Rect* clip, std::string_view text, std::span<const int> advances)
{
    KeepDrawing([x, y, clip = clip ? std::optional<Rect>(*clip) : std::nullopt, text = std::string(text),
                 advances = std::vector<int>(advances.begin(), advances.end())](PdfSheetSurface& s) {
        s.TextOut(x, y, clip ? &*clip : nullptr, text, advances);
    });
    PainterSurface::TextOut(x, y, clip, text, advances);
}

void PdfSheetSurface::Refresh()
{
    Keep([](PdfSheetSurface& s) { s.Refresh(); });
    PainterSurface::Refresh();
}

void PdfSheetSurface::StretchBitmap(const Rect& dest, const Bitmap& bitmap, uint32_t rop)
{
    StretchDIBits(dest, Rect{0, 0, bitmap.GetWidth(), bitmap.GetHeight()}, bitmap, rop);
}

void PdfSheetSurface::StretchDIBits(const Rect& dest, const Rect& source, const Bitmap& bitmap, uint32_t rop)
{
    if (!IsStandardRasterOp(rop))
        rop = SRCCOPY;
    if (m_pictures && rop == SRCCOPY && !bitmap.Empty() && source.Width() > 0 && source.Height() > 0) {
        DrawPlaceholder(dest, source, bitmap);
        return;
    }
    // Drawn by the writer itself; should the sheet be drawn again, it needs the bitmap as it is now.
    if (m_steps) {
        auto copy = std::make_shared<const Bitmap>(bitmap);
        KeepDrawing([dest, source, copy, rop](PdfSheetSurface& s) { s.StretchDIBits(dest, source, *copy, rop); });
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
    if (a.X == b.X || a.Y == b.Y)
        return;
    Rect inside{std::max(source.Left, 0), std::max(source.Top, 0), std::min(source.Right, bitmap.GetWidth()),
                std::min(source.Bottom, bitmap.GetHeight())};
    if (inside.Width() <= 0 || inside.Height() <= 0)
        return;
    const long double sx = static_cast<long double>(b.X - a.X) / source.Width();
    const long double sy = static_cast<long double>(b.Y - a.Y) / source.Height();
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
    if (target.isEmpty())
        return;

    const int index = m_pictures->Add(bitmap, inside);
    // Drawn again, the picture comes back from its encoded form: the part inside, its source moved with it.
    const Rect shifted{source.Left - inside.Left, source.Top - inside.Top, source.Right - inside.Left,
                       source.Bottom - inside.Top};
    KeepDrawing([pictures = m_pictures, index, dest, shifted](PdfSheetSurface& s) {
        s.StretchDIBits(dest, shifted, pictures->Decode(index), SRCCOPY);
    });

    QImage placeholder(PdfPictures::PlaceholderWidth(index), 1, QImage::Format_RGB32);
    placeholder.fill(Qt::white);
    QPainter& painter = Painter();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(target), placeholder, QRectF(placeholder.rect()));
}

} // namespace plat
