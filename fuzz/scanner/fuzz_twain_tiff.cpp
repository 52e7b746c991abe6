// The TIFF reader behind native transfers from Linux sources: strips, tiles and compressions that lie.
#include "BitmapChecks.h"

#include "platform/core/Exceptions.h"
#include "platform/graphics/TiffImage.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
    std::copy(data, data + size, block.get());
    plat::Bitmap picture;
    try {
        plat::TiffImage::Load(block.get(), size, picture, int64_t{1} << 22);
    } catch (const plat::Exception&) {
        if (!picture.Empty())
            std::abort();
        return 0;
    }
    fuzzcheck::CheckBitmap(picture);
    return 0;
}
