// The BMP file format and the packed device-independent form of Bitmap.
//
// Reading checks every size against the bytes really there before allocating, decodes into a temporary
// bitmap and swaps it in only when everything succeeded. Rows of uncompressed files are copied whole:
// the in-memory row layout is the file's.

#include "Bitmap.h"

#include "PixelRows_p.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat {

namespace {

// Compression codes as the information header stores them. ParseInfo accepts only these five and
// rejects any other value.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

// Sizes of the core and information headers, and of the 14-byte file header that precedes them
// only in a .bmp file. A packed DIB starts directly with the information header.
constexpr uint32_t CoreHeaderSize = 12;
constexpr uint32_t InfoHeaderSize = 40;
constexpr size_t FileHeaderSize = 14;

// An RLE file may expand a lot (runs, line ends, deltas), but a few bytes must not make us allocate
// gigabytes: the decoded bitmap may be at most this many times the compressed data, or 16 MiB (an A4
// page at 300 dpi and 8 bits is 8.7 MB, whatever its data).
constexpr int64_t RleExpansionLimit = 1024;
// With this floor, 100 compressed bytes may still decode to 16 MiB. Beyond the floor the limit
// grows with the data: 1 MiB of compressed bytes allows up to 1 GiB decoded.
constexpr int64_t RleFloorBytes = int64_t{16} << 20;

// Little-endian readers. The caller must make sure 2 or 4 bytes can be read at p. The top byte of
// U32 is widened before the shift, so bit 31 lands in an unsigned value.
inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t U32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// Writes the low byte first. Put32 writes the low half and then the high half, so 0x11223344 comes
// out as 44 33 22 11.
inline void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// Headers longer than 40 bytes are accepted. Only their first 52 bytes (up to the three masks) are
// interpreted; the rest is read and ignored.
bool KnownHeaderSize(uint32_t size)
{
    return size == CoreHeaderSize || size == InfoHeaderSize || size == 52 || size == 56 || size == 108
        || size == 124;
}

// Every inconsistency in the data raises the same EInvalidGraphic, so callers see one error for
// any malformed bitmap.
[[noreturn]] void Bad() { throw EInvalidGraphic::BadBitmap(); }

// What the information header says, checked for consistency.
struct DibInfo {
    uint32_t HeaderSize = 0;
    bool Core = false;
    int Width = 0;
    int Height = 0;
    bool TopDown = false;
    int Bits = 0;
    uint32_t Compression = BI_RGB;
    uint32_t SizeImage = 0;
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t ClrUsed = 0;
    uint32_t Masks[3] = {0, 0, 0};
    PixelFormat Format = PixelFormat::Bit24;

    bool Rle() const { return Compression == BI_RLE8 || Compression == BI_RLE4; }
    bool BitFields() const { return Compression == BI_BITFIELDS || Compression == BI_ALPHABITFIELDS; }
    // Bytes of masks after a 40-byte header.
    size_t MaskBytes() const
    {
        // Only a 40-byte header has separate masks after it; longer headers hold them at offset
        // 40, which ParseInfo reads. BI_ALPHABITFIELDS adds a fourth, alpha mask, so 16 bytes
        // follow, but only the first three are used.
        if (HeaderSize != InfoHeaderSize || !BitFields())
            return 0;
        return Compression == BI_ALPHABITFIELDS ? 16 : 12;
    }
    // Core colour tables use 3-byte entries (blue, green, red); the later headers use 4-byte
    // entries with a reserved byte.
    size_t EntrySize() const { return Core ? 3 : 4; }
    // Colour entries the table holds in the data (before any limit from the file's data offset).
    uint64_t TableEntries() const
    {
        // For indexed depths, a core header or a ClrUsed of 0 means the full table, e.g. 256
        // entries at 8 bits. Otherwise the table has ClrUsed entries, which may be more than the
        // depth can address. Direct-colour info headers may still carry a ClrUsed table, which is
        // skipped.
        if (Bits <= 8)
            return (Core || ClrUsed == 0) ? (uint64_t{1} << Bits) : ClrUsed;
        return Core ? 0 : ClrUsed;
    }
    // Entries kept as the palette never exceed what the depth addresses: a 4-bit header with
    // ClrUsed 20 has a 20-entry table in the data but a 16-entry palette.
    uint64_t PaletteEntries() const { return Bits <= 8 ? std::min<uint64_t>(TableEntries(), uint64_t{1} << Bits) : 0; }
    // Bytes one row takes in the data, as pixels::StrideFor computes it for this width and depth.
    // The pixel data is Stride() times Height bytes.
    int64_t Stride() const { return pixels::StrideFor(Width, Bits); }
};

// Parses the header at h (headerSize bytes, starting with the size field).
DibInfo ParseInfo(const uint8_t* h, uint32_t headerSize)
{
    DibInfo info;
    info.HeaderSize = headerSize;
    int64_t height = 0;
    unsigned planes = 0;
    // The core header has unsigned 16-bit width and height, so the image is always bottom-up. It
    // has no compression, resolution or colour count fields, and only depths 1, 4, 8 and 24.
    if (headerSize == CoreHeaderSize) {
        info.Core = true;
        info.Width = U16(h + 4);
        height = U16(h + 6);
        planes = U16(h + 8);
        info.Bits = U16(h + 10);
        if (info.Bits != 1 && info.Bits != 4 && info.Bits != 8 && info.Bits != 24)
            Bad();
    } else {
        // Width is signed in the data and must be positive. A negative height means the rows are
        // stored top-down.
        int32_t width = I32(h + 4);
        height = I32(h + 8);
        planes = U16(h + 12);
        info.Bits = U16(h + 14);
        info.Compression = U32(h + 16);
        info.SizeImage = U32(h + 20);
        info.XPelsPerMeter = I32(h + 24);
        info.YPelsPerMeter = I32(h + 28);
        info.ClrUsed = U32(h + 32);
        if (width <= 0)
            Bad();
        info.Width = width;
        if (headerSize >= 52) {
            info.Masks[0] = U32(h + 40);
            info.Masks[1] = U32(h + 44);
            info.Masks[2] = U32(h + 48);
        }
    }
    // Height is held in 64 bits so negating it cannot overflow. INT32_MIN is rejected because its
    // magnitude does not fit in an int. A zero size or a plane count other than 1 is invalid.
    if (height == 0 || height == INT32_MIN || info.Width == 0 || planes != 1)
        Bad();
    info.TopDown = height < 0;
    // For example, a stored height of -480 gives Height 480 with TopDown set.
    info.Height = static_cast<int>(height < 0 ? -height : height);

    switch (info.Bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: Bad();
    }
    // Run-length data must match its depth and be bottom-up. Bit fields are only valid at 16 or 32
    // bits.
    switch (info.Compression) {
    case BI_RGB: break;
    case BI_RLE8: if (info.Bits != 8 || info.TopDown) Bad(); break;
    case BI_RLE4: if (info.Bits != 4 || info.TopDown) Bad(); break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS: if (info.Bits != 16 && info.Bits != 32) Bad(); break;
    default: Bad();
    }
    // Caps the colour count at 65536 for indexed depths, so the table size is bounded before it is
    // compared with the data.
    if (info.Bits <= 8 && info.ClrUsed > (uint32_t{1} << 16))
        Bad();
    return info;
}

// Chooses the pixel format once the masks are known (from the header or after it).
void SettleFormat(DibInfo& info)
{
    switch (info.Bits) {
    case 1: info.Format = PixelFormat::Bit1; return;
    case 4: info.Format = PixelFormat::Bit4; return;
    case 8: info.Format = PixelFormat::Bit8; return;
    case 24: info.Format = PixelFormat::Bit24; return;
    default: break;
    }
    // Without bit fields, 16 bits means the standard Mask15 layout and 32 bits the Mask32 layout.
    const uint32_t* standard = info.Bits == 16 ? pixels::Mask15 : pixels::Mask32;
    if (!info.BitFields()) {
        std::copy(standard, standard + 3, info.Masks);
        info.Format = info.Bits == 16 ? PixelFormat::Bit15 : PixelFormat::Bit32;
        return;
    }
    // Masks from the data are checked before use. A standard set gives Bit15 or Bit32, Mask16 at
    // 16 bits gives Bit16, and any other valid set gives Custom.
    if (!pixels::ValidMasks(info.Bits, info.Masks[0], info.Masks[1], info.Masks[2]))
        Bad();
    if (std::equal(info.Masks, info.Masks + 3, standard))
        info.Format = info.Bits == 16 ? PixelFormat::Bit15 : PixelFormat::Bit32;
    else if (info.Bits == 16 && std::equal(info.Masks, info.Masks + 3, pixels::Mask16))
        info.Format = PixelFormat::Bit16;
    else
        info.Format = PixelFormat::Custom;
}

// Reads count entries of entrySize bytes in blue, green, red order. The fourth byte of 4-byte
// entries is dropped, so Reserved is always 0. The caller must make sure count times entrySize
// bytes can be read at p.
std::vector<PaletteEntry> ParsePalette(const uint8_t* p, size_t count, size_t entrySize)
{
    std::vector<PaletteEntry> palette(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = p + i * entrySize;
        palette[i] = PaletteEntry{e[0], e[1], e[2], 0};
    }
    return palette;
}

} // namespace

// Friend of Bitmap: fills a bitmap's private parts from parsed data.
class BmpReader {
public:
    // Describe throws EOutOfMemory for oversize images before Reallocate allocates anything. The
    // rows are then sized for the full image.
    static void Prepare(Bitmap& bmp, const DibInfo& info, std::vector<PaletteEntry> palette)
    {
        Describe(bmp, info);
        // Pixels an RLE file skips stay at index 0, so allocate before the palette gives a white fill.
        bmp.Reallocate(info.Width, info.Height, info.Bits);
        bmp.m_palette = std::move(palette);
    }

    // A bitmap whose uncompressed rows are bytes [at, at + stride x height) of block (from malloc, which
    // the bitmap owns from here on): bottom-up rows are turned top-down where they are.
    static void Adopt(Bitmap& bmp, const DibInfo& info, std::vector<PaletteEntry> palette,
                      std::unique_ptr<void, void (*)(void*)> block, size_t at)
    {
        // Describe runs first, so an oversize header throws while the unique_ptr still owns the
        // block and frees it.
        Describe(bmp, info);
        const size_t stride = static_cast<size_t>(info.Stride());
        uint8_t* rows = static_cast<uint8_t*>(block.get()) + at;
        // Swaps rows pairwise from the outside inward through one spare row. With Height 5, rows 0
        // and 4 swap, then 1 and 3, and row 2 stays where it is.
        if (!info.TopDown && info.Height > 1) {
            std::vector<uint8_t> spare(stride);
            for (int top = 0, bottom = info.Height - 1; top < bottom; ++top, --bottom) {
                uint8_t* a = rows + stride * static_cast<size_t>(top);
                uint8_t* b = rows + stride * static_cast<size_t>(bottom);
                std::memcpy(spare.data(), a, stride);
                std::memcpy(a, b, stride);
                std::memcpy(b, spare.data(), stride);
            }
        }
        // From release on, the pixel store owns the block and the unique_ptr no longer frees it.
        // Width and height are set here because Describe does not set them.
        bmp.m_pixels.Adopt(block.release(), at, stride * static_cast<size_t>(info.Height));
        bmp.m_width = info.Width;
        bmp.m_height = info.Height;
        bmp.m_bitCount = static_cast<uint8_t>(info.Bits);
        bmp.m_palette = std::move(palette);
    }

    // Everything of the header but the pixels.
    static void Describe(Bitmap& bmp, const DibInfo& info)
    {
        // The product is taken in 64 bits so it cannot overflow int. For example, 20000 x 20001 =
        // 400,020,000 pixels, which exceeds MaxPixels.
        if (static_cast<int64_t>(info.Width) * info.Height > Bitmap::MaxPixels)
            throw EOutOfMemory();
        bmp.m_format = info.Format;
        bmp.m_bitCount = static_cast<uint8_t>(info.Bits);
        // Masks only apply to 16 and 32 bits. Other depths reset them to 0, which is what RedMask
        // and the other mask getters then report.
        if (info.Bits == 16 || info.Bits == 32)
            std::copy(info.Masks, info.Masks + 3, bmp.m_masks);
        else
            bmp.m_masks[0] = bmp.m_masks[1] = bmp.m_masks[2] = 0;
        bmp.m_xPelsPerMeter = info.XPelsPerMeter;
        bmp.m_yPelsPerMeter = info.YPelsPerMeter;
        bmp.m_coreHeader = info.Core;
    }

    // Maps a row in data order to a row in memory. In a bottom-up bitmap of height 3, data row 0
    // is memory row 2.
    static uint8_t* Row(Bitmap& bmp, const DibInfo& info, int fileRow)
    {
        int y = info.TopDown ? fileRow : info.Height - 1 - fileRow;
        return bmp.m_pixels.Data() + static_cast<size_t>(info.Stride()) * static_cast<size_t>(y);
    }

    // Uncompressed rows from memory.
    static void CopyRows(Bitmap& bmp, const DibInfo& info, const uint8_t* src)
    {
        // The source must hold stride times Height bytes; ParsePackedDib checks this before
        // CopyRows is called.
        const size_t stride = static_cast<size_t>(info.Stride());
        for (int i = 0; i < info.Height; ++i)
            std::memcpy(Row(bmp, info, i), src + stride * static_cast<size_t>(i), stride);
    }

    // Uncompressed rows straight from a stream (the caller checked that they are there).
    static void ReadRows(Bitmap& bmp, const DibInfo& info, Stream& stream)
    {
        const size_t stride = static_cast<size_t>(info.Stride());
        if (!info.TopDown) {
            // Bottom-up rows are placed in reverse order, one read a row.
            for (int i = 0; i < info.Height; ++i)
                stream.ReadBuffer(Row(bmp, info, i), stride);
        } else {
            // Top-down data has the same row order as memory, so one read fills every row.
            stream.ReadBuffer(bmp.m_pixels.Data(), stride * static_cast<size_t>(info.Height));
        }
    }

    // Decodes RLE8 or RLE4 data of n bytes; answers how many bytes were used (up to the end-of-bitmap
    // code, or all of them when it is missing). Runs past the end of a line are cut off.
    static size_t DecodeRle(Bitmap& bmp, const DibInfo& info, const uint8_t* src, size_t n)
    {
        // x and line form the write cursor. Once line reaches h, codes are still consumed but
        // nothing more is written.
        const int w = info.Width, h = info.Height;
        const bool four = info.Compression == BI_RLE4;
        int x = 0, line = 0;
        // Even columns take the high nibble and odd columns the low one: column 3 sets the low
        // nibble of byte 1.
        auto put4 = [&](uint8_t* row, int at, unsigned index) {
            uint8_t& byte = row[at >> 1];
            byte = (at & 1) ? static_cast<uint8_t>((byte & 0xF0) | (index & 0x0F))
                            : static_cast<uint8_t>((byte & 0x0F) | (index << 4));
        };
        size_t p = 0;
        // Codes come in pairs of bytes; a lone byte at the end is ignored.
        while (p + 2 <= n) {
            const uint8_t a = src[p], b = src[p + 1];
            p += 2;
            // An encoded run repeats b for a pixels. In RLE4, b holds two indexes that alternate
            // high nibble first: a=5, b=0x12 gives 1,2,1,2,1. The run is cut at the line end, and
            // x stays at w, so the rest of that line is dropped.
            if (a != 0) {
                if (line < h && x < w) {
                    uint8_t* row = Row(bmp, info, line);
                    int count = std::min<int>(a, w - x);
                    if (!four) {
                        std::memset(row + x, b, static_cast<size_t>(count));
                    } else {
                        for (int i = 0; i < count; ++i)
                            put4(row, x + i, (i & 1) ? (b & 0x0Fu) : (b >> 4));
                    }
                }
                x = std::min(x + a, w);
                continue;
            }
            switch (b) {
            case 0: // end of line
                x = 0;
                // line stops at h, so later codes write nothing.
                line = std::min(line + 1, h);
                break;
            case 1: // end of bitmap
                return p;
            case 2: // delta
                // If the delta's two bytes are missing, the data counts as fully used.
                if (p + 2 > n)
                    return n;
                // Adds the unsigned dx to the column and dy to the line number. Lines are in data
                // order, which for these always-bottom-up files runs upward in the image.
                x = std::min(x + src[p], w);
                line = std::min(line + src[p + 1], h);
                p += 2;
                break;
            default: { // absolute run of b pixels, padded to a 16-bit boundary
                // An absolute run of b literal pixels. RLE4 packs two pixels per byte, and the run
                // is padded to an even byte count. RLE4 b=5 takes 3 bytes, padded to 4; RLE8 b=3
                // takes 3 bytes, padded to 4.
                const size_t bytes = four ? (b + 1u) / 2 : b;
                const size_t padded = (bytes + 1) & ~size_t{1};
                // If the data ends mid-run, only the pixels whose bytes are there get written.
                const size_t there = std::min(bytes, n - p);
                const int count = four ? static_cast<int>(std::min<size_t>(b, there * 2)) : static_cast<int>(there);
                if (line < h) {
                    uint8_t* row = Row(bmp, info, line);
                    for (int i = 0; i < count && x + i < w; ++i) {
                        if (four)
                            put4(row, x + i, (i & 1) ? (src[p + i / 2] & 0x0Fu) : (src[p + i / 2] >> 4));
                        else
                            row[x + i] = src[p + i];
                    }
                }
                // The cursor still moves by all b pixels, and p is clamped to n, so a truncated
                // run ends the loop.
                x = std::min(x + b, w);
                p = std::min(p + padded, n);
                break;
            }
            }
        }
        return std::min(p, n);
    }

    // Rejects images whose decoded size is far out of proportion to the data, before anything is
    // allocated: 64 MiB decoded needs at least 64 KiB of compressed data.
    static void CheckRleSize(const DibInfo& info, size_t compressed)
    {
        int64_t decoded = info.Stride() * info.Height;
        if (decoded > std::max<int64_t>(RleFloorBytes, static_cast<int64_t>(compressed) * RleExpansionLimit))
            Bad();
    }

    // Swaps the decoded content into target. The old content ends up in the temporary and goes
    // away with it, so target is untouched until this point.
    static void Finish(Bitmap& target, Bitmap& decoded)
    {
        target.SwapContent(decoded);
    }

    static void KeepOriginal(Bitmap& bmp, std::vector<uint8_t> bytes) { bmp.m_originalFile = std::move(bytes); }
};

void Bitmap::LoadFromStream(Stream& stream)
{
    // Offsets in the file header count from the 'B' of 'BM', so the starting position is
    // remembered.
    const int64_t start = stream.GetPosition();
    const int64_t streamSize = stream.GetSize();
    if (stream.Remaining() == 0) {
        // Nothing to read: an empty bitmap, as an empty bitmap writes nothing.
        Bitmap empty;
        SwapContent(empty);
        Changed();
        return;
    }
    uint8_t fileHeader[FileHeaderSize];
    stream.ReadBuffer(fileHeader, sizeof fileHeader);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        Bad();
    // bfSize is the total file size, which may be 0 or wrong and is only used where it fits the
    // stream. bfOffBits is the pixel data offset, with 0 meaning the data follows the table.
    const uint32_t bfSize = U32(fileHeader + 2);
    const uint32_t bfOffBits = U32(fileHeader + 10);

    uint8_t sizeField[4];
    stream.ReadBuffer(sizeField, 4);
    // The size field is read first to learn how many header bytes follow.
    const uint32_t headerSize = U32(sizeField);
    if (!KnownHeaderSize(headerSize))
        Bad();
    std::vector<uint8_t> header(headerSize);
    std::memcpy(header.data(), sizeField, 4);
    stream.ReadBuffer(header.data() + 4, headerSize - 4);
    DibInfo info = ParseInfo(header.data(), headerSize);

    // The masks that follow a 40-byte bit-field header go into info before SettleFormat uses them.
    if (size_t maskBytes = info.MaskBytes()) {
        uint8_t masks[16];
        stream.ReadBuffer(masks, maskBytes);
        for (int i = 0; i < 3; ++i)
            info.Masks[i] = U32(masks + 4 * i);
    }
    SettleFormat(info);

    const uint64_t tableStart = FileHeaderSize + headerSize + info.MaskBytes();
    uint64_t tableEntries = info.TableEntries();
    // A non-zero data offset cuts the table short. For an 8-bit file with a 40-byte header,
    // bfOffBits 1078 gives (1078-54)/4 = 256 entries, while 118 gives only 16.
    if (bfOffBits != 0) {
        if (bfOffBits < tableStart)
            Bad();
        tableEntries = std::min<uint64_t>(tableEntries, (bfOffBits - tableStart) / info.EntrySize());
    }
    // Only the entries kept as the palette are read. Any surplus table entries are skipped by the
    // SetPosition below.
    const size_t keep = static_cast<size_t>(std::min(info.PaletteEntries(), tableEntries));
    std::vector<uint8_t> table(keep * info.EntrySize());
    stream.ReadBuffer(table.data(), table.size());
    std::vector<PaletteEntry> palette = ParsePalette(table.data(), keep, info.EntrySize());

    const uint64_t dataOffset = bfOffBits != 0 ? bfOffBits : tableStart + tableEntries * info.EntrySize();
    // The data offset is checked against the stream size before seeking, so a bad offset raises
    // EReadError.
    if (static_cast<uint64_t>(start) + dataOffset > static_cast<uint64_t>(streamSize))
        throw EReadError();
    const int64_t dataStart = start + static_cast<int64_t>(dataOffset);
    stream.SetPosition(dataStart);
    const uint64_t available = static_cast<uint64_t>(streamSize - dataStart);

    Bitmap decoded;
    uint64_t dataBytes = 0;
    // All rows must be in the stream before Prepare allocates them.
    if (!info.Rle()) {
        dataBytes = static_cast<uint64_t>(info.Stride()) * static_cast<uint64_t>(info.Height);
        if (dataBytes > available)
            throw EReadError();
        BmpReader::Prepare(decoded, info, std::move(palette));
        BmpReader::ReadRows(decoded, info, stream);
    } else {
        // The compressed size comes from SizeImage if set. Otherwise it is bfSize minus the data
        // offset, when that fits the stream, or else everything that remains.
        uint64_t compressed = info.SizeImage;
        if (compressed == 0) {
            compressed = available;
            if (bfSize > dataOffset && bfSize - dataOffset <= available)
                compressed = bfSize - dataOffset;
        }
        if (compressed > available)
            throw EReadError();
        // The size is checked before either the data buffer or the bitmap is allocated.
        BmpReader::CheckRleSize(info, static_cast<size_t>(compressed));
        std::vector<uint8_t> data(static_cast<size_t>(compressed));
        stream.ReadBuffer(data.data(), data.size());
        BmpReader::Prepare(decoded, info, std::move(palette));
        size_t used = BmpReader::DecodeRle(decoded, info, data.data(), data.size());
        // With SizeImage set, the stream skips all the announced bytes; without it, only the bytes
        // the decoder used.
        dataBytes = info.SizeImage != 0 ? compressed : used;
    }

    // The stream is left at end. A larger bfSize that still fits the stream moves end further,
    // past any bytes trailing the pixel data.
    int64_t end = dataStart + static_cast<int64_t>(dataBytes);
    if (bfSize > static_cast<uint64_t>(end - start) && start + static_cast<int64_t>(bfSize) <= streamSize)
        end = start + static_cast<int64_t>(bfSize);
    if (info.Rle()) {
        // Kept to be written back unchanged while the pixels are not touched.
        std::vector<uint8_t> original(static_cast<size_t>(end - start));
        stream.SetPosition(start);
        stream.ReadBuffer(original.data(), original.size());
        BmpReader::KeepOriginal(decoded, std::move(original));
    }
    // The stream is positioned and the new content swapped in only once every read and decode has
    // succeeded. Changed runs after that.
    stream.SetPosition(end);
    BmpReader::Finish(*this, decoded);
    Changed();
}

namespace {

// A packed DIB's header and colour table, read and checked; at is where its pixel data starts.
struct PackedDib {
    DibInfo Info;
    std::vector<PaletteEntry> Palette;
    size_t At = 0;
};

// Offsets here count from data, since there is no file header. Each size is compared with the
// bytes left before reading, and At never exceeds size, so size - At cannot wrap. Unlike a file,
// the whole table must be present.
PackedDib ParsePackedDib(const uint8_t* data, size_t size)
{
    if (!data || size < 4)
        throw EReadError();
    const uint32_t headerSize = U32(data);
    if (!KnownHeaderSize(headerSize))
        Bad();
    if (headerSize > size)
        throw EReadError();
    PackedDib dib;
    dib.Info = ParseInfo(data, headerSize);
    dib.At = headerSize;
    if (size_t maskBytes = dib.Info.MaskBytes()) {
        if (size - dib.At < maskBytes)
            throw EReadError();
        for (int i = 0; i < 3; ++i)
            dib.Info.Masks[i] = U32(data + dib.At + 4 * i);
        dib.At += maskBytes;
    }
    SettleFormat(dib.Info);
    const uint64_t tableBytes = dib.Info.TableEntries() * dib.Info.EntrySize();
    if (tableBytes > size - dib.At)
        throw EReadError();
    dib.Palette = ParsePalette(data + dib.At, static_cast<size_t>(dib.Info.PaletteEntries()), dib.Info.EntrySize());
    dib.At += static_cast<size_t>(tableBytes);
    // Uncompressed rows must all be present. Run-length data is bounded by its caller.
    if (!dib.Info.Rle() &&
        static_cast<uint64_t>(dib.Info.Stride()) * static_cast<uint64_t>(dib.Info.Height) > size - dib.At)
        throw EReadError();
    return dib;
}

} // namespace

// The caller's buffer is only read; its rows are copied into a new bitmap. No original bytes are
// kept, so a later save writes fresh data.
void Bitmap::LoadFromDib(const uint8_t* data, size_t size)
{
    PackedDib dib = ParsePackedDib(data, size);
    const DibInfo& info = dib.Info;
    const size_t available = size - dib.At;
    Bitmap decoded;
    if (!info.Rle()) {
        BmpReader::Prepare(decoded, info, std::move(dib.Palette));
        BmpReader::CopyRows(decoded, info, data + dib.At);
    } else {
        // Uses SizeImage when set and within the buffer, otherwise everything after the table.
        size_t compressed = available;
        if (info.SizeImage != 0) {
            if (info.SizeImage > available)
                throw EReadError();
            compressed = info.SizeImage;
        }
        BmpReader::CheckRleSize(info, compressed);
        BmpReader::Prepare(decoded, info, std::move(dib.Palette));
        // The byte count used is not needed, since there is no stream position to leave.
        BmpReader::DecodeRle(decoded, info, data + dib.At, compressed);
    }
    BmpReader::Finish(*this, decoded);
    Changed();
}

void Bitmap::TakeDib(void* block, size_t size)
{
    // The block is owned from this line on, so a throw from parsing or Adopt frees it.
    std::unique_ptr<void, void (*)(void*)> owned(block, &std::free);
    PackedDib dib = ParsePackedDib(static_cast<const uint8_t*>(block), size);
    // Run-length data cannot be decoded in place. It is copied out by LoadFromDib, then owned
    // frees the block on return.
    if (dib.Info.Rle()) {
        LoadFromDib(static_cast<const uint8_t*>(block), size);
        return;
    }
    Bitmap taken;
    BmpReader::Adopt(taken, dib.Info, std::move(dib.Palette), std::move(owned), dib.At);
    BmpReader::Finish(*this, taken);
    Changed();
}

namespace {

// Header choices for writing: form, compression, and the number of table entries written and
// announced.
struct WriteLayout {
    bool Core = false;
    uint32_t Compression = BI_RGB;
    size_t TableCount = 0;
    uint32_t ClrUsed = 0;
};

} // namespace

// The core form is used only for bitmaps read with it, and only when depth and sizes fit its
// fields. Otherwise the 40-byte header is written.
static WriteLayout LayoutForWriting(const Bitmap& bmp, bool allowCore)
{
    WriteLayout l;
    const int bits = bmp.BitsPerPixel();
    l.Core = allowCore && (bits == 1 || bits == 4 || bits == 8 || bits == 24) && bmp.GetWidth() <= 0xFFFF
        && bmp.GetHeight() <= 0xFFFF;
    // Only Bit16 and Custom write BI_BITFIELDS. Bit15 and Bit32 are written as BI_RGB, which
    // SettleFormat reads back as their standard masks.
    if (bmp.GetPixelFormat() == PixelFormat::Bit16 || bmp.GetPixelFormat() == PixelFormat::Custom)
        if (bits == 16 || bits == 32)
            l.Compression = BI_BITFIELDS;
    if (bits <= 8) {
        const size_t full = size_t{1} << bits;
        const size_t have = bmp.GetPalette().size();
        // Core headers and empty palettes write the full table; a short palette is padded with
        // black. An 8-bit palette of 20 colours writes 20 entries with ClrUsed 20. A full table
        // writes ClrUsed 0.
        l.TableCount = (l.Core || have == 0) ? full : have;
        l.ClrUsed = l.TableCount == full ? 0 : static_cast<uint32_t>(l.TableCount);
    }
    return l;
}

// Information header (40 bytes, or 12 for the core form), masks and colour table.
static std::vector<uint8_t> InfoBlock(const Bitmap& bmp, const WriteLayout& l)
{
    std::vector<uint8_t> v;
    const int bits = bmp.BitsPerPixel();
    const uint32_t imageSize = static_cast<uint32_t>(bmp.Stride()) * static_cast<uint32_t>(bmp.GetHeight());
    if (l.Core) {
        Put32(v, CoreHeaderSize);
        Put16(v, static_cast<uint32_t>(bmp.GetWidth()));
        Put16(v, static_cast<uint32_t>(bmp.GetHeight()));
        Put16(v, 1);
        Put16(v, static_cast<uint32_t>(bits));
    } else {
        Put32(v, InfoHeaderSize);
        // A positive height declares bottom-up rows, the order in which both SaveToStream and
        // DibBits emit them.
        Put32(v, static_cast<uint32_t>(bmp.GetWidth()));
        Put32(v, static_cast<uint32_t>(bmp.GetHeight()));
        Put16(v, 1);
        Put16(v, static_cast<uint32_t>(bits));
        Put32(v, l.Compression);
        Put32(v, imageSize);
        Put32(v, static_cast<uint32_t>(bmp.XPelsPerMeter()));
        Put32(v, static_cast<uint32_t>(bmp.YPelsPerMeter()));
        Put32(v, l.ClrUsed);
        // The important-colour count is written as 0.
        Put32(v, 0);
        if (l.Compression == BI_BITFIELDS) {
            Put32(v, bmp.RedMask());
            Put32(v, bmp.GreenMask());
            Put32(v, bmp.BlueMask());
        }
    }
    const auto& palette = bmp.GetPalette();
    for (size_t i = 0; i < l.TableCount; ++i) {
        PaletteEntry e = i < palette.size() ? palette[i] : PaletteEntry{};
        v.push_back(e.Blue);
        v.push_back(e.Green);
        v.push_back(e.Red);
        if (!l.Core)
            v.push_back(0);
    }
    return v;
}

void Bitmap::SaveToStream(Stream& stream) const
{
    if (Empty())
        return;
    // The bytes read from a run-length-encoded file are written back as they came, file header
    // included.
    if (!m_originalFile.empty()) {
        stream.WriteBuffer(m_originalFile.data(), m_originalFile.size());
        return;
    }
    const WriteLayout layout = LayoutForWriting(*this, m_coreHeader);
    const std::vector<uint8_t> info = InfoBlock(*this, layout);
    const size_t stride = static_cast<size_t>(Stride());
    const uint64_t imageSize = static_cast<uint64_t>(stride) * static_cast<uint64_t>(m_height);
    // The pixel data directly follows the file header, information header, masks and table.
    const uint64_t offBits = FileHeaderSize + info.size();

    std::vector<uint8_t> head;
    head.reserve(FileHeaderSize + info.size());
    head.push_back('B');
    head.push_back('M');
    Put32(head, static_cast<uint32_t>(offBits + imageSize));
    Put32(head, 0);
    Put32(head, static_cast<uint32_t>(offBits));
    head.insert(head.end(), info.begin(), info.end());

    // For a memory stream, the capacity for the whole file is reserved so rows are appended
    // without repeated growth.
    if (auto* memory = dynamic_cast<MemoryStream*>(&stream)) {
        // Grow once rather than row by row.
        size_t end = static_cast<size_t>(memory->GetPosition()) + head.size() + static_cast<size_t>(imageSize);
        if (memory->Bytes().capacity() < end)
            memory->Bytes().reserve(end);
    }
    stream.WriteBuffer(head.data(), head.size());
    // Rows are written from the last memory row up, matching the positive height in the header.
    for (int y = m_height - 1; y >= 0; --y)
        stream.WriteBuffer(m_pixels.Data() + stride * static_cast<size_t>(y), stride);
}

std::vector<uint8_t> Bitmap::DibHeader() const
{
    if (Empty())
        return {};
    // Always uses the 40-byte form, even for a bitmap read with a core header.
    return InfoBlock(*this, LayoutForWriting(*this, false));
}

std::vector<uint8_t> Bitmap::DibBits() const
{
    if (Empty())
        return {};
    const size_t stride = static_cast<size_t>(Stride());
    std::vector<uint8_t> bits(stride * static_cast<size_t>(m_height));
    // Memory row y goes to position Height-1-y, so the copy is bottom-up like the header says.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(bits.data() + stride * static_cast<size_t>(m_height - 1 - y),
                    m_pixels.Data() + stride * static_cast<size_t>(y), stride);
    return bits;
}

} // namespace plat
