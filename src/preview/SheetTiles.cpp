#include "SheetTiles_p.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace {
// Pieces kept at least, and per piece of the last paint: enough to scroll back and forth without drawing
// again, bounded by the size of the view whatever the zoom (a piece is a quarter of a MiB).
constexpr int MinKept = 16;
constexpr int KeptPerPainted = 3;
// Room around each piece, so that no line of the sheet meets the image's edge (Qt may leave out a line's
// last pixel there); even, as the pieces' side.
constexpr int Margin = 2;

// Plain stores: Qt's own fill hands large areas to worker threads, which costs more than it saves here.
void FillWhite(QImage& image, const QRect& area)
{
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y)) + r.left();
        std::fill(row, row + r.width(), 0xFFFFFFFFu);
    }
}
} // namespace

void SheetTiles::Clear()
{
    // As many as the last paint drew: enough for the next one to draw into.
    for (auto& [key, tile] : m_tiles)
        if (static_cast<int>(m_spare.size()) < std::max(MinKept, m_lastPainted))
            m_spare.push_back(std::move(tile.Image));
    m_tiles.clear();
}

void SheetTiles::Paint(QPainter& painter, QPoint corner, QSize sheetSize, const QRect& area, const Render& render)
{
    if (sheetSize != m_sheetSize) {
        Clear();
        m_sheetSize = sheetSize;
    }
    const QRect wanted = area & QRect(QPoint(0, 0), sheetSize);
    if (wanted.isEmpty())
        return;
    const int t = TileSize;
    const int i0 = wanted.left() / t, i1 = wanted.right() / t;
    const int j0 = wanted.top() / t, j1 = wanted.bottom() / t;
    ++m_clock;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const QRect piece(i * t, j * t, std::min(t, sheetSize.width() - i * t), std::min(t, sheetSize.height() - j * t));
            const QRect part = piece & wanted;
            const QPoint toImage = QPoint(Margin, Margin) - piece.topLeft();
            Tile& tile = m_tiles[{i, j}];
            if (tile.Image.isNull()) {
                // Every image has the size of a whole piece and its margin, so that any spare one serves.
                if (m_spare.empty()) {
                    tile.Image = QImage(t + 2 * Margin, t + 2 * Margin, QImage::Format_RGB32);
                } else {
                    tile.Image = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            const QRegion missing = QRegion(part).subtracted(tile.Drawn);
            if (!missing.isEmpty()) {
                const QRect draw = missing.boundingRect();
                FillWhite(tile.Image, draw.translated(toImage));
                QPainter p(&tile.Image);
                p.translate(toImage);
                p.setClipRect(draw);
                render(p);
                tile.Drawn += draw;
            }
            tile.LastUsed = m_clock;
            painter.drawImage(corner + part.topLeft(), tile.Image, part.translated(toImage));
        }
    m_lastPainted = (i1 - i0 + 1) * (j1 - j0 + 1);
    Evict(std::max(MinKept, KeptPerPainted * m_lastPainted));
}

void SheetTiles::Evict(int keep)
{
    if (static_cast<int>(m_tiles.size()) <= keep)
        return;
    std::vector<uint64_t> ages;
    ages.reserve(m_tiles.size());
    for (const auto& [key, tile] : m_tiles)
        ages.push_back(tile.LastUsed);
    std::nth_element(ages.begin(), ages.end() - keep, ages.end());
    const uint64_t oldestKept = *(ages.end() - keep);
    for (auto it = m_tiles.begin(); it != m_tiles.end();)
        it = it->second.LastUsed < oldestKept ? m_tiles.erase(it) : std::next(it);
}
