/*
 * Produces BMP, packed-DIB and icon bytes for the codec tests from a picture described as colour
 * rows, writing every field little-endian through Put16 and Put32. EncodeRows turns a BmpLayout
 * into padded pixel rows in file order, InfoAndTable writes the information header, any bit-field
 * masks and the colour table, and MakeBmp, MakeDib and MakeRle join these with FileHeader. Set32
 * and Get32 patch and read 32-bit fields at byte offsets, which the tests use to damage built
 * files and to inspect the codec's output. IconEntryBytes and MakeIco reuse EncodeRows and
 * InfoAndTable for icon entries, doubling the header height and appending a 1-bit mask.
 */
#pragma once
// Builds small BMP files and packed DIBs byte by byte for the codec tests, straight from the published
// layout of the headers, independently of the codec under test.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct Rgb {
    uint8_t R = 0, G = 0, B = 0;
};

// Little-endian: low byte first, so 0x1234 becomes 34 12; bits above 16 are dropped.
inline void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
// Low half then high half, so 0x0EC4 becomes C4 0E 00 00.
inline void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A picture given as colours, top row first, encoded in one of the BMP flavours.
struct BmpLayout {
    uint32_t HeaderSize = 40;       // 12, 40, 52, 56, 108, 124
    int Bits = 24;
    uint32_t Compression = 0;       // 0 RGB, 3 bit fields
    uint32_t Masks[3] = {0, 0, 0};  // red, green, blue for bit fields
    bool TopDown = false;
    std::vector<Rgb> Palette;       // indexed: colours are looked up here
    // Written into the header as is; InfoAndTable writes every Palette entry regardless, so the
    // two must agree by hand.
    uint32_t ClrUsed = 0;
    // Kept apart from Rows so MakeRle can give a height with empty rows.
    int Width = 0;
    std::vector<std::vector<Rgb>> Rows;  // top row first
};

// Returns the first matching index; a colour missing from the palette silently becomes 0.
inline int IndexOf(const std::vector<Rgb>& palette, Rgb c)
{
    for (size_t i = 0; i < palette.size(); ++i)
        if (palette[i].R == c.R && palette[i].G == c.G && palette[i].B == c.B)
            return static_cast<int>(i);
    return 0;
}

inline uint32_t Scale(uint8_t v, uint32_t mask)
{
    // A zero mask must return here, since the loop below would never find a set bit.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    uint64_t max = mask >> shift;
    // Scales 0..255 to the field's range with rounding, then shifts it into place: 255 under
    // 0xF800 has shift 11 and max 31, (255 * 31 + 127) / 255 = 31, giving 0xF800; 0 always gives
    // 0.
    return static_cast<uint32_t>(((v * max + 127) / 255) << shift);
}

// Pixel rows in file order (bottom-up unless TopDown), each padded to 4 bytes.
inline std::vector<uint8_t> EncodeRows(const BmpLayout& s)
{
    std::vector<uint8_t> out;
    // Row bits rounded up to a multiple of 32: 3 pixels at 24 bits are 72 bits, 3 words, 12 bytes;
    // at 1 bit, 4 bytes.
    const size_t stride = ((static_cast<size_t>(s.Width) * s.Bits + 31) / 32) * 4;
    const int h = static_cast<int>(s.Rows.size());
    uint32_t masks[3] = {s.Masks[0], s.Masks[1], s.Masks[2]};
    // Uncompressed 16 and 32 bits ignore Masks and use the fixed 5-5-5 and 8-8-8 layouts.
    if (s.Compression == 0 && s.Bits == 16) {
        masks[0] = 0x7C00; masks[1] = 0x3E0; masks[2] = 0x1F;
    } else if (s.Compression == 0 && s.Bits == 32) {
        masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF;
    }
    for (int i = 0; i < h; ++i) {
        // Bottom-up unless TopDown: the first row written is then the last picture row.
        const auto& row = s.Rows[static_cast<size_t>(s.TopDown ? i : h - 1 - i)];
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < s.Width; ++x) {
            Rgb c = row[static_cast<size_t>(x)];
            switch (s.Bits) {
            // The leftmost pixel takes the high bit (0x80) at 1 bit and the high nibble at 4 bits.
            case 1: if (IndexOf(s.Palette, c)) line[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8)); break;
            case 4: line[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(IndexOf(s.Palette, c) << ((x % 2) ? 0 : 4)); break;
            case 8: line[static_cast<size_t>(x)] = static_cast<uint8_t>(IndexOf(s.Palette, c)); break;
            case 24:
                line[static_cast<size_t>(3 * x)] = c.B;
                line[static_cast<size_t>(3 * x + 1)] = c.G;
                line[static_cast<size_t>(3 * x + 2)] = c.R;
                break;
            // 16 and 32 bits: the scaled channels are OR-ed into one word stored low byte first in
            // Bits / 8 bytes; bits outside the masks stay 0.
            default: {
                uint32_t w = Scale(c.R, masks[0]) | Scale(c.G, masks[1]) | Scale(c.B, masks[2]);
                for (int k = 0; k < s.Bits / 8; ++k)
                    line[static_cast<size_t>(x * s.Bits / 8 + k)] = static_cast<uint8_t>(w >> (8 * k));
            }
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// Information header (with masks after a 40-byte header) and colour table: the packed DIB's front.
inline std::vector<uint8_t> InfoAndTable(const BmpLayout& s, uint32_t compression, uint32_t sizeImage)
{
    std::vector<uint8_t> v;
    const int h = static_cast<int>(s.Rows.size());
    // Core header: 16-bit width and height, no compression or colour fields, and 3-byte palette
    // entries below.
    if (s.HeaderSize == 12) {
        Put32(v, 12);
        Put16(v, static_cast<uint32_t>(s.Width));
        Put16(v, static_cast<uint32_t>(h));
        Put16(v, 1);
        Put16(v, static_cast<uint32_t>(s.Bits));
    } else {
        Put32(v, s.HeaderSize);
        Put32(v, static_cast<uint32_t>(s.Width));
        // A top-down picture stores its height negated, so 2 rows become 0xFFFFFFFE.
        Put32(v, static_cast<uint32_t>(s.TopDown ? -h : h));
        Put16(v, 1);
        Put16(v, static_cast<uint32_t>(s.Bits));
        Put32(v, compression);
        Put32(v, sizeImage);
        Put32(v, 2835);
        Put32(v, 2835);
        Put32(v, s.ClrUsed);
        Put32(v, 0);
        // Headers of 52 bytes or more carry the three masks at offset 40 whatever the compression;
        // the padding loop then zero-fills up to HeaderSize.
        if (s.HeaderSize >= 52) {
            for (uint32_t m : s.Masks)
                Put32(v, m);
        }
        while (v.size() < s.HeaderSize)
            v.push_back(0);
        // A 40-byte header keeps its masks outside the header, between it and the colour table,
        // and only with compression 3.
        if (s.HeaderSize == 40 && compression == 3)
            for (uint32_t m : s.Masks)
                Put32(v, m);
    }
    for (const Rgb& c : s.Palette) {
        v.push_back(c.B);
        v.push_back(c.G);
        v.push_back(c.R);
        if (s.HeaderSize != 12)
            v.push_back(0);
    }
    return v;
}

// 14 bytes: signature, file size, a zero reserved word, offset to the pixels.
inline std::vector<uint8_t> FileHeader(uint32_t fileSize, uint32_t offBits)
{
    std::vector<uint8_t> v{'B', 'M'};
    Put32(v, fileSize);
    Put32(v, 0);
    Put32(v, offBits);
    return v;
}

// A whole BMP file.
inline std::vector<uint8_t> MakeBmp(const BmpLayout& s)
{
    std::vector<uint8_t> rows = EncodeRows(s);
    // Image size is the encoded row length: 3 x 2 at 24 bits gives 24, a file size of 78 and an
    // offset of 54.
    std::vector<uint8_t> info = InfoAndTable(s, s.Compression, static_cast<uint32_t>(rows.size()));
    std::vector<uint8_t> file =
        FileHeader(static_cast<uint32_t>(14 + info.size() + rows.size()), static_cast<uint32_t>(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

inline std::vector<uint8_t> MakeDib(const BmpLayout& s)
{
    std::vector<uint8_t> rows = EncodeRows(s);
    std::vector<uint8_t> dib = InfoAndTable(s, s.Compression, static_cast<uint32_t>(rows.size()));
    dib.insert(dib.end(), rows.begin(), rows.end());
    return dib;
}

// An RLE file: the given compressed bytes after a 40-byte header and a palette.
inline std::vector<uint8_t> MakeRle(int bits, int width, int height, const std::vector<Rgb>& palette,
                                    const std::vector<uint8_t>& data, uint32_t sizeImage)
{
    BmpLayout s;
    s.Bits = bits;
    s.Width = width;
    // Empty rows only set the height; EncodeRows is not called, so no pixel data is built.
    s.Rows.resize(static_cast<size_t>(height));
    s.Palette = palette;
    s.ClrUsed = static_cast<uint32_t>(palette.size());
    // Compression 1 for 8 bits and 2 otherwise; the file size counts the real data length while
    // sizeImage is written as given.
    std::vector<uint8_t> info = InfoAndTable(s, bits == 8 ? 1 : 2, sizeImage);
    std::vector<uint8_t> file =
        FileHeader(static_cast<uint32_t>(14 + info.size() + data.size()), static_cast<uint32_t>(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

inline void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    // Overwrites in place; v must already hold at + 4 bytes.
    for (int k = 0; k < 4; ++k)
        v[at + static_cast<size_t>(k)] = static_cast<uint8_t>(x >> (8 * k));
}
inline uint32_t Get32(const std::vector<uint8_t>& v, size_t at)
{
    // The top byte is widened before the shift by 24 so the result never passes through the sign
    // bit of int.
    return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<uint32_t>(v[at + 3]) << 24);
}

} // namespace fixtures

namespace fixtures {

// One .ico entry: the colour image (BMP rows under a header whose height counts image and mask) and
// the 1-bit mask (set = transparent). alpha, when given, fills the fourth byte of 32-bit pixels.
struct IconEntryLayout {
    BmpLayout Image;
    // Empty Transparent leaves every mask bit clear.
    std::vector<std::vector<bool>> Transparent;  // top row first
    std::vector<std::vector<uint8_t>> Alpha;     // 32 bits only
    // Png replaces the whole body with a PNG signature and the start of an IHDR chunk, nothing
    // more.
    bool Png = false;
    bool DropMask = false;
};

inline std::vector<uint8_t> IconEntryBytes(const IconEntryLayout& e)
{
    if (e.Png)
        return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const BmpLayout& s = e.Image;
    const int h = static_cast<int>(s.Rows.size());
    std::vector<uint8_t> rows = EncodeRows(s);
    if (!e.Alpha.empty()) {
        // Alpha assumes 32-bit rows, whose stride needs no padding, and bottom-up order; it sets
        // the fourth byte of each pixel.
        const size_t stride = static_cast<size_t>(s.Width) * 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < s.Width; ++x)
                rows[stride * static_cast<size_t>(h - 1 - y) + 4 * static_cast<size_t>(x) + 3] =
                    e.Alpha[static_cast<size_t>(y)][static_cast<size_t>(x)];
    }
    std::vector<uint8_t> v = InfoAndTable(s, s.Compression, 0);
    // Offset 8 is the height field of a header of 40 bytes or more; it counts image plus mask
    // rows, so it is doubled.
    Set32(v, 8, static_cast<uint32_t>(2 * h));
    v.insert(v.end(), rows.begin(), rows.end());
    if (!e.DropMask) {
        // Mask rows are 1 bit per pixel padded to 4 bytes and written bottom row first.
        const size_t maskStride = ((static_cast<size_t>(s.Width) + 31) / 32) * 4;
        for (int i = 0; i < h; ++i) {
            std::vector<uint8_t> line(maskStride, 0);
            const int y = h - 1 - i;
            for (int x = 0; x < s.Width; ++x)
                if (!e.Transparent.empty() && e.Transparent[static_cast<size_t>(y)][static_cast<size_t>(x)])
                    line[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
            v.insert(v.end(), line.begin(), line.end());
        }
    }
    return v;
}

inline std::vector<uint8_t> MakeIco(const std::vector<IconEntryLayout>& entries, uint16_t type = 1)
{
    std::vector<uint8_t> file;
    // Directory: reserved 0, type, entry count, then a 16-byte record per entry, so the first body
    // starts at 6 + 16 * count.
    Put16(file, 0);
    Put16(file, type);
    Put16(file, static_cast<uint32_t>(entries.size()));
    std::vector<std::vector<uint8_t>> bodies;
    for (const auto& e : entries)
        bodies.push_back(IconEntryBytes(e));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const BmpLayout& s = entries[i].Image;
        // Width and height are cut to one byte; colour count and reserved are 0, planes 1.
        file.push_back(static_cast<uint8_t>(s.Width));
        file.push_back(static_cast<uint8_t>(s.Rows.size()));
        file.push_back(0);
        file.push_back(0);
        Put16(file, 1);
        Put16(file, static_cast<uint32_t>(s.Bits));
        Put32(file, static_cast<uint32_t>(bodies[i].size()));
        Put32(file, offset);
        offset += static_cast<uint32_t>(bodies[i].size());
    }
    for (const auto& b : bodies)
        file.insert(file.end(), b.begin(), b.end());
    return file;
}

} // namespace fixtures
