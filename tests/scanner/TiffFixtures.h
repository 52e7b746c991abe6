/*
 * Writes small TIFF files with libtiff for decoder tests and predicts their pixels. TiffLayout
 * picks size, depth, compression, tiling, photometric sense and resolution. MakeTiff writes a file
 * of that layout into a temporary directory, filling every pixel from TiffTestColour, and returns
 * the file's bytes. Tests decode those bytes and compare each pixel with TiffTestColour again, so
 * the writer and the expectation draw on the same colours.
 */
#pragma once
// Small TIFF pictures written with libtiff, as Linux TWAIN sources hand them over.

#include <tiffio.h>

#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The defaults give a 3 x 2 uncompressed, striped RGB picture at 200 dots per inch. 24 bits are
// written as three 8-bit samples, while 1 and 8 bits are written as one sample.
struct TiffLayout {
    int width = 3, height = 2;
    int bits = 24;               // 1, 8 or 24
    uint16_t compression = COMPRESSION_NONE;
    bool tiled = false;
    float dpi = 200;
    bool minIsWhite = false;     // 1 and 8 bits
};

// Pixel (x, y) of the test picture as 0x00BBGGRR: distinct colours for 24 bits, greys for 8, a checker
// for 1 bit (white where x + y is even).
inline uint32_t TiffTestColour(const TiffLayout& layout, int x, int y)
{
    if (layout.bits == 1)
        return (x + y) % 2 == 0 ? 0xFFFFFF : 0;
    if (layout.bits == 8) {
        // At (2, 1) the grey is 180, or 0xB4B4B4 once copied into all three channels; the mask
        // wraps larger sums into a byte.
        const uint32_t g = static_cast<uint32_t>(40 * x + 100 * y) & 0xFF;
        return g | g << 8 | g << 16;
    }
    // Each channel stays below 256 only while x is at most 4 and y at most 2, which the default 3
    // x 2 picture keeps. At (2, 1) red is 130, green 125 and blue 44, giving 0x2C7D82.
    return static_cast<uint32_t>(60 * x + 10) | static_cast<uint32_t>(120 * y + 5) << 8 | static_cast<uint32_t>(7 * x + 30 * y) << 16;
}

inline std::vector<uint8_t> MakeTiff(const TiffLayout& layout)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("t.tif")).toStdString();
    // libtiff writes to a path, so the file goes into a temporary directory. That directory is
    // removed only when dir goes out of scope, which is after the bytes have been read back.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    const int samples = layout.bits == 24 ? 3 : 1;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, layout.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, layout.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bits == 24 ? 8 : layout.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.bits == 24 ? PHOTOMETRIC_RGB
                                           : layout.minIsWhite ? PHOTOMETRIC_MINISWHITE
                                                             : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, layout.dpi);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, layout.dpi);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    auto sampleRow = [&](int y, std::vector<uint8_t>& row, int width) {
        // A row holds width pixels, which for tiles is the tile width of 16, but only the
        // picture's own columns are filled and the rest stay 0. At one bit a pixel a row packs
        // into (width + 7) / 8 bytes, so 11 pixels take 2 bytes.
        const int bytes = layout.bits == 1 ? (width + 7) / 8 : width * samples;
        row.assign(static_cast<std::size_t>(bytes), 0);
        for (int x = 0; x < layout.width; ++x) {
            const uint32_t c = TiffTestColour(layout, x, y);
            if (layout.bits == 1) {
                const bool white = (c & 0xFF) != 0;
                // A set bit is value 1, which is black under MinIsWhite and white otherwise. The
                // bit is therefore set when the wanted colour differs from that sense, most
                // significant bit first, so pixel 9 sets 0x40 of byte 1.
                if (white != layout.minIsWhite)
                    row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else if (layout.bits == 8) {
                // MinIsWhite stores the inverse grey, so a grey of 180 is written as 75.
                row[x] = static_cast<uint8_t>(layout.minIsWhite ? 255 - (c & 0xFF) : c & 0xFF);
            } else {
                // Photometric RGB stores red first, and red is the low byte of TiffTestColour.
                row[3 * x] = c & 0xFF;
                row[3 * x + 1] = (c >> 8) & 0xFF;
                row[3 * x + 2] = (c >> 16) & 0xFF;
            }
        }
    };
    std::vector<uint8_t> row;
    if (layout.tiled) {
        // A single 16 x 16 tile, the smallest TIFF allows, covers each test picture; the tile's
        // rows below the picture stay zero.
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(static_cast<std::size_t>(TIFFTileSize(tif)), 0);
        const std::size_t tileRow = static_cast<std::size_t>(TIFFTileRowSize(tif));
        for (int y = 0; y < layout.height; ++y) {
            sampleRow(y, row, 16);
            std::copy(row.begin(), row.end(), tile.begin() + static_cast<std::ptrdiff_t>(y * tileRow));
        }
        TIFFWriteTile(tif, tile.data(), 0, 0, 0, 0);
    } else {
        // One row goes to each strip, and the rows are written in order from the top.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
        for (int y = 0; y < layout.height; ++y) {
            sampleRow(y, row, layout.width);
            TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
        }
    }
    // Closing the file writes its directory, so the file is read back only after this call.
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
