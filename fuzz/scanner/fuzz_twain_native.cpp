// What a source hands over in a native transfer (a packed DIB or a TIFF): any block gives a picture within
// its bytes or is refused, whether it is read or taken over (its rows kept where they are).
#include "BitmapChecks.h"

#include "scanner/TwainNativeImage.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy so that reading past the block is seen.
    std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
    std::copy(data, data + size, block.get());
    plat::Bitmap picture;
    if (!twain_image::Read(block.get(), size, picture, int64_t{1} << 22)) {
        if (!picture.Empty())
            std::abort();
        return 0;
    }
    twain_image::SettleResolution(picture);
    if (picture.XPelsPerMeter() <= 0 || picture.YPelsPerMeter() <= 0)
        std::abort();
    fuzzcheck::CheckBitmap(picture);

    void* handed = std::malloc(size ? size : 1);
    std::memcpy(handed, data, size);
    plat::Bitmap taken;
    if (!twain_image::Take(handed, size, taken, int64_t{1} << 22) || taken.GetWidth() != picture.GetWidth() ||
        taken.GetHeight() != picture.GetHeight() || taken.BitsPerPixel() != picture.BitsPerPixel())
        std::abort();
    const plat::Bitmap& a = taken;
    const plat::Bitmap& b = picture;
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<size_t>(a.Stride())) != 0)
            std::abort();
    return 0;
}
