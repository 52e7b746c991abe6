/*
 * Decodes a TIFF held in memory with libtiff, which reads the bytes through client callbacks over
 * a MemoryFile cursor. Load checks the header and opens the file with silent handlers and a cap on
 * libtiff's allocations. It refuses sizes the file could not hold, then has libtiff expand the
 * picture into a 32-bit RGBA raster with a top-left origin. The raster is repacked into a local
 * 1-, 8- or 24-bit Bitmap, and out is assigned only at the end, so a throw leaves it untouched.
 */
#include "TiffImage.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Rounding.h"

#include <tiffio.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace plat {

namespace {

// Deflate packs at most about 1032 bytes into one, and a byte holds 8 one-bit pixels: no picture can hold
// more pixels than this for each byte of its file.
constexpr int64_t kMostPixelsPerByte = 8 * 1100;
// Largest block libtiff may allocate at once for its own buffers.
constexpr tmsize_t kMostLibraryAllocation = 256 * 1024 * 1024;

// A cursor over the caller's bytes. After a seek Position may lie past Size, and reads then return
// nothing.
struct MemoryFile {
    const uint8_t* Data;
    uint64_t Size;
    uint64_t Position = 0;
};

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t count)
{
    auto* f = static_cast<MemoryFile*>(h);
    if (count < 0 || f->Position >= f->Size)
        return 0;
    // Copies at most what remains: with Size 100, Position 90 and count 30, n is 10.
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), f->Size - f->Position);
    std::memcpy(buffer, f->Data + f->Position, n);
    f->Position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t)
{
    // Every write fails, since the file is opened read-only.
    return -1;
}

toff_t SeekProc(thandle_t h, toff_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(h);
    uint64_t base = whence == SEEK_CUR ? f->Position : whence == SEEK_END ? f->Size : 0;
    // Refuses a target that would wrap past 2^64. offset is unsigned, so SEEK_CUR and SEEK_END
    // only move forward, and any other whence counts from 0.
    if (offset > UINT64_MAX - base)
        return static_cast<toff_t>(-1);
    f->Position = base + offset; // past the end reads nothing
    return f->Position;
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t h)
{
    return static_cast<MemoryFile*>(h)->Size;
}

int QuietHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // handled: libtiff prints nothing; failures come back as return codes
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

[[noreturn]] void Bad()
{
    throw EInvalidGraphic::BadBitmap();
}

int32_t PelsPerMeter(float resolution, uint16_t unit)
{
    // The negated test also refuses NaN. Values above 1e6 are refused before scaling, so the int32
    // result cannot overflow.
    if (!(resolution > 0) || resolution > 1e6f)
        return 0;
    // Converts per inch to per metre: 300 dpi gives 300 * 100 / 2.54 = 11811.02, rounded to 11811.
    if (unit == RESUNIT_INCH)
        return static_cast<int32_t>(RoundToInt(static_cast<long double>(resolution) * 100 / 2.54L));
    if (unit == RESUNIT_CENTIMETER)
        return static_cast<int32_t>(RoundToInt(static_cast<long double>(resolution) * 100));
    return 0;
}

} // namespace

bool TiffImage::IsTiff(const uint8_t* data, std::size_t size)
{
    return size >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
}

void TiffImage::Load(const uint8_t* data, std::size_t size, Bitmap& out, int64_t maxPixels)
{
    if (!data || !IsTiff(data, size))
        Bad();
    MemoryFile file{data, size};
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options)
        throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), QuietHandler, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMostLibraryAllocation);
    // "m": no memory mapping, the bytes are read through ReadProc only.
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("native image", "rm", &file, ReadProc, WriteProc,
                                                            SeekProc, CloseProc, SizeProc, nullptr, nullptr,
                                                            options.get()));
    if (!tif)
        Bad();

    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, compression = COMPRESSION_NONE;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height))
        Bad();
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    // Computed in 64 bits, because the product of two 32-bit sizes could overflow 32 bits.
    const int64_t pixels = static_cast<int64_t>(width) * height;
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX || pixels > maxPixels)
        Bad();
    // A file of 1000 bytes may claim at most 8,800,000 pixels. More than that means a header
    // describing more than the data can expand to.
    if (pixels > static_cast<int64_t>(size) * kMostPixelsPerByte)
        Bad();
    // Uncompressed rows must fit in the file. Each row takes width * bits * samples bits rounded
    // up to whole bytes, so width 100 at 1 bit takes 13 bytes per row.
    if (compression == COMPRESSION_NONE &&
        (static_cast<int64_t>(width) * bits * samples + 7) / 8 * static_cast<int64_t>(height) > static_cast<int64_t>(size))
        Bad();

    std::vector<uint32_t> raster(static_cast<std::size_t>(pixels));
    if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
        Bad();

    // The format is chosen from the tags, not from the raster. Only one-sample black-and-white or
    // grey pictures of 1 or 8 bits stay narrow; anything else, palette pictures included, becomes
    // 24 bits.
    const bool grey = samples == 1 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);
    const PixelFormat format = grey && bits == 1 ? PixelFormat::Bit1 : grey && bits == 8 ? PixelFormat::Bit8 : PixelFormat::Bit24;
    Bitmap picture(static_cast<int>(width), static_cast<int>(height), format);
    if (format == PixelFormat::Bit1) {
        // Index 0 is black and index 1 is white. Since a bright raster pixel sets its bit,
        // MinIsWhite pictures come out right too.
        picture.SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
    } else if (format == PixelFormat::Bit8) {
        std::vector<PaletteEntry> greys(256);
        for (int i = 0; i < 256; ++i)
            greys[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        picture.SetPalette(std::move(greys));
    }
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* in = raster.data() + static_cast<std::size_t>(y) * width;
        uint8_t* row = picture.ScanLine(static_cast<int>(y));
        if (format == PixelFormat::Bit1) {
            // Bits are ORed in, so the whole row, padding included, is cleared first.
            std::memset(row, 0, static_cast<std::size_t>(picture.Stride()));
            for (uint32_t x = 0; x < width; ++x) {
                // Pixel x goes to byte x / 8, most significant bit first: x = 10 sets 0x20 in byte
                // 1.
                if (TIFFGetR(in[x]) >= 128)
                    row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        } else if (format == PixelFormat::Bit8) {
            for (uint32_t x = 0; x < width; ++x)
                row[x] = static_cast<uint8_t>(TIFFGetR(in[x]));
        } else {
            for (uint32_t x = 0; x < width; ++x) {
                // Each three-byte pixel is stored in B, G, R order.
                row[3 * x] = static_cast<uint8_t>(TIFFGetB(in[x]));
                row[3 * x + 1] = static_cast<uint8_t>(TIFFGetG(in[x]));
                row[3 * x + 2] = static_cast<uint8_t>(TIFFGetR(in[x]));
            }
        }
    }
    // A missing resolution tag leaves 0, which PelsPerMeter turns into 0 pixels per metre.
    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yres);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    picture.SetPelsPerMeter(PelsPerMeter(xres, unit), PelsPerMeter(yres, unit));
    out = std::move(picture);
}

} // namespace plat
