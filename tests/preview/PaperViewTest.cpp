// The sheet as the user sees it: geometry, shadow, grid and pictures read from the rendered pixels of the
// preview's client area.

#include "PreviewFixture.h"

#include "preview/GmPageGrid.h"
#include "preview/GmPaperImage.h"
#include "preview/GmShadow.h"

#include "pages/GmPageList.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace {

int CountInRow(const QImage& image, int y, int x0, int x1, QRgb color)
{
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        n += image.pixel(x, y) == color;
    return n;
}

int CountInColumn(const QImage& image, int x, int y0, int y1, QRgb color)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        n += image.pixel(x, y) == color;
    return n;
}

// A picture no two neighbouring pixels of which are alike, so that any shift or seam shows.
plat::Bitmap Noise(int width, int height)
{
    plat::Bitmap bitmap(width, height, plat::PixelFormat::Bit24);
    uint32_t seed = 2024;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            bitmap.SetPixel(x, y, static_cast<plat::Color>(seed >> 8));
        }
    return bitmap;
}

} // namespace

// --- where the sheet lands ---------------------------------------------------------------------------

struct PlacementCase {
    const char* name;
    QSize client;
    int zoom;
    QRect sheet;
};
VANTRIC_PRINTS_NAME(PlacementCase)

class SheetPlacementTest : public PreviewTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(SheetPlacementTest, TheBorderLiesWhereTheZoomAndTheGuttersPutIt)
{
    Show(GetParam().client.width(), GetParam().client.height());
    Preview->SetZoom(GetParam().zoom);
    const QImage shot = Shot();
    ASSERT_EQ(shot.size(), GetParam().client) << "no scroll bar while the sheet and its gutters fit";
    EXPECT_EQ(SheetBorder(shot), GetParam().sheet);
    const QRect sheet = GetParam().sheet;
    EXPECT_EQ(shot.pixel(sheet.center()), Paper);
    EXPECT_EQ(shot.pixel(sheet.left() - 1, sheet.center().y()), Desk);
}

INSTANTIATE_TEST_SUITE_P(
    A4, SheetPlacementTest,
    testing::Values(PlacementCase{"AtTheGuttersInAViewJustLargeEnough", {298, 397}, 30, {30, 30, 238, 337}},
                    PlacementCase{"CentredInALargerView", {700, 500}, 30, {231, 81, 238, 337}},
                    PlacementCase{"CentredAtASmallerZoom", {700, 500}, 20, {270, 137, 159, 225}},
                    PlacementCase{"ActualSizeCentred", {900, 1200}, 100, {53, 38, 794, 1123}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(PaperView, AViewTooSmallForSheetAndGuttersTruncatesTheHalfTowardZero)
{
    auto previous = plat::InstallPrinter(nullptr);
    {
        TGmPageList list;
        list.NewPage();
        TGmPaperImage view;
        QPalette desk = view.palette();
        desk.setColor(QPalette::Window, QColor(Desk));
        view.setPalette(desk);
        view.SetPage(&list.GetPage(1));
        view.SetZoom(30);
        view.resize(295, 394); // 3 pixels short of 60 + 238 and of 60 + 337
        EXPECT_EQ(view.GetPageRect(), (plat::Rect{29, 29, 29 + 238, 29 + 337}));
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(SheetBorder(shot), QRect(29, 29, 238, 337));
    }
    plat::InstallPrinter(std::move(previous));
}

// --- the shadow ----------------------------------------------------------------------------------------

struct ShadowCase {
    const char* name;
    std::function<void(TGmShadow&)> setup;
    int width;      // strips drawn this wide; 0 for none
    QRgb color;
};
VANTRIC_PRINTS_NAME(ShadowCase)

class ShadowTest : public PreviewTest, public testing::WithParamInterface<ShadowCase> {};

// Every pixel of the 298 x 397 view at zoom 30: desk, border, paper or shadow.
TEST_P(ShadowTest, StripsRightOfAndBelowTheSheetOnePixelOffIt)
{
    Show(298, 397);
    Preview->SetZoom(30);
    GetParam().setup(Preview->Shadow());
    const QImage shot = Shot();
    const QRect sheet(30, 30, 238, 337);
    const int w = GetParam().width;
    // Sheet-relative: right strip x W+1..W+w, y w+1..H; bottom strip x w+1..W+w, y H+1..H+w.
    const QRect right(sheet.left() + sheet.width() + 1, sheet.top() + w + 1, w, sheet.height() - w);
    const QRect bottom(sheet.left() + w + 1, sheet.top() + sheet.height() + 1, sheet.width(), w);
    if (GetParam().name == std::string("Default")) {
        EXPECT_EQ(right, QRect(QPoint(269, 34), QPoint(271, 367)));
        EXPECT_EQ(bottom, QRect(QPoint(34, 368), QPoint(271, 370)));
    }
    int wrong = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QPoint p(x, y);
            QRgb expected = Desk;
            if (sheet.contains(p))
                expected = sheet.adjusted(1, 1, -1, -1).contains(p) ? Paper : Ink;
            else if (w > 0 && (right.contains(p) || bottom.contains(p)))
                expected = GetParam().color;
            if (shot.pixel(p) != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << shot.pixel(p) << ", not "
                              << expected;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ShadowTest,
    testing::Values(ShadowCase{"Default", [](TGmShadow&) {}, 3, Ink},
                    ShadowCase{"Hidden", [](TGmShadow& s) { s.SetVisible(false); }, 0, Ink},
                    ShadowCase{"WiderAndRed",
                               [](TGmShadow& s) {
                                   s.SetWidth(6);
                                   s.SetColor(plat::clRed);
                               },
                               6, 0xFFFF0000},
                    ShadowCase{"NoWidth", [](TGmShadow& s) { s.SetWidth(0); }, 0, Ink}),
    [](const testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, AShadowChangeRepaintsAndTheSameValueDoesNot)
{
    Show(298, 397);
    Preview->SetZoom(30);
    QApplication::processEvents();
    PaintCounter paints(&Preview->PaperImage());
    Preview->Shadow().SetColor(plat::clBlack);
    QApplication::processEvents();
    EXPECT_EQ(paints.Count, 0);
    Preview->Shadow().SetColor(plat::clBlue);
    QApplication::processEvents();
    EXPECT_EQ(paints.Count, 1);
    EXPECT_EQ(Shot().pixel(270, 200), 0xFF0000FFu);
}

// --- the grid ----------------------------------------------------------------------------------------

struct GridCase {
    const char* name;
    TGmGridStyle style;
    int acrossTop;  // grid pixels along a row just below the sheet's top edge
    int downLeft;   // along a column just right of its left edge
    int inSheet;    // in the whole sheet
};
VANTRIC_PRINTS_NAME(GridCase)

class GridTest : public PreviewTest, public testing::WithParamInterface<GridCase> {};

// A4 with 10 mm spacing: 21 vertical lines, the last on the right edge, and 30 horizontal ones, the last
// below the bottom edge; what falls on or off the edge is clipped.
TEST_P(GridTest, EveryTenMillimetresInsideThePaper)
{
    Show(900, 1200);
    Preview->SetZoom(100);
    (void)Shot(); // the sheet is drawn and kept before the grid changes
    Preview->PageGrid().GridPen().SetColor(plat::clRed);
    Preview->PageGrid().SetGridStyle(GetParam().style);
    const QImage shot = Shot();
    const QRect sheet(53, 38, 794, 1123);
    ASSERT_EQ(SheetBorder(shot), sheet);
    const QRgb red = 0xFFFF0000;
    EXPECT_EQ(CountInRow(shot, sheet.top() + 5, sheet.left(), sheet.right(), red), GetParam().acrossTop);
    EXPECT_EQ(CountInColumn(shot, sheet.left() + 5, sheet.top(), sheet.bottom(), red), GetParam().downLeft);
    int all = 0;
    for (int y = sheet.top(); y <= sheet.bottom(); ++y)
        all += CountInRow(shot, y, sheet.left(), sheet.right(), red);
    EXPECT_EQ(all, GetParam().inSheet);
    if (GetParam().style == gmLines) {
        EXPECT_EQ(shot.pixel(sheet.left() + 38, sheet.top() + 5), red) << "10 mm is 37.8 pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, GridTest,
                         testing::Values(GridCase{"None", gmNoGrid, 0, 0, 0},
                                         GridCase{"Lines", gmLines, 20, 29, 20 * 1121 + 29 * 792 - 20 * 29},
                                         GridCase{"Dots", gmDots, 0, 0, 20 * 29}),
                         [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

// --- pictures ----------------------------------------------------------------------------------------

TEST_F(PreviewTest, APictureLandsAtItsOffsetFromThePrintableCorner)
{
    Show(900, 1200);
    Preview->SetZoom(100);
    Lay(Solid(96, 48, plat::clRed), 20, 30); // one inch by half an inch
    const QImage shot = Shot();
    // The sheet at (53, 38); the printable corner 65 and 50 printer pixels at 300 per inch in from it.
    const double left = 53 + 96 * (65 / 300.0 + 20 / 25.4);
    const double top = 38 + 96 * (50 / 300.0 + 30 / 25.4);
    const QRgb red = 0xFFFF0000;
    int x0 = -1, y0 = -1;
    for (int x = 0; x < shot.width() && x0 < 0; ++x)
        if (shot.pixel(x, static_cast<int>(top) + 20) == red)
            x0 = x;
    for (int y = 0; y < shot.height() && y0 < 0; ++y)
        if (shot.pixel(static_cast<int>(left) + 40, y) == red)
            y0 = y;
    EXPECT_NEAR(x0, left, 1);
    EXPECT_NEAR(y0, top, 1);
    EXPECT_EQ(CountInRow(shot, y0 + 10, 0, shot.width() - 1, red), 96);
    // Half an inch is 300 page units, which the rounding of each edge to a pixel can make 49 rows.
    EXPECT_NEAR(CountInColumn(shot, x0 + 10, 0, shot.height() - 1, red), 48, 1);
}

TEST_F(PreviewTest, KeptPixelsNeverShowAnOldPage)
{
    Show(700, 500);
    Preview->SetZoom(100);
    // A 2-inch picture 10 mm from the printable corner covers about 89..280 across and 84..275 down.
    const QPoint spot(150, 150);
    Lay(Solid(192, 192, plat::clRed), 10, 10);
    EXPECT_EQ(Shot().pixel(spot), 0xFFFF0000u);
    Lay(Solid(192, 192, plat::clBlue), 10, 10);
    EXPECT_EQ(Shot().pixel(spot), 0xFF0000FFu) << "a new picture";
    Preview->Clear();
    EXPECT_EQ(Shot().pixel(spot), Paper) << "a cleared page";
    Lay(Solid(192, 192, plat::clRed), 10, 10);
    Preview->SetZoom(7);
    Preview->SetZoom(100);
    EXPECT_EQ(Shot().pixel(spot), 0xFFFF0000u) << "back from another zoom";
}

// A scan at 300 pixels per inch: one-pixel black and white stripes (or checks), laid 10 mm right of and
// below the printable corner at its true size.
enum class Stripes { Columns, Rows, Checks };

plat::Bitmap StripedScan(int width, int height, Stripes pattern)
{
    plat::Bitmap b(width, height, plat::PixelFormat::Bit24);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int on = pattern == Stripes::Columns ? x : pattern == Stripes::Rows ? y : x + y;
            std::fill_n(row + 3 * x, 3, on % 2 ? 255 : 0);
        }
    }
    return b;
}

struct ScanCase {
    const char* name;
    Stripes pattern;
    int zoom;
};
VANTRIC_PRINTS_NAME(ScanCase)

class ShrunkScanTest : public PreviewTest, public testing::WithParamInterface<ScanCase> {
protected:
    // The picture's pixels on the screen, less a pixel or two at its edges.
    QRect LayScan(int width, int height)
    {
        Preview->BeginUpdate();
        Preview->Clear();
        Preview->Canvas().StretchDraw(StripedScan(width, height, GetParam().pattern), gmMillimeters, 10, 10,
                                      10 + width * 25.4 / 300, 10 + height * 25.4 / 300);
        Preview->EndUpdate();
        Preview->SetZoom(GetParam().zoom);
        const plat::Rect r = Preview->PaperImage().GetPageRect();
        const double perInch = 96 * GetParam().zoom / 100.0;
        const double left = r.Left + perInch * (65 / 300.0 + 10 / 25.4) - Preview->HorzPosition();
        const double top = r.Top + perInch * (50 / 300.0 + 10 / 25.4) - Preview->VertPosition();
        return QRect(QPoint(static_cast<int>(left) + 2, static_cast<int>(top) + 2),
                     QPoint(static_cast<int>(left + perInch * width / 300) - 2,
                            static_cast<int>(top + perInch * height / 300) - 2));
    }
};

// Fine detail of a scan shown smaller than its pixels takes its true shade: one-pixel stripes are an
// even middle grey, not all black, all white or bands of both.
TEST_P(ShrunkScanTest, StripesShowAsAnEvenGrey)
{
    Show(700, 500);
    const QRect picture = LayScan(1200, 1200) & QRect(0, 0, 650, 450);
    const QImage shot = Shot();
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x) {
            const int v = qGreen(shot.pixel(x, y));
            sum += v, squares += double(v) * v, ++n;
        }
    ASSERT_GT(n, 1000);
    const double mean = sum / n;
    EXPECT_NEAR(mean, 127.5, 4);
    EXPECT_LT(std::sqrt(squares / n - mean * mean), 12);
}

INSTANTIATE_TEST_SUITE_P(Patterns, ShrunkScanTest,
                         testing::Values(ScanCase{"ColumnsAtDesignZoom", Stripes::Columns, 30},
                                         ScanCase{"RowsAtDesignZoom", Stripes::Rows, 30},
                                         ScanCase{"ChecksAtDesignZoom", Stripes::Checks, 30},
                                         ScanCase{"ChecksAtActualSize", Stripes::Checks, 100}),
                         [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// The picture is shrunk once for a size: scrolling, repainting and coming back to a zoom reuse it; only a
// new picture or a new size shrinks again.
TEST_F(PreviewTest, AShrunkPictureIsMadeOncePerPictureAndZoom)
{
    Show(300, 250);
    const plat::ScaledPictureCache& shrunk = Preview->PaperImage().ScaledPictures();
    auto lay = [&] {
        Preview->BeginUpdate();
        Preview->Clear();
        Preview->Canvas().StretchDraw(StripedScan(2480, 3508, Stripes::Checks), gmMillimeters, 0, 0, 210, 297);
        Preview->EndUpdate();
    };
    lay();
    Preview->SetZoom(100);
    Shot();
    const uint64_t first = shrunk.Scaled();
    EXPECT_EQ(first, 1u);
    for (int place : {30, 60, 100, 0}) {
        Preview->SetHorzPosition(Preview->horizontalScrollBar()->maximum() * place / 100);
        Preview->SetVertPosition(Preview->verticalScrollBar()->maximum() * place / 100);
        Shot();
    }
    Preview->PaperImage().Invalidate();
    Shot();
    EXPECT_EQ(shrunk.Scaled(), first) << "scrolled and drawn again";
    Preview->SetZoom(30);
    Shot();
    Preview->SetZoom(100);
    Shot();
    EXPECT_EQ(shrunk.Scaled(), first + 1) << "a zoom and back";
    lay();
    Shot();
    EXPECT_EQ(shrunk.Scaled(), first + 2) << "a new picture";
}

struct KeptCase {
    const char* name;
    int zoom;
    QPoint first, second; // scroll positions in hundredths of their ranges
};
VANTRIC_PRINTS_NAME(KeptCase)

class KeptPixelsTest : public PreviewTest, public testing::WithParamInterface<KeptCase> {};

// The sheet is drawn in pieces as they come into view, and kept; scrolled from place to place and back,
// the pixels are those of one drawing of the whole sheet.
TEST_P(KeptPixelsTest, EqualOneDrawingOfTheWholeSheet)
{
    Show(701, 499);
    Lay(Noise(430, 610), 3, 7);
    Preview->SetZoom(GetParam().zoom);
    TGmPaperImage& view = Preview->PaperImage();
    const plat::Rect r = view.GetPageRect();
    // Drawn with a margin (an even one, as the mapping is the same shifted by it), so that no edge of
    // the image clips a line.
    QImage padded(r.Width() + 4, r.Height() + 4, QImage::Format_RGB32);
    padded.fill(Qt::gray);
    {
        QPainter painter(&padded);
        painter.translate(2, 2);
        view.DrawSheet(painter);
    }
    const QImage whole = padded.copy(2, 2, r.Width(), r.Height());
    for (QPoint place : {GetParam().first, GetParam().second, GetParam().first}) {
        Preview->SetHorzPosition(Preview->horizontalScrollBar()->maximum() * place.x() / 100);
        Preview->SetVertPosition(Preview->verticalScrollBar()->maximum() * place.y() / 100);
        const QImage shot = Shot();
        const QPoint corner(r.Left - Preview->HorzPosition(), r.Top - Preview->VertPosition());
        int wrong = 0, compared = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QPoint p = QPoint(x, y) - corner;
                if (!whole.rect().contains(p))
                    continue;
                ++compared;
                if (shot.pixel(x, y) != whole.pixel(p) && ++wrong <= 5)
                    ADD_FAILURE() << "sheet pixel (" << p.x() << ", " << p.y() << ") is " << std::hex
                                  << shot.pixel(x, y) << ", drawn whole " << whole.pixel(p);
            }
        EXPECT_GT(compared, 0);
        EXPECT_EQ(wrong, 0) << "at " << place.x() << "%, " << place.y() << "%";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, KeptPixelsTest,
    testing::Values(KeptCase{"Smallest", 7, {0, 0}, {0, 0}}, KeptCase{"Design", 30, {0, 0}, {0, 0}},
                    KeptCase{"ActualSizeMiddleThenALittleFurther", 100, {50, 50}, {53, 57}},
                    KeptCase{"ActualSizeOddPlaces", 100, {37, 71}, {3, 11}},
                    KeptCase{"LargestEndThenStart", 400, {100, 100}, {0, 0}},
                    KeptCase{"LargestOddPlaces", 400, {13, 59}, {14, 61}}),
    [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });
