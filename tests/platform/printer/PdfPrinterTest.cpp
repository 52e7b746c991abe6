// Printing into PDF: pictures keep every pixel whatever their format, sheets take their paper and
// orientation, a failed write leaves nothing behind; and the IPP attributes a settings block is sent with.

#include "PdfTools.h"

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/printer/cups/CupsPrinterDevice.h"
#include "platform/printer/cups/PdfDocument.h"
#include "platform/printer/cups/PdfFilePrinterDevice.h"
#include "platform/surface/Surface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace plat;

namespace {

// Pseudo-random pixels: any re-encoding, shift or lossy step shows.
Bitmap NoisyBitmap(int w, int h, PixelFormat format)
{
    // Palette formats get 2, 16 or 256 entries; the uint8_t casts wrap i*37 and 255-i*11 modulo
    // 256.
    Bitmap b(w, h, format);
    if (format == PixelFormat::Bit1 || format == PixelFormat::Bit4 || format == PixelFormat::Bit8) {
        std::vector<PaletteEntry> palette;
        int entries = format == PixelFormat::Bit1 ? 2 : format == PixelFormat::Bit4 ? 16 : 256;
        for (int i = 0; i < entries; ++i)
            palette.push_back(PaletteEntry{static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11),
                                           static_cast<uint8_t>(i * 5), 0});
        b.SetPalette(palette);
    }
    // A fixed seed and a linear congruential step, with unsigned wrap modulo 2^32, give the same
    // pixels on every run.
    uint32_t seed = 2024;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Bits 8 to 31 of the seed, masked to 24 bits, form an RGB colour.
            Color c = static_cast<Color>(seed >> 8) & 0xFFFFFF;
            if (b.GetPixelFormat() <= PixelFormat::Bit8) {
                // Pick a palette colour so that the pixel holds exactly one entry.
                const auto& palette = b.GetPalette();
                // Bits 24 to 31 modulo the palette size pick an entry, so each pixel is exactly a
                // palette colour and reads back unchanged.
                const PaletteEntry& e = palette[(seed >> 24) % palette.size()];
                c = RGBColor(e.Red, e.Green, e.Blue);
            }
            b.SetPixel(x, y, c);
        }
    return b;
}

Bitmap SolidBitmap(int w, int h, Color c)
{
    Bitmap b(w, h, PixelFormat::Bit24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, c);
    return b;
}

// Skips the whole test when the PDF tools are missing; otherwise each test writes out.pdf in a
// directory named after it, removed afterwards.
class PdfPrinting : public testing::Test {
protected:
    void SetUp() override
    {
        if (!pdftools::HaveTools())
            GTEST_SKIP() << "poppler-utils missing";
        Dir = pdftools::TempDir("pdfprint-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        Path = Dir / "out.pdf";
        Device = std::make_unique<PdfFilePrinterDevice>(Path.string(), 300);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    std::filesystem::path Dir, Path;
    std::unique_ptr<PdfFilePrinterDevice> Device;
};

struct PictureRow {
    const char* name;
    PixelFormat format;
    Rect source;   // the part of a 61 x 43 bitmap drawn
    // Lets gtest show a failing row by its name instead of by its bytes.
    friend void PrintTo(const PictureRow& row, std::ostream* os) { *os << row.name; }
};

class PdfPictureFormats : public PdfPrinting, public testing::WithParamInterface<PictureRow> {};

TEST_P(PdfPictureFormats, KeepEveryPixelOfThePartDrawn)
{
    Bitmap bitmap = NoisyBitmap(61, 43, GetParam().format);
    const Rect& s = GetParam().source;
    Device->BeginDoc();
    // The source part is drawn three times larger at (100, 100), so the checks below compare the
    // embedded picture against the part, not the drawn size.
    Device->Canvas().StretchDIBits(Rect{100, 100, 100 + 3 * s.Width(), 100 + 3 * s.Height()}, s, bitmap, 0x00CC0020);
    Device->EndDoc();

    // Exactly one embedded picture, its encoding listed as "image".
    EXPECT_EQ(pdftools::PictureEncodings(Path), std::vector<std::string>{"image"});
    auto pictures = pdftools::Pictures(Path);
    ASSERT_EQ(pictures.size(), 1u);
    const pdftools::Image& img = pictures[0];
    // The stored picture has the part's size, e.g. 45 x 33 for Rect{5, 7, 50, 40}: only the drawn
    // part is kept, unscaled.
    ASSERT_EQ(img.Width, s.Width());
    ASSERT_EQ(img.Height, s.Height());
    int wrong = 0;
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
            Color c = bitmap.GetPixel(s.Left + x, s.Top + y);
            // Tolerance 0: every pixel of the part must come out exact.
            if (!img.IsColor(x, y, RedOf(c), GreenOf(c), BlueOf(c), 0))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

// The 4-bit and 1-bit rows start at columns 1 and 3, inside a byte (two and eight pixels per
// byte), so the part must be cut out at bit level.
INSTANTIATE_TEST_SUITE_P(
    Pdf, PdfPictureFormats,
    testing::Values(PictureRow{"Rgb24Whole", PixelFormat::Bit24, Rect{0, 0, 61, 43}},
                    PictureRow{"Rgb24Part", PixelFormat::Bit24, Rect{5, 7, 50, 40}},
                    PictureRow{"Rgb32", PixelFormat::Bit32, Rect{0, 0, 61, 43}},
                    PictureRow{"Indexed8", PixelFormat::Bit8, Rect{3, 0, 61, 43}},
                    PictureRow{"Indexed4OffByte", PixelFormat::Bit4, Rect{1, 2, 60, 43}},
                    PictureRow{"Mono1OffByte", PixelFormat::Bit1, Rect{3, 0, 58, 43}},
                    PictureRow{"Rgb16", PixelFormat::Bit16, Rect{0, 0, 61, 43}}),
    [](const testing::TestParamInfo<PictureRow>& info) { return std::string(info.param.name); });

TEST_F(PdfPrinting, PicturesLandWhereTheMappingPutsThemOnEachSheet)
{
    Bitmap red = SolidBitmap(30, 20, RGBColor(255, 0, 0));
    Bitmap blue = SolidBitmap(30, 20, RGBColor(0, 0, 255));
    Device->BeginDoc();
    // Half scale: logical (600, 300)-(1200, 700) is device (300, 150)-(600, 350) at 300 pixels per inch.
    Surface& canvas = Device->Canvas();
    canvas.SetMapMode(MapMode::Anisotropic);
    canvas.SetWindowExt(2, 2);
    canvas.SetViewportExt(1, 1);
    canvas.StretchBitmap(Rect{600, 300, 1200, 700}, red, 0x00CC0020);
    Device->EndPage();
    PrinterNames names;
    // The current settings are copied and switched to landscape; ResetDC between pages makes only
    // the second sheet landscape.
    DevMode landscape = *Device->GetPrinter(names);
    landscape.dmOrientation = DMORIENT_LANDSCAPE;
    Device->ResetDC(landscape);
    Device->StartPage();
    // In text mode logical units are device pixels, so the blue picture is placed at 300 per inch
    // as given.
    canvas.SetMapMode(MapMode::Text);
    canvas.StretchBitmap(Rect{3000, 100, 3300, 400}, blue, 0x00CC0020);
    Device->EndDoc();

    auto page1 = pdftools::Rasterise(Path, 100, 1);
    auto page2 = pdftools::Rasterise(Path, 100, 2);
    ASSERT_TRUE(page1 && page2);
    EXPECT_NEAR(page1->Width, 827, 1);    // A4 portrait at 100
    EXPECT_NEAR(page2->Width, 1169, 1);   // A4 landscape
    // Device (300, 150)-(600, 350) at 300 is (100, 50)-(200, 117) at 100: inside red, outside white.
    EXPECT_TRUE(page1->IsColor(102, 52, 255, 0, 0));
    // Each corner is sampled three pixels inside and outside the expected edges, leaving room for
    // rounding.
    EXPECT_TRUE(page1->IsColor(197, 114, 255, 0, 0));
    EXPECT_TRUE(page1->IsColor(97, 52, 255, 255, 255));
    EXPECT_TRUE(page1->IsColor(203, 114, 255, 255, 255));
    // (3000, 100)-(3300, 400) is (1000, 33)-(1100, 133).
    EXPECT_TRUE(page2->IsColor(1003, 36, 0, 0, 255));
    EXPECT_TRUE(page2->IsColor(1097, 130, 0, 0, 255));
    EXPECT_TRUE(page2->IsColor(996, 36, 255, 255, 255));
}

// Two sheets: a 24-bit picture with a blue square drawn over its corner afterwards, then a landscape sheet
// with an indexed picture. Answers the finished PDF.
std::string TwoSheets(PdfDocument& doc, const Bitmap& rgb, const Bitmap& indexed)
{
    doc.StartSheet(DeviceMetrics{2480, 3508, 2400, 3400, 40, 54, 300, 300});
    Surface& canvas = doc.Canvas();
    // The picture is drawn at three times 61 x 43; the blue square then covers its top-left
    // corner, so drawing order decides what shows there.
    canvas.StretchDIBits(Rect{300, 300, 300 + 3 * 61, 300 + 3 * 43}, Rect{0, 0, 61, 43}, rgb, 0x00CC0020);
    canvas.GetBrush().SetColor(RGBColor(0, 0, 255));
    canvas.FillRect(Rect{290, 290, 330, 330});
    doc.EndSheet();
    doc.StartSheet(DeviceMetrics{3508, 2480, 3400, 2400, 54, 40, 300, 300});
    doc.Canvas().StretchBitmap(Rect{1000, 200, 1000 + 4 * 61, 200 + 4 * 43}, indexed, 0x00CC0020);
    doc.EndSheet();
    // Finish answers the whole PDF as a string; the caller writes it to a file.
    return doc.Finish();
}

TEST_F(PdfPrinting, OutputThePicturesCannotBePutIntoIsDrawnAgainWithTheWritersOwnLosslessPictures)
{
    const Bitmap rgb = NoisyBitmap(61, 43, PixelFormat::Bit24);
    const Bitmap indexed = NoisyBitmap(61, 43, PixelFormat::Bit4);
    PdfDocument usual("usual");
    const std::string fast = TwoSheets(usual, rgb, indexed);
    // On the usual path the writer's output holds the placeholders, so nothing is redrawn.
    EXPECT_FALSE(usual.Redrawn());

    // A writer that spaces its dictionaries otherwise: the placeholders are not found.
    PdfDocument other("other");
    // "/Subtype /Image" is 15 characters; each pass searches from the start again and ends once no
    // spaced form is left, since the replacement no longer matches.
    other.SetWriterOutputFilter([](std::string& pdf) {
        for (size_t at; (at = pdf.find("/Subtype /Image")) != std::string::npos;)
            pdf.replace(at, 15, "/Subtype/Image");
    });
    const std::string redrawn = TwoSheets(other, rgb, indexed);
    EXPECT_TRUE(other.Redrawn());

    std::ofstream(Dir / "fast.pdf", std::ios::binary) << fast;
    std::ofstream(Dir / "redrawn.pdf", std::ios::binary) << redrawn;
    auto pictures = pdftools::Pictures(Dir / "redrawn.pdf");
    ASSERT_EQ(pictures.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Bitmap& source = i == 0 ? rgb : indexed;
        // Both pictures are stored at their own 61 x 43 size, though drawn at three and four times
        // that.
        ASSERT_EQ(pictures[i].Width, 61);
        ASSERT_EQ(pictures[i].Height, 43);
        int wrong = 0;
        for (int y = 0; y < 43; ++y)
            for (int x = 0; x < 61; ++x) {
                Color c = source.GetPixel(x, y);
                wrong += !pictures[i].IsColor(x, y, RedOf(c), GreenOf(c), BlueOf(c), 0);
            }
        EXPECT_EQ(wrong, 0) << "picture " << i;
    }
    // The printed sheets are those of the usual path, the square still over the picture.
    for (int page : {1, 2}) {
        auto a = pdftools::Rasterise(Dir / "fast.pdf", 150, page);
        auto b = pdftools::Rasterise(Dir / "redrawn.pdf", 150, page);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->Width, b->Width);
        ASSERT_EQ(a->Height, b->Height);
        int differing = 0;
        for (int y = 0; y < a->Height; ++y)
            for (int x = 0; x < a->Width; ++x) {
                const uint8_t* p = a->At(x, y);
                differing += !b->IsColor(x, y, p[0], p[1], p[2], 2);
            }
        EXPECT_EQ(differing, 0) << "page " << page;
    }
    // The square over the picture's corner: device (290, 290)-(330, 330) from the printable corner at
    // (40, 54), at half the resolution.
    auto first = pdftools::Rasterise(Dir / "redrawn.pdf", 150, 1);
    EXPECT_TRUE(first->IsColor(175, 182, 0, 0, 255));
}

TEST_F(PdfPrinting, AFileThatCannotBeWrittenFailsTheJobAndLeavesNothing)
{
    // The parent directory does not exist, so the file cannot be created.
    auto missing = Dir / "gone" / "out.pdf";
    Device->SetPath(missing.string());
    EXPECT_EQ(Device->CreateIC("PDF", PdfFilePrinterDevice::PrinterName, ""), nullptr);
    Device->BeginDoc();
    Device->Canvas().StretchBitmap(Rect{0, 0, 10, 10}, SolidBitmap(2, 2, 0), 0x00CC0020);
    // The failure shows only at EndDoc, when the file is written; afterwards the device is no
    // longer printing and Dir is empty.
    EXPECT_THROW(Device->EndDoc(), EFCreateError);
    EXPECT_FALSE(Device->Printing());
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(std::filesystem::is_empty(Dir));
}

TEST_F(PdfPrinting, AnAbortWhileTheFileIsWrittenLeavesNoFile)
{
    Device->BeginDoc();
    Device->Canvas().StretchBitmap(Rect{0, 0, 10, 10}, SolidBitmap(2, 2, 0), 0x00CC0020);
    // The first pump comes once the document is made, the next while the file is being written.
    int pumps = 0;
    // Aborting on the second pump, while the file is written, must make EndDoc throw the
    // cancellation message and leave no file.
    Device->OnProcessMessages.Set([&] {
        if (++pumps == 2)
            Device->Abort();
    });
    try {
        Device->EndDoc();
        ADD_FAILURE() << "a cancelled document was written";
    } catch (const EPrinter& e) {
        EXPECT_EQ(e.Message(), "Impression annulée : le document n'a pas été imprimé");
    }
    // Exactly two pumps: none comes after the abort.
    EXPECT_EQ(pumps, 2);
    EXPECT_FALSE(Device->Printing());
    EXPECT_TRUE(std::filesystem::is_empty(Dir));
}

// sheets gives each sheet's orientation; an empty value means the key must be absent from the
// attributes.
struct AttributeRow {
    const char* name;
    std::function<void(DevMode&)> set;
    std::vector<PrinterOrientation> sheets;
    std::string key;
    std::string value;   // empty: not sent
    friend void PrintTo(const AttributeRow& row, std::ostream* os) { *os << row.name; }
};

class CupsJobAttributes : public testing::TestWithParam<AttributeRow> {};

TEST_P(CupsJobAttributes, FollowTheSettingsBlock)
{
    DevMode mode;
    // Every field is marked present, so each row changes one setting, or clears one flag as
    // NoColorField does.
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_COLLATE;
    GetParam().set(mode);
    auto attributes = CupsPrinterDevice::JobAttributes(mode, GetParam().sheets);
    auto it = attributes.find(GetParam().key);
    if (GetParam().value.empty())
        EXPECT_EQ(it, attributes.end());
    else
        EXPECT_EQ(it == attributes.end() ? "(absent)" : it->second, GetParam().value);
}

// A single portrait sheet, for rows that are not about orientation.
const std::vector<PrinterOrientation> Portrait{PrinterOrientation::Portrait};
const PrinterOrientation L = PrinterOrientation::Landscape, P = PrinterOrientation::Portrait;

// Copies of 0 or less become 1; a positive print quality such as 600 is treated as normal (4);
// orientation is sent only when all sheets agree, 3 for portrait and 4 for landscape.
INSTANTIATE_TEST_SUITE_P(
    Cups, CupsJobAttributes,
    testing::Values(
        AttributeRow{"CopiesAsSet", [](DevMode& m) { m.dmCopies = 3; }, Portrait, "copies", "3"},
        AttributeRow{"CopiesZeroPrintsOnce", [](DevMode& m) { m.dmCopies = 0; }, Portrait, "copies", "1"},
        AttributeRow{"CopiesNegativePrintsOnce", [](DevMode& m) { m.dmCopies = -5; }, Portrait, "copies", "1"},
        AttributeRow{"Collated", [](DevMode& m) { m.dmCollate = DMCOLLATE_TRUE; }, Portrait,
                     "multiple-document-handling", "separate-documents-collated-copies"},
        AttributeRow{"Uncollated", [](DevMode& m) { m.dmCollate = DMCOLLATE_FALSE; }, Portrait,
                     "multiple-document-handling", "separate-documents-uncollated-copies"},
        AttributeRow{"Monochrome", [](DevMode& m) { m.dmColor = DMCOLOR_MONOCHROME; }, Portrait, "print-color-mode", "monochrome"},
        AttributeRow{"ColorWhenUnknown", [](DevMode& m) { m.dmColor = 0; }, Portrait, "print-color-mode", "color"},
        AttributeRow{"Draft", [](DevMode& m) { m.dmPrintQuality = DMRES_DRAFT; }, Portrait, "print-quality", "3"},
        AttributeRow{"High", [](DevMode& m) { m.dmPrintQuality = DMRES_HIGH; }, Portrait, "print-quality", "5"},
        AttributeRow{"ResolutionIsNormal", [](DevMode& m) { m.dmPrintQuality = 600; }, Portrait, "print-quality", "4"},
        AttributeRow{"LongEdge", [](DevMode& m) { m.dmDuplex = DMDUP_VERTICAL; }, Portrait, "sides", "two-sided-long-edge"},
        AttributeRow{"ShortEdge", [](DevMode& m) { m.dmDuplex = DMDUP_HORIZONTAL; }, Portrait, "sides", "two-sided-short-edge"},
        AttributeRow{"MediaA4", [](DevMode& m) { m.dmPaperSize = DMPAPER_A4; }, Portrait, "media", "iso_a4_210x297mm"},
        AttributeRow{"MediaLetter", [](DevMode& m) { m.dmPaperSize = DMPAPER_LETTER; }, Portrait, "media", "na_letter_8.5x11in"},
        AttributeRow{"MediaCustomLeftToPrinter", [](DevMode& m) { m.dmPaperSize = -1; }, Portrait, "media", ""},
        AttributeRow{"NoColorField", [](DevMode& m) { m.dmFields &= ~DM_COLOR; }, Portrait, "print-color-mode", ""},
        AttributeRow{"Landscape", [](DevMode&) {}, std::vector<PrinterOrientation>{L, L}, "orientation-requested", "4"},
        AttributeRow{"PortraitSheets", [](DevMode&) {}, std::vector<PrinterOrientation>{P, P}, "orientation-requested", "3"},
        AttributeRow{"MixedSheetsEachAsTheyAre", [](DevMode&) {}, std::vector<PrinterOrientation>{P, L},
                     "orientation-requested", ""}),
    [](const testing::TestParamInfo<AttributeRow>& info) { return std::string(info.param.name); });

} // namespace
