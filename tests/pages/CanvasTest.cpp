// The recording canvas on a document: where a picture lands for a position, a stretch and an origin, what
// the resource table keeps of it, and the settings handed to each object.

#include "PagesFixture.h"

#include "model/GmCanvas.h"
#include "model/GmGraphicObject.h"
#include "model/GmTrueSize.h"
#include "model/units/GmFuncs.h"
#include "printing/GmPrinter.h"
#include "printing/GmPrinterInfo.h"
#include "resources/GmResourceTable.h"

#include "platform/core/Exceptions.h"

namespace {

// Allowed difference between millimetre values that went through an inch conversion.
constexpr Extended Tolerance = 1e-9L;

} // namespace

// One placement: picture size in pixels, position in millimetres, stretch factor, and the expected
// rect in millimetres as left, top, right, bottom.
struct PlacementRow {
    const char* name;
    int width, height; // pixels
    Extended x, y, stretch;
    TGmRect expectedMm;
    friend void PrintTo(const PlacementRow& row, std::ostream* os) { *os << row.name; }
};

class Placements : public PagesTest, public testing::WithParamInterface<PlacementRow> {};

// Draw takes millimetres but the object keeps its rect in inches, so the rect is converted back
// before comparing. Example: 960 pixels at 96 per inch is 10 in, or 254 mm, so right is 10 + 254 =
// 264; 480 pixels is 127 mm, so bottom is 20 + 127 = 147.
TEST_P(Placements, TakeThePictureAt96PixelsPerInchTimesTheStretch)
{
    const PlacementRow& row = GetParam();
    TGmPageList& list = MakeDocument();
    TGmGraphicObject* object =
        list.Canvas().Draw(Picture(row.width, row.height), gmMillimeters, row.x, row.y, row.stretch);
    const TGmRect mm = ConvertGmRect(object->Rect(), gmInches, gmMillimeters);
    EXPECT_NEAR(mm.Left, row.expectedMm.Left, Tolerance);
    EXPECT_NEAR(mm.Top, row.expectedMm.Top, Tolerance);
    EXPECT_NEAR(mm.Right, row.expectedMm.Right, Tolerance);
    EXPECT_NEAR(mm.Bottom, row.expectedMm.Bottom, Tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, Placements,
    testing::Values(PlacementRow{"NaturalSize", 960, 480, 10, 20, 1, {10, 20, 264, 147}},
                    PlacementRow{"HalfSize", 960, 480, 10, 20, 0.5L, {10, 20, 137, 83.5L}},
                    PlacementRow{"StretchZeroIsEmptyAtThePosition", 960, 480, 10, 20, 0, {10, 20, 10, 20}},
                    PlacementRow{"EmptyPicture", 0, 0, 10, 20, 1, {10, 20, 10, 20}},
                    // A4 scanned at 300 is far larger than the page: 25.83 x 36.54 inches.
                    PlacementRow{"ScanAt300", 2480, 3508, 0, 0, 1, {0, 0, 2480 / 96.0L * 25.4L, 3508 / 96.0L * 25.4L}},
                    PlacementRow{"NegativePositionAccepted", 96, 96, -30, -40, 2, {-30, -40, 20.8L, 10.8L}}),
    [](const testing::TestParamInfo<PlacementRow>& info) { return std::string(info.param.name); });

// One true-size drawing: picture size, its resolution on each axis, and the expected width and
// height in millimetres.
struct TrueSizeRow {
    const char* name;
    int width, height;        // pixels
    int32_t xPpm, yPpm;       // the picture's resolution, pixels per metre
    Extended widthMm, heightMm;
    friend void PrintTo(const TrueSizeRow& row, std::ostream* os) { *os << row.name; }
};

class TrueSize : public PagesTest, public testing::WithParamInterface<TrueSizeRow> {};

TEST_P(TrueSize, LaysThePictureOutAtItsOwnResolution)
{
    const TrueSizeRow& row = GetParam();
    TGmPageList& list = MakeDocument();
    plat::Bitmap picture = Picture(row.width, row.height);
    // The resolution set here is what DrawAtTrueSize reads to size the picture.
    picture.SetPelsPerMeter(row.xPpm, row.yPpm);
    // Drawn from the caller's picture, and from one handed over, which the document keeps as it is.
    auto handed = std::make_unique<plat::Bitmap>(picture);
    const plat::Bitmap* original = handed.get();
    // With comparing off, the second, equal picture gets its own table entry instead of being
    // matched to the first copy. Otherwise kept could point at that copy and the identity check on
    // original would not hold.
    list.Canvas().SetCompareGraphics(false);
    TGmGraphicObject* copied = DrawAtTrueSize(list.Canvas(), picture, gmMillimeters, 12, 34);
    TGmGraphicObject* kept = DrawAtTrueSize(list.Canvas(), std::move(handed), gmMillimeters, 12, 34);
    // The handed-over bitmap itself becomes the stored graphic, while the picture passed by
    // reference is stored as a copy.
    EXPECT_EQ(original, kept->Graphic());
    EXPECT_NE(&picture, copied->Graphic());
    // Both ways of drawing must give the same corner and the same size.
    for (TGmGraphicObject* object : {copied, kept}) {
        const TGmRect mm = ConvertGmRect(object->Rect(), gmInches, gmMillimeters);
        EXPECT_NEAR(mm.Left, 12, Tolerance);
        EXPECT_NEAR(mm.Top, 34, Tolerance);
        EXPECT_NEAR(mm.Right - mm.Left, row.widthMm, Tolerance);
        EXPECT_NEAR(mm.Bottom - mm.Top, row.heightMm, Tolerance);
    }
}

// 2835 per metre is taken as 72 per inch: 720 pixels make 10 in, or 254 mm. Zero, negative, and 20
// per metre (under one per inch) all fall back to 96 per inch: 960 / 96 = 10 in. Axes are sized
// separately: 600 pixels are 2 in on one axis and 4 in on the other. When only one axis has a
// resolution, it serves both: 300 pixels at 300 per inch are 1 in and 150 pixels are 0.5 in. 12345
// per metre is 12.345 per millimetre, so 1000 pixels span 1000 / 12.345 mm.
INSTANTIATE_TEST_SUITE_P(
    Canvas, TrueSize,
    testing::Values(
        // 11811 per metre is how 300 per inch is written; it must come back as 300 exactly, not 299.9994.
        TrueSizeRow{"ScanAt300", 2480, 3508, 11811, 11811, 2480 / 300.0L * 25.4L, 3508 / 300.0L * 25.4L},
        TrueSizeRow{"NoResolutionKeeps96", 960, 480, 0, 0, 254, 127},
        TrueSizeRow{"NegativeIsNone", 960, 480, -11811, -11811, 254, 127},
        TrueSizeRow{"UnderOnePerInchIsNone", 960, 480, 20, 20, 254, 127},
        TrueSizeRow{"BmpAt72", 720, 360, 2835, 2835, 254, 127},
        TrueSizeRow{"AxesDiffer", 600, 600, 11811, 5906, 2 * 25.4L, 4 * 25.4L},
        TrueSizeRow{"OnlyHorizontal", 300, 150, 11811, 0, 25.4L, 12.7L},
        TrueSizeRow{"OnlyVertical", 300, 150, 0, 11811, 25.4L, 12.7L},
        TrueSizeRow{"UnroundResolutionKept", 1000, 1000, 12345, 12345, 1000 / 12.345L, 1000 / 12.345L},
        TrueSizeRow{"Empty", 0, 0, 11811, 11811, 0, 0}),
    [](const testing::TestParamInfo<TrueSizeRow>& info) { return std::string(info.param.name); });

TEST_F(PagesTest, FromThePrinterMarginsZeroZeroIsTheFirstPrintablePoint)
{
    InstallPrinterWithMargins(75, 60); // 0.25 in, 0.2 in at 300 per inch
    TGmPageList& list = MakeDocument();
    list.Canvas().SetCoordsRelativeTo(gmFromPrinterMargins);
    TGmGraphicObject* object = list.Canvas().Draw(Picture(960, 480), gmMillimeters, 0, 0, 1.0L);
    EXPECT_NEAR(object->Rect().Left, 0.25L, Tolerance);
    EXPECT_NEAR(object->Rect().Top, 0.2L, Tolerance);
    EXPECT_NEAR(object->Rect().Right, 10.25L, Tolerance);
    EXPECT_NEAR(object->Rect().Bottom, 5.2L, Tolerance);
}

TEST_F(PagesTest, FromThePrinterMarginsUsesTheMarginsOfTheDocumentsPaper)
{
    // A printer that starts on Letter with 0.25 in margins and has 0.1 in margins on A4: an A4 document
    // prints on A4, so its picture must be placed from the A4 printable corner (it once took Letter's and
    // landed 0.15 in off on paper).
    auto device = plat::FakePrinterDevice::WithOnePrinter();
    plat::FakePrinter& printer = device->Printer(0);
    printer.Defaults.dmPaperSize = plat::DMPAPER_LETTER;
    printer.Portrait = plat::DeviceMetrics{2550, 3300, 2400, 3150, 75, 75, 300, 300};
    // Only the A4 metrics carry the 0.1 in offsets (30 dots at 300 per inch). A result of 0.1
    // therefore shows the canvas read the document's paper, not the printer's Letter default.
    printer.PortraitByPaper[plat::DMPAPER_A4] = plat::DeviceMetrics{2481, 3507, 2421, 3447, 30, 30, 300, 300};
    // Fake keeps a plain pointer to the device so it can be inspected after InstallPrinter has
    // taken ownership.
    Fake = device.get();
    plat::InstallPrinter(std::move(device));

    TGmPageList& list = MakeDocument();
    list.Canvas().SetCoordsRelativeTo(gmFromPrinterMargins);
    TGmGraphicObject* object = list.Canvas().Draw(Picture(96, 96), gmMillimeters, 0, 0, 1.0L);
    EXPECT_NEAR(object->Rect().Left, 0.1L, Tolerance);
    EXPECT_NEAR(object->Rect().Top, 0.1L, Tolerance);

    // The job then maps the page with the same margins: the picture's device origin is the printable corner.
    list.PrintPages(1, 1);
    ASSERT_EQ(Fake->Documents().size(), 1u);
    // The recorded job must have been printed on A4, and the printer info must still report A4's
    // 0.1 in left margin after it.
    EXPECT_EQ(Fake->Documents()[0].Mode.dmPaperSize, plat::DMPAPER_A4);
    EXPECT_EQ(list.GmPrinter().PrinterInfo().GetPrinterMarginsInches(false).Left, 0.1L);
}

TEST_F(PagesTest, TheSamePictureIsStoredOnceWhenGraphicsAreCompared)
{
    TGmPageList& list = MakeDocument();
    TGmCanvas& canvas = list.Canvas();
    const plat::Bitmap picture = Picture(960, 480, 7);
    // Comparing graphics is on by default, so the two draws below of an equal picture share one
    // table entry.
    EXPECT_TRUE(canvas.GetCompareGraphics());

    TGmGraphicObject* a = canvas.Draw(picture, gmMillimeters, 0, 0, 1);
    TGmGraphicObject* b = canvas.Draw(picture, gmMillimeters, 10, 10, 1);
    EXPECT_EQ(list.ResourceTable().Pictures().Count(), 1);
    EXPECT_EQ(a->Graphic(), b->Graphic());
    EXPECT_NE(a->Graphic(), &picture); // the table keeps its own copy

    canvas.SetCompareGraphics(false);
    // Switching it off on the canvas also switches it off on the picture table. Each later draw
    // then adds an entry: 1 + 2 = 3 pictures, while the page holds all four objects.
    EXPECT_FALSE(list.ResourceTable().Pictures().CompareGraphics);
    canvas.Draw(picture, gmMillimeters, 0, 0, 1);
    canvas.Draw(picture, gmMillimeters, 0, 0, 1);
    EXPECT_EQ(list.ResourceTable().Pictures().Count(), 3);
    EXPECT_EQ(list.GetPage(1).Objects().Count(), 4);
}

// A handed-over bitmap equal to a stored one is matched like a reference, so both objects share
// the first copy. StretchDraw keeps the rect exactly as given: 1, 1, 2, 1.5.
TEST_F(PagesTest, AHandedOverPictureEqualToAStoredOneIsNotStoredAgain)
{
    TGmPageList& list = MakeDocument();
    const plat::Bitmap picture = Picture(96, 48, 5);
    TGmGraphicObject* first = list.Canvas().StretchDraw(picture, gmInches, 0, 0, 1, 0.5L);
    TGmGraphicObject* second =
        list.Canvas().StretchDraw(std::make_unique<plat::Bitmap>(picture), gmInches, 1, 1, 2, 1.5L);
    EXPECT_EQ(first->Graphic(), second->Graphic());
    EXPECT_EQ(list.ResourceTable().Pictures().Count(), 1);
    EXPECT_EQ(second->Rect(), MakeGmRect(1, 1, 2, 1.5L));
}

TEST_F(PagesTest, StretchDrawKeepsTheCornersAsGivenAndHandsOnTheCopyMode)
{
    TGmPageList& list = MakeDocument();
    TGmCanvas& canvas = list.Canvas();
    // A new canvas starts with copy mode 0x00CC0020, millimetres, and coordinates from the page.
    EXPECT_EQ(canvas.GetCopyMode(), 0x00CC0020u);
    EXPECT_EQ(canvas.GetDefaultMeasurement(), gmMillimeters);
    EXPECT_EQ(canvas.GetCoordsRelativeTo(), gmFromPage);
    canvas.SetCopyMode(0x008800C6); // SRCAND
    // The corners 3, 4, 1, 2 are stored as given, with right left of left and bottom above top:
    // StretchDraw does not reorder them. The copy mode in force is recorded on the object.
    TGmGraphicObject* object = canvas.StretchDraw(Picture(10, 10), gmInches, 3, 4, 1, 2);
    EXPECT_EQ(object->Rect(), MakeGmRect(3, 4, 1, 2));
    EXPECT_EQ(object->GetCopyMode(), 0x008800C6u);
}

// GetGraphicSize returns one size object owned by the canvas. A second call overwrites it, so the
// first reference now reads 2 in, from 192 pixels.
TEST_F(PagesTest, GraphicSizeIsTheCanvasOwnAnswerInInches)
{
    TGmPageList& list = MakeDocument();
    TGmValueSize& size = list.Canvas().GetGraphicSize(Picture(960, 480));
    EXPECT_EQ(size.Width().AsInches(), 10);
    EXPECT_EQ(size.Height().AsInches(), 5);
    EXPECT_EQ(&list.Canvas().GetGraphicSize(Picture(96, 192)), &size);
    EXPECT_EQ(size.Height().AsInches(), 2);
}
