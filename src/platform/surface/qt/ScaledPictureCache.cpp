/*
 * Looks pictures up by key in a list kept most recently used first, scaling and inserting on a
 * miss, then trimming older entries that push the running byte total past the budget.
 */
#include "ScaledPictureCache.h"

#include "BitmapImage.h"

#include "platform/graphics/Bitmap.h"

namespace plat {

const QImage& ScaledPictureCache::Get(const Bitmap& bitmap, const QRect& source, const QSize& size, bool mirrorX,
                                      bool mirrorY)
{
    const Key name{bitmap.ContentStamp(), source, size, mirrorX, mirrorY};
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->Name == name) {
            m_entries.splice(m_entries.begin(), m_entries, it);
            return m_entries.front().Image;
        }
    ++m_scaled;
    m_entries.push_front({name, AreaAverage(bitmap, source, size, mirrorX, mirrorY)});
    qsizetype used = 0;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        used += it->Image.sizeInBytes();
        // The front entry is never erased, so a picture larger than the whole budget is still
        // returned.
        if (it != m_entries.begin() && used > m_budget)
            it = m_entries.erase(it);
        else
            ++it;
    }
    return m_entries.front().Image;
}

} // namespace plat
