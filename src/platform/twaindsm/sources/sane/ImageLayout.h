#pragma once
// The picture a scan produces and the forms it is handed over in: a packed device-independent bitmap
// (bottom row first, blue-green-red, rows padded to 4 bytes), a BMP file, an uncompressed TIFF (top row
// first, red-green-blue, rows padded to a byte) and memory strips (top row first, red-green-blue, rows
// padded to 4 bytes, as the client lays them into its bitmap).

#include <array>
#include <cstddef>
#include <cstdint>

namespace plat::sane {

enum class PixelKind { BlackWhite, Gray, Rgb };   // 1, 8 and 24 bits per pixel; black-white: 1 is black

struct ImageShape {
    PixelKind kind = PixelKind::Rgb;
    std::int32_t width = 0;
    std::int32_t height = 0;
    double xDpi = 0, yDpi = 0;

    int BitsPerPixel() const { return kind == PixelKind::BlackWhite ? 1 : kind == PixelKind::Gray ? 8 : 24; }
    // Bytes of one row's pixels, without padding.
    std::size_t RowBytes() const { return (static_cast<std::size_t>(width) * BitsPerPixel() + 7) / 8; }
    std::size_t PaddedRowBytes() const { return (RowBytes() + 3) & ~std::size_t(3); }
};

// Where the rows of a picture go: row y (top row 0) starts at base + firstRow + y * rowStep; colour
// pixels are blue-green-red when bgr is set.
struct RowLayout {
    std::uint8_t* base = nullptr;
    std::ptrdiff_t firstRow = 0;
    std::ptrdiff_t rowStep = 0;
    bool bgr = false;
    std::size_t pad = 0;   // zero bytes after each row's pixels

    std::uint8_t* Row(std::int32_t y) const { return base + firstRow + rowStep * y; }
};

// The largest picture we hand over: its bytes must fit the 32-bit sizes of the bitmap header and of
// memory transfers, with room for headers.
inline constexpr std::size_t MaxImageBytes = std::size_t(1536) << 20;
inline constexpr std::int32_t MaxDimension = 200000;

namespace dib {
std::size_t PaletteEntries(PixelKind kind);
std::size_t HeaderSize(const ImageShape& shape);   // info header and colour entries
std::size_t ImageBytes(const ImageShape& shape);   // padded rows
// Writes the 40-byte info header and the colour entries.
void WriteHeader(std::uint8_t* at, const ImageShape& shape);
RowLayout Rows(std::uint8_t* block, const ImageShape& shape);
// The 14-byte file header that turns a packed bitmap into a BMP file.
std::array<std::uint8_t, 14> FileHeader(const ImageShape& shape);
std::int32_t PelsPerMeter(double dpi);
}  // namespace dib

namespace tiff {
std::size_t HeaderSize(const ImageShape& shape);
std::size_t ImageBytes(const ImageShape& shape);
void WriteHeader(std::uint8_t* at, const ImageShape& shape);
RowLayout Rows(std::uint8_t* block, const ImageShape& shape);
}  // namespace tiff

namespace strips {
std::size_t ImageBytes(const ImageShape& shape);
RowLayout Rows(std::uint8_t* block, const ImageShape& shape);
}  // namespace strips

}  // namespace plat::sane
