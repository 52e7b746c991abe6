/*
 * Draws onto a QPainter for a surface whose coordinates pass first through m_mapping and then
 * through a base transform taken from the painter at construction. Pens, brushes and pen mix modes
 * become Qt pens, brushes and composition modes; combining raster modes are used only on Qt's
 * raster engine and fall back to plain drawing elsewhere. While a path is open (BeginPath to
 * EndPath), figures are recorded in logical points rather than drawn; SelectClipPath or
 * IntersectClipPath then turns the closed path into device clip paths, which SaveState and
 * RestoreState stack alongside the base surface state. Bitmaps go through a downscale cache,
 * direct writes into an image device's pixels, or nearest-neighbour sampling, and text is drawn
 * with per-byte logical advances when these are given.
 */
#include "PainterSurface.h"

#include "BitmapImage.h"
#include "QtFontEngine.h"
#include "ScaledPictureCache.h"

#include "platform/core/Rounding.h"
#include "platform/graphics/Bitmap.h"
#include "platform/surface/RasterOp.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace plat {

namespace {

// A 32-bit RGB image of that size over memory kept between draws on this thread. Pictures are sampled into
// it at every paint; fresh memory of that size would cost more than the sampling (the system clears each
// new page). It grows to the largest part drawn, which is at most the device.
QImage ScratchImage(QSize size)
{
    // The returned image only borrows this memory: a later call on the same thread that grows the
    // buffer may move it, so each image must be drawn before the next call. The buffer never
    // shrinks.
    thread_local std::vector<uint32_t> buffer;
    // Counted in size_t so that a large part cannot overflow int, for example 40000 x 60000
    // pixels.
    const size_t pixels = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height());
    if (buffer.size() < pixels)
        buffer.resize(pixels);
    return QImage(reinterpret_cast<uchar*>(buffer.data()), size.width(), size.height(), size.width() * 4,
                  QImage::Format_RGB32);
}

QColor ToQColor(Color c)
{
    // Converted to plain RGB first, so that any colour form the surface accepts yields its three
    // components; the QColor gets full alpha.
    c = ColorToRGB(c);
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// Only the modes listed combine pixels; every other mode, Black, White and Nop included, maps to
// plain SourceOver, and the callers handle those through colour or by not drawing.
QPainter::CompositionMode MixComposition(PenMode mode)
{
    using C = QPainter::CompositionMode;
    switch (mode) {
    case PenMode::Not: return C::RasterOp_NotDestination;
    case PenMode::NotCopy: return C::RasterOp_NotSource;
    case PenMode::MergePenNot: return C::RasterOp_SourceOrNotDestination;
    case PenMode::MaskPenNot: return C::RasterOp_SourceAndNotDestination;
    case PenMode::MergeNotPen: return C::RasterOp_NotSourceOrDestination;
    case PenMode::MaskNotPen: return C::RasterOp_NotSourceAndDestination;
    case PenMode::Merge: return C::RasterOp_SourceOrDestination;
    case PenMode::NotMerge: return C::RasterOp_NotSourceAndNotDestination;
    case PenMode::Mask: return C::RasterOp_SourceAndDestination;
    case PenMode::NotMask: return C::RasterOp_NotSourceOrNotDestination;
    case PenMode::Xor: return C::RasterOp_SourceXorDestination;
    case PenMode::NotXor: return C::RasterOp_NotSourceXorDestination;
    default: return C::CompositionMode_SourceOver;
    }
}

// One character of UTF-8 text: its length in bytes (1 for a malformed byte) and the code point.
char32_t NextCodePoint(std::string_view s, size_t i, size_t& length)
{
    // Bytes are read as unsigned so that the range tests below hold where char is signed.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    length = 1;
    if (c < 0x80)
        return c;
    // A lead byte of C2 to DF opens two bytes, E0 to EF three and F0 to F4 four. Bytes below C2
    // (continuation bytes, C0, C1) open none and give U+FFFD of one byte, as does a sequence that
    // would run past the end.
    size_t n = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > s.size())
        return 0xFFFD;
    // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9, 0xC3 & 0x1F = 3 and (3 << 6) | 0x29 = 0xE9.
    char32_t cp = c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Rejects overlong forms, such as E0 80 80 decoding to 0, which is below 0x800, as well as
    // surrogates and values past 0x10FFFF. On rejection length stays 1, so decoding resumes at the
    // next byte.
    static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    length = n;
    return cp;
}

} // namespace

// Borrows a painter that the caller keeps alive and active for the surface's lifetime.
PainterSurface::PainterSurface(QPainter& painter, std::string className)
    : m_className(std::move(className)), m_painter(&painter)
{
    Init();
}

// Opens its own painter on the device; the destructor ends it.
PainterSurface::PainterSurface(QPaintDevice& device, std::string className)
    : m_className(std::move(className)), m_ownPainter(std::make_unique<QPainter>(&device)),
      m_painter(m_ownPainter.get())
{
    Init();
}

PainterSurface::~PainterSurface()
{
    // Checks isActive because a painter constructed on a device may have failed to begin.
    if (m_ownPainter && m_ownPainter->isActive())
        m_ownPainter->end();
}

void PainterSurface::Init()
{
    // The painter's transform and clip at this moment become the floor: MappingTransform composes
    // on m_base, and ApplyClip and RemoveClip return to m_baseClip.
    m_base = m_painter->transform();
    m_baseClipped = m_painter->hasClipping();
    if (m_baseClipped)
        m_baseClip = m_painter->clipPath();
    // Without antialiasing, lines, outlines and fills land on whole device pixels, which the pixel
    // arithmetic in Rectangle and DrawBits relies on.
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Printed pictures keep their pixels: a PDF device must not recompress them lossily.
    m_painter->setRenderHint(QPainter::LosslessImageRendering, true);
}

void PainterSurface::SetBaseTransform(const QTransform& base)
{
    // Painter and m_base change together, because VisibleArea and DeviceImageAt read m_base rather
    // than the painter.
    m_painter->setTransform(base);
    m_base = base;
}

QTransform PainterSurface::MappingTransform() const
{
    // Logical to final device coordinates: the mapping's scale and offset come first, then the
    // base. With scale 2 and offset 10, logical x 5 becomes 20 before the base applies.
    return QTransform(static_cast<qreal>(m_mapping.ScaleX()), 0, 0, static_cast<qreal>(m_mapping.ScaleY()),
                      static_cast<qreal>(m_mapping.OffsetX()), static_cast<qreal>(m_mapping.OffsetY()))
           * m_base;
}

bool PainterSurface::SupportsRasterOps() const
{
    // The PDF engine claims the feature but writes plain copies: only the raster engine combines pixels.
    const QPaintEngine* engine = m_painter->paintEngine();
    // The engine type is tested as well as the feature flag.
    return engine && engine->type() == QPaintEngine::Raster && engine->hasFeature(QPaintEngine::RasterOpModes);
}

int PainterSurface::BitsPerPixel() const
{
    const QPaintDevice* device = m_painter->device();
    // Depths above 24 report as 24; a painter without a device also reports 24.
    return device ? std::min(device->depth(), 24) : 24;
}

QPointF PainterSurface::DevicePoint(Point logical) const
{
    Point d = m_mapping.ToDevice(logical);
    return QPointF(d.X, d.Y);
}

QPen PainterSurface::DevicePen(int* deviceWidth) const
{
    const Pen& p = GetPen();
    if (deviceWidth)
        *deviceWidth = 0;
    // A clear or Nop pen gives NoPen, and deviceWidth stays 0 for callers that read it.
    if (p.GetStyle() == PenStyle::Clear || p.GetMode() == PenMode::Nop)
        return QPen(Qt::NoPen);
    QColor color = ToQColor(p.GetColor());
    if (p.GetMode() == PenMode::Black)
        color = Qt::black;
    else if (p.GetMode() == PenMode::White)
        color = Qt::white;

    const bool cosmetic = p.GetWidth() <= 0 || p.GetKind() == PenKind::Cosmetic;
    // A non-cosmetic width is scaled by the horizontal mapping scale and kept at least 1; a width
    // of 4 at scale 0.5 gives 2.
    int width = cosmetic ? 1 : std::max(1, PinToDevice(p.GetWidth() * std::abs(m_mapping.ScaleX())));
    const bool geometric = p.GetKind() == PenKind::GeometricSquareMiter;
    QPen pen(color);
    pen.setWidth(width);
    // A one-pixel pen is cosmetic, so the base transform cannot widen it.
    pen.setCosmetic(width == 1);
    Qt::PenStyle style = Qt::SolidLine;
    switch (p.GetStyle()) {
    case PenStyle::Dash: style = Qt::DashLine; break;
    case PenStyle::Dot: style = Qt::DotLine; break;
    case PenStyle::DashDot: style = Qt::DashDotLine; break;
    case PenStyle::DashDotDot: style = Qt::DashDotDotLine; break;
    default: break;
    }
    // Styles of a default pen only hold for one pixel; a geometric pen keeps them at any width.
    if (width > 1 && !geometric)
        style = Qt::SolidLine;
    pen.setStyle(style);
    if (geometric) {
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else if (width > 1) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    } else {
        pen.setCapStyle(Qt::FlatCap);
    }
    if (deviceWidth)
        *deviceWidth = width;
    return pen;
}

QBrush PainterSurface::DeviceBrush() const
{
    const Brush& b = GetBrush();
    // The pen's mode also governs fills: Nop hides them, and Black or White overrides the brush
    // colour below.
    if (b.GetStyle() == BrushStyle::Clear || GetPen().GetMode() == PenMode::Nop)
        return QBrush(Qt::NoBrush);
    QColor color = ToQColor(b.GetColor());
    if (GetPen().GetMode() == PenMode::Black)
        color = Qt::black;
    else if (GetPen().GetMode() == PenMode::White)
        color = Qt::white;
    Qt::BrushStyle style = Qt::SolidPattern;
    switch (b.GetStyle()) {
    case BrushStyle::Horizontal: style = Qt::HorPattern; break;
    case BrushStyle::Vertical: style = Qt::VerPattern; break;
    case BrushStyle::FDiagonal: style = Qt::FDiagPattern; break;
    case BrushStyle::BDiagonal: style = Qt::BDiagPattern; break;
    case BrushStyle::Cross: style = Qt::CrossPattern; break;
    case BrushStyle::DiagCross: style = Qt::DiagCrossPattern; break;
    default: break;
    }
    return QBrush(color, style);
}

bool PainterSurface::BeginMix()
{
    PenMode mode = GetPen().GetMode();
    // False tells the caller to draw nothing. EndMix must follow each true result, since it
    // restores SourceOver.
    if (mode == PenMode::Nop)
        return false;
    QPainter::CompositionMode c = MixComposition(mode);
    // Without raster ops the figure is drawn plainly in the pen's colour rather than combined.
    if (c != QPainter::CompositionMode_SourceOver && !SupportsRasterOps())
        c = QPainter::CompositionMode_SourceOver;
    m_painter->setCompositionMode(c);
    return true;
}

void PainterSurface::EndMix() { m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver); }

// --- paths and clipping ---------------------------------------------------------------------------------

bool PainterSurface::BeginPath()
{
    // Starting a path drops any figures of an unfinished one and any closed path not yet used as a
    // clip.
    m_pathOpen = true;
    m_pathClosed = false;
    m_path.clear();
    return true;
}

void PainterSurface::EndPath()
{
    // EndPath without an open path changes nothing.
    if (!m_pathOpen)
        return;
    m_pathOpen = false;
    m_pathClosed = true;
    m_closedPath = std::move(m_path);
    // The moved-from vector is cleared so that the next path starts empty.
    m_path.clear();
}

QPainterPath PainterSurface::ClosedPathOnDevice() const
{
    QPainterPath path;
    // Odd-even filling, as in Polygon. Points are mapped when the clip is selected, so the mapping
    // in force then applies, not the one at EndPath.
    path.setFillRule(Qt::OddEvenFill);
    for (const auto& figure : m_closedPath) {
        QPolygonF polygon;
        for (Point p : figure)
            polygon << DevicePoint(p);
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    return path;
}

void PainterSurface::ApplyClip()
{
    // With no clip paths, the painter returns to the base clip, or to no clipping.
    if (m_clip.empty()) {
        if (m_baseClipped)
            m_painter->setClipPath(m_baseClip);
        else
            m_painter->setClipping(false);
        return;
    }
    // The clip is rebuilt from scratch: base clip, then each path intersected in order. With a
    // base clip and two paths, it sets the base, then intersects path one, then path two.
    bool first = true;
    if (m_baseClipped) {
        m_painter->setClipPath(m_baseClip);
        first = false;
    }
    for (const QPainterPath& path : m_clip) {
        m_painter->setClipPath(path, first ? Qt::ReplaceClip : Qt::IntersectClip);
        first = false;
    }
}

void PainterSurface::SelectClipPath()
{
    // A closed path serves one clip call; a second call without a new path does nothing.
    if (!m_pathClosed)
        return;
    m_pathClosed = false;
    m_clip = {ClosedPathOnDevice()};
    ApplyClip();
}

void PainterSurface::IntersectClipPath()
{
    if (!m_pathClosed)
        return;
    m_pathClosed = false;
    m_clip.push_back(ClosedPathOnDevice());
    ApplyClip();
}

void PainterSurface::RemoveClip()
{
    m_clip.clear();
    ApplyClip();
}

void PainterSurface::SaveState()
{
    Surface::SaveState();
    // A copy of the clip list is stacked in step with the base surface state.
    m_savedClips.push_back(m_clip);
}

void PainterSurface::RestoreState()
{
    // An unmatched restore is ignored entirely, base state included, which keeps both stacks the
    // same depth.
    if (m_savedClips.empty())
        return;
    Surface::RestoreState();
    m_clip = std::move(m_savedClips.back());
    m_savedClips.pop_back();
    ApplyClip();
}

// --- figures --------------------------------------------------------------------------------------------

void PainterSurface::Polygon(std::span<const Point> points)
{
    if (m_pathOpen) {
        // While a path is open, figures are stored in logical points and nothing is drawn.
        m_path.emplace_back(points.begin(), points.end());
        return;
    }
    // Fewer than two points draw nothing.
    if (points.size() < 2 || !BeginMix())
        return;
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (Point p : points) {
        Point d = m_mapping.ToDevice(p);
        polygon << QPoint(d.X, d.Y);
    }
    m_painter->setPen(DevicePen());
    m_painter->setBrush(DeviceBrush());
    m_painter->drawPolygon(polygon, Qt::OddEvenFill);
    EndMix();
}

void PainterSurface::Rectangle(const Rect& r)
{
    if (m_pathOpen) {
        m_path.push_back({{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}});
        return;
    }
    Rect d = m_mapping.ToDevice(r);
    if (d.Width() <= 0 || d.Height() <= 0 || !BeginMix())
        return;
    QBrush brush = DeviceBrush();
    // The interior is filled across the whole device rectangle first, and the outline is drawn
    // over it, both in the composition mode set by BeginMix.
    if (brush.style() != Qt::NoBrush)
        m_painter->fillRect(QRect(d.Left, d.Top, d.Width(), d.Height()), brush);
    QPen pen = DevicePen();
    if (pen.style() != Qt::NoPen) {
        m_painter->setPen(pen);
        m_painter->setBrush(Qt::NoBrush);
        // A one-pixel outline of a w x h rectangle is drawn by Qt one pixel larger: this covers
        // left..right-1 and top..bottom-1.
        if (d.Width() == 1 || d.Height() == 1)
            m_painter->drawLine(d.Left, d.Top, d.Right - 1, d.Bottom - 1);
        else if (pen.style() == Qt::SolidLine && pen.isCosmetic() && SupportsRasterOps()) {
            // Four strips, each pixel once: Qt's own outline may leave out a corner when the rectangle
            // crosses the device's edge, so a sheet drawn in pieces would differ from one drawn whole.
            const QColor color = pen.color();
            m_painter->fillRect(QRect(d.Left, d.Top, d.Width(), 1), color);
            m_painter->fillRect(QRect(d.Left, d.Bottom - 1, d.Width(), 1), color);
            // The side strips skip the corner rows already filled: a 4 x 4 rectangle gets two rows
            // of 4 and two columns of 2.
            m_painter->fillRect(QRect(d.Left, d.Top + 1, 1, d.Height() - 2), color);
            m_painter->fillRect(QRect(d.Right - 1, d.Top + 1, 1, d.Height() - 2), color);
        } else
            m_painter->drawRect(QRect(d.Left, d.Top, d.Width() - 1, d.Height() - 1));
    }
    EndMix();
}

// Only moves the current position; nothing is recorded in an open path.
void PainterSurface::MoveTo(int x, int y) { m_position = {x, y}; }

void PainterSurface::LineTo(int x, int y)
{
    Point from = m_position;
    // The position advances even when nothing is drawn, so the next LineTo starts here.
    m_position = {x, y};
    if (m_pathOpen) {
        // In path mode a line is stored as a two-point figure.
        m_path.push_back({from, {x, y}});
        return;
    }
    Point a = m_mapping.ToDevice(from);
    Point b = m_mapping.ToDevice(Point{x, y});
    QPen pen = DevicePen();
    // A line shorter than one device pixel draws nothing.
    if (pen.style() == Qt::NoPen || a == b || !BeginMix())
        return;
    // With flat ends Qt leaves out the last pixel of a one-pixel line, as the device does.
    m_painter->setPen(pen);
    m_painter->drawLine(a.X, a.Y, b.X, b.Y);
    EndMix();
}

void PainterSurface::SetPixel(int x, int y, Color color)
{
    Point d = m_mapping.ToDevice(Point{x, y});
    // Ignores the pen's mode and draws in the painter's current composition mode, which EndMix
    // leaves at SourceOver.
    m_painter->fillRect(QRect(d.X, d.Y, 1, 1), ToQColor(color));
}

void PainterSurface::FillRect(const Rect& r)
{
    Rect d = m_mapping.ToDevice(r);
    if (d.Width() <= 0 || d.Height() <= 0 || GetBrush().GetStyle() == BrushStyle::Clear)
        return;
    // A fill ignores the pen's mix mode.
    Brush& b = GetBrush();
    // DeviceBrush supplies only the hatch style. When it reports no brush (a Nop pen), the fill is
    // solid.
    Qt::BrushStyle style = DeviceBrush().style();
    m_painter->fillRect(QRect(d.Left, d.Top, d.Width(), d.Height()),
                        QBrush(ToQColor(b.GetColor()), style == Qt::NoBrush ? Qt::SolidPattern : style));
}

// --- bitmaps --------------------------------------------------------------------------------------------

void PainterSurface::StretchBitmap(const Rect& dest, const Bitmap& bitmap, uint32_t rop)
{
    // The whole bitmap is the source.
    DrawBits(dest, QRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()), bitmap, rop);
}

void PainterSurface::StretchDIBits(const Rect& dest, const Rect& source, const Bitmap& bitmap, uint32_t rop)
{
    DrawBits(dest, QRect(source.Left, source.Top, source.Width(), source.Height()), bitmap, rop);
}

// DrawBits clips the source to the bitmap, maps the destination, handles the raster operations
// that ignore the source, tries the downscale cache, then samples or hands the picture to the
// device.
void PainterSurface::DrawBits(const Rect& dest, QRect source, const Bitmap& bitmap, uint32_t rop)
{
    if (bitmap.Empty() || source.width() <= 0 || source.height() <= 0)
        return;
    // The corners are mapped separately so that a negative extent, and with it a mirrored picture,
    // survives.
    Point a = m_mapping.ToDevice(Point{dest.Left, dest.Top});
    Point b = m_mapping.ToDevice(Point{dest.Right, dest.Bottom});
    if (a.X == b.X || a.Y == b.Y)
        return;

    // Only the part of the source inside the bitmap is drawn, into the matching part of the destination.
    QRect inside = source.intersected(QRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
    if (inside.isEmpty())
        return;
    // Device pixels per source pixel, with sign. With source x -10 to 90 in a 100-wide bitmap and
    // a.X 0, b.X 200: sx is 2, inside is 0 to 90, x0 = 20 and x1 = 200.
    const long double sx = static_cast<long double>(b.X - a.X) / source.width();
    const long double sy = static_cast<long double>(b.Y - a.Y) / source.height();
    int x0 = a.X + PinToDevice((inside.left() - source.left()) * sx);
    int x1 = a.X + PinToDevice((inside.left() + inside.width() - source.left()) * sx);
    int y0 = a.Y + PinToDevice((inside.top() - source.top()) * sy);
    int y1 = a.Y + PinToDevice((inside.top() + inside.height() - source.top()) * sy);
    // A negative extent means mirroring; target itself is normalised to a positive size.
    const bool mirrorX = x1 < x0, mirrorY = y1 < y0;
    QRect target(QPoint(std::min(x0, x1), std::min(y0, y1)), QSize(std::abs(x1 - x0), std::abs(y1 - y0)));
    if (target.isEmpty())
        return;

    // Unknown raster operations draw as plain copies.
    if (!IsStandardRasterOp(rop))
        rop = SRCCOPY;
    const QColor patternColor = ToQColor(GetBrush().GetColor());
    using C = QPainter::CompositionMode;
    auto fill = [&](const QColor& color, C mode) {
        m_painter->setCompositionMode(mode);
        m_painter->fillRect(target, color);
        m_painter->setCompositionMode(C::CompositionMode_SourceOver);
    };
    const bool rasterOps = SupportsRasterOps();
    // These operations depend only on the destination or the pattern, so the whole target is
    // filled. DSTINVERT and PATINVERT are done here only with raster ops.
    switch (rop) {
    case BLACKNESS: fill(Qt::black, C::CompositionMode_SourceOver); return;
    case WHITENESS: fill(Qt::white, C::CompositionMode_SourceOver); return;
    case PATCOPY: fill(patternColor, C::CompositionMode_SourceOver); return;
    case DSTINVERT:
        if (rasterOps) {
            fill(Qt::black, C::RasterOp_NotDestination);
            return;
        }
        break;
    case PATINVERT:
        if (rasterOps) {
            fill(patternColor, C::RasterOp_SourceXorDestination);
            return;
        }
        break;
    default:
        break;
    }

    // True means the cached shrunk picture was drawn, or nothing was visible.
    if (DrawScaledDown(target, inside, bitmap, rop, mirrorX, mirrorY))
        return;

    // On pixel devices only the visible part of the target is sampled from the bitmap; other devices
    // (PDF, printers) get the picture at its own resolution and scale it themselves.
    QImage image;
    QRect part = target;
    if (rasterOps) {
        // VisibleArea is in the same coordinates as target, so part is the piece that can show.
        part = target.intersected(VisibleArea());
        if (part.isEmpty())
            return;
        if (rop == SRCCOPY) {
            QImage direct = DeviceImageAt(part);
            if (!direct.isNull()) {
                // A plain copy onto an image: the samples go straight into its pixels.
                SampleNearestInto(bitmap, inside, target.size(), part.translated(-target.topLeft()), direct, mirrorX,
                                  mirrorY);
                return;
            }
        }
        // The scratch image is drawn below, before any other ScratchImage call on this thread.
        image = ScratchImage(part.size());
        SampleNearestInto(bitmap, inside, target.size(), part.translated(-target.topLeft()), image, mirrorX, mirrorY);
    } else {
        // Other devices get the bitmap at its own resolution, cropped to inside and mirrored, and
        // are left to scale it into target.
        image = BitmapToImage(bitmap);
        if (inside != image.rect())
            image = image.copy(inside);
        if (mirrorX || mirrorY)
            image = image.mirrored(mirrorX, mirrorY);
    }

    C mode = C::CompositionMode_SourceOver;
    // Forces alpha to 0xFF, because inverting a pixel would also clear its alpha and make it
    // transparent under SourceOver.
    auto perPixel = [&](auto op) {
        if (image.format() != QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_RGB32);
        const QRgb p = patternColor.rgb();
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = op(row[x], p) | 0xFF000000u;
        }
    };
    switch (rop) {
    // These do not read the destination: the source is prepared and copied.
    case NOTSRCCOPY: perPixel([](QRgb s, QRgb) { return ~s; }); break;
    case MERGECOPY: perPixel([](QRgb s, QRgb p) { return s & p; }); break;
    // These combine with the destination.
    case SRCAND: mode = C::RasterOp_SourceAndDestination; break;
    case SRCPAINT: mode = C::RasterOp_SourceOrDestination; break;
    case SRCINVERT: mode = C::RasterOp_SourceXorDestination; break;
    case SRCERASE: mode = C::RasterOp_SourceAndNotDestination; break;
    case NOTSRCERASE: mode = C::RasterOp_NotSourceAndNotDestination; break;
    case MERGEPAINT: mode = C::RasterOp_NotSourceOrDestination; break;
    case PATPAINT:
        if (rasterOps) {
            // PATPAINT is pattern | ~source | destination: the source becomes p | ~s, and the OR
            // with the destination follows.
            perPixel([](QRgb s, QRgb p) { return p | ~s; });
            mode = C::RasterOp_SourceOrDestination;
        }
        break;
    default: break;
    }
    // Without raster ops, every combining operation draws as a plain copy.
    if (!rasterOps)
        mode = C::CompositionMode_SourceOver;
    m_painter->setCompositionMode(mode);
    // On the raster engine the image is exactly part's size and goes at part's corner; otherwise
    // it is stretched over the whole target.
    if (rasterOps)
        m_painter->drawImage(part.topLeft(), image);
    else
        m_painter->drawImage(QRectF(target), image, QRectF(image.rect()));
    m_painter->setCompositionMode(C::CompositionMode_SourceOver);
}

bool PainterSurface::DrawScaledDown(const QRect& target, const QRect& inside, const Bitmap& bitmap, uint32_t rop,
                                    bool mirrorX, bool mirrorY)
{
    // Only plain copies on the raster engine that shrink in at least one direction and grow in
    // neither: inside 400 x 300 to target 200 x 150 qualifies, while equal sizes return false and
    // sampling takes over.
    if (!m_scaledPictures || rop != SRCCOPY || !SupportsRasterOps() || target.width() > inside.width() ||
        target.height() > inside.height() || target.size() == inside.size())
        return false;
    const QRect part = target.intersected(VisibleArea());
    if (part.isEmpty())
        return true;
    // The cache returns the picture at the full target size; null sends the caller back to
    // sampling.
    const QImage& scaled = m_scaledPictures->Get(bitmap, inside, target.size(), mirrorX, mirrorY);
    if (scaled.isNull())
        return false;
    const QRect from = part.translated(-target.topLeft());
    QImage direct = DeviceImageAt(part);
    if (!direct.isNull()) {
        // Both images are 32 bits a pixel, so a row is copied as bytes from the scaled picture,
        // starting at from's offset.
        const size_t bytes = static_cast<size_t>(part.width()) * 4;
        for (int y = 0; y < part.height(); ++y)
            std::memcpy(direct.scanLine(y), scaled.constScanLine(from.top() + y) + from.left() * 4, bytes);
        return true;
    }
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->drawImage(part.topLeft(), scaled, from);
    return true;
}

QImage PainterSurface::DeviceImageAt(const QRect& part) const
{
    QPaintDevice* device = m_painter->device();
    // Gives an image over the device's own pixels for part, but only when the device is a 32-bit
    // image and the base is a whole-pixel translation; a null image makes the caller draw through
    // the painter.
    if (!device || device->devType() != QInternal::Image || m_base.type() > QTransform::TxTranslate)
        return QImage();
    auto* target = static_cast<QImage*>(device);
    const QImage::Format format = target->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return QImage();
    const QPoint shift(qRound(m_base.dx()), qRound(m_base.dy()));
    // A fractional base offset rejects direct writing: dx 10.5 rounds to 11, which differs from
    // 10.5.
    if (QPointF(shift) != QPointF(m_base.dx(), m_base.dy()))
        return QImage();
    // Only a clip that is one rectangle (which VisibleArea has already cut part to) lets every pixel of
    // part be written.
    if (m_painter->hasClipping() && m_painter->clipRegion().rectCount() != 1)
        return QImage();
    const QRect at = part.translated(shift);
    if (!target->rect().contains(at))
        return QImage();
    // Offsets the start address by part's top row times the device's row stride plus 4 bytes per
    // column; the view keeps the device's stride.
    uchar* bits = target->bits() + static_cast<qsizetype>(at.top()) * target->bytesPerLine() + at.left() * 4;
    return QImage(bits, at.width(), at.height(), target->bytesPerLine(), QImage::Format_RGB32);
}

QRect PainterSurface::VisibleArea() const
{
    const QPaintDevice* device = m_painter->device();
    // Without a device or an invertible base, the area is bounded only by MaxDeviceCoordinate.
    QRect area(-MaxDeviceCoordinate, -MaxDeviceCoordinate, 2 * MaxDeviceCoordinate, 2 * MaxDeviceCoordinate);
    if (device && m_base.isInvertible())
        area = m_base.inverted().mapRect(QRect(0, 0, device->width(), device->height()));
    if (m_painter->hasClipping())
        area &= m_painter->clipBoundingRect().toAlignedRect();
    return area;
}

// --- text -----------------------------------------------------------------------------------------------

void PainterSurface::TextOut(int x, int y, const Rect* clip, std::string_view text, std::span<const int> advances)
{
    if (text.empty())
        return;
    const Font& font = GetFont();
    // The absolute pixel height is taken, and the device size follows the vertical scale, at least
    // one pixel.
    const int logicalPixels = std::abs(font.GetPixelHeight());
    const int devicePixels = std::max(1, PinToDevice(logicalPixels * std::abs(m_mapping.ScaleY())));
    const QFont deviceFont = ToQFont(font, devicePixels);
    const QFontMetrics deviceMetrics(deviceFont);

    // save and restore confine the clip, font, pen and composition mode set here to this call.
    m_painter->save();
    if (clip) {
        Rect c = m_mapping.ToDevice(*clip);
        m_painter->setClipRect(QRect(c.Left, c.Top, c.Width(), c.Height()), Qt::IntersectClip);
    }
    m_painter->setFont(deviceFont);
    m_painter->setPen(ToQColor(font.GetColor()));
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);

    Point origin = m_mapping.ToDevice(Point{x, y});
    // y is the top of the text cell, so the baseline sits one ascent below it.
    const int baseline = origin.Y + deviceMetrics.ascent();
    if (advances.empty()) {
        m_painter->drawText(QPoint(origin.X, baseline),
                            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    } else {
        // Each character at its own place: the advances are logical units, one per byte.
        const QFontMetrics logicalMetrics(ToQFont(font, logicalPixels));
        // The pen position is kept in logical units and mapped per character, so rounding does not
        // build up along the line.
        long double pen = x;
        for (size_t i = 0; i < text.size();) {
            size_t length;
            char32_t cp = NextCodePoint(text, i, length);
            QString ch = QString::fromUcs4(&cp, 1);
            m_painter->drawText(QPointF(PinToDevice(m_mapping.DeviceX(pen)), baseline), ch);
            long double advance = 0;
            bool given = false;
            // The advances of a character's bytes are summed: a two-byte character with advances 7
            // and 0 moves 7. Bytes past the end of advances fall back to the font's own advance.
            for (size_t k = i; k < i + length; ++k)
                if (k < advances.size()) {
                    advance += advances[k];
                    given = true;
                }
            pen += given ? advance : logicalMetrics.horizontalAdvance(ch);
            i += length;
        }
    }
    m_painter->restore();
}

TextMetric PainterSurface::GetTextMetrics()
{
    // Measured at the logical pixel height, so the metrics are in logical units, matching
    // TextExtent and the advances TextOut takes.
    QFontMetrics fm(ToQFont(GetFont(), std::abs(GetFont().GetPixelHeight())));
    TextMetric m;
    m.Ascent = fm.ascent();
    m.Descent = fm.descent();
    // Height is ascent plus descent, without leading.
    m.Height = m.Ascent + m.Descent;
    m.AveCharWidth = fm.averageCharWidth();
    return m;
}

Size PainterSurface::TextExtent(std::string_view text)
{
    QFontMetrics fm(ToQFont(GetFont(), std::abs(GetFont().GetPixelHeight())));
    // The width is the advance of the whole string; the height is ascent plus descent, as in
    // GetTextMetrics.
    return {fm.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))),
            fm.ascent() + fm.descent()};
}

} // namespace plat
