// "Ouvrir" and "Enregistrer" through the window's own dialogs: a BMP written back as it was read, JPEG
// written under a JPEG name or filter, other pictures opened as bitmaps, vector pictures refused; and the
// error table of the commands as the error box shows it.
#include "WindowFixture.h"

#include "BmpFixtures.h"
#include "ModalProbe.h"
#include "QtTestSupport.h"
#include "ScriptedSourceFixture.h"

#include "model/GmBaseObjectList.h"
#include "model/GmGraphicObject.h"
#include "pages/GmPage.h"
#include "pages/GmPageList.h"
#include "preview/GmPreview.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JpegImage.h"
#include "platform/printer/FakePrinterDevice.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector, which the
// size check in the save test then reports.
Bytes ReadFile(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// window is asked to open them.
void WriteFile(const QString& path, const Bytes& bytes)
{
    std::ofstream(path.toStdString(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<std::streamsize>(bytes.size()));
}

// A 24-bit BMP of width x height at 300 per inch, a colour a row.
Bytes Bmp24(int width, int height)
{
    // Row y is coloured (40*y, 90, 200-y); the cast wraps modulo 256, so from y = 7 the red value
    // starts again low (40*7 = 280 becomes 24).
    fixtures::BmpLayout s;
    s.Width = width;
    for (int y = 0; y < height; ++y)
        s.Rows.push_back(std::vector<fixtures::Rgb>(static_cast<size_t>(width),
                                                    {static_cast<uint8_t>(40 * y), 90, static_cast<uint8_t>(200 - y)}));
    Bytes file = fixtures::MakeBmp(s);
    // Offsets 14+24 and 14+28 are the horizontal and vertical pixels-per-metre fields of the
    // 40-byte info header that follows the 14-byte file header; 11811 per metre is about 300 per
    // inch (11811 / 39.37).
    fixtures::Set32(file, 14 + 24, 11811);
    fixtures::Set32(file, 14 + 28, 11811);
    return file;
}

// Each test gets a window whose printer is a fake with one printer; the previously installed
// printer is kept and put back after the window is torn down.
class PictureFiles : public WindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto device = plat::FakePrinterDevice::WithOnePrinter();
        // The raw pointer is taken before ownership moves to the platform, and stays usable while
        // the fake is installed.
        Fake = device.get();
        m_previousPrinter = plat::InstallPrinter(std::move(device));
        OpenWindow();
    }

    void TearDown() override
    {
        // The window is torn down first, while the fake printer is still installed, and only then
        // is the previous printer restored.
        WindowTest::TearDown();
        plat::InstallPrinter(std::move(m_previousPrinter));
    }

    // Every file lives in the temporary directory, which is removed with the fixture.
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // The next file dialog is answered with this name, after choosing the filter when one is given.
    void Answer(const QString& name, const char* filter = nullptr)
    {
        // A fresh probe, so the seen flag of an earlier dialog cannot satisfy the check after the
        // next command.
        m_probe = ModalProbe{};
        m_probe.Arm({}, [name, filter](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(nullptr, dialog);
            if (filter) {
                auto* kinds = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                ASSERT_NE(nullptr, kinds);
                // One arrow key moves the combo one entry toward the wanted filter; findText gives
                // -1 when the text is absent, and that case presses Up.
                const int index = kinds->findText(QString::fromLatin1(filter));
                if (index != kinds->currentIndex())
                    QTest::keyClick(kinds, index > kinds->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            }
            dialog->selectFile(name);
            // accept is reached through QDialog, where it is public; the virtual call still runs
            // QFileDialog's own accept, which takes the selected name.
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    void Open(const QString& path)
    {
        Answer(path);
        form->Ouvrir_Menu->trigger();
        // Fails when the command showed no file dialog, so a disabled or silent menu entry is not
        // mistaken for a successful open.
        ASSERT_TRUE(*m_probe.seen);
    }

    void Save(const QString& name, const char* filter = nullptr)
    {
        Answer(name, filter);
        // Same check as Open: the save command must really have asked for a name.
        form->Enregistrer_Menu->trigger();
        ASSERT_TRUE(*m_probe.seen);
    }

    const TGmGraphicObject* PagePicture()
    {
        const TGmPage& page = form->GmPreview1->PageList().GetPage(1);
        // Null unless page 1 holds exactly one object and that object is a graphic object, so a
        // non-null check covers both the count and the kind.
        return page.Objects().Count() == 1 ? dynamic_cast<const TGmGraphicObject*>(page.Objects().Items(0)) : nullptr;
    }

    QTemporaryDir dir;
    plat::FakePrinterDevice* Fake = nullptr;

private:
    ModalProbe m_probe;
    std::unique_ptr<plat::PrinterDevice> m_previousPrinter;
};

struct RoundTripCase {
    const char* name;
    // Builds the BMP bytes written before opening; the name becomes the test's name.
    Bytes (*file)();
};
VANTRIC_PRINTS_NAME(RoundTripCase)

class RoundTrip : public PictureFiles, public testing::WithParamInterface<RoundTripCase> {};

// The saved copy must equal the original byte for byte, so header size, bit depth, palette,
// run-length encoding and resolution must all survive the open and save.
TEST_P(RoundTrip, OpenThenSaveWritesTheFileBackByteForByte)
{
    const Bytes original = GetParam().file();
    WriteFile(Path("original.bmp"), original);
    Open(Path("original.bmp"));
    EXPECT_EQ(std::vector<std::string>{}, Boxes);
    EXPECT_TRUE(form->Enregistrer_Menu->isEnabled());
    EXPECT_NE(nullptr, PagePicture());
    Save(Path("copie.bmp"));
    EXPECT_EQ(original, ReadFile(Path("copie.bmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, RoundTrip,
    testing::Values(RoundTripCase{"TrueColourAt300PerInch", [] { return Bmp24(5, 3); }},
                    RoundTripCase{"CoreHeader",
                                  [] {
                                      fixtures::BmpLayout s;
                                      // A 12-byte header is the old core header, here with 1 bit
                                      // per pixel and a two-colour palette.
                                      s.HeaderSize = 12;
                                      s.Bits = 1;
                                      s.Palette = {{0, 0, 0}, {255, 255, 255}};
                                      s.Width = 3;
                                      s.Rows = {{{0, 0, 0}, {255, 255, 255}, {0, 0, 0}}, {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}}};
                                      return fixtures::MakeBmp(s);
                                  }},
                    RoundTripCase{"RunLengthEncoded",
                                  [] {
                                      // Four pixels of colour 1, end of line, four of colour 2, end of bitmap.
                                      const Bytes data = {4, 1, 0, 0, 4, 2, 0, 1};
                                      // The encoded length is passed separately from the data, as
                                      // a 32-bit size.
                                      return fixtures::MakeRle(8, 4, 2, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}}, data,
                                                               static_cast<uint32_t>(data.size()));
                                  }}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// A name (and the filter chosen), the file it becomes and whether it holds JPEG.
struct SaveCase {
    const char* name;
    // The name given to the dialog, which may lack an extension.
    const char* typed;
    const char* filter;
    // The file expected on disk, e.g. "copie" typed with the Jpeg filter becomes copie.jpg.
    const char* written;
    bool jpeg;
};
VANTRIC_PRINTS_NAME(SaveCase)

class SaveAs : public PictureFiles, public testing::WithParamInterface<SaveCase> {};

// Opens a 40 x 30 BMP, saves it under the case's name, then checks the kind of the written file by
// its first two bytes.
TEST_P(SaveAs, WritesJpegForAJpegNameOrFilterAndBmpOtherwise)
{
    const SaveCase& c = GetParam();
    WriteFile(Path("scan.bmp"), Bmp24(40, 30));
    Open(Path("scan.bmp"));
    Save(Path(c.typed), c.filter);
    const Bytes written = ReadFile(Path(c.written));
    // Also fails when the expected file was never written, since ReadFile then returns nothing.
    ASSERT_GE(written.size(), 2u) << c.written;
    if (!c.jpeg) {
        // "BM" starts every BMP file.
        EXPECT_EQ('B', written[0]);
        EXPECT_EQ('M', written[1]);
        return;
    }
    // FF D8 is the JPEG start-of-image marker.
    EXPECT_EQ(0xFF, written[0]);
    EXPECT_EQ(0xD8, written[1]);
    // Another decoder reads it, at the picture's size.
    const QString ppm = Path("decoded.ppm");
    // Needs the djpeg tool on the path; the paths are single-quoted for the shell and the result
    // is a binary PPM.
    ASSERT_EQ(0, std::system(("djpeg -pnm -outfile '" + ppm.toStdString() + "' '" + Path(c.written).toStdString() +
                              "'")
                                 .c_str()));
    const Bytes decoded = ReadFile(ppm);
    // The 13-character PPM header "P6\n40 30\n255\n" gives the decoded size, 40 by 30, matching
    // the BMP that was saved.
    EXPECT_EQ("P6\n40 30\n255\n", std::string(decoded.begin(), decoded.begin() + 13));
    // And the resolution goes with it: opened again, it is laid out at the same size.
    const Extended width = PagePicture()->Rect().Right - PagePicture()->Rect().Left;
    Open(Path(c.written));
    EXPECT_NEAR(static_cast<double>(width), static_cast<double>(PagePicture()->Rect().Right - PagePicture()->Rect().Left),
                1e-9);
}

// Capitals in the extension still mean JPEG; the filter only decides when the typed name has no
// extension, so copie.bmp stays BMP; a .png name with no filter is written as BMP under that name.
INSTANTIATE_TEST_SUITE_P(Names, SaveAs,
                         testing::Values(SaveCase{"JpgName", "copie.jpg", nullptr, "copie.jpg", true},
                                         SaveCase{"JpegNameInCapitals", "copie.JPEG", nullptr, "copie.JPEG", true},
                                         SaveCase{"JpegFilter", "copie", "Jpeg (*.jpg)", "copie.jpg", true},
                                         SaveCase{"BmpNameWithTheJpegFilter", "copie.bmp", "Jpeg (*.jpg)", "copie.bmp", false},
                                         SaveCase{"OtherName", "copie.png", nullptr, "copie.png", false}),
                         [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// A picture file of another kind than BMP, and the bitmap the window holds after opening it.
struct OtherKindCase {
    const char* name;
    const char* file;
    Bytes (*bytes)();
    // The size and top-left colour the held bitmap must have after opening.
    int width, height;
    plat::Color topLeft;
};
VANTRIC_PRINTS_NAME(OtherKindCase)

class OtherKinds : public PictureFiles, public testing::WithParamInterface<OtherKindCase> {};

// Opening must show no box and leave a plat::Bitmap in Image1, with print and save enabled;
// printing must then send exactly one document to the fake printer.
TEST_P(OtherKinds, AreOpenedAsBitmapsTheWindowLaysOutAndPrints)
{
    const OtherKindCase& c = GetParam();
    WriteFile(Path(c.file), c.bytes());
    Open(Path(c.file));
    EXPECT_EQ(std::vector<std::string>{}, Boxes);
    auto* held = dynamic_cast<plat::Bitmap*>(form->Image1.GetGraphic());
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(c.width, held->GetWidth());
    EXPECT_EQ(c.height, held->GetHeight());
    EXPECT_EQ(c.topLeft, held->GetPixel(0, 0));
    EXPECT_TRUE(form->Imprimer_Menu->isEnabled());
    EXPECT_TRUE(form->Enregistrer_Menu->isEnabled());
    EXPECT_NE(nullptr, PagePicture());
    form->Imprimer_Menu->trigger();
    ASSERT_EQ(1u, Fake->Documents().size());
    EXPECT_EQ(plat::FakeDocument::State::Sent, Fake->Documents()[0].Result);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, OtherKinds,
    testing::Values(
        OtherKindCase{"Jpeg", "photo.jpg",
                      [] {
                          // A uniform white 16 x 8 bitmap, encoded through JpegImage to give the
                          // file's bytes.
                          plat::Bitmap b(16, 8);
                          for (int y = 0; y < 8; ++y)
                              for (int x = 0; x < 16; ++x)
                                  b.SetPixel(x, y, plat::clWhite);
                          plat::JpegImage jpeg;
                          jpeg.Assign(&b);
                          const std::vector<uint8_t>& data = jpeg.Data();
                          return Bytes(data.begin(), data.end());
                      },
                      16, 8, plat::clWhite},
        // A 2 x 1 GIF, red then blue: the codes clear, 0, 1, end in 3 bits.
        OtherKindCase{"Gif", "logo.gif",
                      [] {
                          return Bytes{'G', 'I', 'F', '8', '9', 'a', 2,    0,    1,    0,    0x80, 0,    0,
                                       255, 0,   0,   0,   0,   255, 0x2C, 0,    0,    0,    0,    2,    0,
                                       1,   0,   0,   2,   2,   0x44, 0x0A, 0,   0x3B};
                      },
                      2, 1, plat::RGBColor(255, 0, 0)},
        OtherKindCase{"Icon", "icone.ico",
                      [] {
                          // A single 4 x 4 icon entry, all one green.
                          fixtures::IconEntryLayout e;
                          e.Image.Width = 4;
                          e.Image.Rows.assign(4, std::vector<fixtures::Rgb>(4, {0, 128, 0}));
                          return fixtures::MakeIco({e});
                      },
                      4, 4, plat::RGBColor(0, 128, 0)}),
    [](const testing::TestParamInfo<OtherKindCase>& info) { return std::string(info.param.name); });

// Files ending in .wmf or .EMF, extension in either case, must each bring exactly one box, while
// the BMP opened before stays both in Image1 and on the page.
TEST_F(PictureFiles, AVectorPictureIsRefusedAndTheHeldPictureStays)
{
    WriteFile(Path("scan.bmp"), Bmp24(5, 3));
    Open(Path("scan.bmp"));
    // A copy of the BMP's pixel data, compared after each refused open.
    const Bytes held = form->Image1.GetBitmap().DibBits();
    for (const char* name : {"dessin.wmf", "plan.EMF"}) {
        WriteFile(Path(name), Bytes(64, 0));
        // Cleared each time so the count covers only the box of this name.
        Boxes.clear();
        Open(Path(name));
        ASSERT_EQ(1u, Boxes.size()) << name;
        EXPECT_NE(std::string::npos, Boxes[0].find("ne peuvent pas être ouvertes")) << Boxes[0];
        EXPECT_TRUE(form->Image1.GetBitmap().DibBits() == held);
        ASSERT_NE(nullptr, PagePicture());
        // The page picture must still be the 5-pixel-wide BMP opened first.
        EXPECT_EQ(5, static_cast<const plat::Bitmap*>(PagePicture()->Graphic())->GetWidth());
    }
}

// The error table: what each command shows, in the application's error box, ended by the period rule.
struct ErrorCase {
    const char* name;
    // Runs the command; gets the fixture, the window and the fake printer so a case can change the
    // printer before acting.
    void (*act)(PictureFiles&, TVantric_Form&, plat::FakePrinterDevice&);
    const char* shown;   // the whole text, or its beginning when it ends with "*"
    bool errorBox;       // the error box; else the print job's plain box
};
VANTRIC_PRINTS_NAME(ErrorCase)

class ErrorTable : public PictureFiles, public testing::WithParamInterface<ErrorCase> {
public:
    // Public wrappers, so the cases' plain function pointers can reach the protected Open and Save
    // by casting the fixture, which is always an ErrorTable here.
    void OpenFile(const char* name, const Bytes& bytes)
    {
        WriteFile(Path(name), bytes);
        Open(Path(name));
    }
    void SaveTo(const QString& path) { Save(path); }
};

TEST_P(ErrorTable, ShowsItsMessageInTheBoxTitledVantric)
{
    // Real message boxes are shown instead of recorded ones, so their title, object name and icon
    // can be read.
    UseRealBoxes();
    QString title, text, name;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    ModalProbe box;
    // The probe only reacts to message boxes and copies what they show before they close.
    box.Arm(
        [&](QWidget* w) {
            auto* shown = static_cast<QMessageBox*>(w);
            title = shown->windowTitle();
            text = shown->text();
            name = shown->objectName();
            icon = shown->icon();
        },
        {}, [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; });
    GetParam().act(*this, *form, *Fake);
    // Waits up to 5000 ms for the box to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return *box.seen; }, 5000));
    EXPECT_EQ("Vantric", title);
    // The object name tells the error box from the plain box; only the error box carries the
    // critical icon.
    EXPECT_EQ(GetParam().errorBox ? plat::kErrorBoxName : plat::kMessageBoxName, name);
    EXPECT_EQ(GetParam().errorBox ? QMessageBox::Critical : QMessageBox::NoIcon, icon);
    const QString expected = QString::fromUtf8(GetParam().shown);
    // A trailing "*" compares only the beginning, and the rest, such as the system's reason after
    // "Impossible de créer le fichier", must end with a period.
    if (expected.endsWith(u'*')) {
        EXPECT_TRUE(text.startsWith(expected.chopped(1))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(u'.')) << text.toStdString();
    } else {
        EXPECT_EQ(expected, text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ErrorTable,
    testing::Values(
        ErrorCase{"UnknownExtension",
                  [](PictureFiles& t, TVantric_Form&, plat::FakePrinterDevice&) {
                      // Ten zero bytes under a .png name: the extension alone decides, before any
                      // content is read.
                      static_cast<ErrorTable&>(t).OpenFile("image.png", Bytes(10, 0));
                  },
                  "Extension de fichier image inconnue (.png)", true},
        ErrorCase{"NotABitmap",
                  [](PictureFiles& t, TVantric_Form&, plat::FakePrinterDevice&) {
                      // A .bmp name over 60 bytes of 'x', which are not bitmap data.
                      static_cast<ErrorTable&>(t).OpenFile("faux.bmp", Bytes(60, 'x'));
                  },
                  "Image bitmap incorrecte.", true},
        ErrorCase{"ShorterThanItsHeaders",
                  [](PictureFiles& t, TVantric_Form&, plat::FakePrinterDevice&) {
                      Bytes file = Bmp24(8, 8);
                      // A real 8 x 8 BMP cut to its first 70 bytes, so the stream ends before the
                      // data its headers describe.
                      file.resize(70);
                      static_cast<ErrorTable&>(t).OpenFile("court.bmp", file);
                  },
                  "Erreur de lecture du flux.", true},
        ErrorCase{"FileThatCannotBeCreated",
                  [](PictureFiles& t, TVantric_Form& f, plat::FakePrinterDevice&) {
                      f.EnterPictureHeld();
                      // On Linux no regular file can be created under /proc, so the save fails
                      // when the file is created.
                      static_cast<ErrorTable&>(t).SaveTo(QStringLiteral("/proc/copie.bmp"));
                  },
                  "Impossible de créer le fichier \"/proc/copie.bmp\". *", true},
        ErrorCase{"PrinterThatCannotBeReached",
                  [](PictureFiles&, TVantric_Form& f, plat::FakePrinterDevice& fake) {
                      // Printer 0 is the only printer of the fake; the failure is shown in the
                      // plain box, not the error box.
                      fake.Printer(0).Reachable = false;
                      f.EnterPictureHeld();
                      f.Imprimer_Menu->trigger();
                  },
                  "Unable to print... No Printer available.", false}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

} // namespace
