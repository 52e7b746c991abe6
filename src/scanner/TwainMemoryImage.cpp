/*
 * Builds a packed device-independent bitmap inside one vector from the strips of a buffered-memory
 * transfer. Begin must run first: it lays out the 40-byte header, the colour table and zeroed
 * pixel rows, and records the stride, which the other methods rely on when they write at fixed
 * offsets in m_block. SetPelsPerMeter and SetStandardColours then fill in the header and the
 * table. AddStrip copies strips in arrival order, advancing m_row and m_partial. Flip finally
 * reorders the rows bottom first and swaps the colour bytes.
 */
#include "TwainMemoryImage.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Writes v little-endian, so 0x12345678 becomes at[0..3] = 0x78, 0x56, 0x34, 0x12.
void Put32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

bool TTwainMemoryImage::Begin(int32_t width, int32_t height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0 || (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24))
        return false;
    // Each row is rounded up to whole 32-bit words. At 1 bit and width 100 that is (100+31)/32*4 =
    // 12 bytes; at 24 bits and width 3 it is (72+31)/32*4 = 12 bytes.
    const uint64_t stride = ((static_cast<uint64_t>(bitsPerPixel) * static_cast<uint64_t>(width) + 31) / 32) * 4;
    const uint64_t bytes = stride * static_cast<uint64_t>(height);
    // The size is checked in 64 bits before any allocation, so width*height cannot wrap. This also
    // keeps it within the 32-bit size field written at offset 20 and within the int stride.
    if (bytes > MaxPixelBytes)
        throw std::bad_alloc();
    // 1 bit gives 2 entries, 8 bits gives 256 and 24 bits gives none; each entry takes 4 bytes
    // after the header.
    const int entries = bitsPerPixel <= 8 ? 1 << bitsPerPixel : 0;
    m_width = width;
    m_height = height;
    m_bits = bitsPerPixel;
    m_stride = static_cast<int>(stride);
    m_row = 0;
    m_partial = 0;
    m_pixelOffset = 40 + 4 * static_cast<std::size_t>(entries);
    // assign zero-fills the block, so the compression field, rows no strip reaches and each
    // entry's fourth byte stay zero.
    m_block.assign(m_pixelOffset + static_cast<std::size_t>(bytes), 0);
    uint8_t* h = m_block.data();
    Put32(h, 40);
    Put32(h + 4, static_cast<uint32_t>(width));
    Put32(h + 8, static_cast<uint32_t>(height));
    // Offset 12 is the plane count, always 1, and offset 14 is the bit count.
    h[12] = 1;
    h[14] = static_cast<uint8_t>(bitsPerPixel);
    Put32(h + 20, static_cast<uint32_t>(bytes));
    Put32(h + 32, static_cast<uint32_t>(entries));
    return true;
}

void TTwainMemoryImage::SetPelsPerMeter(int32_t x, int32_t y)
{
    Put32(m_block.data() + 24, static_cast<uint32_t>(x));
    Put32(m_block.data() + 28, static_cast<uint32_t>(y));
}

void TTwainMemoryImage::SetStandardColours(TW_UINT16 pixelFlavor)
{
    uint8_t* table = m_block.data() + 40;
    if (m_bits == 1) {
        // With TWPF_CHOCOLATE, entry 0 gets 0 (black) and entry 1 gets 255 (white); any other
        // flavour swaps them. Only three bytes of each entry are set.
        const uint8_t first = pixelFlavor == TWPF_CHOCOLATE ? 0 : 255;
        std::memset(table, first, 3);
        std::memset(table + 4, 255 - first, 3);
    } else if (m_bits == 8) {
        // Grey ramp: entry i holds i in all three colour bytes, from 0 up to 255.
        for (int i = 0; i < 256; ++i)
            std::memset(table + 4 * i, i, 3);
    }
}

bool TTwainMemoryImage::AddStrip(const TW_IMAGEMEMXFER& strip, const uint8_t* buffer, std::size_t bufferSize)
{
    // Each refusal returns before anything is written, so the image and the write position stay as
    // they were.
    if (m_block.empty() || strip.Compression != TWCP_NONE || strip.BytesWritten > bufferSize || strip.XOffset != 0 ||
        (strip.Columns != 0 && strip.Columns != static_cast<uint32_t>(m_width)))
        return false;
    // An empty strip is accepted without moving the write position.
    if (strip.BytesWritten == 0)
        return true;
    const uint64_t pixelBytes = static_cast<uint64_t>(m_stride) * static_cast<uint64_t>(m_height);
    // Row mode is used only when no earlier strip stopped inside a row. Copying min(BytesPerRow,
    // stride) means a 301-byte source row in a 304-byte stride leaves 3 zero padding bytes, and a
    // longer source row is cut to the stride.
    if (strip.Rows > 0 && strip.BytesPerRow > 0 && m_partial == 0) {
        // Row by row: the source's rows may be shorter or longer than ours.
        if (static_cast<uint64_t>(strip.Rows) * strip.BytesPerRow > strip.BytesWritten ||
            strip.Rows > static_cast<uint32_t>(m_height - m_row))
            return false;
        const std::size_t copy = std::min<std::size_t>(strip.BytesPerRow, static_cast<std::size_t>(m_stride));
        for (uint32_t i = 0; i < strip.Rows; ++i) {
            std::memcpy(Pixels() + static_cast<std::size_t>(m_row) * m_stride,
                        buffer + static_cast<std::size_t>(i) * strip.BytesPerRow, copy);
            ++m_row;
        }
        return true;
    }
    // No row count: the bytes follow each other at our stride.
    const uint64_t at = static_cast<uint64_t>(m_row) * m_stride + m_partial;
    // at never exceeds pixelBytes, because both modes stop at the image's end, so this subtraction
    // cannot wrap.
    if (strip.BytesWritten > pixelBytes - at)
        return false;
    std::memcpy(Pixels() + at, buffer, strip.BytesWritten);
    const uint64_t end = at + strip.BytesWritten;
    // With stride 12, at 0 and 30 bytes written, end is 30, so m_row becomes 2 and m_partial 6.
    // The next strip resumes inside row 2, and row mode stays off until a strip ends on a row
    // boundary.
    m_row = static_cast<int32_t>(end / m_stride);
    m_partial = static_cast<std::size_t>(end % m_stride);
    return true;
}

TTwainMemoryImage::Kind TTwainMemoryImage::KindOf() const
{
    // Any depth other than 1 or 8 counts as colour; Begin admits only 24.
    return m_bits == 1 ? Kind::BlackWhite : m_bits == 8 ? Kind::Grey : Kind::Colour;
}

bool TTwainMemoryImage::Flip(Kind kind)
{
    if (m_block.empty())
        return true;
    // A full copy is needed because rows are swapped across the whole image. If that memory cannot
    // be had, false is returned before any row has moved.
    std::vector<uint8_t> scratch;
    try {
        scratch.resize(static_cast<std::size_t>(m_stride) * static_cast<std::size_t>(m_height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Row k of scratch receives row height-1-k; with height 3, rows 2, 1, 0 are placed in that
    // order.
    for (int32_t k = 0; k < m_height; ++k)
        std::memcpy(scratch.data() + static_cast<std::size_t>(k) * m_stride,
                    Pixels() + static_cast<std::size_t>(m_height - 1 - k) * m_stride, static_cast<std::size_t>(m_stride));
    std::memcpy(Pixels(), scratch.data(), scratch.size());
    // The first and third byte of each 3-byte pixel are exchanged; the padding bytes at a row's
    // end are left alone.
    if (kind == Kind::Colour && m_bits == 24) {
        for (int32_t y = 0; y < m_height; ++y) {
            uint8_t* row = Pixels() + static_cast<std::size_t>(y) * m_stride;
            for (int32_t x = 0; x < m_width; ++x)
                std::swap(row[3 * x], row[3 * x + 2]);
        }
    }
    return true;
}
