#pragma once
// A scanned A4 page at 300 dpi as the benchmarks use it: 2480 x 3508, 24 bits, smooth shades with a
// little noise, so that it has far more than 256 colours. Made once.

#include "platform/graphics/Bitmap.h"

#include <cstdint>

constexpr int A4ScanWidth = 2480;
constexpr int A4ScanHeight = 3508;

inline const plat::Bitmap& A4Scan()
{
    static const plat::Bitmap bitmap = [] {
        constexpr int w = A4ScanWidth, h = A4ScanHeight;
        plat::Bitmap b(w, h, plat::PixelFormat::Bit24);
        uint32_t seed = 12345;
        for (int y = 0; y < h; ++y) {
            uint8_t* row = b.ScanLine(y);
            for (int x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = static_cast<int>(seed >> 29);
                row[3 * x] = static_cast<uint8_t>((x * 255 / w + noise) & 0xFF);
                row[3 * x + 1] = static_cast<uint8_t>((y * 255 / h + noise) & 0xFF);
                row[3 * x + 2] = static_cast<uint8_t>(((x + y) * 255 / (w + h)) & 0xFF);
            }
        }
        return b;
    }();
    return bitmap;
}
