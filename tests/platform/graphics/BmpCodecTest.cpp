// The BMP codec: every header flavour and bit depth, run-length encoding, what writing keeps, where
// reading stops, and the handling of damaged or hostile files.

#include "AllocationTracker.h"
#include "BmpFixtures.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>


namespace {

// A copy of bytes in a block from malloc, as a scanner hands one over.
void* Heap(const std::vector<uint8_t>& bytes)
{
    // The block is left to the caller: every use in this file passes it straight to TakeDib, which
    // the tests expect to take it over and free it on success and on failure alike.
    void* block = std::malloc(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

using fixtures::BmpLayout;
using fixtures::Rgb;
using plat::Bitmap;
using plat::PixelFormat;

const Rgb Black{0, 0, 0}, White{255, 255, 255}, Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255},
    Yellow{255, 255, 0};

// Converts a fixture colour to the codec's colour type so GetPixel results compare directly.
plat::Color ColorOf(Rgb c) { return plat::RGBColor(c.R, c.G, c.B); }

// Two rows of three, top row first; the colour picture uses six distinct colours so palette slots
// 0 to 5 are all exercised, while the mono picture uses only black and white so a two-entry 1-bit
// palette can hold it.
std::vector<std::vector<Rgb>> ColourPicture() { return {{Red, Green, Blue}, {White, Black, Yellow}}; }
std::vector<std::vector<Rgb>> MonoPicture() { return {{Black, White, Black}, {White, White, Black}}; }

void ExpectPixels(const Bitmap& b, const std::vector<std::vector<Rgb>>& rows)
{
    // Size is asserted before the loop so a wrong size stops the helper before any out-of-range
    // GetPixel; rows must hold at least one row, since rows[0] gives the expected width. The
    // ASSERT only leaves this helper, and the calling test carries on.
    ASSERT_EQ(b.GetHeight(), static_cast<int>(rows.size()));
    ASSERT_EQ(b.GetWidth(), static_cast<int>(rows[0].size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            EXPECT_EQ(b.GetPixel(static_cast<int>(x), static_cast<int>(y)), ColorOf(rows[y][x]))
                << "pixel " << x << "," << y;
}

// Any exception from LoadFromStream passes through to the calling test.
Bitmap Load(const std::vector<uint8_t>& bytes)
{
    plat::MemoryStream s(bytes);
    Bitmap b;
    b.LoadFromStream(s);
    return b;
}

std::vector<uint8_t> Save(const Bitmap& b)
{
    plat::MemoryStream s;
    b.SaveToStream(s);
    return s.Bytes();
}

// One header flavour to build: the layout fields for the fixture builder plus the pixel format the
// reader must report. Masks only matter when Compression is 3, and Name becomes the gtest
// parameter suffix, so it must be a valid identifier.
struct FlavourCase {
    const char* Name;
    uint32_t HeaderSize;
    int Bits;
    uint32_t Compression;
    uint32_t Masks[3];
    bool TopDown;
    bool ShortTable;  // clrUsed gives a table shorter than the full one
    PixelFormat Expected;
};

// Every flavour draws a 3-pixel-wide picture; 1-bit flavours take the black-and-white one because
// only two palette entries exist.
BmpLayout LayoutFor(const FlavourCase& c)
{
    BmpLayout s;
    s.HeaderSize = c.HeaderSize;
    s.Bits = c.Bits;
    s.Compression = c.Compression;
    std::copy(c.Masks, c.Masks + 3, s.Masks);
    s.TopDown = c.TopDown;
    s.Width = 3;
    s.Rows = c.Bits == 1 ? MonoPicture() : ColourPicture();
    if (c.Bits <= 8) {
        s.Palette = c.Bits == 1 ? std::vector<Rgb>{Black, White}
                                : std::vector<Rgb>{Black, White, Red, Green, Blue, Yellow};
        // A short table writes only the colours in use and announces them through ClrUsed (2 or 6
        // entries); otherwise the table is padded with black to the full 2^Bits entries and
        // ClrUsed stays 0, e.g. 16 entries for 4 bits.
        if (c.ShortTable)
            s.ClrUsed = static_cast<uint32_t>(s.Palette.size());
        else
            s.Palette.resize(size_t{1} << c.Bits, Black);
    }
    return s;
}

class BmpFlavour : public testing::TestWithParam<FlavourCase> {};

TEST_P(BmpFlavour, ReadsTheRightPixelsAndEndsAtTheData)
{
    const FlavourCase& c = GetParam();
    const BmpLayout layout = LayoutFor(c);
    std::vector<uint8_t> file = fixtures::MakeBmp(layout);
    const size_t fileSize = file.size();
    file.insert(file.end(), {'n', 'e', 'x', 't'});  // whatever follows in the stream is not ours
    plat::MemoryStream s(file);
    Bitmap b;
    b.LoadFromStream(s);
    EXPECT_EQ(b.GetPixelFormat(), c.Expected);
    // The position must equal the built file's length: the reader has to stop after the pixel data
    // and leave the four trailing bytes unread.
    EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(fileSize));
    ExpectPixels(b, layout.Rows);

    Bitmap dib;
    // The packed DIB has no 14-byte file header, so the rows must be found from the header and
    // table alone.
    const std::vector<uint8_t> packed = fixtures::MakeDib(layout);
    dib.LoadFromDib(packed.data(), packed.size());
    EXPECT_EQ(dib.GetPixelFormat(), c.Expected);
    ExpectPixels(dib, layout.Rows);

    // The same block handed over: its rows are taken where they are.
    Bitmap taken;
    taken.TakeDib(Heap(packed), packed.size());
    EXPECT_EQ(taken.GetPixelFormat(), c.Expected);
    ExpectPixels(taken, layout.Rows);
}

TEST_P(BmpFlavour, WritesWhatItReadAndReadsItBack)
{
    const FlavourCase& c = GetParam();
    const BmpLayout layout = LayoutFor(c);
    // Fixed offsets checked in the saved file: 2 file size, 10 data offset, 14 header size, 30
    // compression, 54, 58 and 62 the masks right after a 40-byte header.
    const std::vector<uint8_t> saved = Save(Load(fixtures::MakeBmp(layout)));
    ASSERT_GT(saved.size(), 26u);
    EXPECT_EQ(saved[0], 'B');
    EXPECT_EQ(saved[1], 'M');
    EXPECT_EQ(fixtures::Get32(saved, 2), saved.size());
    const uint32_t header = fixtures::Get32(saved, 14);
    // Core headers stay 12 bytes; every larger header (52, 56, 108, 124) is expected back as a
    // 40-byte header.
    EXPECT_EQ(header, c.HeaderSize == 12 ? 12u : 40u);
    if (header == 40) {
        // Masks are written only for 5-6-5 and custom formats; a 32-bit image with standard masks
        // (V3Fields32) or 5-5-5 masks (V4Fields555) comes back with compression 0.
        const bool masks = c.Expected == PixelFormat::Bit16 || c.Expected == PixelFormat::Custom;
        EXPECT_EQ(fixtures::Get32(saved, 30), masks ? 3u : 0u);
        if (masks) {
            EXPECT_EQ(fixtures::Get32(saved, 54), c.Masks[0]);
            EXPECT_EQ(fixtures::Get32(saved, 58), c.Masks[1]);
            EXPECT_EQ(fixtures::Get32(saved, 62), c.Masks[2]);
        }
        // Data offset is 54, plus 12 for masks, plus 4 bytes per colour entry: Info4ShortTable
        // gives 54 + 24 = 78, Info8FullTable 54 + 1024 = 1078, Info16Fields565 54 + 12 = 66. A
        // short table keeps its short length.
        EXPECT_EQ(fixtures::Get32(saved, 10), 54u + (masks ? 12u : 0u)
                      + (c.Bits <= 8 ? 4u * (c.ShortTable ? (c.Bits == 1 ? 2u : 6u) : (1u << c.Bits)) : 0u));
    }
    // Reading the saved bytes must give the same format and pixels as the first read.
    const Bitmap again = Load(saved);
    EXPECT_EQ(again.GetPixelFormat(), c.Expected);
    ExpectPixels(again, layout.Rows);
}

// Red, green and blue masks for 5-6-5 and 5-5-5 16-bit pixels.
constexpr uint32_t M565[3] = {0xF800, 0x07E0, 0x001F};
constexpr uint32_t M555[3] = {0x7C00, 0x03E0, 0x001F};

// Plain 16-bit with no masks is expected as Bit15, 32-bit with standard masks as Bit32, and any
// mask set fitting no fixed format (4-4-4, swapped bytes, 10-bit channels) as Custom.
INSTANTIATE_TEST_SUITE_P(
    Flavours, BmpFlavour,
    testing::Values(
        FlavourCase{"Core1", 12, 1, 0, {}, false, false, PixelFormat::Bit1},
        FlavourCase{"Core4", 12, 4, 0, {}, false, false, PixelFormat::Bit4},
        FlavourCase{"Core8", 12, 8, 0, {}, false, false, PixelFormat::Bit8},
        FlavourCase{"Core24", 12, 24, 0, {}, false, false, PixelFormat::Bit24},
        FlavourCase{"Info1", 40, 1, 0, {}, false, false, PixelFormat::Bit1},
        FlavourCase{"Info4ShortTable", 40, 4, 0, {}, false, true, PixelFormat::Bit4},
        FlavourCase{"Info8FullTable", 40, 8, 0, {}, false, false, PixelFormat::Bit8},
        FlavourCase{"Info16Plain", 40, 16, 0, {}, false, false, PixelFormat::Bit15},
        FlavourCase{"Info16Fields565", 40, 16, 3, {M565[0], M565[1], M565[2]}, false, false, PixelFormat::Bit16},
        FlavourCase{"Info16Fields444", 40, 16, 3, {0xF00, 0xF0, 0xF}, false, false, PixelFormat::Custom},
        FlavourCase{"Info24", 40, 24, 0, {}, false, false, PixelFormat::Bit24},
        FlavourCase{"Info24TopDown", 40, 24, 0, {}, true, false, PixelFormat::Bit24},
        FlavourCase{"Info32Plain", 40, 32, 0, {}, false, false, PixelFormat::Bit32},
        FlavourCase{"Info32FieldsSwapped", 40, 32, 3, {0xFF, 0xFF00, 0xFF0000}, false, false, PixelFormat::Custom},
        FlavourCase{"V2Fields565", 52, 16, 3, {M565[0], M565[1], M565[2]}, false, false, PixelFormat::Bit16},
        FlavourCase{"V3Fields32", 56, 32, 3, {0xFF0000, 0xFF00, 0xFF}, true, false, PixelFormat::Bit32},
        FlavourCase{"V4Fields555", 108, 16, 3, {M555[0], M555[1], M555[2]}, false, false, PixelFormat::Bit15},
        FlavourCase{"V4Plain24TopDown", 108, 24, 0, {}, true, false, PixelFormat::Bit24},
        FlavourCase{"V5Fields10Bit", 124, 32, 3, {0x3FF00000, 0xFFC00, 0x3FF}, false, false, PixelFormat::Custom},
        FlavourCase{"V5Indexed8ShortTable", 124, 8, 0, {}, false, true, PixelFormat::Bit8}),
    [](const testing::TestParamInfo<FlavourCase>& i) { return i.param.Name; });

TEST(BmpWrite, TwentyFourBitFileByteByByte)
{
    Bitmap b(2, 1);
    b.SetPixel(0, 0, plat::RGBColor(1, 2, 3));
    b.SetPixel(1, 0, plat::RGBColor(4, 5, 6));
    b.SetPelsPerMeter(3780, 3780);
    // 62 = 14 + 40 + 8: two 3-byte pixels make 6 bytes, padded to 8. 3780 is 0x0EC4, stored as C4
    // 0E, and each pixel is written blue, green, red, so RGBColor(1, 2, 3) becomes 3, 2, 1.
    const std::vector<uint8_t> expected = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,          // file header
        40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,         // size, width, height, planes, bits
        0, 0, 0, 0, 8, 0, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, // BI_RGB, image size, resolution
        0, 0, 0, 0, 0, 0, 0, 0,                                   // colours used, important
        3, 2, 1, 6, 5, 4, 0, 0};                                  // one row, padded
    EXPECT_EQ(Save(b), expected);
}

TEST(BmpWrite, EmptyBitmapWritesNothingAndNothingReadsAsEmpty)
{
    // A bitmap with no pixels, even with a zero width and nonzero height, produces zero bytes
    // rather than a header.
    EXPECT_TRUE(Save(Bitmap()).empty());
    EXPECT_TRUE(Save(Bitmap(0, 5)).empty());
    Bitmap b(2, 2);
    plat::MemoryStream nothing;
    // Loading an empty stream must not throw and must drop the 2x2 picture the bitmap held.
    b.LoadFromStream(nothing);
    EXPECT_TRUE(b.Empty());
}

// Palette for the RLE fixtures: 0 black, 1 white, 2 red, 3 green.
const std::vector<Rgb> RlePalette = {Black, White, Red, Green};

// Data is the raw compressed byte stream placed after the header and palette; the codes fill rows
// from the bottom up.
struct RleCase {
    const char* Name;
    int Bits, Width, Height;
    std::vector<uint8_t> Data;
    std::vector<std::vector<Rgb>> Expected;  // top row first
};

class BmpRle : public testing::TestWithParam<RleCase> {};

TEST_P(BmpRle, DecodesRunsAbsoluteRunsDeltasAndLineEnds)
{
    const RleCase& c = GetParam();
    // The image size passed is the exact data length.
    const Bitmap b = Load(fixtures::MakeRle(c.Bits, c.Width, c.Height, RlePalette, c.Data,
                                            static_cast<uint32_t>(c.Data.size())));
    // RLE images come back decoded to the uncompressed indexed format of their depth.
    EXPECT_EQ(b.GetPixelFormat(), c.Bits == 8 ? PixelFormat::Bit8 : PixelFormat::Bit4);
    ExpectPixels(b, c.Expected);
}

// Rle8: the bottom row gets 3 red and an end of line, leaving its fourth pixel black; the middle
// row takes absolute white, red, green plus a pad byte, then 1 white; the top row skips 1 with
// delta 1,0 and paints 2 green. Rle4: 5 pixels alternate nibbles 1 and 2, and absolute 0x23 0x10
// gives red, green, white. A run of 5 on a 2-wide line is cut to 2; data that stops without an end
// code leaves the remaining pixels black.
INSTANTIATE_TEST_SUITE_P(
    Codes, BmpRle,
    testing::Values(
        RleCase{"Rle8", 8, 4, 3,
                {3, 2, 0, 0,                          // bottom: 3 x red, end of line
                 0, 3, 1, 2, 3, 0, 1, 1, 0, 0,        // absolute white red green (padded), 1 x white
                 0, 2, 1, 0, 2, 3, 0, 1},             // delta right 1, 2 x green, end of bitmap
                {{Black, Green, Green, Black}, {White, Red, Green, White}, {Red, Red, Red, Black}}},
        RleCase{"Rle4", 4, 5, 2,
                {5, 0x12, 0, 0,                       // bottom: white red white red white
                 0, 3, 0x23, 0x10, 2, 0x33, 0, 1},    // absolute red green white, 2 x green, end
                {{Red, Green, White, Green, Green}, {White, Red, White, Red, White}}},
        RleCase{"Rle8RunsPastTheLineAreCut", 8, 2, 1, {5, 2, 0, 1}, {{Red, Red}}},
        RleCase{"Rle8WithoutEndCode", 8, 2, 2, {2, 1, 0, 0, 1, 3}, {{Green, Black}, {White, White}}}),
    [](const testing::TestParamInfo<RleCase>& i) { return i.param.Name; });

TEST(BmpRleWrite, UnchangedBitmapIsWrittenBackByteForByte)
{
    // The same codes as the Rle8 case above, 4 x 3 pixels.
    const std::vector<uint8_t> data = {3, 2, 0, 0, 0, 3, 1, 2, 3, 0, 1, 1, 0, 0, 0, 2, 1, 0, 2, 3, 0, 1};
    const std::vector<uint8_t> file = fixtures::MakeRle(8, 4, 3, RlePalette, data, static_cast<uint32_t>(data.size()));
    const Bitmap b = Load(file);
    // An unchanged RLE bitmap is saved with its original compressed bytes; a copy from the copy
    // constructor must do the same.
    EXPECT_EQ(Save(b), file);
    const Bitmap copy(b);  // the picture holder keeps a copy
    EXPECT_EQ(Save(copy), file);

    Bitmap changed(b);
    // Changing one pixel ends byte-for-byte saving; the other pixels must survive, and (1, 1) is
    // the red of the middle row.
    changed.SetPixel(0, 0, plat::clWhite);
    const std::vector<uint8_t> plain = Save(changed);
    EXPECT_EQ(fixtures::Get32(plain, 30), 0u);  // written uncompressed
    const Bitmap reread = Load(plain);
    EXPECT_EQ(reread.GetPixel(0, 0), plat::clWhite);
    EXPECT_EQ(reread.GetPixel(1, 1), plat::clRed);

    Bitmap touched(b);
    // Only asking for a scan line, without writing through it, is already expected to end
    // byte-for-byte saving.
    touched.ScanLine(0);
    EXPECT_NE(Save(touched), file);
}

TEST(BmpRead, BlankPageCodedInTwoBytesIsAccepted)
{
    // An 8-bit A4 page at 300 dpi that ends at once: every pixel stays at index 0.
    const Bitmap b = Load(fixtures::MakeRle(8, 2480, 3508, RlePalette, {0, 1}, 2));
    // Two data bytes for 2480 x 3508 pixels must be accepted, whereas HugeRleInATinyFile below,
    // 16000 x 16000 with four bytes, is refused as an invalid graphic.
    EXPECT_EQ(b.GetWidth(), 2480);
    EXPECT_EQ(b.GetPixel(2479, 0), plat::clBlack);
}

TEST(BmpRead, StopsAtTheEndOfEachPictureInAStream)
{
    // An RLE picture without an image size ends at its end-of-bitmap code.
    const std::vector<uint8_t> rle = {2, 1, 0, 0, 2, 3, 0, 1};
    // With image size and file size both 0, the end-of-bitmap code is the only way to find where
    // the first picture stops.
    std::vector<uint8_t> first = fixtures::MakeRle(8, 2, 2, RlePalette, rle, 0);
    fixtures::Set32(first, 2, 0);  // and without a file size
    BmpLayout layout;
    layout.Width = 3;
    layout.Rows = ColourPicture();
    const std::vector<uint8_t> second = fixtures::MakeBmp(layout);

    plat::MemoryStream s;
    s.WriteBuffer(first.data(), first.size());
    s.WriteBuffer(second.data(), second.size());
    s.WriteInt32LE(77);
    // Writing leaves the position at the end, so it is rewound before the loads.
    s.SetPosition(0);
    Bitmap a, b;
    a.LoadFromStream(s);
    // Each load must stop just past its own picture, so the second starts at the second picture
    // and the trailing 77 stays readable.
    EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(first.size()));
    b.LoadFromStream(s);
    EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(first.size() + second.size()));
    EXPECT_EQ(s.ReadInt32LE(), 77);
    // The codes give 2 white on the bottom row and 2 green on the top row.
    ExpectPixels(a, {{Green, Green}, {White, White}});
    ExpectPixels(b, ColourPicture());
}

// Damaged and hostile files. Each starts from a valid file and changes it.
struct DamageCase {
    // A capture-free lambda in the table converts to this function pointer.
    const char* Name;
    std::vector<uint8_t> (*Make)();
    bool ReadError;  // "Erreur de lecture du flux"; otherwise "Image bitmap incorrecte"
};

// A 3 x 2 24-bit file with a 40-byte header: 14 + 40 + two 12-byte rows (9 bytes padded) = 78
// bytes. Offsets patched below: 10 data offset, 18 width, 22 height, 26 planes, 28 bits, 30
// compression, 46 colours used.
std::vector<uint8_t> Valid24()
{
    BmpLayout s;
    s.Width = 3;
    s.Rows = ColourPicture();
    return fixtures::MakeBmp(s);
}

// The masks follow the 40-byte header, since the layout's header size stays 40.
std::vector<uint8_t> Valid16Fields(uint32_t r, uint32_t g, uint32_t b)
{
    BmpLayout s;
    s.Bits = 16;
    s.Compression = 3;
    s.Masks[0] = r; s.Masks[1] = g; s.Masks[2] = b;
    s.Width = 3;
    s.Rows = ColourPicture();
    return fixtures::MakeBmp(s);
}

// Takes the vector by value so a patched copy is returned and calls can nest, as in
// HugeRowsInATinyFile.
std::vector<uint8_t> With(std::vector<uint8_t> v, size_t at, uint32_t value)
{
    fixtures::Set32(v, at, value);
    return v;
}

std::vector<uint8_t> Rle8(int width, int height, uint32_t sizeImage)
{
    // Data is 2 white then end of bitmap, 4 bytes; sizeImage is left to the caller so a case can
    // claim more data than the file holds.
    return fixtures::MakeRle(8, width, height, RlePalette, {2, 1, 0, 1}, sizeImage);
}

class BmpDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(BmpDamage, FailsWithItsMessageWithoutChangingTheBitmapOrAllocatingMuch)
{
    const DamageCase& c = GetParam();
    // The bitmap first holds a valid picture; its saved bytes are the reference the failed load
    // must not disturb.
    Bitmap b = Load(Valid24());
    const std::vector<uint8_t> before = Save(b);
    const std::vector<uint8_t> file = c.Make();
    plat::MemoryStream s(file);
    std::string message;
    size_t largest = 0;
    {
        // The reading is taken inside this scope, so it covers only the failing load.
        tracking::LargestAllocation tracker;
        try {
            b.LoadFromStream(s);
        } catch (const plat::Exception& e) {
            message = e.Message();
        }
        largest = tracker.Bytes();
    }
    EXPECT_EQ(message, c.ReadError ? "Erreur de lecture du flux" : "Image bitmap incorrecte");
    // 1 << 20 is 1 MiB: a huge size declared in a header must be refused before a buffer of that
    // size is made.
    EXPECT_LT(largest, size_t{1} << 20);
    // Equal saved bytes show the old picture survived the failed load.
    EXPECT_EQ(Save(b), before);
}

// Overlapping masks share bits 0x0F00, and 0xF0F0 is not one contiguous run. HugeRowsInATinyFile
// declares 30000 x 30000 at 24 bits, 90000 bytes per row and 2,700,000,000 in all, with 24
// present, and must fail as a short read. HugeRleInATinyFile and a colours-used count of
// 0xFFFFFFF0 on an 8-bit image, far beyond the 256 entries its indices reach, must fail as invalid
// graphics instead.
INSTANTIATE_TEST_SUITE_P(
    Files, BmpDamage,
    testing::Values(
        DamageCase{"NotBM", [] { auto v = Valid24(); v[0] = 'X'; return v; }, false},
        DamageCase{"UnknownHeaderSize", [] { return With(Valid24(), 14, 64); }, false},
        DamageCase{"ZeroWidth", [] { return With(Valid24(), 18, 0); }, false},
        DamageCase{"NegativeWidth", [] { return With(Valid24(), 18, static_cast<uint32_t>(-3)); }, false},
        DamageCase{"ZeroHeight", [] { return With(Valid24(), 22, 0); }, false},
        DamageCase{"TwoPlanes", [] { auto v = Valid24(); v[26] = 2; return v; }, false},
        DamageCase{"TwoBitsPerPixel", [] { auto v = Valid24(); v[28] = 2; return v; }, false},
        DamageCase{"JpegInside", [] { return With(Valid24(), 30, 4); }, false},
        DamageCase{"BitFieldsOn24Bits", [] { return With(Valid24(), 30, 3); }, false},
        DamageCase{"DataOffsetInsideHeader", [] { return With(Valid24(), 10, 20); }, false},
        DamageCase{"OverlappingMasks", [] { return Valid16Fields(0xFF00, 0x0FF0, 0x000F); }, false},
        DamageCase{"GappedMask", [] { return Valid16Fields(0xF0F0, 0x0F00, 0x000F); }, false},
        DamageCase{"TopDownRle", [] { return With(Rle8(2, 1, 4), 22, static_cast<uint32_t>(-1)); }, false},
        DamageCase{"RleCodeOnWrongDepth", [] { auto v = Rle8(2, 1, 4); v[28] = 4; return v; }, false},
        DamageCase{"FileHeaderOnly", [] { auto v = Valid24(); v.resize(14); return v; }, true},
        DamageCase{"TruncatedHeader", [] { auto v = Valid24(); v.resize(30); return v; }, true},
        DamageCase{"TruncatedRows", [] { auto v = Valid24(); v.pop_back(); return v; }, true},
        DamageCase{"DataOffsetPastTheEnd", [] { return With(Valid24(), 10, 1000); }, true},
        DamageCase{"RleLongerThanTheFile", [] { return Rle8(2, 1, 40); }, true},
        DamageCase{"HugeRowsInATinyFile", [] { return With(With(Valid24(), 18, 30000), 22, 30000); }, true},
        DamageCase{"HugeRleInATinyFile", [] { return Rle8(16000, 16000, 4); }, false},
        DamageCase{"HugeIndexedTable", [] { auto v = With(Valid24(), 46, 0xFFFFFFF0); v[28] = 8; return v; }, false}),
    [](const testing::TestParamInfo<DamageCase>& i) { return i.param.Name; });

TEST(BmpDib, ScannerImageSkipsTheColourEntriesOfATrueColourImage)
{
    BmpLayout s;
    s.Width = 3;
    s.Rows = ColourPicture();
    // A 24-bit image still carrying 5 colour entries: the loader must skip those 20 bytes to reach
    // the rows, and a true-colour image keeps no palette.
    s.Palette = {Red, Red, Red, Red, Red};
    s.ClrUsed = 5;
    const std::vector<uint8_t> dib = fixtures::MakeDib(s);
    Bitmap b;
    b.LoadFromDib(dib.data(), dib.size());
    ExpectPixels(b, ColourPicture());
    EXPECT_TRUE(b.GetPalette().empty());
}

TEST(BmpDib, ShortOrBrokenBlocksAreRefused)
{
    BmpLayout s;
    s.Width = 3;
    s.Rows = ColourPicture();
    std::vector<uint8_t> dib = fixtures::MakeDib(s);
    Bitmap b;
    // One byte short, shorter than the 40-byte header, and a null empty block are all short reads.
    EXPECT_THROW(b.LoadFromDib(dib.data(), dib.size() - 1), plat::EReadError);
    EXPECT_THROW(b.LoadFromDib(dib.data(), 20), plat::EReadError);
    EXPECT_THROW(b.LoadFromDib(nullptr, 0), plat::EReadError);
    // A block handed over is freed whatever it held.
    EXPECT_THROW(b.TakeDib(Heap(dib), dib.size() - 1), plat::EReadError);
    // A header size of 1000 matches no known header and is refused as an invalid graphic, whether
    // the block is copied or handed over.
    fixtures::Set32(dib, 0, 1000);
    EXPECT_THROW(b.LoadFromDib(dib.data(), dib.size()), plat::EInvalidGraphic);
    EXPECT_THROW(b.TakeDib(Heap(dib), dib.size()), plat::EInvalidGraphic);
    // No load succeeded, so b stays empty.
    EXPECT_TRUE(b.Empty());
}

} // namespace
