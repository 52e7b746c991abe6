// Pictures shrunk for the screen: the area average itself, the screen surface that uses it through a
// cache, and the surfaces that must keep drawing every pixel as the nearest-neighbour stretch picks it.

#include "platform/surface/qt/BitmapImage.h"
#include "platform/surface/qt/PainterSurface.h"
#include "platform/surface/qt/ScaledPictureCache.h"

#include "platform/graphics/Bitmap.h"
#include "platform/surface/RasterOp.h"

#include <QBuffer>
#include <QImage>
#include <QPdfWriter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace plat;

namespace {

enum class Pattern { Columns, Rows, Checks };

// Black and white one-pixel stripes (or checks) in the given format; indexed formats get a palette of
// black and white.
Bitmap Stripes(int width, int height, Pattern pattern, PixelFormat format = PixelFormat::Bit24)
{
    Bitmap b(width, height, format);
    if (b.BitsPerPixel() <= 8) {
        std::vector<PaletteEntry> palette{{0, 0, 0, 0}, {255, 255, 255, 0}};
        palette.resize(size_t{1} << b.BitsPerPixel(), PaletteEntry{128, 0, 0, 0});
        b.SetPalette(palette);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int on = pattern == Pattern::Columns ? x : pattern == Pattern::Rows ? y : x + y;
            b.SetPixel(x, y, on % 2 ? clWhite : clBlack);
        }
    return b;
}

struct Grey {
    double Mean = 0, Deviation = 0;
    int Lowest = 255, Highest = 0;
};

// The grey levels (green channel) of area in image.
Grey GreyOf(const QImage& image, const QRect& area)
{
    Grey g;
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int v = qGreen(image.pixel(x, y));
            sum += v, squares += double(v) * v, ++n;
            g.Lowest = std::min(g.Lowest, v), g.Highest = std::max(g.Highest, v);
        }
    g.Mean = sum / n;
    g.Deviation = std::sqrt(std::max(0.0, squares / n - g.Mean * g.Mean));
    return g;
}

// --- the average itself -----------------------------------------------------------------------------------

TEST(AreaAverage, WeighsEachSourcePixelByTheShareOfItATargetPixelCovers)
{
    // Three pixels into two: each target pixel covers one and a half.
    Bitmap b(3, 1, PixelFormat::Bit24);
    b.SetPixel(0, 0, RGBColor(0, 0, 0));
    b.SetPixel(1, 0, RGBColor(90, 30, 9));
    b.SetPixel(2, 0, RGBColor(255, 255, 255));
    QImage out = AreaAverage(b, QRect(0, 0, 3, 1), QSize(2, 1));
    ASSERT_EQ(out.size(), QSize(2, 1));
    EXPECT_EQ(out.pixel(0, 0), qRgb(30, 10, 3));
    EXPECT_EQ(out.pixel(1, 0), qRgb(200, 180, 173));
    out = AreaAverage(b, QRect(0, 0, 3, 1), QSize(2, 1), true, false);
    EXPECT_EQ(out.pixel(0, 0), qRgb(200, 180, 173)) << "mirrored";
    EXPECT_EQ(out.pixel(1, 0), qRgb(30, 10, 3)) << "mirrored";

    // Only the source part counts: the white column right of it is not read.
    out = AreaAverage(b, QRect(0, 0, 2, 1), QSize(1, 1));
    EXPECT_EQ(out.pixel(0, 0), qRgb(45, 15, 5));
    // A part outside the bitmap, or an empty size, makes nothing.
    EXPECT_TRUE(AreaAverage(b, QRect(2, 0, 2, 1), QSize(1, 1)).isNull());
    EXPECT_TRUE(AreaAverage(b, QRect(0, 0, 3, 1), QSize(0, 1)).isNull());
}

// --- the screen surface with a cache ----------------------------------------------------------------------

struct ShrinkCase {
    const char* name;
    Pattern pattern;
    PixelFormat format;
    QSize picture, shown; // pixels of the picture, and on the screen
    bool mirrored;
    bool onPixmap; // drawn through the painter rather than straight into an image's memory
};

void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.name; }

class ShrinkTest : public testing::TestWithParam<ShrinkCase> {};

// One-pixel stripes shown ten times smaller are an even grey, not black, white or bands.
TEST_P(ShrinkTest, StripesBecomeAnEvenMiddleGrey)
{
    const ShrinkCase& c = GetParam();
    const Bitmap b = Stripes(c.picture.width(), c.picture.height(), c.pattern, c.format);
    ScaledPictureCache cache;
    const QSize device = c.shown + QSize(20, 20);
    QImage shot;
    auto draw = [&](QPaintDevice& on) {
        PainterSurface s(on);
        s.SetScaledPictures(&cache);
        const Rect r{10, 10, 10 + c.shown.width(), 10 + c.shown.height()};
        if (c.mirrored)
            s.StretchBitmap({r.Right, r.Bottom, r.Left, r.Top}, b, SRCCOPY);
        else
            s.StretchBitmap(r, b, SRCCOPY);
    };
    if (c.onPixmap) {
        QPixmap pixmap(device);
        pixmap.fill(Qt::red);
        draw(pixmap);
        shot = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    } else {
        shot = QImage(device, QImage::Format_RGB32);
        shot.fill(Qt::red);
        draw(shot);
    }
    EXPECT_EQ(cache.Scaled(), 1u);
    // The picture covers exactly its rectangle.
    EXPECT_EQ(shot.pixel(9, 9), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(10 + c.shown.width(), 10 + c.shown.height()), qRgb(255, 0, 0));
    const Grey g = GreyOf(shot, QRect(QPoint(10, 10), c.shown));
    EXPECT_NEAR(g.Mean, 127.5, 3);
    EXPECT_LT(g.Deviation, 8);
    EXPECT_GE(g.Lowest, 100);
    EXPECT_LE(g.Highest, 155);
}

INSTANTIATE_TEST_SUITE_P(
    Screen, ShrinkTest,
    testing::Values(ShrinkCase{"ColumnsTenTimes", Pattern::Columns, PixelFormat::Bit24, {400, 300}, {40, 30}, false, false},
                    ShrinkCase{"RowsTenTimes", Pattern::Rows, PixelFormat::Bit24, {400, 300}, {40, 30}, false, false},
                    ShrinkCase{"ChecksOddRatio", Pattern::Checks, PixelFormat::Bit24, {413, 297}, {39, 29}, false, false},
                    ShrinkCase{"ColumnsOddRatioOneBit", Pattern::Columns, PixelFormat::Bit1, {2480, 64}, {238, 6}, false, false},
                    ShrinkCase{"RowsEightBits", Pattern::Rows, PixelFormat::Bit8, {64, 410}, {6, 40}, false, false},
                    ShrinkCase{"ColumnsThirtyTwoBitsMirrored", Pattern::Columns, PixelFormat::Bit32, {400, 300}, {40, 30}, true, false},
                    ShrinkCase{"ChecksOnAPixmap", Pattern::Checks, PixelFormat::Bit24, {400, 300}, {40, 30}, false, true}),
    [](const testing::TestParamInfo<ShrinkCase>& info) { return std::string(info.param.name); });

TEST(ScaledPictures, ShowsAMirroredPictureMirrored)
{
    // Left half black, right half white; drawn right to left, white comes first.
    Bitmap b(100, 10, PixelFormat::Bit24);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 100; ++x)
            b.SetPixel(x, y, x < 50 ? clBlack : clWhite);
    ScaledPictureCache cache;
    QImage shot(10, 1, QImage::Format_RGB32);
    {
        PainterSurface s(shot);
        s.SetScaledPictures(&cache);
        s.StretchBitmap({10, 0, 0, 1}, b, SRCCOPY);
    }
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(9, 0), qRgb(0, 0, 0));
}

TEST(ScaledPictures, AreMadeOncePerPictureAndSizeWhateverPiecesArePainted)
{
    Bitmap b = Stripes(400, 300, Pattern::Columns);
    ScaledPictureCache cache;
    QImage whole(40, 30, QImage::Format_RGB32), pieces(40, 30, QImage::Format_RGB32);
    auto draw = [&](QImage& on, const QRect& clip, Rect dest) {
        QPainter painter(&on);
        painter.setClipRect(clip);
        PainterSurface s(painter);
        s.SetScaledPictures(&cache);
        s.StretchBitmap(dest, b, SRCCOPY);
    };
    draw(whole, whole.rect(), {0, 0, 40, 30});
    for (int j = 0; j < 30; j += 8)
        for (int i = 0; i < 40; i += 8)
            draw(pieces, QRect(i, j, 8, 8), {0, 0, 40, 30});
    EXPECT_EQ(cache.Scaled(), 1u);
    EXPECT_EQ(pieces, whole);

    draw(whole, whole.rect(), {0, 0, 20, 15});
    EXPECT_EQ(cache.Scaled(), 2u) << "another size";
    draw(whole, whole.rect(), {0, 0, 40, 30});
    EXPECT_EQ(cache.Scaled(), 2u) << "the first size is still kept";

    b.SetPixel(0, 0, clWhite);
    draw(whole, whole.rect(), {0, 0, 40, 30});
    EXPECT_EQ(cache.Scaled(), 3u) << "a changed picture";
    Bitmap copy(b);
    draw(whole, whole.rect(), {0, 0, 40, 30});
    EXPECT_EQ(cache.Scaled(), 3u) << "reading a picture is no change";
}

TEST(ScaledPictures, BeyondTheBudgetTheLeastRecentlyUsedGo)
{
    const Bitmap b = Stripes(100, 100, Pattern::Columns);
    ScaledPictureCache cache(3 * 50 * 50 * 4); // three pictures of 50 x 50
    for (int side : {50, 49, 48, 47})
        cache.Get(b, QRect(0, 0, 100, 100), QSize(side, side), false, false);
    EXPECT_EQ(cache.Count(), 3);
    cache.Get(b, QRect(0, 0, 100, 100), QSize(47, 47), false, false);
    EXPECT_EQ(cache.Scaled(), 4u);
    cache.Get(b, QRect(0, 0, 100, 100), QSize(50, 50), false, false);
    EXPECT_EQ(cache.Scaled(), 5u) << "the oldest went first";
    // One picture larger than the budget is still kept, alone.
    ScaledPictureCache tiny(16);
    EXPECT_FALSE(tiny.Get(b, QRect(0, 0, 100, 100), QSize(10, 10), false, false).isNull());
    EXPECT_EQ(tiny.Count(), 1);
}

// --- what keeps the nearest-neighbour stretch ---------------------------------------------------------------

// The same draw with and without a cache gives the same pixels: raster operations other than a copy, a
// picture shown at its size or larger.
struct KeptCase {
    const char* name;
    uint32_t rop;
    QSize shown;
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class KeptStretchTest : public testing::TestWithParam<KeptCase> {};

TEST_P(KeptStretchTest, DrawsAsWithoutACache)
{
    const Bitmap b = Stripes(40, 30, Pattern::Checks);
    auto draw = [&](ScaledPictureCache* cache) {
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(qRgb(200, 60, 20));
        PainterSurface s(image);
        s.SetScaledPictures(cache);
        s.GetBrush().SetColor(RGBColor(0, 255, 0));
        s.StretchBitmap({1, 2, 1 + GetParam().shown.width(), 2 + GetParam().shown.height()}, b, GetParam().rop);
        return image;
    };
    ScaledPictureCache cache;
    const QImage with = draw(&cache), without = draw(nullptr);
    EXPECT_EQ(with, without);
    EXPECT_EQ(cache.Scaled(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Screen, KeptStretchTest,
    testing::Values(KeptCase{"SrcAnd", SRCAND, {4, 3}}, KeptCase{"SrcInvert", SRCINVERT, {4, 3}},
                    KeptCase{"NotSrcCopy", NOTSRCCOPY, {4, 3}}, KeptCase{"MergeCopy", MERGECOPY, {4, 3}},
                    KeptCase{"SrcPaint", SRCPAINT, {4, 3}}, KeptCase{"CopyAtItsSize", SRCCOPY, {40, 30}},
                    KeptCase{"CopyLarger", SRCCOPY, {80, 60}}, KeptCase{"CopyNarrowerButTaller", SRCCOPY, {20, 60}}),
    [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

TEST(ScaledPictures, WithoutACacheAnImageGetsTheNearestNeighbourStretch)
{
    const Bitmap b = Stripes(400, 300, Pattern::Columns);
    QImage image(40, 30, QImage::Format_RGB32);
    {
        PainterSurface s(image);
        s.StretchBitmap({0, 0, 40, 30}, b, SRCCOPY);
    }
    EXPECT_EQ(image, SampleNearest(b, QRect(0, 0, 400, 300), QSize(40, 30), QRect(0, 0, 40, 30)));
}

TEST(ScaledPictures, APdfGetsEveryPixelOfThePictureEvenWithACache)
{
    const Bitmap b = Stripes(400, 300, Pattern::Columns);
    ScaledPictureCache cache;
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        PainterSurface s(writer, "TPrinterCanvas");
        s.SetScaledPictures(&cache);
        s.StretchBitmap({0, 0, 40, 30}, b, SRCCOPY);
    }
    EXPECT_EQ(cache.Scaled(), 0u);
    const QByteArray bytes = pdf.data();
    EXPECT_TRUE(bytes.contains("/Width 400")) << "the picture at its own size";
    EXPECT_TRUE(bytes.contains("/Height 300"));
}

} // namespace
