// What sources hand over, read into pictures: packed DIBs and TIFFs from native transfers, strips of
// memory transfers, and blocks that lie about their contents.
#include "ScriptedSourceFixture.h"
#include "TiffFixtures.h"

#include "QtTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "scanner/TwainMemoryImage.h"
#include "scanner/TwainNativeImage.h"

#include <cstring>

namespace {

// Stores v little-endian at byte offset at, the way the BMP and TIFF headers here hold it. For
// example, 0x7FFFFFFF becomes FF FF FF 7F.
void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(NativeImage, TwentyFourBitDibSkipsTheColoursItAnnounces)
{
    // biClrUsed 5: five colour entries sit between the header and the pixels.
    std::vector<uint8_t> dib = PackedDib(1, 1, 24, 5);
    // The five entries take 5 x 4 = 20 bytes from offset 40, after the 40-byte header, so the one
    // pixel starts at 60. The table is filled with 0xEE so that a reader which did not skip it
    // would read that value instead.
    std::memset(dib.data() + 40, 0xEE, 20);
    dib[60] = 0x11; // blue
    dib[61] = 0x22; // green
    dib[62] = 0x33; // red
    plat::Bitmap picture;
    ASSERT_TRUE(twain_image::Read(dib.data(), dib.size(), picture));
    EXPECT_EQ(1, picture.GetWidth());
    // GetPixel gives 0x00BBGGRR, so the blue value 0x11 ends up in the top byte.
    EXPECT_EQ(0x112233u, static_cast<uint32_t>(picture.GetPixel(0, 0)));
}

struct ResolutionCase {
    const char* name;
    int32_t x, y, wantX, wantY;
};
VANTRIC_PRINTS_NAME(ResolutionCase)
class Resolution : public ::testing::TestWithParam<ResolutionCase> {};

// Values are in pixels per metre. A missing or negative direction takes the other one, and with
// neither, both become 11811, about 300 dots per inch; 3780 and 2835 are about 96 and 72.
TEST_P(Resolution, MissingDirectionsAreFilledIn)
{
    const auto& c = GetParam();
    std::vector<uint8_t> dib = PackedDib(1, 1, 24, 0, c.x, c.y);
    plat::Bitmap picture;
    ASSERT_TRUE(twain_image::Read(dib.data(), dib.size(), picture));
    twain_image::SettleResolution(picture);
    EXPECT_EQ(c.wantX, picture.XPelsPerMeter());
    EXPECT_EQ(c.wantY, picture.YPelsPerMeter());
}

INSTANTIATE_TEST_SUITE_P(Dib, Resolution,
                         ::testing::Values(ResolutionCase{"None", 0, 0, 11811, 11811},
                                           ResolutionCase{"HorizontalOnly", 3780, 0, 3780, 3780},
                                           ResolutionCase{"VerticalOnly", 0, 2835, 2835, 2835},
                                           ResolutionCase{"Negative", -5, -5, 11811, 11811},
                                           ResolutionCase{"Both", 3780, 7874, 3780, 7874}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TiffCase {
    const char* name;
    TiffLayout layout;
    plat::PixelFormat format;
};
VANTRIC_PRINTS_NAME(TiffCase)
class NativeTiff : public ::testing::TestWithParam<TiffCase> {};

// Writes the layout with libtiff, reads it back as a native block, and checks size, pixel format,
// resolution and every pixel against TiffTestColour.
TEST_P(NativeTiff, DecodesPixelsFormatAndResolution)
{
    const TiffLayout& layout = GetParam().layout;
    const std::vector<uint8_t> tiff = MakeTiff(layout);
    plat::Bitmap picture;
    ASSERT_TRUE(twain_image::Read(tiff.data(), tiff.size(), picture));
    ASSERT_EQ(layout.width, picture.GetWidth());
    ASSERT_EQ(layout.height, picture.GetHeight());
    EXPECT_EQ(GetParam().format, picture.GetPixelFormat());
    EXPECT_EQ(7874, picture.XPelsPerMeter()); // 200 dots per inch
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x)
            EXPECT_EQ(TiffTestColour(layout, x, y), static_cast<uint32_t>(picture.GetPixel(x, y))) << x << "," << y;
}

// Keeps the 3 x 2 size and 200 dots per inch of the defaults, changing only depth, compression,
// tiling and photometric sense.
TiffLayout Tiff(int bits, uint16_t compression, bool tiled = false, bool minIsWhite = false)
{
    TiffLayout s;
    s.bits = bits;
    s.compression = compression;
    s.tiled = tiled;
    s.minIsWhite = minIsWhite;
    if (bits == 1)
        s.width = 11; // more than a byte a row
    return s;
}

// The cases cover uncompressed, PackBits, LZW and Deflate data, strips and 16 x 16 tiles, and both
// photometric senses, across all three depths.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NativeTiff,
    ::testing::Values(TiffCase{"Rgb", Tiff(24, COMPRESSION_NONE), plat::PixelFormat::Bit24},
                      TiffCase{"RgbPackBits", Tiff(24, COMPRESSION_PACKBITS), plat::PixelFormat::Bit24},
                      TiffCase{"RgbLzw", Tiff(24, COMPRESSION_LZW), plat::PixelFormat::Bit24},
                      TiffCase{"RgbDeflateTiled", Tiff(24, COMPRESSION_ADOBE_DEFLATE, true), plat::PixelFormat::Bit24},
                      TiffCase{"Grey", Tiff(8, COMPRESSION_NONE), plat::PixelFormat::Bit8},
                      TiffCase{"GreyMinIsWhiteLzw", Tiff(8, COMPRESSION_LZW, false, true), plat::PixelFormat::Bit8},
                      TiffCase{"BlackWhite", Tiff(1, COMPRESSION_NONE, false, true), plat::PixelFormat::Bit1},
                      TiffCase{"BlackWhiteTiledPackBits", Tiff(1, COMPRESSION_PACKBITS, true), plat::PixelFormat::Bit1}),
    [](const auto& info) { return std::string(info.param.name); });

// Blocks that lie: each is refused and the picture it would have replaced stays as it was.
struct BadBlock {
    const char* name;
    std::vector<uint8_t> (*make)();
};
VANTRIC_PRINTS_NAME(BadBlock)
class LyingBlock : public ::testing::TestWithParam<BadBlock> {};

TEST_P(LyingBlock, IsRefused)
{
    const std::vector<uint8_t> block = GetParam().make();
    // The picture starts at 4 x 4, so a width still 4 afterwards shows that the refused Read left
    // it untouched.
    plat::Bitmap picture(4, 4);
    EXPECT_FALSE(twain_image::Read(block.data(), block.size(), picture));
    EXPECT_EQ(4, picture.GetWidth());
}

// DIB offsets follow the 40-byte BITMAPINFOHEADER: 0 is the header size, 4 the width and 32 the
// used colour count. The TIFF cases either cut a real file in half or rewrite one directory entry.
INSTANTIATE_TEST_SUITE_P(
    Blocks, LyingBlock,
    ::testing::Values(
        BadBlock{"Empty", [] { return std::vector<uint8_t>{}; }},
        BadBlock{"HeaderOnly", [] { auto d = PackedDib(2, 2, 24); d.resize(40); return d; }},
        BadBlock{"RowsMissing", [] { auto d = PackedDib(100, 100, 24); d.resize(d.size() - 1); return d; }},
        BadBlock{"HugeWidth", [] { auto d = PackedDib(2, 2, 24); Put32(d, 4, 0x7FFFFFFF); return d; }},
        BadBlock{"NegativeWidth", [] { auto d = PackedDib(2, 2, 24); Put32(d, 4, static_cast<uint32_t>(-2)); return d; }},
        BadBlock{"ColourCountPastBlock", [] { auto d = PackedDib(2, 2, 8); Put32(d, 32, 100000); return d; }},
        BadBlock{"UnknownHeaderSize", [] { auto d = PackedDib(2, 2, 24); Put32(d, 0, 1000); return d; }},
        BadBlock{"TiffTruncated", [] { auto t = MakeTiff(Tiff(24, COMPRESSION_NONE)); t.resize(t.size() / 2); return t; }},
        BadBlock{"TiffStripPastEnd", [] {
            auto t = MakeTiff(Tiff(24, COMPRESSION_NONE));
            // Point the first strip offset past the end of the block.
            for (std::size_t i = 8; i + 12 <= t.size(); i += 2) {
                if (t[i] == 0x11 && t[i + 1] == 0x01 && t[i + 2] == 4) { // StripOffsets, LONG
                    Put32(t, i + 8, 0x7FFFFFF0);
                    break;
                }
            }
            return t;
        }},
        BadBlock{"TiffLiesAboutSize", [] {
            auto t = MakeTiff(Tiff(24, COMPRESSION_NONE));
            for (std::size_t i = 8; i + 12 <= t.size(); i += 2) {
                // Tag 256 is ImageWidth. A SHORT keeps its value in the first two bytes of the
                // value field and is set to 65535, while a LONG is set to 60000; both are far
                // wider than the rows the block holds.
                if (t[i] == 0x00 && t[i + 1] == 0x01 && (t[i + 2] == 3 || t[i + 2] == 4)) { // ImageWidth
                    if (t[i + 2] == 3) { t[i + 8] = 0xFF; t[i + 9] = 0xFF; } else Put32(t, i + 8, 60000);
                    break;
                }
            }
            return t;
        }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- memory transfers ------------------------------------------------------------------------------------

TW_IMAGEMEMXFER Strip(uint32_t rows, uint32_t bytesPerRow, uint32_t written)
{
    // Only compression, row size, row count and bytes written are set; the offsets and Columns
    // stay 0.
    TW_IMAGEMEMXFER s{};
    s.Compression = TWCP_NONE;
    s.BytesPerRow = bytesPerRow;
    s.Rows = rows;
    s.BytesWritten = written;
    return s;
}

TEST(MemoryImage, RowsComeOutBottomFirstInBlueGreenRed)
{
    // 2 x 3 at 24 bits, rows R0, R1, R2 top first, red-green-blue pixels, 6 bytes a row as sent.
    const uint8_t rows[3][6] = {{1, 2, 3, 4, 5, 6}, {11, 12, 13, 14, 15, 16}, {21, 22, 23, 24, 25, 26}};
    TTwainMemoryImage image;
    ASSERT_TRUE(image.Begin(2, 3, 24));
    // Six bytes a row are padded to a multiple of four, giving a stride of 8.
    ASSERT_EQ(8, image.Stride());
    // The last argument is the size of the buffer offered. The first strip reads rows 0 and 1 from
    // the array, and the second reads row 2.
    ASSERT_TRUE(image.AddStrip(Strip(2, 6, 12), &rows[0][0], 64));
    ASSERT_TRUE(image.AddStrip(Strip(1, 6, 6), &rows[2][0], 64));
    ASSERT_TRUE(image.Flip(image.KindOf()));
    const std::vector<uint8_t>& block = image.Block();
    // The block is the 40-byte header followed by three padded rows, bottom row first, with red
    // and blue swapped in each pixel.
    ASSERT_EQ(40u + 3 * 8, block.size());
    const uint8_t want[3][8] = {{23, 22, 21, 26, 25, 24, 0, 0}, {13, 12, 11, 16, 15, 14, 0, 0}, {3, 2, 1, 6, 5, 4, 0, 0}};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(0, std::memcmp(block.data() + 40 + 8 * r, want[r], 8)) << "row " << r;
}

TEST(MemoryImage, StripsWithoutRowCountsFollowEachOther)
{
    // A source that writes whole padded rows and leaves the row fields at 0.
    const uint8_t bytes[8 * 3] = {1, 2, 3, 4, 5, 6, 0, 0, 11, 12, 13, 14, 15, 16, 0, 0, 21, 22, 23, 24, 25, 26, 0, 0};
    TTwainMemoryImage image;
    ASSERT_TRUE(image.Begin(2, 3, 24));
    // With no row fields set, the bytes count as padded rows of 8. The first 10 bytes fill row 0
    // and start row 1, and the next 14 finish rows 1 and 2, 24 bytes in all.
    ASSERT_TRUE(image.AddStrip(Strip(0, 0, 10), bytes, 64));
    ASSERT_TRUE(image.AddStrip(Strip(0, 0, 14), bytes + 10, 64));
    EXPECT_FALSE(image.AddStrip(Strip(0, 0, 1), bytes, 64)); // the image is full
    ASSERT_TRUE(image.Flip(image.KindOf()));
    // Byte 40 is the first byte of the bottom row R2, which reads 23 after the red-blue swap.
    EXPECT_EQ(23, image.Block()[40]);
}

struct StripCase {
    const char* name;
    TW_IMAGEMEMXFER strip;
};
VANTRIC_PRINTS_NAME(StripCase)
class LyingStrip : public ::testing::TestWithParam<StripCase> {};

TEST_P(LyingStrip, IsRefused)
{
    std::vector<uint8_t> buffer(64, 7);
    TTwainMemoryImage image;
    ASSERT_TRUE(image.Begin(2, 3, 24));
    // The buffer offers 64 bytes, and the image holds 3 rows of 8 bytes.
    EXPECT_FALSE(image.AddStrip(GetParam().strip, buffer.data(), buffer.size()));
}

TW_IMAGEMEMXFER With(TW_IMAGEMEMXFER s, void (*change)(TW_IMAGEMEMXFER&))
{
    change(s);
    return s;
}

// Each strip breaks one limit: 65 bytes written against 64 offered; 4 rows against 3; 3 rows of 6
// bytes against 12 written; compression; a nonzero offset; Columns of 1 against a width of 2; and
// 25 unrowed bytes against the 24 of three padded rows.
INSTANTIATE_TEST_SUITE_P(
    Strips, LyingStrip,
    ::testing::Values(StripCase{"WrittenMoreThanOffered", Strip(1, 6, 65)},
                      StripCase{"MoreRowsThanTheImage", Strip(4, 6, 24)},
                      StripCase{"RowsPastWhatWasWritten", Strip(3, 6, 12)},
                      StripCase{"Compressed", With(Strip(1, 6, 6), [](TW_IMAGEMEMXFER& s) { s.Compression = TWCP_PACKBITS; })},
                      StripCase{"Tile", With(Strip(1, 6, 6), [](TW_IMAGEMEMXFER& s) { s.XOffset = 1; })},
                      StripCase{"NarrowerColumns", With(Strip(1, 3, 3), [](TW_IMAGEMEMXFER& s) { s.Columns = 1; })},
                      StripCase{"UnrowedPastTheEnd", Strip(0, 0, 25)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryImage, RefusesDescriptionsItCannotHold)
{
    TTwainMemoryImage image;
    // Zero width, negative height and 16 bits a pixel are refused with false. A 100000 x 100000
    // picture at 24 bits asks for about 30 gigabytes, which the test expects to surface as
    // std::bad_alloc rather than false.
    EXPECT_FALSE(image.Begin(0, 3, 24));
    EXPECT_FALSE(image.Begin(2, -1, 24));
    EXPECT_FALSE(image.Begin(2, 3, 16));
    EXPECT_THROW(image.Begin(100000, 100000, 24), std::bad_alloc);
}

} // namespace
