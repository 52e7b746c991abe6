#pragma once
// Pictures made smaller for the screen, kept between paints: a picture shrunk by area average costs a
// pass over all its pixels, which a repaint, a scroll or the next piece of the same sheet must not pay
// again. An entry is named by the bitmap's content stamp, the part of it drawn, the size on screen and
// the mirroring, so a changed or new picture, or another zoom, makes a new one; the least recently used
// go once the entries hold more than the budget (the one just made always stays).

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <list>

namespace plat {

class Bitmap;

class ScaledPictureCache {
public:
    static constexpr qsizetype DefaultBudget = qsizetype{64} << 20; // bytes

    explicit ScaledPictureCache(qsizetype budget = DefaultBudget) : m_budget(budget) {}

    // The part source of bitmap (inside it) area-averaged to size, mirrored as asked: made on the first
    // ask. The reference holds until the next call. A null image when it cannot be made.
    const QImage& Get(const Bitmap& bitmap, const QRect& source, const QSize& size, bool mirrorX, bool mirrorY);
    void Clear() { m_entries.clear(); }
    int Count() const { return static_cast<int>(m_entries.size()); }
    // How many pictures were scaled since construction (asks that found nothing kept).
    uint64_t Scaled() const { return m_scaled; }

private:
    struct Key {
        uint64_t Stamp;
        QRect Source;
        QSize Size;
        bool MirrorX, MirrorY;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Entry {
        Key Name;
        QImage Image;
    };

    qsizetype m_budget;
    std::list<Entry> m_entries; // the most recently used first
    uint64_t m_scaled = 0;
};

} // namespace plat
