// The packed image a buffered-memory transfer is assembled into: a 40-byte BITMAPINFOHEADER, the colour
// table, then the pixel rows. Strips arrive top row first and are placed row by row at the image's
// 4-byte-aligned stride, whatever row length the source used; anything a strip says that does not fit the
// announced image is refused rather than written.
#pragma once

#include "scanner/Twain.h"

#include <cstdint>
#include <vector>

class TTwainMemoryImage {
public:
    enum class Kind { BlackWhite, Grey, Colour };

    // Largest image accepted, in bytes of pixel data.
    static constexpr uint64_t MaxPixelBytes = 1'600'000'000;

    // Lays out an image of width x height at bitsPerPixel (1, 8 or 24). False for any other description.
    // Raises std::bad_alloc when memory is short.
    bool Begin(int32_t width, int32_t height, int bitsPerPixel);

    void SetPelsPerMeter(int32_t x, int32_t y);
    // 1 bit: entry 0 black and entry 1 white for TWPF_CHOCOLATE, the reverse otherwise. 8 bits: greys.
    void SetStandardColours(TW_UINT16 pixelFlavor);

    // Takes one strip the source wrote at buffer (bufferSize bytes were offered). False when the strip
    // is compressed, written past what was offered, or runs past the image's last row.
    bool AddStrip(const TW_IMAGEMEMXFER& strip, const uint8_t* buffer, std::size_t bufferSize);

    // Turns the rows bottom first and, for colour, red-green-blue into blue-green-red. False (image left
    // as received) when no scratch memory can be had.
    bool Flip(Kind kind);
    Kind KindOf() const;

    int Stride() const { return m_stride; }
    const std::vector<uint8_t>& Block() const { return m_block; }

private:
    uint8_t* Pixels() { return m_block.data() + m_pixelOffset; }

    std::vector<uint8_t> m_block;
    std::size_t m_pixelOffset = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int m_bits = 0;
    int m_stride = 0;
    int32_t m_row = 0;          // next row to be written
    std::size_t m_partial = 0;  // bytes written into row m_row by strips without row counts
};
