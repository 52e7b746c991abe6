/*
 * Sizes, writes the headers for, and lays out the rows of the three forms a page is stored in.
 * Each namespace gives an ImageBytes for sizing a block and a Rows that says where row y goes. dib
 * and tiff also have HeaderSize and WriteHeader to fill the block's start. The caller sizes the
 * block, writes the header, then fills the rows through the returned RowLayout. dib stores rows
 * bottom first with 4-byte padding; tiff stores them top first with byte padding after a fixed
 * header; strips are top first with 4-byte padding and no header.
 */
#include "platform/twaindsm/sources/sane/ImageLayout.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace plat::sane {

namespace {

// memcpy avoids unaligned stores; the value goes in host byte order.
void Put16(std::uint8_t* at, std::uint16_t v) { std::memcpy(at, &v, 2); }
void Put32(std::uint8_t* at, std::uint32_t v) { std::memcpy(at, &v, 4); }

}  // namespace

namespace dib {

std::size_t PaletteEntries(PixelKind kind)
{
    // 2 entries for 1-bit, 256 for 8-bit grey, none for 24-bit colour.
    return kind == PixelKind::BlackWhite ? 2 : kind == PixelKind::Gray ? 256 : 0;
}

// A 40-byte info header plus 4 bytes per palette entry: 48 for black-white, 1064 for grey, 40 for
// colour.
std::size_t HeaderSize(const ImageShape& shape) { return 40 + 4 * PaletteEntries(shape.kind); }

std::size_t ImageBytes(const ImageShape& shape)
{
    // Padded rows times height. Example: colour at width 2481 gives (2481*24+7)/8 = 7443 bytes,
    // padded to 7444 per row.
    return shape.PaddedRowBytes() * static_cast<std::size_t>(shape.height);
}

std::int32_t PelsPerMeter(double dpi)
{
    // Dots per inch to pixels per metre. 300 dpi gives 300*10000/254 = 11811.02, rounded to 11811;
    // zero or less gives 0.
    return dpi > 0 ? static_cast<std::int32_t>(std::lround(dpi * 10000.0 / 254.0)) : 0;
}

void WriteHeader(std::uint8_t* at, const ImageShape& shape)
{
    // Zeroes the whole header, so fields not written below, and each palette entry's fourth byte,
    // stay 0.
    std::memset(at, 0, HeaderSize(shape));
    Put32(at, 40);
    Put32(at + 4, static_cast<std::uint32_t>(shape.width));
    // A positive height marks bottom-up rows, which matches the layout Rows returns.
    Put32(at + 8, static_cast<std::uint32_t>(shape.height));
    Put16(at + 12, 1);
    Put16(at + 14, static_cast<std::uint16_t>(shape.BitsPerPixel()));
    Put32(at + 16, 0);
    // Size of the padded pixel data, taken from the same ImageBytes used to size the block.
    Put32(at + 20, static_cast<std::uint32_t>(ImageBytes(shape)));
    Put32(at + 24, static_cast<std::uint32_t>(PelsPerMeter(shape.xDpi)));
    Put32(at + 28, static_cast<std::uint32_t>(PelsPerMeter(shape.yDpi)));
    std::size_t entries = PaletteEntries(shape.kind);
    // The number of colours used, equal to the palette size written below.
    Put32(at + 32, static_cast<std::uint32_t>(entries));
    std::uint8_t* colours = at + 40;
    for (std::size_t i = 0; i < entries; ++i) {
        // Black-white pixels keep the scanner's polarity: 0 white, 1 black.
        auto level = static_cast<std::uint8_t>(shape.kind == PixelKind::BlackWhite ? (i == 0 ? 255 : 0) : i);
        // Each entry is blue, green, red and a spare byte; grey entry i is level i, so pixel value
        // v shows as v.
        colours[4 * i] = colours[4 * i + 1] = colours[4 * i + 2] = level;
    }
}

RowLayout Rows(std::uint8_t* block, const ImageShape& shape)
{
    // The top row lives at the last stored row: header + stride*(height-1), and each following row
    // steps back by stride. Example: grey 100x3 has header 1064 and stride 100, so row 0 is at
    // 1264 and row 2 is at 1064.
    auto stride = static_cast<std::ptrdiff_t>(shape.PaddedRowBytes());
    return {block, static_cast<std::ptrdiff_t>(HeaderSize(shape)) + stride * (shape.height - 1), -stride, true,
            shape.PaddedRowBytes() - shape.RowBytes()};
}

std::array<std::uint8_t, 14> FileHeader(const ImageShape& shape)
{
    std::array<std::uint8_t, 14> h{};
    h[0] = 'B';
    h[1] = 'M';
    // The whole file size: 14-byte file header, info header with palette, then the padded pixels.
    Put32(h.data() + 2, static_cast<std::uint32_t>(14 + HeaderSize(shape) + ImageBytes(shape)));
    // Offset of the pixels from the start of the file.
    Put32(h.data() + 10, static_cast<std::uint32_t>(14 + HeaderSize(shape)));
    return h;
}

}  // namespace dib

namespace tiff {

namespace {

// Must equal the number of entry calls in WriteHeader below, which is 13.
constexpr int EntryCount = 13;
// Header, entry count, entries, next-directory offset, then the two resolution fractions and the
// three bits-per-sample values.
constexpr std::size_t DirectoryOffset = 8;
// 8 + 2 + 12*13 + 4 = 170: the values too large for an entry start right after the directory.
constexpr std::size_t ExtraOffset = DirectoryOffset + 2 + 12 * EntryCount + 4;
// 170 + 16 for the two rationals + 6 for three shorts = 192.
constexpr std::size_t FixedSize = ExtraOffset + 16 + 6;

}  // namespace

// Rounded up to a multiple of 8; FixedSize is 192, already a multiple, so every shape gets 192.
std::size_t HeaderSize(const ImageShape&) { return (FixedSize + 7) & ~std::size_t(7); }

// Rows are padded only to a byte: black-white width 10 gives 2 bytes per row, with no 4-byte
// padding.
std::size_t ImageBytes(const ImageShape& shape) { return shape.RowBytes() * static_cast<std::size_t>(shape.height); }

void WriteHeader(std::uint8_t* at, const ImageShape& shape)
{
    std::memset(at, 0, HeaderSize(shape));
    at[0] = 'I';
    at[1] = 'I';
    Put16(at + 2, 42);
    // "II" and 42 make a little-endian TIFF header whose first directory sits at byte 8.
    Put32(at + 4, DirectoryOffset);
    std::uint8_t* e = at + DirectoryOffset;
    Put16(e, EntryCount);
    e += 2;
    auto entry = [&e](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        Put16(e, tag);
        Put16(e + 2, type);
        Put32(e + 4, count);
        // A single SHORT fills the first two bytes of the 4-byte value field; anything else is
        // written as a 32-bit number or offset.
        if (type == 3 && count == 1)
            Put16(e + 8, static_cast<std::uint16_t>(value));
        else
            Put32(e + 8, value);
        e += 12;
    };
    const bool rgb = shape.kind == PixelKind::Rgb;
    // Offsets of the values that do not fit an entry: two 8-byte rationals, then three shorts.
    const std::uint32_t xRes = ExtraOffset, yRes = ExtraOffset + 8, bits = ExtraOffset + 16;
    constexpr std::uint16_t Short = 3, Long = 4, Rational = 5;
    entry(256, Long, 1, static_cast<std::uint32_t>(shape.width));
    entry(257, Long, 1, static_cast<std::uint32_t>(shape.height));
    if (rgb)
        entry(258, Short, 3, bits);
    else
        entry(258, Short, 1, shape.kind == PixelKind::BlackWhite ? 1 : 8);
    entry(259, Short, 1, 1);                                                    // no compression
    entry(262, Short, 1, rgb ? 2 : shape.kind == PixelKind::Gray ? 1 : 0);      // 1-bit: 0 is white
    // The pixels follow the header directly, as a single strip.
    entry(273, Long, 1, static_cast<std::uint32_t>(HeaderSize(shape)));
    entry(277, Short, 1, rgb ? 3 : 1);
    // Rows per strip equals the height, which keeps the whole picture in one strip.
    entry(278, Long, 1, static_cast<std::uint32_t>(shape.height));
    entry(279, Long, 1, static_cast<std::uint32_t>(ImageBytes(shape)));
    entry(282, Rational, 1, xRes);
    entry(283, Rational, 1, yRes);
    entry(284, Short, 1, 1);   // chunky
    entry(296, Short, 1, 2);   // inches
    // A next-directory offset of zero: the file holds a single image.
    Put32(e, 0);
    // Resolution as a fraction over 100, with 72 when unknown: 300 dpi is written as 30000/100.
    auto fraction = [](double dpi) { return static_cast<std::uint32_t>(std::lround((dpi > 0 ? dpi : 72) * 100)); };
    Put32(at + xRes, fraction(shape.xDpi));
    Put32(at + xRes + 4, 100);
    Put32(at + yRes, fraction(shape.yDpi));
    Put32(at + yRes + 4, 100);
    // 8 bits for each of the three colour samples; only the colour bits-per-sample entry points
    // here.
    for (int i = 0; i < 3; ++i) Put16(at + bits + 2 * i, 8);
}

RowLayout Rows(std::uint8_t* block, const ImageShape& shape)
{
    // Top row first, right after the header, with no padding and red-green-blue order.
    return {block, static_cast<std::ptrdiff_t>(HeaderSize(shape)), static_cast<std::ptrdiff_t>(shape.RowBytes()),
            false, 0};
}

}  // namespace tiff

namespace strips {

// The same padded size as the bitmap's pixels, but with no header.
std::size_t ImageBytes(const ImageShape& shape) { return dib::ImageBytes(shape); }

RowLayout Rows(std::uint8_t* block, const ImageShape& shape)
{
    // Top row first from the block's start with the bitmap's 4-byte padding, so memory transfers
    // can copy whole padded rows.
    return {block, 0, static_cast<std::ptrdiff_t>(shape.PaddedRowBytes()), false,
            shape.PaddedRowBytes() - shape.RowBytes()};
}

}  // namespace strips

}  // namespace plat::sane
