/*
 * Converts between the platform Bitmap and Qt's QImage. It also scales a region of a Bitmap into
 * an RGB32 QImage in two ways: nearest sampling picks the source pixel under each target pixel's
 * centre, and area averaging weights every source pixel by how much of it a target pixel covers,
 * in exact integer arithmetic. PaletteLut and ReadPixels turn rows of any depth into 32-bit RGB
 * for both scalers, while 24-bit rows are mostly read straight from the bitmap. BitmapToImage
 * keeps 1-, 4- and 8-bit bitmaps indexed with their palettes. ImageToBitmap keeps 1-bit and 8-bit
 * images indexed and turns the rest into 24-bit or 32-bit rows.
 */
#include "BitmapImage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <vector>

namespace plat {

namespace {

bool MasksAre(const Bitmap& b, uint32_t r, uint32_t g, uint32_t bl)
{
    // This lets callers accept 32-bit bitmaps whose masks are the plain red, green, blue byte
    // layout, or all zero, which is read the same way.
    return b.RedMask() == r && b.GreenMask() == g && b.BlueMask() == bl;
}

// The palette of an indexed bitmap as 32-bit RGB, black past its entries.
void PaletteLut(const Bitmap& b, QRgb lut[256])
{
    // A pixel index past the palette reads black, and a palette longer than 256 entries is cut to
    // 256.
    std::fill(lut, lut + 256, qRgb(0, 0, 0));
    const auto& palette = b.GetPalette();
    for (size_t i = 0; i < palette.size() && i < 256; ++i)
        lut[i] = qRgb(palette[i].Red, palette[i].Green, palette[i].Blue);
}

// Pixels x(0) .. x(count - 1) of row y as 32-bit RGB, in any pixel format; lut: PaletteLut of the bitmap.
template <class Column>
void ReadPixels(const Bitmap& b, int y, const QRgb* lut, int count, Column x, QRgb* out)
{
    const uint8_t* row = b.ScanLine(y);
    const int bits = b.BitsPerPixel();
    if (bits == 24) {
        for (int i = 0; i < count; ++i) {
            // 24-bit rows hold blue, green, red per pixel; 32-bit rows with the accepted masks
            // hold the same with a fourth byte left unread.
            const uint8_t* p = row + 3 * static_cast<size_t>(x(i));
            out[i] = qRgb(p[2], p[1], p[0]);
        }
    } else if (bits == 32 && (MasksAre(b, 0xFF0000, 0x00FF00, 0x0000FF) || MasksAre(b, 0, 0, 0))) {
        for (int i = 0; i < count; ++i) {
            const uint8_t* p = row + 4 * static_cast<size_t>(x(i));
            out[i] = qRgb(p[2], p[1], p[0]);
        }
    } else if (bits == 8) {
        for (int i = 0; i < count; ++i)
            out[i] = lut[row[x(i)]];
    } else if (bits == 4) {
        for (int i = 0; i < count; ++i) {
            const int c = x(i);
            // Each byte holds two pixels, the even column in the high nibble: column 5 reads the
            // low nibble of byte 2.
            const uint8_t v = row[c / 2];
            out[i] = lut[(c & 1) ? (v & 0x0F) : (v >> 4)];
        }
    } else if (bits == 1) {
        for (int i = 0; i < count; ++i) {
            const int c = x(i);
            // Each byte holds eight pixels, the leftmost in the top bit: column 10 reads bit 5 of
            // byte 1.
            out[i] = lut[(row[c / 8] >> (7 - c % 8)) & 1];
        }
    } else {
        // Every other depth or mask set is read one pixel at a time through the bitmap.
        for (int i = 0; i < count; ++i) {
            const Color c = b.GetPixel(x(i), y);
            out[i] = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
        }
    }
}

QList<QRgb> ColorTable(const Bitmap& b, int size)
{
    QList<QRgb> table;
    for (const PaletteEntry& e : b.GetPalette())
        table.push_back(qRgb(e.Red, e.Green, e.Blue));
    // Indexes beyond the palette read as black rather than as whatever follows the table.
    table.resize(std::max<qsizetype>(size, table.size()), qRgb(0, 0, 0));
    table.resize(size);
    return table;
}

void CopyRows(const Bitmap& b, QImage& image, size_t rowBytes)
{
    // Copies only rowBytes of each row, so neither side's row padding is touched; callers pass the
    // packed row length.
    for (int y = 0; y < b.GetHeight(); ++y)
        std::memcpy(image.scanLine(y), b.ScanLine(y), rowBytes);
}

} // namespace

QImage BitmapToImage(const Bitmap& b)
{
    if (b.Empty())
        return {};
    const int w = b.GetWidth(), h = b.GetHeight();
    QImage image;
    switch (b.BitsPerPixel()) {
    case 1:
        // Format_Mono stores the leftmost pixel in the top bit, as the bitmap's 1-bit rows do, so
        // rows copy byte for byte; (w + 7) / 8 is 2 bytes for w = 9.
        image = QImage(w, h, QImage::Format_Mono);
        image.setColorTable(ColorTable(b, 2));
        CopyRows(b, image, (static_cast<size_t>(w) + 7) / 8);
        break;
    case 4:
        image = QImage(w, h, QImage::Format_Indexed8);
        image.setColorTable(ColorTable(b, 16));
        // QImage has no 4-bit format, so each nibble becomes one byte of Indexed8, high nibble
        // first.
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = b.ScanLine(y);
            uchar* dst = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
        }
        break;
    case 8:
        image = QImage(w, h, QImage::Format_Indexed8);
        image.setColorTable(ColorTable(b, 256));
        CopyRows(b, image, static_cast<size_t>(w));
        break;
    case 24:
        // Format_BGR888 stores blue, green, red as the bitmap's 24-bit rows do, so rows copy as
        // they are.
        image = QImage(w, h, QImage::Format_BGR888);
        CopyRows(b, image, static_cast<size_t>(w) * 3);
        break;
    case 32:
        if (MasksAre(b, 0xFF0000, 0x00FF00, 0x0000FF) || MasksAre(b, 0, 0, 0)) {
            // Blue, green, red, and a fourth byte that is not interpreted: forced opaque.
            image = QImage(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y) {
                const uint8_t* src = b.ScanLine(y);
                auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    uint32_t v;
                    std::memcpy(&v, src + 4 * x, 4);
                    dst[x] = v | 0xFF000000u;
                }
            }
        }
        break;
    default:
        break;
    }
    // Reached by any depth the switch left without an image, such as 32-bit bitmaps with other
    // masks.
    if (image.isNull()) {
        // Bit-field layouts of their own: read each pixel through the bitmap.
        image = QImage(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                Color c = b.GetPixel(x, y);
                dst[x] = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
            }
        }
    }
    // Resolution is copied only when both axes have one; otherwise the QImage keeps its own
    // default.
    if (b.XPelsPerMeter() > 0 && b.YPelsPerMeter() > 0) {
        image.setDotsPerMeterX(b.XPelsPerMeter());
        image.setDotsPerMeterY(b.YPelsPerMeter());
    }
    return image;
}

QImage SampleNearest(const Bitmap& b, const QRect& source, const QSize& targetSize, const QRect& part,
                     bool mirrorX, bool mirrorY)
{
    QImage out(part.size(), QImage::Format_RGB32);
    // A part too large to allocate comes back as a null image rather than being filled.
    if (!out.isNull())
        SampleNearestInto(b, source, targetSize, part, out, mirrorX, mirrorY);
    return out;
}

void SampleNearestInto(const Bitmap& b, const QRect& source, const QSize& targetSize, const QRect& part,
                       QImage& out, bool mirrorX, bool mirrorY)
{
    // Nothing is written unless out is exactly the size of part, which is a rectangle of the
    // target's pixels placed by its left and top.
    if (out.isNull() || out.size() != part.size() || source.isEmpty() || targetSize.isEmpty())
        return;
    const int64_t tw = targetSize.width(), th = targetSize.height();
    const int64_t sw = source.width(), sh = source.height();
    auto sourceIndex = [](int64_t t, int64_t target, int64_t src, bool mirror) {
        if (mirror)
            t = target - 1 - t;
        // Picks the source pixel under the target pixel's centre, (t + 0.5) * src / target in
        // integers. Enlarging 2 to 4 gives 0, 0, 1, 1, and reducing 5 to 2 gives 1 and 3.
        // Mirroring counts t from the far end.
        return static_cast<int>(std::clamp<int64_t>((2 * t + 1) * src / (2 * target), 0, src - 1));
    };
    std::vector<int> xs(static_cast<size_t>(part.width()));
    // The column choices are the same on every row, so they are worked out once.
    for (int i = 0; i < part.width(); ++i)
        xs[static_cast<size_t>(i)] = source.left() + sourceIndex(part.left() + i, tw, sw, mirrorX);

    QRgb lut[256];
    PaletteLut(b, lut);

    const int bits = b.BitsPerPixel();
    // Four-byte reads need the byte after each pixel: every pixel has it but the row's last, which only
    // samples at the start or the end of a row can take (the samples run one way).
    const int lastX = b.GetWidth() - 1;
    const bool fast24 = std::endian::native == std::endian::little && bits == 24;
    std::vector<uint32_t> offsets;
    int lastHead = 0, lastTail = 0; // samples of the last pixel at the start and at the end
    if (fast24) {
        offsets.resize(xs.size());
        for (size_t i = 0; i < xs.size(); ++i)
            offsets[i] = 3 * static_cast<uint32_t>(xs[i]);
        // Example: on a row 10 pixels wide, samples ending 8, 9, 9, 9 give lastTail 3 and lastHead
        // 0, and those three samples take the byte-by-byte path.
        while (lastHead < static_cast<int>(xs.size()) && xs[static_cast<size_t>(lastHead)] == lastX)
            ++lastHead;
        while (lastTail < static_cast<int>(xs.size()) && xs[xs.size() - 1 - static_cast<size_t>(lastTail)] == lastX)
            ++lastTail;
    }
    int previousY = -1;
    for (int j = 0; j < part.height(); ++j) {
        const int sy = source.top() + sourceIndex(part.top() + j, th, sh, mirrorY);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(j));
        const int n = part.width();
        // Source rows are chosen in order, down or up when mirrored, so equal ones come together
        // and a repeat is a copy of the row just written.
        if (sy == previousY) {
            // Enlarged: this row samples the same source row as the one above.
            std::memcpy(dst, out.constScanLine(j - 1), static_cast<size_t>(n) * sizeof(QRgb));
            continue;
        }
        previousY = sy;
        const uint8_t* row = b.ScanLine(sy);
        if (fast24) {
            auto slow = [&](int i) {
                const uint8_t* p = row + offsets[static_cast<size_t>(i)];
                dst[i] = qRgb(p[2], p[1], p[0]);
            };
            for (int i = 0; i < lastHead; ++i)
                slow(i);
            // Blue, green, red and the next pixel's first byte, read at once: 0x??RRGGBB.
            for (int i = lastHead; i < n - lastTail; ++i) {
                uint32_t v;
                std::memcpy(&v, row + offsets[static_cast<size_t>(i)], sizeof v);
                // On little-endian the word holds blue, green, red and the next byte from low to
                // high, and setting the top byte to 0xFF gives the opaque RGB32 pixel.
                dst[i] = v | 0xFF000000u;
            }
            // Starting no lower than lastHead keeps a sample from being read twice when head and
            // tail meet: if every sample is the last pixel, lastHead is n and this loop does
            // nothing.
            for (int i = std::max(lastHead, n - lastTail); i < n; ++i)
                slow(i);
        } else {
            ReadPixels(b, sy, lut, n, [&](int i) { return xs[static_cast<size_t>(i)]; }, dst);
        }
    }
}

namespace {

// Where one target pixel lies along an axis, counted in 1/target of a source pixel: target pixel t spans
// [t * source, (t + 1) * source), source pixel s spans [s * target, (s + 1) * target). The pixels between
// First and Last are wholly covered (weight target); the two ends partly.
struct Span {
    // Example, 3 source pixels into 2 target pixels: target 0 covers [0, 3), so First is 0 with
    // weight 2 and Last is 1 with weight 1. Target 1 covers [3, 6), so First is 1 with weight 1
    // and Last is 2 with weight 2. The weights of one target pixel always add up to source.
    int First = 0, Last = 0;
    uint64_t FirstWeight = 0, LastWeight = 0;
};

std::vector<Span> Spans(int64_t source, int64_t target)
{
    std::vector<Span> spans(static_cast<size_t>(target));
    for (int64_t t = 0; t < target; ++t) {
        const int64_t from = t * source, to = (t + 1) * source;
        Span& s = spans[static_cast<size_t>(t)];
        s.First = static_cast<int>(from / target);
        s.Last = static_cast<int>((to - 1) / target);
        // A target pixel inside one source pixel, as when enlarging, takes that pixel with the
        // whole weight source and leaves LastWeight zero.
        if (s.First == s.Last) {
            s.FirstWeight = static_cast<uint64_t>(to - from);
        } else {
            s.FirstWeight = static_cast<uint64_t>((s.First + 1) * target - from);
            s.LastWeight = static_cast<uint64_t>(to - s.Last * target);
        }
    }
    return spans;
}

} // namespace

QImage AreaAverage(const Bitmap& b, const QRect& source, const QSize& targetSize, bool mirrorX, bool mirrorY)
{
    // Answers a null image when source is not wholly inside the bitmap, since every pixel of
    // source is read.
    if (b.Empty() || source.isEmpty() || targetSize.isEmpty() ||
        !QRect(0, 0, b.GetWidth(), b.GetHeight()).contains(source))
        return {};
    QImage out(targetSize, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const int64_t sw = source.width(), sh = source.height();
    const int64_t tw = targetSize.width(), th = targetSize.height();
    const std::vector<Span> columns = Spans(sw, tw), rows = Spans(sh, th);

    QRgb lut[256];
    PaletteLut(b, lut);

    // One source row at a time: read, then summed across into the target's columns (three channels each,
    // weights in 1/tw of a pixel), then added into the target row's sums with its own weight.
    std::vector<QRgb> line(b.BitsPerPixel() == 24 ? 0 : static_cast<size_t>(sw));
    std::vector<uint64_t> across(static_cast<size_t>(3 * tw)), sums(static_cast<size_t>(3 * tw));
    int acrossRow = -1;
    // The channels of a pixel at its byte offsets: the bitmap's own rows when they are 24-bit (blue,
    // green, red), otherwise the row read as 32-bit RGB.
    const bool direct = b.BitsPerPixel() == 24;
    const bool little = std::endian::native == std::endian::little;
    const size_t step = direct ? 3 : 4;
    // QRgb is 0xAARRGGBB in a 32-bit word, so in memory red sits at byte 2 on little-endian and at
    // byte 1 on big-endian; 24-bit rows hold blue, green, red.
    const size_t red = direct || little ? 2 : 1, green = direct || little ? 1 : 2, blue = direct || little ? 0 : 3;
    // Remembers the last source row summed, so where one target row ends and the next starts on
    // the same source row, that row is read and summed once.
    auto sumAcross = [&](int r) {
        if (r == acrossRow)
            return;
        acrossRow = r;
        const uint8_t* row;
        if (direct) {
            row = b.ScanLine(source.top() + r) + 3 * static_cast<size_t>(source.left());
        } else {
            const int left = source.left();
            ReadPixels(b, source.top() + r, lut, static_cast<int>(sw), [left](int i) { return left + i; }, line.data());
            row = reinterpret_cast<const uint8_t*>(line.data());
        }
        const uint64_t w = static_cast<uint64_t>(tw);
        for (int64_t t = 0; t < tw; ++t) {
            const Span& s = columns[static_cast<size_t>(t)];
            const uint8_t* p = row + step * static_cast<size_t>(s.First);
            uint64_t* a = &across[static_cast<size_t>(3 * t)];
            a[0] = s.FirstWeight * p[red], a[1] = s.FirstWeight * p[green], a[2] = s.FirstWeight * p[blue];
            if (s.Last != s.First) {
                uint32_t rs = 0, gs = 0, bs = 0; // at most 2^24 whole pixels between two ends
                const uint8_t* end = row + step * static_cast<size_t>(s.Last);
                // 255 * 2^24 is below 2^32, so the 32-bit sums cannot overflow here; wider spans
                // weight each pixel in 64 bits instead.
                if (s.Last - s.First <= (1 << 24))
                    for (p += step; p < end; p += step)
                        rs += p[red], gs += p[green], bs += p[blue];
                else
                    for (p += step; p < end; p += step)
                        a[0] += w * p[red], a[1] += w * p[green], a[2] += w * p[blue];
                // Each whole pixel between the ends weighs tw, one full source pixel in 1/tw
                // units, so their plain sum is weighted once.
                a[0] += w * rs + s.LastWeight * end[red];
                a[1] += w * gs + s.LastWeight * end[green];
                a[2] += w * bs + s.LastWeight * end[blue];
            }
        }
    };
    auto addRow = [&](uint64_t weight) {
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i] += weight * across[i];
    };
    // Every target pixel's weights total sw along a row times sh down the columns, so dividing by
    // whole brings the sums back to a mean in 0..255.
    const uint64_t whole = static_cast<uint64_t>(sw) * static_cast<uint64_t>(sh);
    for (int64_t u = 0; u < th; ++u) {
        const Span& s = rows[static_cast<size_t>(u)];
        std::fill(sums.begin(), sums.end(), 0);
        sumAcross(s.First);
        addRow(s.FirstWeight);
        if (s.Last != s.First) {
            for (int r = s.First + 1; r < s.Last; ++r) {
                sumAcross(r);
                addRow(static_cast<uint64_t>(th));
            }
            sumAcross(s.Last);
            addRow(s.LastWeight);
        }
        // Mirroring only changes where a finished row and its pixels are written; the spans are
        // worked out unmirrored.
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(static_cast<int>(mirrorY ? th - 1 - u : u)));
        for (int64_t t = 0; t < tw; ++t) {
            const uint64_t* v = &sums[static_cast<size_t>(3 * t)];
            // Adding half of whole rounds to the nearest value, with halves going up.
            auto mean = [&](uint64_t sum) { return static_cast<int>((sum + whole / 2) / whole); };
            dst[mirrorX ? tw - 1 - t : t] = qRgb(mean(v[0]), mean(v[1]), mean(v[2]));
        }
    }
    return out;
}

// Converts the image to a depth the bitmap stores and copies its rows: 1-bit and 8-bit images stay
// indexed with their colour tables, images with alpha become 32-bit, and all others become 24-bit
// blue, green, red.
Bitmap ImageToBitmap(const QImage& source)
{
    if (source.isNull())
        return Bitmap();
    QImage image = source;
    PixelFormat format;
    size_t rowBytes;
    const size_t w = static_cast<size_t>(image.width());
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        // MonoLSB holds its leftmost pixel in the low bit; converting to Mono puts it in the top
        // bit, the order the bitmap's 1-bit rows use.
        image = image.convertToFormat(QImage::Format_Mono);
        format = PixelFormat::Bit1;
        rowBytes = (w + 7) / 8;
        break;
    case QImage::Format_Indexed8:
        format = PixelFormat::Bit8;
        rowBytes = w;
        break;
    default:
        if (image.hasAlphaChannel()) {
            image = image.convertToFormat(QImage::Format_ARGB32);
            format = PixelFormat::Bit32;
            rowBytes = w * 4;
        } else {
            image = image.convertToFormat(QImage::Format_BGR888);
            format = PixelFormat::Bit24;
            rowBytes = w * 3;
        }
        break;
    }
    Bitmap b(image.width(), image.height(), format);
    if (format == PixelFormat::Bit1 || format == PixelFormat::Bit8) {
        std::vector<PaletteEntry> palette;
        for (QRgb c : image.colorTable())
            palette.push_back({static_cast<uint8_t>(qBlue(c)), static_cast<uint8_t>(qGreen(c)),
                               static_cast<uint8_t>(qRed(c)), 0});
        b.SetPalette(std::move(palette));
    }
    // Only rowBytes of each row are copied, the packed length of the chosen format, so QImage's
    // row padding stays out.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(b.ScanLine(y), image.constScanLine(y), rowBytes);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        b.SetPelsPerMeter(image.dotsPerMeterX(), image.dotsPerMeterY());
    return b;
}

} // namespace plat
