/*
 * Decodes what a source hands over into a plat::Bitmap. Read and Take choose TIFF or packed-DIB
 * loading by looking at the bytes. Both run the load through Decoded, which decodes into a local
 * bitmap and moves it into the caller's only on success, so errors and oversized pictures leave
 * the caller's bitmap as it was. SettleResolution fills in a missing pixels-per-metre value
 * afterwards.
 */
#include "TwainNativeImage.h"

#include "platform/core/Exceptions.h"
#include "platform/graphics/TiffImage.h"

#include <cstdlib>
#include <new>

namespace twain_image {

namespace {

constexpr int32_t k300Dpi = 11811;

// Runs decode into a fresh bitmap and keeps it in out when it neither failed nor has more pixels than
// allowed.
template <typename Decode>
bool Decoded(plat::Bitmap& out, int64_t maxPixels, Decode decode)
{
    try {
        plat::Bitmap picture;
        decode(picture);
        // Width times height is computed in 64 bits so that it cannot wrap before the comparison.
        if (static_cast<int64_t>(picture.GetWidth()) * picture.GetHeight() > maxPixels)
            return false;
        out = std::move(picture);
        return true;
    } catch (const plat::Exception&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

bool Read(const uint8_t* data, std::size_t size, plat::Bitmap& out, int64_t maxPixels)
{
    if (!data || size == 0)
        return false;
    return Decoded(out, maxPixels, [&](plat::Bitmap& picture) {
        if (plat::TiffImage::IsTiff(data, size))
            plat::TiffImage::Load(data, size, picture, maxPixels);
        else
            picture.LoadFromDib(data, size);
    });
}

bool Take(void* block, std::size_t size, plat::Bitmap& out, int64_t maxPixels)
{
    const auto* data = static_cast<const uint8_t*>(block);
    // A null, empty or TIFF block is decoded through Read, which copies, and is then freed here.
    // Only a packed bitmap is handed over whole to TakeDib.
    if (!block || size == 0 || plat::TiffImage::IsTiff(data, size)) {
        const bool read = Read(data, size, out, maxPixels);
        std::free(block);
        return read;
    }
    return Decoded(out, maxPixels, [&](plat::Bitmap& picture) { picture.TakeDib(block, size); });
}

void SettleResolution(plat::Bitmap& picture)
{
    int32_t x = picture.XPelsPerMeter();
    int32_t y = picture.YPelsPerMeter();
    // If x is 0 and y is 3937, x becomes 3937. If both are 0, both become 11811.
    if (x <= 0)
        x = y > 0 ? y : k300Dpi;
    if (y <= 0)
        y = x > 0 ? x : k300Dpi;
    picture.SetPelsPerMeter(x, y);
}

} // namespace twain_image
