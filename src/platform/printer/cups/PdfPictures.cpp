/*
 * Turns bitmaps into compressed PDF image data and places that data into a PDF the writer has
 * already produced. Add clips part of a bitmap and stores it zlib-compressed, either as palette
 * indices with an RGB palette or as RGB rows with PNG Up prediction; Decode reverses this. Inject
 * runs once the writer is done. It finds the placeholder image objects, one row high and as wide
 * as PlaceholderBaseWidth plus a picture's index. It then appends an incremental update that gives
 * those object numbers the real image data, with its own cross-reference section and a trailer
 * chained to the old one by /Prev.
 */
#include "PdfPictures.h"

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"

#include <libdeflate.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace plat {

namespace {

// Level 1 keeps printing quick; prediction does most of the work on pictures.
constexpr int CompressionLevel = 1;

// The deleters free the libdeflate objects on every exit, including when an exception is thrown.
struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Zero masks or the 8-8-8 masks mean each pixel is blue, green, red plus a fourth byte, so rows
// can be read byte by byte.
bool StandardMasks32(const Bitmap& bitmap)
{
    return (bitmap.RedMask() == 0 && bitmap.GreenMask() == 0 && bitmap.BlueMask() == 0) ||
           (bitmap.RedMask() == 0x00FF0000u && bitmap.GreenMask() == 0x0000FF00u && bitmap.BlueMask() == 0x000000FFu);
}

// Rows of RGB, each led by the PNG "Up" filter byte and holding its difference to the row above.
std::vector<uint8_t> PredictedRgb(const Bitmap& bitmap, const Rect& r)
{
    const size_t width = static_cast<size_t>(r.Width());
    const size_t rowBytes = width * 3;
    // Each row is one filter byte, then three bytes a pixel: a part 2 pixels wide takes 7 bytes a
    // row.
    std::vector<uint8_t> out((rowBytes + 1) * static_cast<size_t>(r.Height()));
    // previous starts at zero, so the first row's differences are its own values.
    std::vector<uint8_t> previous(rowBytes, 0), current(rowBytes);
    const PixelFormat format = bitmap.GetPixelFormat();
    const bool fast24 = format == PixelFormat::Bit24;
    const bool fast32 = format == PixelFormat::Bit32 && StandardMasks32(bitmap);
    uint8_t* o = out.data();
    for (int y = r.Top; y < r.Bottom; ++y) {
        uint8_t* c = current.data();
        if (fast24 || fast32) {
            const int step = fast24 ? 3 : 4;
            const uint8_t* s = bitmap.ScanLine(y) + static_cast<size_t>(r.Left) * step;
            for (size_t x = 0; x < width; ++x, s += step, c += 3) {
                // Source bytes run blue, green, red; the output runs red, green, blue.
                c[0] = s[2];
                c[1] = s[1];
                c[2] = s[0];
            }
        } else {
            for (int x = r.Left; x < r.Right; ++x, c += 3) {
                Color color = bitmap.GetPixel(x, y);
                c[0] = RedOf(color);
                c[1] = GreenOf(color);
                c[2] = BlueOf(color);
            }
        }
        *o++ = 2;
        for (size_t i = 0; i < rowBytes; ++i)
            o[i] = static_cast<uint8_t>(current[i] - previous[i]);
        o += rowBytes;
        // Swapping reuses both buffers; current is overwritten in full on the next row.
        std::swap(previous, current);
    }
    return out;
}

// Palette indices, packed as the bitmap packs them when the part starts on a byte, otherwise one a byte.
std::vector<uint8_t> Indices(const Bitmap& bitmap, const Rect& r, int bits, int& outBits)
{
    const size_t width = static_cast<size_t>(r.Width());
    // A 4-bit part starting at Left 3 begins on bit 12, which is not byte-aligned, so it gets one
    // index a byte. At Left 2 it begins on bit 8, and rows are copied as packed.
    const bool aligned = (static_cast<long long>(r.Left) * bits) % 8 == 0;
    outBits = aligned ? bits : 8;
    const size_t rowBytes = (width * static_cast<size_t>(outBits) + 7) / 8;
    std::vector<uint8_t> out(rowBytes * static_cast<size_t>(r.Height()));
    uint8_t* o = out.data();
    for (int y = r.Top; y < r.Bottom; ++y, o += rowBytes) {
        const uint8_t* row = bitmap.ScanLine(y);
        if (aligned) {
            std::memcpy(o, row + static_cast<size_t>(r.Left) * bits / 8, rowBytes);
            continue;
        }
        for (size_t x = 0; x < width; ++x) {
            size_t bit = (static_cast<size_t>(r.Left) + x) * static_cast<size_t>(bits);
            // Pixels are read from the high bits down: at 1 bit per pixel, bit 5 of a byte is read
            // with a shift of 2.
            int shift = 8 - bits - static_cast<int>(bit % 8);
            o[x] = static_cast<uint8_t>((row[bit / 8] >> shift) & ((1 << bits) - 1));
        }
    }
    return out;
}

std::string ObjectNumberBefore(const std::string& pdf, size_t objPos)
{
    // Walks back over the digits before " 0 obj". They count only if they start the file or a
    // line: "\n12 0 obj" gives "12", "x12 0 obj" gives nothing.
    size_t start = objPos;
    while (start > 0 && pdf[start - 1] >= '0' && pdf[start - 1] <= '9')
        --start;
    if (start == objPos || (start > 0 && pdf[start - 1] != '\n' && pdf[start - 1] != '\r'))
        return {};
    return pdf.substr(start, objPos - start);
}

// The integer after key in text ("/Width 30011"), if any.
std::optional<long long> IntAfter(std::string_view text, std::string_view key)
{
    size_t pos = 0;
    while ((pos = text.find(key, pos)) != std::string_view::npos) {
        size_t p = pos + key.size();
        // The key must end here ("/Width" is not "/WidthX").
        if (p < text.size() && (std::isalnum(static_cast<unsigned char>(text[p])))) {
            pos = p;
            continue;
        }
        // Blanks between the key and its number are skipped.
        while (p < text.size() && (text[p] == ' ' || text[p] == '\n' || text[p] == '\r' || text[p] == '\t'))
            ++p;
        size_t digits = p;
        // At most 12 digits are read, so stoll cannot overflow. The first whole key with no digits
        // after it answers none; the search does not go on.
        while (digits < text.size() && digits - p < 12 && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        if (digits == p)
            return std::nullopt;
        return std::stoll(std::string(text.substr(p, digits - p)));
    }
    return std::nullopt;
}

// The text of "key N G R" in a dictionary ("/Root 2 0 R").
std::string ReferenceAfter(std::string_view dict, std::string_view key)
{
    size_t pos = dict.find(key);
    if (pos == std::string_view::npos)
        return {};
    size_t p = pos + key.size();
    // Takes the text up to the first R within 24 bytes and drops leading blanks: " 2 0 R" gives "2
    // 0 R".
    size_t end = dict.find('R', p);
    if (end == std::string_view::npos || end - p > 24)
        return {};
    std::string ref(dict.substr(p, end + 1 - p));
    ref.erase(0, ref.find_first_not_of(" \r\n\t"));
    return ref;
}

EPrinter DamagedPdf(const char* what)
{
    return EPrinter(std::string("Document d'impression incorrect : ") + what);
}

} // namespace

std::vector<uint8_t> DeflateZlib(const std::vector<uint8_t>& data)
{
    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(CompressionLevel));
    if (!compressor)
        throw EOutOfMemory();
    // The output is sized to the compressor's bound so the data always fits, then cut to the
    // length written.
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(compressor.get(), data.size()));
    size_t n = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
    out.resize(n);
    return out;
}

std::vector<uint8_t> InflateZlib(const uint8_t* data, size_t size, size_t maxSize)
{
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(libdeflate_alloc_decompressor());
    if (!d)
        throw EOutOfMemory();
    // maxSize is the expected size. Longer data fails to decompress and throws, while shorter data
    // is returned for the caller to check.
    std::vector<uint8_t> out(maxSize);
    size_t actual = 0;
    if (libdeflate_zlib_decompress(d.get(), data, size, out.data(), out.size(), &actual) != LIBDEFLATE_SUCCESS)
        throw DamagedPdf("flux compressé illisible");
    out.resize(actual);
    return out;
}

int PdfPictures::Add(const Bitmap& bitmap, const Rect& source)
{
    // The part is clipped to the bitmap; if nothing is left, it becomes an empty rectangle.
    Rect r{std::max(source.Left, 0), std::max(source.Top, 0), std::min(source.Right, bitmap.GetWidth()),
           std::min(source.Bottom, bitmap.GetHeight())};
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        r = Rect{0, 0, 0, 0};

    Picture p;
    // A picture is never smaller than 1 by 1.
    p.Width = std::max(r.Width(), 1);
    p.Height = std::max(r.Height(), 1);
    const PixelFormat format = bitmap.GetPixelFormat();
    const int indexBits = format == PixelFormat::Bit1 ? 1 : format == PixelFormat::Bit4 ? 4 : format == PixelFormat::Bit8 ? 8 : 0;
    std::vector<uint8_t> raw;
    if (r.Width() == 0) {
        // Nothing of the bitmap is inside: one white pixel keeps the document valid.
        raw = {0, 255, 255, 255};
        p.Predicted = true;
    } else if (indexBits && !bitmap.GetPalette().empty()) {
        // Every index has an entry: those beyond the bitmap's palette are black, as on screen.
        const auto& palette = bitmap.GetPalette();
        // The palette is padded to 2^bits entries: a 4-bit bitmap with 10 colours gets 16, the
        // last 6 from PaletteEntry{}.
        const size_t entries = size_t{1} << indexBits;
        for (size_t i = 0; i < entries; ++i) {
            PaletteEntry e = i < palette.size() ? palette[i] : PaletteEntry{};
            p.Palette.push_back(static_cast<char>(e.Red));
            p.Palette.push_back(static_cast<char>(e.Green));
            p.Palette.push_back(static_cast<char>(e.Blue));
        }
        p.Colors = 1;
        raw = Indices(bitmap, r, indexBits, p.BitsPerComponent);
    } else {
        raw = PredictedRgb(bitmap, r);
        p.Predicted = true;
    }
    p.Data = DeflateZlib(raw);
    m_pictures.push_back(std::move(p));
    // The position in m_pictures is the index Inject reads back from a placeholder's width.
    return static_cast<int>(m_pictures.size()) - 1;
}

Bitmap PdfPictures::Decode(int index) const
{
    const Picture& p = m_pictures.at(static_cast<size_t>(index));
    const size_t width = static_cast<size_t>(p.Width), height = static_cast<size_t>(p.Height);
    if (p.Colors == 3) {
        const size_t rowBytes = width * 3;
        const std::vector<uint8_t> raw = InflateZlib(p.Data.data(), p.Data.size(), (rowBytes + 1) * height);
        if (raw.size() != (rowBytes + 1) * height)
            throw DamagedPdf("image tronquée");
        Bitmap b(p.Width, p.Height, PixelFormat::Bit24);
        std::vector<uint8_t> row(rowBytes, 0);
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* in = raw.data() + (rowBytes + 1) * y + 1;   // past the row's filter byte ("Up")
            for (size_t i = 0; i < rowBytes; ++i)
                row[i] = static_cast<uint8_t>(row[i] + in[i]);
            uint8_t* out = b.ScanLine(static_cast<int>(y));
            for (size_t x = 0; x < width; ++x) {
                // Back to blue, green, red order for a 24-bit bitmap.
                out[3 * x] = row[3 * x + 2];
                out[3 * x + 1] = row[3 * x + 1];
                out[3 * x + 2] = row[3 * x];
            }
        }
        return b;
    }
    const int bits = p.BitsPerComponent;
    const size_t rowBytes = (width * static_cast<size_t>(bits) + 7) / 8;
    const std::vector<uint8_t> raw = InflateZlib(p.Data.data(), p.Data.size(), rowBytes * height);
    if (raw.size() != rowBytes * height)
        throw DamagedPdf("image tronquée");
    Bitmap b(p.Width, p.Height, bits == 1 ? PixelFormat::Bit1 : bits == 4 ? PixelFormat::Bit4 : PixelFormat::Bit8);
    std::vector<PaletteEntry> palette;
    // One palette entry is rebuilt from each stored three-byte triple.
    for (size_t i = 0; i + 2 < p.Palette.size(); i += 3)
        palette.push_back(PaletteEntry{static_cast<uint8_t>(p.Palette[i + 2]), static_cast<uint8_t>(p.Palette[i + 1]),
                                       static_cast<uint8_t>(p.Palette[i]), 0});
    b.SetPalette(std::move(palette));
    // Rows are copied packed, each rounded up to whole bytes: 3 pixels at 1 bit take 1 byte.
    for (size_t y = 0; y < height; ++y)
        std::memcpy(b.ScanLine(static_cast<int>(y)), raw.data() + rowBytes * y, rowBytes);
    return b;
}

size_t PdfPictures::EncodedBytes() const
{
    size_t total = 0;
    for (const Picture& p : m_pictures)
        total += p.Data.size();
    return total;
}

void PdfPictures::Inject(std::string& pdf) const
{
    if (m_pictures.empty())
        return;

    // Where each placeholder's image object is.
    std::vector<std::string> objectOf(m_pictures.size());
    size_t pos = 0;
    // Only generation-0 objects are looked at. pos moves past " 0 obj" before any skip, so the
    // scan always advances.
    while ((pos = pdf.find(" 0 obj", pos)) != std::string::npos) {
        std::string number = ObjectNumberBefore(pdf, pos);
        pos += 6;
        if (number.empty() || number.size() > 9)
            continue;
        // The dictionary is read up to its stream, its endobj or 4096 bytes, whichever comes
        // first.
        size_t end = std::min({pdf.find("stream", pos), pdf.find("endobj", pos), pos + 4096, pdf.size()});
        std::string_view dict(pdf.data() + pos, end - pos);
        if (dict.find("/Subtype /Image") == std::string_view::npos)
            continue;
        auto width = IntAfter(dict, "/Width");
        auto height = IntAfter(dict, "/Height");
        // Placeholders are one row high, and their width minus the base gives the picture's index.
        // A later match for the same index overwrites an earlier one.
        if (!width || !height || *height != 1)
            continue;
        long long index = *width - PlaceholderBaseWidth;
        if (index >= 0 && index < static_cast<long long>(m_pictures.size()))
            objectOf[static_cast<size_t>(index)] = number;
    }
    // Any picture left without an object throws, and PdfDocument::Finish answers that by drawing
    // the sheets again.
    for (const std::string& n : objectOf)
        if (n.empty())
            throw DamagedPdf("image introuvable");

    // The last trailer and startxref describe the file as the writer left it.
    size_t trailer = pdf.rfind("trailer");
    size_t startxref = pdf.rfind("startxref");
    if (trailer == std::string::npos || startxref == std::string::npos || startxref < trailer)
        throw DamagedPdf("fin de fichier illisible");
    std::string_view trailerDict(pdf.data() + trailer, startxref - trailer);
    auto size = IntAfter(trailerDict, "/Size");
    std::string root = ReferenceAfter(trailerDict, "/Root");
    std::string info = ReferenceAfter(trailerDict, "/Info");
    // The offset after startxref is the writer's cross-reference section, which the new trailer
    // names as /Prev.
    auto previous = IntAfter(std::string_view(pdf).substr(startxref), "startxref");
    if (!size || root.empty() || !previous)
        throw DamagedPdf("fin de fichier illisible");

    // The appended objects must start on a line of their own.
    if (pdf.back() != '\n')
        pdf += '\n';
    std::vector<std::pair<long long, size_t>> offsets;
    char head[512];
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        const Picture& p = m_pictures[i];
        // The offset is taken before the object is written, since the cross-reference entry must
        // point at its first byte.
        offsets.emplace_back(std::stoll(objectOf[i]), pdf.size());
        std::string colorSpace = "/DeviceRGB";
        if (p.Colors == 1) {
            static const char hex[] = "0123456789ABCDEF";
            // The highest index is the entry count minus 1: 16 entries give 15, followed by the
            // palette as a hex string.
            colorSpace = "[/Indexed /DeviceRGB " + std::to_string(p.Palette.size() / 3 - 1) + " <";
            for (char c : p.Palette) {
                colorSpace += hex[(static_cast<unsigned char>(c) >> 4) & 15];
                colorSpace += hex[static_cast<unsigned char>(c) & 15];
            }
            colorSpace += ">]";
        }
        std::string parms;
        if (p.Predicted)
            parms = " /DecodeParms << /Predictor 15 /Colors " + std::to_string(p.Colors) + " /BitsPerComponent " +
                    std::to_string(p.BitsPerComponent) + " /Columns " + std::to_string(p.Width) + " >>";
        std::snprintf(head, sizeof head,
                      "%s 0 obj\n<< /Type /XObject /Subtype /Image /Width %d /Height %d /BitsPerComponent %d "
                      "/Filter /FlateDecode /Length %zu",
                      objectOf[i].c_str(), p.Width, p.Height, p.BitsPerComponent, p.Data.size());
        pdf += head;
        pdf += parms;
        pdf += " /ColorSpace " + colorSpace + " >>\nstream\n";
        pdf.append(reinterpret_cast<const char*>(p.Data.data()), p.Data.size());
        pdf += "\nendstream\nendobj\n";
    }
    // Entries are sorted by object number, and each forms a one-entry subsection.
    std::sort(offsets.begin(), offsets.end());
    const size_t xref = pdf.size();
    pdf += "xref\n";
    for (const auto& [object, offset] : offsets) {
        // Each entry is 20 bytes: a 10-digit offset, generation 00000, n, then a space and a
        // newline.
        std::snprintf(head, sizeof head, "%lld 1\n%010zu 00000 n \n", object, offset);
        pdf += head;
    }
    // /Size is kept because the update only reuses existing numbers. A reader takes the newest
    // cross-reference entry for each number, so these objects replace the placeholders.
    pdf += "trailer\n<< /Size " + std::to_string(*size) + " /Root " + root;
    if (!info.empty())
        pdf += " /Info " + info;
    pdf += " /Prev " + std::to_string(*previous) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

} // namespace plat
