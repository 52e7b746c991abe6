// The SANE source driven through DS_Entry as a manager and an application would: pictures of the three
// transfers against scanimage's, the statuses a scanner reports, the feeder, and backends that hang or
// crash.

#include "FakeManager.h"
#include "SaneTestRig.h"

#include "platform/twaindsm/sources/sane/Capabilities.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <malloc.h>

#include <sys/wait.h>

using namespace sanetest;
using plat::sane::FromFix32;
using plat::sane::ToFix32;

namespace {

// A picture top row first: 1 byte a pixel for grey, 3 (red, green, blue) for colour, 1 bit (1 black)
// for black and white.
struct Picture {
    // bits is bits a pixel (1, 8 or 24 here), and rows holds height rows of exactly Stride() bytes
    // with no padding. This lets a picture from any mechanism be compared byte for byte with
    // scanimage's data.
    int bits = 0, width = 0, height = 0;
    double xDpi = 0, yDpi = 0;
    std::vector<std::uint8_t> rows;
    // Rounds the row up to whole bytes with no alignment: width 17 gives (17 + 7) / 8 = 3 bytes at
    // 1 bit and 51 bytes at 24 bits.
    std::size_t Stride() const { return (static_cast<std::size_t>(width) * bits + 7) / 8; }
};

// Copies four bytes with memcpy, so a header field at any offset of the byte buffer is read
// without an aligned load; the bytes are taken in host order.
std::uint32_t U32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A packed bitmap as a reader of bitmaps takes it.
Picture FromDib(const std::uint8_t* p, std::size_t size)
{
    Picture pic;
    // Only a 40-byte info header is understood; anything shorter, or with another header size,
    // gives an empty picture of width 0, which the tests then fail on.
    if (size < 40 || U32(p) != 40) return pic;
    pic.width = static_cast<int>(U32(p + 4));
    pic.height = static_cast<int>(U32(p + 8));
    pic.bits = p[14];
    // Offsets 24 and 28 hold pixels per metre, and multiplying by 0.0254 gives dots per inch: 1969
    // becomes 50.01, inside the 0.05 the picture test allows.
    pic.xDpi = U32(p + 24) * 0.0254;
    pic.yDpi = U32(p + 28) * 0.0254;
    // Offset 32 is the palette entry count, which the pixels skip at 4 bytes an entry. Bitmap rows
    // are padded to 4 bytes: width 17 at 24 bits is 408 bits, and (408 + 31) / 32 * 4 = 52 bytes,
    // of which Stride() keeps 51.
    std::size_t colours = U32(p + 32), stride = (static_cast<std::size_t>(pic.width) * pic.bits + 31) / 32 * 4;
    const std::uint8_t* pixels = p + 40 + 4 * colours;
    // Rejects a header that claims more rows than the block holds, so a bad height can't make the
    // loop read past the end.
    if (40 + 4 * colours + stride * pic.height > size) return Picture{};
    // Black and white: entry 1 is black.
    bool inverted = pic.bits == 1 && p[40 + 4] != 0;
    for (int y = 0; y < pic.height; ++y) {
        // Rows are stored bottom first, so output row y comes from stored row height - 1 - y.
        const std::uint8_t* row = pixels + stride * (pic.height - 1 - y);
        for (std::size_t x = 0; x < pic.Stride(); ++x) {
            std::uint8_t v = row[x];
            // Within each three-byte pixel the first and last bytes are swapped, turning the
            // file's blue, green, red order into red, green, blue.
            if (pic.bits == 24 && x % 3 == 0) v = row[x + 2];
            if (pic.bits == 24 && x % 3 == 2) v = row[x - 2];
            pic.rows.push_back(inverted ? static_cast<std::uint8_t>(~v) : v);
        }
    }
    return pic;
}

Picture FromTiff(const std::uint8_t* p, std::size_t size)
{
    Picture pic;
    // The bytes go through a temporary file because TIFFOpen is given a path; the process id keeps
    // concurrent test runs apart.
    std::string path = (fs::temp_directory_path() / ("vantric-sane-" + std::to_string(getpid()) + ".tif")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(size));
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (t) {
        std::uint32_t w = 0, h = 0;
        std::uint16_t bps = 0, spp = 0, photometric = 0;
        float xres = 0, yres = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bps);
        TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
        TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres);
        TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres);
        pic.width = static_cast<int>(w);
        pic.height = static_cast<int>(h);
        // Bits a pixel is samples times bits a sample: 3 x 8 = 24 for colour, 1 x 8 for grey and 1
        // x 1 for black and white.
        pic.bits = bps * spp;
        pic.xDpi = xres;
        pic.yDpi = yres;
        // TIFFScanlineSize sizes one row as stored, and only its first Stride() bytes are kept.
        std::vector<std::uint8_t> line(TIFFScanlineSize(t));
        for (std::uint32_t y = 0; y < h; ++y) {
            if (TIFFReadScanline(t, line.data(), y, 0) < 0) return Picture{};
            // With min-is-black a 1 bit is white, so black-and-white bytes are inverted to keep
            // Picture's 1-is-black rule; grey and colour bytes pass unchanged.
            for (std::size_t x = 0; x < pic.Stride(); ++x)
                pic.rows.push_back(photometric == PHOTOMETRIC_MINISBLACK && pic.bits == 1 ? ~line[x] : line[x]);
        }
        TIFFClose(t);
    }
    // The temporary file is removed whether or not libtiff could open it.
    std::remove(path.c_str());
    return pic;
}

// NativeTiff is a native transfer whose handle holds a TIFF file rather than a bitmap; StartScan
// asks for it through the second argument of Open.
enum class Mech { Native, NativeTiff, File, Memory };

struct Acquired {
    // rc starts as a failure, so a path that never sets it reads as failed. condition is fetched
    // only when the transfer did not end in TWRC_XFERDONE.
    TW_UINT16 rc = TWRC_FAILURE;
    TW_UINT16 condition = TWCC_SUCCESS;
    Picture picture;
    // Transfer overwrites this with the Count that MSG_ENDXFER returns; the picture, status and
    // fault tests expect 0 once nothing is pending.
    TW_UINT16 pending = 0xffff;
};

// One transfer in the given mechanism, then MSG_ENDXFER.
Acquired Transfer(FakeManager& m, Mech mech)
{
    Acquired a;
    if (mech == Mech::Native || mech == Mech::NativeTiff) {
        TW_HANDLE h = nullptr;
        // The handle comes back as a pointer to a heap block, which the test frees itself with
        // std::free after decoding it.
        a.rc = m.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &h);
        if (a.rc == TWRC_XFERDONE) {
            auto* p = static_cast<std::uint8_t*>(h);
            // The heap block carries no size: the reader takes what the header says, as a client does.
            a.picture = mech == Mech::NativeTiff ? FromTiff(p, malloc_usable_size(p)) : FromDib(p, malloc_usable_size(p));
            std::free(h);
        }
    } else if (mech == Mech::File) {
        TW_SETUPFILEXFER setup{};
        // The source writes the file named here. The process id keeps runs apart, and the file is
        // removed whatever the result.
        std::string path = (fs::temp_directory_path() / ("vantric-sane-" + std::to_string(getpid()) + ".bmp")).string();
        std::strcpy(setup.FileName, path.c_str());
        setup.Format = TWFF_BMP;
        m.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
        a.rc = m.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
        if (a.rc == TWRC_XFERDONE) {
            std::ifstream in(path, std::ios::binary);
            std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
            // A bitmap file is a 14-byte file header starting with 'BM', followed by the same
            // packed bitmap a native transfer gives. FromDib therefore reads what follows those 14
            // bytes.
            if (file.size() > 14 && file[0] == 'B' && file[1] == 'M') a.picture = FromDib(file.data() + 14, file.size() - 14);
        }
        std::remove(path.c_str());
    } else {
        TW_IMAGEINFO info{};
        TW_SETUPMEMXFER setup{};
        // Memory transfers carry no header, so size, depth and resolution come from DAT_IMAGEINFO.
        // The strip buffer is sized by the preferred size from DAT_SETUPMEMXFER.
        m.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
        m.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
        a.picture.width = info.ImageWidth;
        a.picture.height = info.ImageLength;
        a.picture.bits = info.BitsPerPixel;
        a.picture.xDpi = FromFix32(info.XResolution);
        a.picture.yDpi = FromFix32(info.YResolution);
        std::vector<std::uint8_t> strip(setup.Preferred);
        for (;;) {
            TW_IMAGEMEMXFER x{};
            // One buffer is reused for every strip; the source reports in Rows and BytesPerRow
            // what it wrote into it.
            x.Memory = {0x0001 | 0x0008, setup.Preferred, strip.data()};
            a.rc = m.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
            // TWRC_SUCCESS means more strips follow and TWRC_XFERDONE marks the last one; any
            // other code ends the loop and stays in rc.
            if (a.rc != TWRC_SUCCESS && a.rc != TWRC_XFERDONE) break;
            for (TW_UINT32 r = 0; r < x.Rows; ++r) {
                const std::uint8_t* row = strip.data() + r * x.BytesPerRow;
                // BytesPerRow may include padding past the row's pixels, so only Stride() bytes of
                // each row are copied.
                a.picture.rows.insert(a.picture.rows.end(), row, row + a.picture.Stride());
            }
            if (a.rc == TWRC_XFERDONE) break;
        }
    }
    // The condition is read right after the call that failed, before MSG_ENDXFER is sent.
    if (a.rc != TWRC_XFERDONE) a.condition = m.Condition();
    TW_PENDINGXFERS pending{};
    // MSG_ENDXFER follows every transfer, failed or not, and its Count tells how many transfers
    // remain.
    m.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    a.pending = pending.Count;
    return a;
}

TW_UINT16 MechOf(Mech mech)
{
    // Both native kinds map to TWSX_NATIVE; they differ only in how the source was opened.
    return mech == Mech::File ? TWSX_FILE : mech == Mech::Memory ? TWSX_MEMORY : TWSX_NATIVE;
}

// Opens the source, asks for this transfer at this resolution and scans without the dialog.
bool StartScan(FakeManager& m, const std::string& source, Mech mech, TW_UINT16 pixelType = TWPT_RGB, double dpi = 50)
{
    if (m.Open(source, mech == Mech::NativeTiff) != TWRC_SUCCESS) return false;
    TW_FIX32 res = ToFix32(dpi);
    TW_UINT32 item;
    // Set takes its item as a 32-bit word, so the TW_FIX32 bytes are copied in unchanged rather
    // than converted.
    std::memcpy(&item, &res, 4);
    m.Set(ICAP_XFERMECH, TWTY_UINT16, MechOf(mech));
    m.Set(ICAP_PIXELTYPE, TWTY_UINT16, pixelType);
    // Only the X resolution is set; the capability test shows the source moving Y along with it.
    m.Set(ICAP_XRESOLUTION, TWTY_FIX32, item);
    // With indicators off and Enable given false, the scan runs without any window.
    m.Set(CAP_INDICATORS, TWTY_BOOL, 0);
    // A scan is ready only once the source, after being enabled, has posted MSG_XFERREADY to the
    // manager.
    return m.Enable(false) == TWRC_SUCCESS && m.Next() == MSG_XFERREADY;
}

class SourceEnv : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Configuration and cache go under one temporary directory for the whole run, so the
        // source reads and writes nothing in the user's own directories.
        setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
        setenv("XDG_CACHE_HOME", m_config.Path().c_str(), 1);
        // The fault backend's directory is put on the library path so the worker can load it
        // alongside SANE's own backends.
        setenv("LD_LIBRARY_PATH", FaultBackendDir, 1);
    }

private:
    TempDir m_config;
};

// Registering through a namespace-scope initialiser makes SourceEnv::SetUp run once before any
// test; Google Test takes ownership of the environment.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new SourceEnv);

// waitpid(-1) fails with ECHILD only when the process has no child at all, running or unreaped.
// Any worker left behind therefore makes this false.
bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

struct PictureRow {
    const char* name;
    Mech mech;
    TW_UINT16 pixelType;
};

class SourcePictureTest : public ::testing::TestWithParam<PictureRow> {};

TEST_P(SourcePictureTest, IsScanimagesPictureAtTheResolutionScanned)
{
    // Each test writes its own SANE configuration directory and points SANE_CONFIG_DIR at it
    // before scanimage or the source starts.
    SaneConfig config;
    setenv("SANE_CONFIG_DIR", config.Dir().c_str(), 1);
    const auto& row = GetParam();
    const bool grey = row.pixelType == TWPT_GRAY;
    // scanimage, run with the same mode, depth 8 and 50 dpi, gives the reference picture.
    Pnm theirs = Scanimage(config, "test:0", {"--mode", grey ? "Gray" : "Color", "--depth", "8", "--resolution", "50"});
    ASSERT_GT(theirs.width, 0);
    Acquired ours;
    {
        // The manager lives in an inner block, so the source is closed before NoChildLeft looks
        // for leftover processes.
        FakeManager m;
        ASSERT_TRUE(StartScan(m, "Scanner virtuel (test)", row.mech, row.pixelType));
        ours = Transfer(m, row.mech);
    }
    ASSERT_EQ(ours.rc, TWRC_XFERDONE);
    EXPECT_EQ(ours.pending, 0);
    const Picture& p = ours.picture;
    // A bitmap stores whole pixels per metre, so native and file pictures come back slightly off
    // 50; the tolerance allows for this.
    EXPECT_NEAR(p.xDpi, 50, 0.05);
    EXPECT_NEAR(p.yDpi, 50, 0.05);
    ASSERT_EQ(p.width, theirs.width);
    ASSERT_EQ(p.height, theirs.height);
    ASSERT_EQ(p.bits, grey ? 8 : 24);
    ASSERT_EQ(p.rows.size(), theirs.data.size());
    EXPECT_TRUE(p.rows == theirs.data);
    EXPECT_TRUE(NoChildLeft());
}

INSTANTIATE_TEST_SUITE_P(TestBackend, SourcePictureTest,
                         ::testing::Values(PictureRow{"ColourNative", Mech::Native, TWPT_RGB},
                                           PictureRow{"GreyNative", Mech::Native, TWPT_GRAY},
                                           PictureRow{"ColourTiffForTwain2", Mech::NativeTiff, TWPT_RGB},
                                           PictureRow{"GreyTiffForTwain2", Mech::NativeTiff, TWPT_GRAY},
                                           PictureRow{"ColourFile", Mech::File, TWPT_RGB},
                                           PictureRow{"GreyFile", Mech::File, TWPT_GRAY},
                                           PictureRow{"ColourMemory", Mech::Memory, TWPT_RGB},
                                           PictureRow{"GreyMemory", Mech::Memory, TWPT_GRAY}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SourcePicture, BlackAndWhiteKeepsItsBlackInEveryForm)
{
    SaneConfig config;
    setenv("SANE_CONFIG_DIR", config.Dir().c_str(), 1);
    Pnm theirs = Scanimage(config, "test:0", {"--mode", "Gray", "--depth", "1", "--resolution", "50"});
    // '4' is raw PBM, where a 1 bit is black, which is the same rule Picture keeps.
    ASSERT_EQ(theirs.kind, '4');
    // Memory is left out here; each of the other three forms decodes to 1-bit rows.
    for (Mech mech : {Mech::Native, Mech::NativeTiff, Mech::File}) {
        FakeManager m;
        ASSERT_TRUE(StartScan(m, "Scanner virtuel (test)", mech, TWPT_BW));
        Acquired ours = Transfer(m, mech);
        ASSERT_EQ(ours.rc, TWRC_XFERDONE);
        ASSERT_EQ(ours.picture.bits, 1);
        // Bits past the width in the last byte of a row are padding.
        std::size_t stride = ours.picture.Stride();
        int mismatches = 0;
        for (int y = 0; y < theirs.height; ++y)
            for (int x = 0; x < theirs.width; ++x)
                mismatches += ((ours.picture.rows[stride * y + x / 8] >> (7 - x % 8)) & 1) != theirs.At(x, y);
        EXPECT_EQ(mismatches, 0) << static_cast<int>(mech);
    }
}

struct StatusRow {
    const char* name;
    const char* code;
    TW_UINT16 rc;
    TW_UINT16 condition;
};

class SourceStatusTest : public ::testing::TestWithParam<StatusRow> {};

// The scanner's status reaches the application as a failed (or cancelled) transfer with a condition it
// can name, and no picture.
TEST_P(SourceStatusTest, FailsTheTransferWithItsCondition)
{
    // The test backend is configured to end its read with this status; the value is written with
    // its quotes.
    SaneConfig config(TestConf{{"read-status-code", GetParam().code}});
    setenv("SANE_CONFIG_DIR", config.Dir().c_str(), 1);
    FakeManager m;
    ASSERT_TRUE(StartScan(m, "Scanner virtuel (test)", Mech::Native));
    Acquired a = Transfer(m, Mech::Native);
    EXPECT_EQ(a.rc, GetParam().rc);
    EXPECT_EQ(a.condition, GetParam().condition);
    EXPECT_EQ(a.picture.width, 0);
    // Even a failed or cancelled transfer must leave nothing pending.
    EXPECT_EQ(a.pending, 0);
}

INSTANTIATE_TEST_SUITE_P(
    TestBackend, SourceStatusTest,
    ::testing::Values(StatusRow{"Jammed", "\"SANE_STATUS_JAMMED\"", TWRC_FAILURE, TWCC_PAPERJAM},
                      StatusRow{"CoverOpen", "\"SANE_STATUS_COVER_OPEN\"", TWRC_FAILURE, TWCC_INTERLOCK},
                      StatusRow{"NoDocuments", "\"SANE_STATUS_NO_DOCS\"", TWRC_FAILURE, TWCC_NOMEDIA},
                      StatusRow{"Busy", "\"SANE_STATUS_DEVICE_BUSY\"", TWRC_FAILURE, TWCC_MAXCONNECTIONS},
                      StatusRow{"IoError", "\"SANE_STATUS_IO_ERROR\"", TWRC_FAILURE, TWCC_CHECKDEVICEONLINE},
                      StatusRow{"NoMemory", "\"SANE_STATUS_NO_MEM\"", TWRC_FAILURE, TWCC_LOWMEMORY},
                      StatusRow{"AccessDenied", "\"SANE_STATUS_ACCESS_DENIED\"", TWRC_FAILURE, TWCC_DENIED},
                      StatusRow{"Cancelled", "\"SANE_STATUS_CANCELLED\"", TWRC_CANCEL, TWCC_SUCCESS}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SourceFeeder, TransfersItsTenSheetsThenReportsItEmpty)
{
    SaneConfig config;
    setenv("SANE_CONFIG_DIR", config.Dir().c_str(), 1);
    FakeManager m;
    ASSERT_EQ(m.Open("Scanner virtuel (test)"), TWRC_SUCCESS);
    // Both the feeder and auto-feed must be accepted before scanning; the test expects the
    // backend's feeder to yield ten sheets.
    ASSERT_EQ(m.Set(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS);
    ASSERT_EQ(m.Set(CAP_AUTOFEED, TWTY_BOOL, 1), TWRC_SUCCESS);
    TW_FIX32 res = ToFix32(10);
    TW_UINT32 item;
    std::memcpy(&item, &res, 4);
    // 10 dpi keeps every sheet small.
    m.Set(ICAP_XRESOLUTION, TWTY_FIX32, item);
    ASSERT_EQ(m.Enable(false), TWRC_SUCCESS);
    ASSERT_EQ(m.Next(), MSG_XFERREADY);
    int sheets = 0;
    Acquired a;
    do {
        a = Transfer(m, Mech::Native);
        sheets += a.rc == TWRC_XFERDONE;
    } while (a.rc == TWRC_XFERDONE && a.pending != 0 && sheets < 20);
    EXPECT_EQ(sheets, 10);
    EXPECT_EQ(a.pending, 0);
    // However the loop ended, the source's last condition must name the empty feeder.
    EXPECT_EQ(m.Condition(), TWCC_NOMEDIA);
}

struct FaultRow {
    const char* name;
    const char* source;
    TW_UINT16 condition;
};

class SourceFaultTest : public ::testing::TestWithParam<FaultRow> {};

// A backend that hangs is killed within the bound and one that crashes is reported; the process that
// loaded the source goes on and no worker is left behind.
TEST_P(SourceFaultTest, FailsTheTransferAndLeavesNoWorker)
{
    SaneConfig config;
    setenv("SANE_CONFIG_DIR", config.Dir().c_str(), 1);
    // Timing starts before the open, so the bound covers opening, the failing transfer and closing
    // the source.
    auto start = std::chrono::steady_clock::now();
    {
        FakeManager m;
        ASSERT_TRUE(StartScan(m, GetParam().source, Mech::Native));
        Acquired a = Transfer(m, Mech::Native);
        EXPECT_EQ(a.rc, TWRC_FAILURE);
        EXPECT_EQ(a.condition, GetParam().condition);
        EXPECT_EQ(a.pending, 0);
    }
    // Five seconds bounds the whole case, so a hang that was never killed fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(NoChildLeft());
}

INSTANTIATE_TEST_SUITE_P(FaultBackend, SourceFaultTest,
                         ::testing::Values(FaultRow{"Hangs", "Vantric hang-read", TWCC_CHECKDEVICEONLINE},
                                           FaultRow{"Crashes", "Vantric abort-read", TWCC_OPERATIONERROR},
                                           FaultRow{"Lies", "Vantric long-read", TWCC_OPERATIONERROR}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SourceOpen, ACrashingOpenFailsTheOpenAndNamesNoUnknownSource)
{
    SaneConfig config;
    setenv("SANE_CONFIG_DIR", config.Dir().c_str(), 1);
    FakeManager m;
    // A backend that aborts during open gives an operation error, while a name no backend lists
    // gives TWCC_NODS.
    EXPECT_EQ(m.Open("Vantric abort-open"), TWRC_FAILURE);
    EXPECT_EQ(m.Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(m.Open("Scanner qui n'existe pas"), TWRC_FAILURE);
    EXPECT_EQ(m.Condition(), TWCC_NODS);
    EXPECT_TRUE(NoChildLeft());
}

TEST(SourceIdentity, ListsEachDeviceThenEndsTheList)
{
    SaneConfig config;
    setenv("SANE_CONFIG_DIR", config.Dir().c_str(), 1);
    FakeManager m;
    std::vector<std::string> names;
    TW_IDENTITY id{};
    // MSG_GETFIRST starts the list and MSG_GETNEXT continues it until the call stops returning
    // TWRC_SUCCESS. id is reused, and ProductName is copied out on each pass.
    for (TW_UINT16 msg = MSG_GETFIRST; m.Call(DG_CONTROL, DAT_IDENTITY, msg, &id) == TWRC_SUCCESS; msg = MSG_GETNEXT)
        names.emplace_back(id.ProductName);
    EXPECT_NE(std::find(names.begin(), names.end(), "Scanner virtuel (test)"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Scanner virtuel (test) 2"), names.end());
    // The fault backend's devices appear too, because SourceEnv put its directory on the library
    // path.
    EXPECT_NE(std::find(names.begin(), names.end(), "Vantric hang-read"), names.end());
}

TEST(SourceCapabilities, NegotiatesInStateFourOnly)
{
    SaneConfig config;
    setenv("SANE_CONFIG_DIR", config.Dir().c_str(), 1);
    FakeManager m;
    ASSERT_EQ(m.Open("Scanner virtuel (test)"), TWRC_SUCCESS);
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    // With TWON_DONTCARE16 the source picks the container type and allocates it; the test frees it
    // with std::free.
    ASSERT_EQ(m.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    ASSERT_EQ(cap.ConType, TWON_ENUMERATION);
    auto* e = static_cast<TW_ENUMERATION*>(cap.hContainer);
    std::vector<TW_UINT16> types(e->NumItems);
    // Items are TW_UINT16, so the copy takes 2 bytes per item.
    std::memcpy(types.data(), e->ItemList, 2 * types.size());
    EXPECT_EQ(types, (std::vector<TW_UINT16>{TWPT_BW, TWPT_GRAY, TWPT_RGB}));
    std::free(cap.hContainer);

    // Resolutions are the device's range; a value between steps is taken to the nearest.
    TW_FIX32 res = ToFix32(149.7);
    TW_UINT32 item;
    std::memcpy(&item, &res, 4);
    // TWRC_CHECKSTATUS reports that the source stored a different value from the one asked for.
    EXPECT_EQ(m.Set(ICAP_XRESOLUTION, TWTY_FIX32, item), TWRC_CHECKSTATUS);
    cap = {ICAP_YRESOLUTION, TWON_DONTCARE16, nullptr};
    // Reading Y after setting only X shows that both resolutions move together.
    ASSERT_EQ(m.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap), TWRC_SUCCESS);
    TW_FIX32 current;
    std::memcpy(&current, &static_cast<TW_ONEVALUE*>(cap.hContainer)->Item, 4);
    EXPECT_DOUBLE_EQ(FromFix32(current), 150);
    std::free(cap.hContainer);

    // A transfer count of 0 is refused with TWCC_BADVALUE.
    EXPECT_EQ(m.Set(CAP_XFERCOUNT, TWTY_INT16, 0), TWRC_FAILURE);
    EXPECT_EQ(m.Condition(), TWCC_BADVALUE);
    // 7 is not a transfer mechanism the source accepts.
    EXPECT_EQ(m.Set(ICAP_XFERMECH, TWTY_UINT16, 7), TWRC_FAILURE);
    ASSERT_EQ(m.Set(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS);
    ASSERT_EQ(m.Enable(false), TWRC_SUCCESS);
    // After Enable the same Set that worked before now fails, and TWCC_CAPSEQERROR names the wrong
    // state.
    EXPECT_EQ(m.Set(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY), TWRC_FAILURE);
    EXPECT_EQ(m.Condition(), TWCC_CAPSEQERROR);
}

}  // namespace
