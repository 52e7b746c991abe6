// Reading a TIFF picture held in memory, as TWAIN sources on Linux hand over native images: uncompressed,
// PackBits, LZW or Deflate; 1, 8 or 24 bits; strips or tiles. Black-and-white pictures come out as 1-bit
// bitmaps, grey ones as 8-bit bitmaps with a grey table, all others as 24 bits; the resolution is kept.
#pragma once

#include "Bitmap.h"

#include <cstddef>
#include <cstdint>

namespace plat {

class TiffImage {
public:
    // Whether the bytes start like a TIFF file (either byte order).
    static bool IsTiff(const uint8_t* data, std::size_t size);
    // Decodes the first picture into out, reading nothing outside [data, data + size). A picture of more
    // than maxPixels pixels, or larger than its bytes can possibly hold, is refused. On failure out is
    // unchanged and EInvalidGraphic ("Image bitmap incorrecte") is raised.
    static void Load(const uint8_t* data, std::size_t size, Bitmap& out, int64_t maxPixels = Bitmap::MaxPixels);
};

} // namespace plat
