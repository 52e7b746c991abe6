// What a source hands over in a native transfer (a packed DIB or a TIFF): any block gives a picture within
// its bytes or is refused.
#include "BitmapChecks.h"

#include "scanner/TwainNativeImage.h"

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
    return 0;
}
