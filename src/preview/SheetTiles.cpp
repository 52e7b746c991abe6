#include "SheetTiles_p.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace {
// Pieces kept at least, and per piece of the last paint: enough to scroll back and forth without drawing
// again, bounded whatever the zoom (64 pieces are 16 MiB).
constexpr int MinKept = 64;
constexpr int KeptPerPainted = 3;
// Pixels drawn around each piece; even, as the pieces' side.
constexpr int Margin = 2;
} // namespace

void SheetTiles::Clear()
{
    m_tiles.clear();
}

void SheetTiles::Paint(QPainter& painter, QPoint corner, QSize sheetSize, const QRect& area, const Render& render)
{
    if (sheetSize != m_sheetSize) {
        m_tiles.clear();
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
            Tile& tile = m_tiles[{i, j}];
            if (tile.Image.isNull()) {
                // Drawn with a margin: Qt may leave out a line's last pixel where it meets the image's edge.
                tile.Image = QImage(piece.size() + QSize(2 * Margin, 2 * Margin), QImage::Format_RGB32);
                tile.Image.fill(Qt::white);
                QPainter p(&tile.Image);
                p.translate(QPoint(Margin, Margin) - piece.topLeft());
                render(p);
            }
            tile.LastUsed = m_clock;
            const QRect part = piece & wanted;
            painter.drawImage(corner + part.topLeft(), tile.Image,
                              part.translated(QPoint(Margin, Margin) - piece.topLeft()));
        }
    Evict(std::max(MinKept, KeptPerPainted * (i1 - i0 + 1) * (j1 - j0 + 1)));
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
