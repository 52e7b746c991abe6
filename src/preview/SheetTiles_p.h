#pragma once
// Pieces of the rendered sheet, kept between paints: a repaint or a scroll copies them instead of drawing
// the page again, and only what comes into view is drawn (a piece remembers which of its pixels are). The
// owner clears them whenever what the sheet shows may have changed (page, zoom, margins, grid, a repaint
// asked for by the engine).
//
// Pieces are square, anchored at the sheet's corner, and their side is even: a piece is drawn through the
// same mapping as the whole sheet, shifted by an even number of pixels, so that rounding to even gives
// the very pixels a single drawing of the sheet would.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QPainter;

class SheetTiles {
public:
    static constexpr int TileSize = 256;
    static_assert(TileSize % 2 == 0);

    // Draws the whole sheet with its top-left corner at the painter's origin, on paper that is white
    // already.
    using Render = std::function<void(QPainter&)>;

    // Paints the part of a sheet of sheetSize pixels that lies in area (sheet pixels) onto painter, the
    // sheet's corner at corner. What is missing is drawn with render first (its painter clipped to it).
    void Paint(QPainter& painter, QPoint corner, QSize sheetSize, const QRect& area, const Render& render);
    void Clear();
    int Count() const { return static_cast<int>(m_tiles.size()); }

private:
    struct Tile {
        QImage Image;
        QRegion Drawn; // sheet pixels
        uint64_t LastUsed = 0;
    };
    void Evict(int keep);

    std::map<std::pair<int, int>, Tile> m_tiles;
    // Images of pieces dropped, drawn over again by the next pieces (new memory costs more than drawing).
    std::vector<QImage> m_spare;
    QSize m_sheetSize;
    uint64_t m_clock = 0;
    int m_lastPainted = 0; // pieces the last paint showed
};
