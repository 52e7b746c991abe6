/*
 * Holds a bitmap picture's pixels with its size, pixel format, bit count, palette, channel masks,
 * resolution and original file bytes. Resizing and format changes rebuild the pixel store through
 * Reallocate, and format changes convert each row through four bytes per pixel (blue, green, red,
 * spare). Every content change goes through Modified, which takes a new stamp from a process-wide
 * counter and drops the original file bytes; setters that alter the picture then raise Changed.
 * Copies and moves go through CopyContent and SwapContent.
 */
#include "Bitmap.h"

#include "PixelRows_p.h"

#include "platform/core/Exceptions.h"
#include "platform/surface/Surface.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace plat {

namespace {

// Storage bits per pixel for each format: 15-bit pixels take 16, and the device, 24-bit and custom
// formats take 24.
int BitsOf(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Bit1: return 1;
    case PixelFormat::Bit4: return 4;
    case PixelFormat::Bit8: return 8;
    case PixelFormat::Bit15:
    case PixelFormat::Bit16: return 16;
    case PixelFormat::Bit32: return 32;
    case PixelFormat::Device:
    case PixelFormat::Bit24:
    case PixelFormat::Custom: return 24;
    }
    return 24;
}

// Formats of 8 bits and less store palette indices instead of colours.
bool Indexed(int bits) { return bits <= 8; }

// A counter shared by all bitmaps that starts at 1. Each call answers a value no earlier call
// gave, so a new stamp marks content that may have changed.
uint64_t NextStamp()
{
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Only the 15-, 16- and 32-bit formats have standard masks, and all others get zeros. This is why
// the device and 24-bit formats compare equal in SetPixelFormat.
void StandardMasks(PixelFormat format, uint32_t masks[3])
{
    const uint32_t* from = nullptr;
    switch (format) {
    case PixelFormat::Bit15: from = pixels::Mask15; break;
    case PixelFormat::Bit16: from = pixels::Mask16; break;
    case PixelFormat::Bit32: from = pixels::Mask32; break;
    default: masks[0] = masks[1] = masks[2] = 0; return;
    }
    std::copy(from, from + 3, masks);
}

} // namespace

Bitmap::Bitmap() : m_stamp(NextStamp()) {}

// Custom is built as 24 bits, and negative sizes count as 0. Indexed formats get the default
// palette before Reallocate, so the fill byte can find its white.
Bitmap::Bitmap(int width, int height, PixelFormat format) : m_stamp(NextStamp())
{
    if (format == PixelFormat::Custom)
        format = PixelFormat::Bit24;
    m_format = format;
    m_bitCount = static_cast<uint8_t>(BitsOf(format));
    StandardMasks(format, m_masks);
    if (Indexed(m_bitCount))
        m_palette = pixels::DefaultPalette(m_bitCount);
    Reallocate(std::max(0, width), std::max(0, height), m_bitCount);
}

// A copy takes its own stamp, never the source's.
Bitmap::Bitmap(const Bitmap& other) : Graphic(), m_stamp(NextStamp()) { CopyContent(other); }

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    if (this != &other) {
        // The copy is made first and swapped in afterwards: if copying throws, this bitmap is left
        // as it was.
        Bitmap copy(other);
        SwapContent(copy);
    }
    return *this;
}

// Swaps with a default-constructed bitmap, so the source is left empty.
Bitmap::Bitmap(Bitmap&& other) noexcept : Graphic(), m_stamp(NextStamp()) { SwapContent(other); }

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept
{
    if (this != &other)
        SwapContent(other);
    return *this;
}

Bitmap::~Bitmap() = default;

void Bitmap::CopyContent(const Bitmap& other)
{
    m_width = other.m_width;
    m_height = other.m_height;
    m_format = other.m_format;
    m_bitCount = other.m_bitCount;
    m_palette = other.m_palette;
    std::copy(other.m_masks, other.m_masks + 3, m_masks);
    m_xPelsPerMeter = other.m_xPelsPerMeter;
    m_yPelsPerMeter = other.m_yPelsPerMeter;
    m_pixels = other.m_pixels;
    m_coreHeader = other.m_coreHeader;
    // A copy keeps the original file bytes but takes a new stamp.
    m_originalFile = other.m_originalFile;
    m_stamp = NextStamp();
}

void Bitmap::SwapContent(Bitmap& other) noexcept
{
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_format, other.m_format);
    std::swap(m_bitCount, other.m_bitCount);
    m_palette.swap(other.m_palette);
    std::swap(m_masks, other.m_masks);
    std::swap(m_xPelsPerMeter, other.m_xPelsPerMeter);
    std::swap(m_yPelsPerMeter, other.m_yPelsPerMeter);
    m_pixels.Swap(other.m_pixels);
    std::swap(m_coreHeader, other.m_coreHeader);
    m_originalFile.swap(other.m_originalFile);
    // Both now hold something else than before.
    m_stamp = NextStamp();
    other.m_stamp = NextStamp();
}

int Bitmap::BitsPerPixel() const { return m_bitCount; }

int Bitmap::Stride() const { return static_cast<int>(pixels::StrideFor(m_width, m_bitCount)); }

// The byte that fills new pixels as white. It is 0xFF for direct-colour formats; for palettes it
// is the index of the first pure-white entry (0 if there is none), repeated over the byte.
uint8_t Bitmap::FillByte() const
{
    if (!Indexed(m_bitCount))
        return 0xFF;
    uint8_t white = 0;
    for (size_t i = 0; i < m_palette.size(); ++i) {
        const PaletteEntry& e = m_palette[i];
        if (e.Red == 255 && e.Green == 255 && e.Blue == 255) {
            white = static_cast<uint8_t>(i);
            break;
        }
    }
    // Examples: at 4 bits, index 15 gives 0xFF and index 7 gives 0x77; at 1 bit, any nonzero index
    // gives 0xFF.
    switch (m_bitCount) {
    case 1: return white ? 0xFF : 0x00;
    case 4: return static_cast<uint8_t>((white << 4) | white);
    default: return white;
    }
}

// Gives the bitmap a new size and bit count, keeping the pixels that stay inside when the bit count is
// unchanged; everything else is the fill colour.
void Bitmap::Reallocate(int width, int height, int bitsPerPixel)
{
    if (width == 0 || height == 0) {
        width = std::max(0, width);
        height = std::max(0, height);
    }
    // The size is checked in 64 bits before allocating. Going beyond MaxPixels and failing to
    // allocate both raise EOutOfMemory.
    if (static_cast<int64_t>(width) * height > MaxPixels)
        throw EOutOfMemory();
    int64_t stride = pixels::StrideFor(width, bitsPerPixel);
    PixelStore fresh;
    const uint8_t fill = FillByte();
    try {
        fresh.Assign(static_cast<size_t>(stride * height), fill);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    // Row padding stays zero so that equal pictures write equal files.
    const size_t used = static_cast<size_t>((static_cast<int64_t>(width) * bitsPerPixel + 7) / 8);
    if (fill != 0 && used < static_cast<size_t>(stride)) {
        for (int y = 0; y < height; ++y)
            std::memset(fresh.Data() + static_cast<size_t>(stride) * y + used, 0, static_cast<size_t>(stride) - used);
    }
    // Old pixels survive only when the bit count is unchanged. A new bit count leaves every pixel
    // at the fill colour, and the callers convert the pixels themselves.
    if (bitsPerPixel == m_bitCount && !m_pixels.Empty() && !fresh.Empty()) {
        int oldStride = Stride();
        int rows = std::min(height, m_height);
        // Only the overlap is copied: the smaller width and the smaller height.
        int64_t bits = static_cast<int64_t>(std::min(width, m_width)) * bitsPerPixel;
        size_t whole = static_cast<size_t>(bits / 8);
        int rest = static_cast<int>(bits % 8);
        for (int y = 0; y < rows; ++y) {
            const uint8_t* from = std::as_const(m_pixels).Data() + static_cast<size_t>(oldStride) * y;
            uint8_t* to = fresh.Data() + static_cast<size_t>(stride) * y;
            std::memcpy(to, from, whole);
            if (rest) {
                // The high bits of the last partial byte come from the old row and the rest from
                // the fill: rest 3 gives keep 0xE0.
                uint8_t keep = static_cast<uint8_t>(0xFF00 >> rest);
                to[whole] = static_cast<uint8_t>((from[whole] & keep) | (to[whole] & ~keep));
            }
        }
    }
    // Reallocate neither takes a new stamp nor raises Changed; its callers do.
    m_pixels.Swap(fresh);
    m_width = width;
    m_height = height;
    m_bitCount = static_cast<uint8_t>(bitsPerPixel);
}

void Bitmap::SetWidth(int width) { SetSize(width, m_height); }
void Bitmap::SetHeight(int height) { SetSize(m_width, height); }

// Negative sizes count as 0, and an unchanged size does nothing.
void Bitmap::SetSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == m_width && height == m_height)
        return;
    Reallocate(width, height, m_bitCount);
    Modified();
    Changed();
}

void Bitmap::SetPixelFormat(PixelFormat format)
{
    // Custom formats are left to SetBitFields, and the current format needs no work.
    if (format == m_format || format == PixelFormat::Custom)
        return;
    const int bits = BitsOf(format);
    // The result is built apart and swapped in at the end, so the bitmap is untouched if
    // conversion throws. The resolution and core header carry over; the original file bytes do
    // not.
    Bitmap converted;
    converted.m_format = format;
    converted.m_bitCount = static_cast<uint8_t>(bits);
    StandardMasks(format, converted.m_masks);
    converted.m_xPelsPerMeter = m_xPelsPerMeter;
    converted.m_yPelsPerMeter = m_yPelsPerMeter;
    converted.m_coreHeader = m_coreHeader;

    // With the same bit count and either a palette or equal masks, the stored bytes already read
    // correctly under the new format.
    const bool sameLayout = bits == m_bitCount
        && (Indexed(bits) || std::equal(m_masks, m_masks + 3, converted.m_masks));
    if (sameLayout) {
        // Device and 24 bits, or palettes of the same size: only the name changes.
        converted.m_palette = m_palette;
        converted.m_pixels = m_pixels;
        converted.m_width = m_width;
        converted.m_height = m_height;
    } else {
        const pixels::RowLayout from = pixels::LayoutOf(m_format, m_bitCount, m_masks, m_palette);
        // Reads row y of the current pixels as four bytes per pixel: blue, green, red, then a
        // spare byte.
        auto fetch = [&](int y, uint8_t* out) { pixels::RowToBgrx(from, std::as_const(*this).ScanLine(y), m_width, out); };
        std::vector<uint8_t> line(static_cast<size_t>(m_width) * 4);
        const int rows = Empty() ? 0 : m_height;
        if (Indexed(bits)) {
            // The reducer is given every row so that it picks the new palette before any pixel is
            // mapped. The palette is set before Reallocate so the fill can find its white.
            pixels::Reducer reducer(bits, fetch, m_width, rows);
            converted.m_palette = reducer.Palette();
            converted.Reallocate(m_width, m_height, bits);
            for (int y = 0; y < rows; ++y) {
                fetch(y, line.data());
                uint8_t* row = converted.m_pixels.Data() + static_cast<size_t>(converted.Stride()) * y;
                // Rows are cleared first because 4- and 1-bit indices are ORed into them.
                std::memset(row, 0, static_cast<size_t>(converted.Stride()));
                for (int x = 0; x < m_width; ++x) {
                    const uint8_t* p = line.data() + 4 * x;
                    uint8_t index = reducer.IndexOf(p[0], p[1], p[2]);
                    // At 4 bits, an even x takes the high nibble. At 1 bit, any nonzero index sets
                    // the bit, most significant bit first.
                    if (bits == 8)
                        row[x] = index;
                    else if (bits == 4)
                        row[x >> 1] |= static_cast<uint8_t>((x & 1) ? index : (index << 4));
                    else if (index)
                        row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                }
            }
        } else {
            converted.Reallocate(m_width, m_height, bits);
            const pixels::RowLayout to =
                pixels::LayoutOf(format, bits, converted.m_masks, converted.m_palette);
            for (int y = 0; y < rows; ++y) {
                fetch(y, line.data());
                pixels::RowFromBgrx(to, line.data(),  m_width,
                                    converted.m_pixels.Data() + static_cast<size_t>(converted.Stride()) * y);
            }
        }
    }
    // The old content ends up in converted and is destroyed with it.
    SwapContent(converted);
    Modified();
    Changed();
}

void Bitmap::SetBitFields(int bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue)
{
    // Masks that pixels::ValidMasks refuses raise "Image bitmap incorrecte" and change nothing.
    if (!pixels::ValidMasks(bitsPerPixel, red, green, blue))
        throw EInvalidGraphic::BadBitmap();
    uint32_t masks[3] = {red, green, blue};
    PixelFormat format = PixelFormat::Custom;
    // Standard masks get their named format and are converted through SetPixelFormat.
    if (bitsPerPixel == 16 && std::equal(masks, masks + 3, pixels::Mask15))
        format = PixelFormat::Bit15;
    else if (bitsPerPixel == 16 && std::equal(masks, masks + 3, pixels::Mask16))
        format = PixelFormat::Bit16;
    else if (bitsPerPixel == 32 && std::equal(masks, masks + 3, pixels::Mask32))
        format = PixelFormat::Bit32;
    // With the same masks, bit count and format there is nothing to do.
    if (format == m_format && bitsPerPixel == m_bitCount && std::equal(masks, masks + 3, m_masks))
        return;
    if (format != PixelFormat::Custom) {
        SetPixelFormat(format);
        return;
    }
    Bitmap converted;
    converted.m_format = PixelFormat::Custom;
    converted.m_bitCount = static_cast<uint8_t>(bitsPerPixel);
    std::copy(masks, masks + 3, converted.m_masks);
    converted.m_xPelsPerMeter = m_xPelsPerMeter;
    converted.m_yPelsPerMeter = m_yPelsPerMeter;
    converted.Reallocate(m_width, m_height, bitsPerPixel);
    const pixels::RowLayout from = pixels::LayoutOf(m_format, m_bitCount, m_masks, m_palette);
    // Custom layouts carry no palette, so the empty palette of converted is passed.
    const pixels::RowLayout to = pixels::LayoutOf(PixelFormat::Custom, bitsPerPixel, masks, converted.m_palette);
    std::vector<uint8_t> line(static_cast<size_t>(m_width) * 4);
    for (int y = 0; y < (Empty() ? 0 : m_height); ++y) {
        pixels::RowToBgrx(from, std::as_const(*this).ScanLine(y), m_width, line.data());
        pixels::RowFromBgrx(to, line.data(), m_width,
                            converted.m_pixels.Data() + static_cast<size_t>(converted.Stride()) * y);
    }
    SwapContent(converted);
    Modified();
    Changed();
}

void Bitmap::SetPalette(std::vector<PaletteEntry> palette)
{
    // Direct-colour bitmaps have no palette, so the call is ignored.
    if (!Indexed(m_bitCount))
        return;
    // At most 2 to the power of the bit count entries are kept, which is 16 at 4 bits. A shorter
    // palette is accepted as it is.
    size_t limit = size_t{1} << m_bitCount;
    if (palette.size() > limit)
        palette.resize(limit);
    if (palette == m_palette)
        return;
    m_palette = std::move(palette);
    Modified();
    Changed();
}

// Only the stamp and the original file bytes change; Changed is not raised.
void Bitmap::SetPelsPerMeter(int32_t x, int32_t y)
{
    if (x == m_xPelsPerMeter && y == m_yPelsPerMeter)
        return;
    m_xPelsPerMeter = x;
    m_yPelsPerMeter = y;
    Modified();
}

uint8_t* Bitmap::ScanLine(int y)
{
    if (y < 0 || y >= m_height || m_width == 0)
        return nullptr;
    // The caller may write through this row, so the writable overload counts as a change and the
    // const one does not. Both answer null for a row outside the bitmap or a zero width.
    Modified();
    return m_pixels.Data() + static_cast<size_t>(Stride()) * y;
}

const uint8_t* Bitmap::ScanLine(int y) const
{
    if (y < 0 || y >= m_height || m_width == 0)
        return nullptr;
    return m_pixels.Data() + static_cast<size_t>(Stride()) * y;
}

Color Bitmap::GetPixel(int x, int y) const
{
    // Outside the bitmap the answer is -1.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return -1;
    const pixels::RowLayout layout = pixels::LayoutOf(m_format, m_bitCount, m_masks, m_palette);
    const uint8_t* row = ScanLine(y);
    uint8_t wide[4];
    switch (m_bitCount) {
    case 1: {
        // Example: x 10 reads byte 1, bit 5 counted from the low bit. An index past the palette
        // answers black.
        unsigned index = (row[x >> 3] >> (7 - (x & 7))) & 1u;
        return index < m_palette.size()
            ? RGBColor(m_palette[index].Red, m_palette[index].Green, m_palette[index].Blue) : clBlack;
    }
    case 4: {
        // An even x is in the high nibble and an odd x in the low one.
        unsigned index = (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
        return index < m_palette.size()
            ? RGBColor(m_palette[index].Red, m_palette[index].Green, m_palette[index].Blue) : clBlack;
    }
    default:
        // Other formats convert the one pixel found at x times the bytes per pixel, then read its
        // blue, green and red back in RGB order.
        pixels::RowToBgrx(layout, row + static_cast<size_t>(x) * (m_bitCount / 8), 1, wide);
        return RGBColor(wide[2], wide[1], wide[0]);
    }
}

void Bitmap::SetPixel(int x, int y, Color color)
{
    // Outside the bitmap nothing happens.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    color = ColorToRGB(color);
    const uint8_t r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
    uint8_t* row = ScanLine(y);
    if (Indexed(m_bitCount)) {
        // Indexed formats store the nearest palette entry. At 1 bit, a nonzero index sets the bit
        // and zero clears it.
        uint8_t index = pixels::NearestIndex(m_palette, b, g, r);
        if (m_bitCount == 8) {
            row[x] = index;
        } else if (m_bitCount == 4) {
            uint8_t& byte = row[x >> 1];
            byte = (x & 1) ? static_cast<uint8_t>((byte & 0xF0) | (index & 0x0F))
                           : static_cast<uint8_t>((byte & 0x0F) | (index << 4));
        } else {
            uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            row[x >> 3] = index ? static_cast<uint8_t>(row[x >> 3] | bit) : static_cast<uint8_t>(row[x >> 3] & ~bit);
        }
        return;
    }
    const pixels::RowLayout layout = pixels::LayoutOf(m_format, m_bitCount, m_masks, m_palette);
    uint8_t px[4] = {b, g, r, 0};
    uint8_t* at = row + static_cast<size_t>(x) * (m_bitCount / 8);
    // The named 32-bit formats keep the pixel's fourth byte as it was, so only colour is written.
    if (m_bitCount == 32 && m_format != PixelFormat::Custom)
        px[3] = at[3];
    pixels::RowFromBgrx(layout, px, 1, at);
}

void Bitmap::Modified()
{
    m_originalFile.clear();
    m_stamp = NextStamp();
}

// Null empties the bitmap, and another bitmap is copied in full. Assigning a bitmap to itself only
// raises Changed.
void Bitmap::Assign(const Persistent* source)
{
    if (!source) {
        Bitmap empty;
        SwapContent(empty);
        Changed();
        return;
    }
    if (const auto* bitmap = dynamic_cast<const Bitmap*>(source)) {
        if (bitmap != this) {
            Bitmap copy(*bitmap);
            SwapContent(copy);
        }
        Changed();
        return;
    }
    // Other pictures know how to give their bitmap view (AssignTo).
    Persistent::Assign(source);
}

void Bitmap::Draw(Surface& surface, const Rect& dest) const
{
    // An empty bitmap draws nothing; otherwise it is stretched with the surface's current copy
    // mode.
    if (Empty())
        return;
    surface.StretchBitmap(dest, *this, surface.GetCopyMode());
}

// A fresh empty bitmap, whatever this one holds.
std::unique_ptr<Graphic> Bitmap::NewEmpty() const { return std::make_unique<Bitmap>(); }

} // namespace plat
