// A buffered-memory transfer as a source might answer it: an image description, then strips whose row
// counts, lengths and flags are whatever the source says. Whatever is accepted must make a packed image
// that reads back at the announced size.
#include "scanner/TwainMemoryImage.h"
#include "scanner/TwainNativeImage.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint32_t Take(int bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<uint32_t>(at < size ? data[at++] : 0) << (8 * i);
        return v;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    const auto width = static_cast<int32_t>(static_cast<int16_t>(in.Take(2)));
    const auto height = static_cast<int32_t>(static_cast<int16_t>(in.Take(2)));
    const int bits[] = {1, 8, 24, 4};
    const int bpp = bits[in.Take(1) % 4];
    // Large images only cost memory here; their rows are placed like small ones.
    if (static_cast<int64_t>(width) * height * bpp > (int64_t{16} << 20)) // bits: 2 MiB
        return 0;
    TTwainMemoryImage image;
    try {
        if (!image.Begin(width, height, bpp))
            return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    image.SetStandardColours(static_cast<TW_UINT16>(in.Take(1) & 1));
    while (in.at < in.size) {
        TW_IMAGEMEMXFER strip{};
        const uint32_t flags = in.Take(1);
        strip.Compression = (flags & 1) ? TWCP_PACKBITS : TWCP_NONE;
        strip.XOffset = (flags & 2) ? 1 : 0;
        strip.Columns = (flags & 4) ? in.Take(2) : 0;
        strip.Rows = in.Take(1);
        strip.BytesPerRow = in.Take(2);
        strip.BytesWritten = in.Take(2);
        const size_t offered = in.Take(2);
        // The source wrote into a buffer of exactly the offered size.
        std::vector<uint8_t> buffer(offered);
        const size_t n = std::min(offered, in.size - in.at);
        if (n)
            std::memcpy(buffer.data(), data + in.at, n);
        in.at += n;
        if (!image.AddStrip(strip, buffer.data(), buffer.size()))
            break;
    }
    if (!image.Flip(image.KindOf()))
        return 0;
    const std::vector<uint8_t>& block = image.Block();
    plat::Bitmap picture;
    if (!twain_image::Read(block.data(), block.size(), picture) || picture.GetWidth() != width ||
        picture.GetHeight() != height)
        std::abort();
    return 0;
}
