// The in-memory bitmap: sizes, pixel formats and their conversions, the device-independent form.

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/surface/RasterOp.h"
#include "platform/surface/RecordingSurface.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using plat::Bitmap;
using plat::PixelFormat;

// A 4 x 3 picture with eight distinct colours, so that every conversion path has something to keep.
Bitmap Sample(PixelFormat format = PixelFormat::Bit24)
{
    // Built in 24 bits and converted last, so every format starts from the same pixels.
    Bitmap b(4, 3, PixelFormat::Bit24);
    // Index (x + y * 4) % 8 walks these colours, so row 2 repeats row 0. Pixel (2, 0) is clRed and
    // (3, 1) is the eighth colour.
    const plat::Color colours[] = {plat::clBlack, plat::clWhite, plat::clRed,  0x00FF00,
                                   plat::clBlue,  0xFFFF00,      0x00FFFF,     0xFF00FF};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            b.SetPixel(x, y, colours[(x + y * 4) % 8]);
    b.SetPixelFormat(format);
    return b;
}

TEST(Bitmap, ResizeKeepsPixelsAndFillsWhite)
{
    Bitmap b = Sample();
    // Shrinking to 2 rows and widening to 6 keeps the overlapping pixels and fills columns 4 and 5
    // with white. Row 2 no longer exists, so GetPixel(0, 2) answers -1.
    b.SetSize(6, 2);
    EXPECT_EQ(b.GetPixel(2, 0), plat::clRed);
    EXPECT_EQ(b.GetPixel(3, 1), 0xFF00FF);
    EXPECT_EQ(b.GetPixel(5, 0), plat::clWhite);
    EXPECT_EQ(b.GetPixel(0, 2), -1);
    b.SetWidth(0);
    EXPECT_TRUE(b.Empty());
    // An empty bitmap still changes its format, and grows white in it.
    b.SetPixelFormat(PixelFormat::Bit8);
    b.SetPixelFormat(PixelFormat::Bit32);
    b.SetSize(2, 2);
    EXPECT_EQ(b.GetPixelFormat(), PixelFormat::Bit32);
    EXPECT_EQ(b.GetPixel(1, 1), plat::clWhite);
}

TEST(Bitmap, IndexedResizeUsesTheWhiteEntry)
{
    Bitmap b(3, 1, PixelFormat::Bit4);  // standard 16 colours: white is entry 15
    b.SetPixel(0, 0, plat::clRed);
    // Growing an indexed bitmap fills the new columns with whatever index maps to white in its
    // palette.
    b.SetWidth(5);
    EXPECT_EQ(b.GetPixel(0, 0), plat::clRed);
    EXPECT_EQ(b.GetPixel(4, 0), plat::clWhite);
}

// The content stamp names what a bitmap holds: every way of changing it renews the stamp, reading keeps
// it, and no two contents share one (a bitmap made where another was freed included).
TEST(Bitmap, EveryChangeRenewsTheContentStamp)
{
    Bitmap b = Sample();
    uint64_t last = b.ContentStamp();
    // Checks that the stamp moved since the last check, then makes it the new baseline for the
    // next step.
    auto renewed = [&](const char* what) {
        const uint64_t now = b.ContentStamp();
        EXPECT_NE(now, last) << what;
        last = now;
    };
    // The const overload is taken, so reading a row must not renew the stamp.
    std::as_const(b).ScanLine(0);
    (void)b.GetPixel(1, 1);
    // A copy gets a stamp of its own while the source keeps its stamp.
    Bitmap copy(b);
    EXPECT_EQ(b.ContentStamp(), last) << "reading and copying";
    EXPECT_NE(copy.ContentStamp(), last);

    b.SetPixel(0, 0, plat::clWhite);
    renewed("SetPixel");
    b.ScanLine(1)[0] = 7;
    renewed("a writable row");
    b.SetSize(5, 3);
    renewed("SetSize");
    b.SetPixelFormat(PixelFormat::Bit8);
    renewed("SetPixelFormat");
    std::vector<plat::PaletteEntry> palette = b.GetPalette();
    palette[0].Red ^= 0xFF;
    b.SetPalette(palette);
    renewed("SetPalette");
    // Setting an identical palette counts as no change and keeps the stamp.
    b.SetPalette(palette);
    EXPECT_EQ(b.ContentStamp(), last) << "the same palette again";
    b = copy;
    renewed("copy assignment");
    b = Sample(PixelFormat::Bit4);
    renewed("move assignment");
    b.Assign(&copy);
    renewed("Assign");
    std::vector<uint8_t> dib = copy.DibHeader(), bits = copy.DibBits();
    dib.insert(dib.end(), bits.begin(), bits.end());
    b.LoadFromDib(dib.data(), dib.size());
    renewed("LoadFromDib");

    // The first bitmap is freed at once, so the second may reuse its memory. The stamps must still
    // differ.
    const uint64_t gone = std::make_unique<Bitmap>(4, 3)->ContentStamp();
    EXPECT_NE(std::make_unique<Bitmap>(4, 3)->ContentStamp(), gone);
}

TEST(Bitmap, SizeBeyondTheLimitIsRefused)
{
    Bitmap b(2, 2);
    // The refused size throws EOutOfMemory and leaves the bitmap at its old size.
    EXPECT_THROW(b.SetSize(100000, 100000), plat::EOutOfMemory);
    EXPECT_EQ(b.GetWidth(), 2);
}

struct FormatCase {
    // The generated test name.
    const char* Name;
    PixelFormat Format;
    // The bits per pixel expected from BitsPerPixel.
    int Bits;
    bool Exact;  // the eight sample colours survive unchanged
};

class BitmapFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(BitmapFormat, ConvertsAndComesBack)
{
    const FormatCase& c = GetParam();
    const Bitmap original = Sample();
    Bitmap b = Sample(c.Format);
    EXPECT_EQ(b.GetPixelFormat(), c.Format);
    EXPECT_EQ(b.BitsPerPixel(), c.Bits);
    // Rows are padded to a multiple of 4 bytes. They must also hold at least four pixels of Bits
    // each.
    EXPECT_EQ(b.Stride() % 4, 0);
    EXPECT_GE(b.Stride() * 8, 4 * c.Bits);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            plat::Color want = original.GetPixel(x, y);
            plat::Color got = b.GetPixel(x, y);
            if (c.Exact) {
                EXPECT_EQ(got, want) << x << "," << y;
            } else {  // 1 bit: black or white by brightness
                // The weights sum to 1000, so 128000 is a brightness of 128 scaled by 1000. White
                // gives 255000 and turns white, black gives 0 and turns black.
                int luma = plat::RedOf(want) * 299 + plat::GreenOf(want) * 587 + plat::BlueOf(want) * 114;
                EXPECT_EQ(got, luma >= 128000 ? plat::clWhite : plat::clBlack) << x << "," << y;
            }
        }
    // For exact formats the round trip back to 24 bits must return the original colours.
    b.SetPixelFormat(PixelFormat::Bit24);
    if (c.Exact) {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(b.GetPixel(x, y), original.GetPixel(x, y));
    }
}

// Bit15 still reports 16 bits per pixel, and Device reports 24.
INSTANTIATE_TEST_SUITE_P(
    Formats, BitmapFormat,
    testing::Values(FormatCase{"OneBit", PixelFormat::Bit1, 1, false},
                    FormatCase{"FourBits", PixelFormat::Bit4, 4, true},
                    FormatCase{"EightBits", PixelFormat::Bit8, 8, true},
                    FormatCase{"Fifteen", PixelFormat::Bit15, 16, true},
                    FormatCase{"Sixteen", PixelFormat::Bit16, 16, true},
                    FormatCase{"ThirtyTwo", PixelFormat::Bit32, 32, true},
                    FormatCase{"Device", PixelFormat::Device, 24, true}),
    [](const testing::TestParamInfo<FormatCase>& i) { return i.param.Name; });

TEST(Bitmap, ManyColoursReduceToTheFixedPaletteByNearestColour)
{
    // Channels x*8 and y*8 with a fixed 77 give 1024 colours, more than 256, so the 8-bit
    // conversion must reduce them.
    Bitmap b(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            b.SetPixel(x, y, plat::RGBColor(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), 77));
    b.SetPixel(0, 0, plat::RGBColor(130, 130, 130));
    b.SetPixelFormat(PixelFormat::Bit8);
    // The reduced picture uses a full 256-entry palette.
    ASSERT_EQ(b.GetPalette().size(), 256u);
    // Never further than the cube's own rounding (25.5 on each channel).
    for (int y = 0; y < 32; ++y)
        for (int x = 1; x < 32; ++x) {
            plat::Color c = b.GetPixel(x, y);
            int dr = plat::RedOf(c) - x * 8, dg = plat::GreenOf(c) - y * 8, db = plat::BlueOf(c) - 77;
            // Each channel may be off by 26 at most, so the squared distance stays within 3 * 26 *
            // 26.
            EXPECT_LE(dr * dr + dg * dg + db * db, 3 * 26 * 26) << x << "," << y;
        }
    // Greys use the extra grey ramp rather than the coarse cube.
    plat::Color grey = b.GetPixel(0, 0);
    EXPECT_LE(std::abs(plat::RedOf(grey) - 130), 4);
    EXPECT_EQ(plat::RedOf(grey), plat::GreenOf(grey));
}

TEST(Bitmap, CustomMasksSplitThePixel)
{
    Bitmap b = Sample();
    // These masks match no named format, so the format becomes Custom. Pixels are converted, and
    // red stays red.
    b.SetBitFields(16, 0x0F00, 0x00F0, 0x000F);  // 4-4-4
    EXPECT_EQ(b.GetPixelFormat(), PixelFormat::Custom);
    EXPECT_EQ(b.RedMask(), 0x0F00u);
    EXPECT_EQ(b.GetPixel(2, 0), plat::clRed);
    b.SetPixel(0, 0, plat::RGBColor(0x88, 0x44, 0x11));
    EXPECT_EQ(b.GetPixel(0, 0), plat::RGBColor(0x88, 0x44, 0x11));
    // The 4-4-4 masks keep the top nibble of each channel. 0x88, 0x44, 0x11 give 8, 4 and 1,
    // stored little-endian as 0x0841.
    EXPECT_EQ(b.ScanLine(0)[0] | (b.ScanLine(0)[1] << 8), 0x0841);

    // The 5-5-5 masks are recognised as Bit15.
    b.SetBitFields(16, 0x7C00, 0x03E0, 0x001F);
    EXPECT_EQ(b.GetPixelFormat(), PixelFormat::Bit15);

    // Each refused mask set throws EInvalidGraphic and leaves the format at Bit15.
    EXPECT_THROW(b.SetBitFields(16, 0x0F0F, 0x00F0, 0), plat::EInvalidGraphic);   // holes, zero
    EXPECT_THROW(b.SetBitFields(16, 0xFF00, 0x0FF0, 0x000F), plat::EInvalidGraphic);  // overlap
    EXPECT_THROW(b.SetBitFields(16, 0xF0000, 0xF00, 0xF), plat::EInvalidGraphic);  // outside
    EXPECT_EQ(b.GetPixelFormat(), PixelFormat::Bit15);
}

TEST(Bitmap, DibFormIsBottomUpWithItsPalette)
{
    Bitmap b(3, 2, PixelFormat::Bit8);
    // A two-entry palette, so the header lists 2 colours and has 2 four-byte palette entries after
    // its 40 bytes.
    b.SetPalette({{0, 0, 0, 0}, {10, 20, 30, 0}});
    for (int x = 0; x < 3; ++x)
        b.SetPixel(x, 1, plat::clBlack);
    b.SetPixel(0, 0, plat::RGBColor(30, 20, 10));
    const std::vector<uint8_t> header = b.DibHeader();
    ASSERT_EQ(header.size(), 40u + 2 * 4);
    EXPECT_EQ(header[0], 40);
    EXPECT_EQ(header[4], 3);   // width
    EXPECT_EQ(header[8], 2);   // height, positive: bottom-up
    EXPECT_EQ(header[14], 8);  // bits
    EXPECT_EQ(header[32], 2);  // colours used
    EXPECT_EQ(header[40 + 4], 10);
    const std::vector<uint8_t> bits = b.DibBits();
    // Each 3-byte row is padded to 4, giving 8 bytes for the two rows. Rows are stored bottom row
    // first.
    ASSERT_EQ(bits.size(), 8u);
    EXPECT_EQ(bits[4], 1);  // top row comes second
    EXPECT_EQ(bits[0], 0);

    Bitmap masks(1, 1, PixelFormat::Bit16);
    const std::vector<uint8_t> h16 = masks.DibHeader();
    // The 40-byte header plus three 4-byte masks. Byte 41 is the red mask's second byte.
    ASSERT_EQ(h16.size(), 52u);
    EXPECT_EQ(h16[16], 3);  // bit fields
    EXPECT_EQ(h16[41], 0xF8);
}

TEST(Bitmap, CopiesAreIndependentAndNullEmpties)
{
    Bitmap a = Sample();
    Bitmap b(a);
    // Writing to the copy leaves the source unchanged.
    b.SetPixel(0, 0, plat::clWhite);
    EXPECT_EQ(a.GetPixel(0, 0), plat::clBlack);
    Bitmap c;
    c.Assign(&a);
    EXPECT_EQ(c.GetPixel(2, 0), plat::clRed);
    int changes = 0;
    c.OnChange.Set([&](plat::Object*) { ++changes; });
    // Assigning nothing empties the bitmap and raises OnChange exactly once.
    c.Assign(nullptr);
    EXPECT_TRUE(c.Empty());
    EXPECT_EQ(changes, 1);
}

// A copy costs no pixels until one side is written to; then each has its own, whichever side writes,
// and a row taken for writing stays the writer's own.
TEST(Bitmap, CopiesShareTheirPixelsUntilOneIsWritten)
{
    // Takes the const overload, so looking at a row never makes a bitmap take its own pixels.
    const auto rows = [](const Bitmap& b) { return b.ScanLine(0); };
    Bitmap a = Sample();
    Bitmap b(a);
    Bitmap c;
    c = a;
    EXPECT_EQ(rows(a), rows(b));
    EXPECT_EQ(rows(a), rows(c));

    // Taking a writable row from a shared block gives the writer a private block at once, before
    // any byte is written.
    uint8_t* row = a.ScanLine(0);   // the original writes: the copies keep the old pixels
    EXPECT_NE(row, rows(b));
    row[0] = row[1] = row[2] = 0xFF;
    EXPECT_EQ(a.GetPixel(0, 0), plat::clWhite);
    EXPECT_EQ(b.GetPixel(0, 0), plat::clBlack);
    EXPECT_EQ(c.GetPixel(0, 0), plat::clBlack);
    EXPECT_EQ(rows(b), rows(c)) << "the other two still share";

    b.SetPixel(2, 0, plat::clWhite);   // the last two sharers part as well
    EXPECT_EQ(c.GetPixel(2, 0), plat::clRed);
    EXPECT_NE(rows(b), rows(c));
    const uint8_t* alone = rows(c);
    // The bitmap no longer shares its block, so writing happens in place and the row stays where
    // it was.
    c.SetPixel(2, 0, plat::clBlue);   // alone with its block: written in place
    EXPECT_EQ(alone, rows(c));
}

TEST(Bitmap, DrawsThroughTheSurfaceStretchWithItsCopyMode)
{
    plat::RecordingSurface surface;
    // The surface's copy mode is expected in the stretch record.
    surface.SetCopyMode(plat::SRCAND);
    Bitmap b = Sample();
    b.Draw(surface, plat::Rect{1, 2, 9, 8});
    // An empty bitmap records no stretch at all.
    Bitmap().Draw(surface, plat::Rect{0, 0, 5, 5});
    ASSERT_EQ(surface.Count(plat::SurfaceCall::StretchBitmap), 1);
    const plat::SurfaceRecord& r = surface.Records().back();
    // Destination rectangle, source size 4 x 3, pixel format and the surface's copy mode.
    EXPECT_EQ(r.Ints, (std::vector<int>{1, 2, 9, 8, 4, 3, static_cast<int>(PixelFormat::Bit24),
                                        static_cast<int>(plat::SRCAND)}));
}

} // namespace
