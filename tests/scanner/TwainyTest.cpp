// The scanner component against our manager and the scripted source: the exchange order of an
// acquisition, the closed dialog, each transfer mechanism, report codes and their levels, feeder set-up,
// a missing manager, and the window staying live while a slow source works.
#include "TwainyFixture.h"
#include "TiffFixtures.h"

#include "ModalProbe.h"
#include "QtTestSupport.h"
#include "SourceListProbe.h"
#include "platform/core/Stream.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

using Strings = std::vector<std::string>;

// True when wanted occurs in codes in the same order, not necessarily side by side. Each search
// starts after the previous match, so a code repeated in wanted must be repeated in codes. For
// example, {-12, -38} is found in {-1, -12, -20, -38}, {-38, -12} is not, and an empty wanted
// always passes.
bool Contains(const std::vector<int32_t>& codes, const std::vector<int32_t>& wanted)
{
    auto at = codes.begin();
    for (int32_t w : wanted) {
        at = std::find(at, codes.end(), w);
        if (at == codes.end())
            return false;
        ++at;
    }
    return true;
}

// --- a whole acquisition ---------------------------------------------------------------------------------

struct OrderCase {
    const char* name;
    bool showUI;
    // When set, the native block is a TIFF from MakeTiff instead of the fixture's DIB.
    bool tiff;
    // Sets when the scripted source announces its image: after some events, from another thread,
    // or from inside the enable call.
    scripted::When timing;
};
VANTRIC_PRINTS_NAME(OrderCase)
class AcquisitionOrder : public TwainyTest, public ::testing::WithParamInterface<OrderCase> {};

// Runs one acquisition and checks the exchanges seen by the manager and by the source, then the
// delivered picture and the state left behind.
TEST_P(AcquisitionOrder, RunsTheExchangesInOrderAndDeliversThePictureOnce)
{
    const OrderCase& c = GetParam();
    script.Timing = c.timing;
    script.DelayMs = 30;
    TiffLayout layout;
    if (c.tiff)
        script.Transfers[0].Native = MakeTiff(layout);
    twainy->ShowUI = c.showUI;
    Acquire();

    // The recording library appends the ShowUI flag to each user-interface exchange.
    const std::string enable = c.showUI ? "ENABLEDS 1" : "ENABLEDS 0";
    // The callback registration goes to the manager only; the source never sees it.
    EXPECT_EQ((Strings{"OPENDSM", "OPENDS", "REGISTER_CALLBACK", "SET ICAP_XFERMECH 0", enable, "PROCESSEVENT...",
                       "IMAGENATIVEXFER", "ENDXFER", "DISABLEDS 1", "CLOSEDS", "CLOSEDSM"}),
              Exchanges());
    // Collapses runs of PROCESSEVENT in the source's own log the same way Exchanges does. The
    // source's log never holds the manager's open and close, nor the callback registration.
    Strings source;
    for (const auto& e : ScriptedSource().Log())
        if (source.empty() || e != "PROCESSEVENT" || source.back() != "PROCESSEVENT...")
            source.push_back(e == "PROCESSEVENT" ? "PROCESSEVENT..." : e);
    const Strings sourceWants{"OPENDS", "SET ICAP_XFERMECH 0", enable, "PROCESSEVENT...", "IMAGENATIVEXFER",
                              "ENDXFER", "DISABLEDS 1", "CLOSEDS"};
    if (c.timing == scripted::When::DuringEnable) {
        // Announced from inside the enable: the very first event hands it over.
        const Strings log = ScriptedSource().Log();
        EXPECT_EQ(1, std::count(log.begin(), log.end(), "PROCESSEVENT"));
    }
    EXPECT_EQ(sourceWants, source);

    // The picture is delivered once. Afterwards the manager is closed and unloaded, the transfer
    // state is back at 0 and the cursor is back to default.
    EXPECT_EQ(1, bitmapChanges);
    EXPECT_FALSE(twainy->ManagerOpen());
    EXPECT_FALSE(twainy->ManagerLoaded());
    EXPECT_EQ(0, twainy->TransferState());
    const plat::Bitmap& picture = twainy->ScannedBmp();
    if (c.tiff) {
        ASSERT_EQ(layout.width, picture.GetWidth());
        // At (2, 1) the expected TIFF colour is 0x2C7D82.
        EXPECT_EQ(TiffTestColour(layout, 2, 1), static_cast<uint32_t>(picture.GetPixel(2, 1)));
        EXPECT_EQ(7874, picture.XPelsPerMeter());
    } else {
        ASSERT_EQ(2, picture.GetWidth());
        EXPECT_EQ(0x0000FFu, static_cast<uint32_t>(picture.GetPixel(0, 0))); // red, top left
        EXPECT_EQ(0xFF0000u, static_cast<uint32_t>(picture.GetPixel(0, 1))); // blue, bottom left
        EXPECT_EQ(11811, picture.XPelsPerMeter()); // the block had no resolution
        EXPECT_EQ(11811, picture.YPelsPerMeter());
    }
    EXPECT_EQ(plat::CursorShape::Default, cursor->Get());
}

// The cases vary whether the dialog is shown, whether the block is a DIB or a TIFF, and whether
// the image is announced after events, from a thread or during the enable.
INSTANTIATE_TEST_SUITE_P(
    Sources, AcquisitionOrder,
    ::testing::Values(OrderCase{"WithDialog", true, false, scripted::When::AfterEvents},
                      OrderCase{"WithoutDialog", false, false, scripted::When::AfterEvents},
                      OrderCase{"TiffImage", true, true, scripted::When::AfterEvents},
                      OrderCase{"NotifiedFromAThread", true, false, scripted::When::FromThread},
                      OrderCase{"TiffNotifiedFromAThread", false, true, scripted::When::FromThread},
                      OrderCase{"ReadyDuringEnable", false, false, scripted::When::DuringEnable}),
    [](const auto& info) { return std::string(info.param.name); });

// With the source asking to be closed instead of announcing an image, the component disables and
// closes the source but keeps the manager open. It delivers nothing and leaves the picture empty.
TEST_F(TwainyTest, ClosingTheSourcesDialogClosesTheSourceAndLeavesTheManagerOpen)
{
    script.Announce = MSG_CLOSEDSREQ;
    Acquire();
    const Strings log = ScriptedSource().Log();
    EXPECT_EQ((Strings{"DISABLEDS 1", "CLOSEDS"}), Only(log, {"DISABLEDS", "CLOSEDS", "IMAGE", "ENDXFER"}));
    EXPECT_EQ("CLOSEDS", Exchanges().back());
    EXPECT_TRUE(twainy->ManagerOpen());
    EXPECT_FALSE(twainy->SourceOpen());
    EXPECT_EQ(0, bitmapChanges);
    EXPECT_TRUE(twainy->ScannedBmp().Empty());
    // A later choice of source takes it from there and closes the manager.
    ModalProbe probe;
    // Selecting a source afterwards ends with the manager closed.
    probe.Arm({});
    twainy->SelectSource();
    EXPECT_FALSE(twainy->ManagerOpen());
}

TEST_F(TwainyTest, AnImageAnnouncedOnceTheAcquisitionIsOverIsRefused)
{
    // The first close fails, so the source stays open and enabled after its one image; its next
    // announcement finds no acquisition running. Then it asks to be closed.
    script.Repeat = true;
    script.Forced["DISABLEDS"] = TWRC_FAILURE;
    script.ForcedTimes["DISABLEDS"] = 1;
    // Replaces the fixture's handler, which also drops its sender check. On report -57 the
    // source's next announcement becomes a close request, and that is what lets the acquisition
    // end.
    twainy->OnMessage.Set([this](plat::Object*, TMessageType type, int32_t code, const std::string& misc) {
        reports.push_back({type, code, misc});
        if (code == -57)
            ScriptedSource().SetAnnounce(MSG_CLOSEDSREQ);
    });
    Acquire();
    // -25 must come before -57, and only one image is ever transferred.
    EXPECT_TRUE(Contains(Codes(), {-25, -57}));
    EXPECT_EQ(1, std::count(exchanges->Log.begin(), exchanges->Log.end(), "IMAGENATIVEXFER"));
    EXPECT_EQ(1, bitmapChanges);
    EXPECT_FALSE(twainy->SourceOpen());
}

TEST_F(TwainyTest, ASourceThatKeepsAnnouncingImagesItNeverDeliversIsGivenUp)
{
    // Twenty transfers that each fail with PendingAfter set to 1. The component tries three of
    // them, then resets the pending transfers, disables the source and closes it.
    scripted::Transfer failing;
    failing.Result = TWRC_FAILURE;
    failing.PendingAfter = 1;
    script.Transfers.assign(20, failing);
    Acquire();
    EXPECT_EQ(3, std::count(exchanges->Log.begin(), exchanges->Log.end(), "IMAGENATIVEXFER"));
    EXPECT_EQ((Strings{"RESET PENDINGXFERS", "DISABLEDS 1", "CLOSEDS"}),
              Only(ScriptedSource().Log(), {"RESET", "DISABLEDS", "CLOSEDS"}));
    EXPECT_FALSE(twainy->ManagerOpen());
    EXPECT_EQ(0, bitmapChanges);
}

// --- memory transfers ------------------------------------------------------------------------------------

scripted::Transfer MemoryImage(int width, int height, int bits, std::vector<uint8_t> rows, uint32_t rowBytes)
{
    // Builds a memory-mechanism transfer: image info with size, depth and 300 dots per inch in
    // both directions, the rows top first, and the number of bytes in each row as the source sends
    // them.
    scripted::Transfer t;
    t.Info.ImageWidth = width;
    t.Info.ImageLength = height;
    t.Info.BitsPerPixel = static_cast<TW_INT16>(bits);
    t.Info.XResolution = {300, 0};
    t.Info.YResolution = {300, 0};
    t.Rows = std::move(rows);
    t.RowBytes = rowBytes;
    return t;
}

TEST_F(TwainyTest, MemoryTransferTurnsRowsAndColoursIntoThePicture)
{
    // 2 x 3 at 24 bits, rows top first in red-green-blue, unpadded, in strips of one row.
    script.Transfers = {MemoryImage(2, 3, 24, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 10, 20, 30, 0, 0, 0}, 6)};
    script.Preferred = 6;
    twainy->TransferMode = tmMemory;
    Acquire();
    EXPECT_EQ(3, std::count(exchanges->Log.begin(), exchanges->Log.end(), "IMAGEMEMXFER"));
    const plat::Bitmap& picture = twainy->ScannedBmp();
    ASSERT_EQ(2, picture.GetWidth());
    ASSERT_EQ(3, picture.GetHeight());
    EXPECT_EQ(0x0000FFu, static_cast<uint32_t>(picture.GetPixel(0, 0))); // red
    EXPECT_EQ(0x00FF00u, static_cast<uint32_t>(picture.GetPixel(1, 0))); // green
    EXPECT_EQ(0xFF0000u, static_cast<uint32_t>(picture.GetPixel(0, 1))); // blue
    // The last row's red 10, green 20 and blue 30 read back as 0x1E140A.
    EXPECT_EQ(0x1E140Au, static_cast<uint32_t>(picture.GetPixel(0, 2)));
    EXPECT_EQ(11811, picture.XPelsPerMeter()); // 300 dpi in inches
    EXPECT_EQ(1, bitmapChanges);
    EXPECT_FALSE(twainy->ManagerOpen());
    EXPECT_EQ(plat::CursorShape::Default, cursor->Get());
}

// entry0 and entry1 are the colours a 0 bit and a 1 bit must come out as.
struct FlavorCase {
    const char* name;
    TW_UINT16 flavor;
    uint32_t entry0, entry1;
};
VANTRIC_PRINTS_NAME(FlavorCase)
class OneBitMemoryImage : public TwainyTest, public ::testing::WithParamInterface<FlavorCase> {};

TEST_P(OneBitMemoryImage, GetsTheColourTableOfItsPixelFlavor)
{
    // One row of 8 pixels in one byte, padded to 4 bytes. The most significant bit is pixel 0, so
    // 0x0F leaves pixels 0 to 3 at 0 and sets pixels 4 to 7.
    script.Transfers = {MemoryImage(8, 1, 1, {0x0F, 0, 0, 0}, 4)};
    script.PixelFlavor = GetParam().flavor;
    twainy->TransferMode = tmMemory;
    Acquire();
    const plat::Bitmap& picture = twainy->ScannedBmp();
    ASSERT_EQ(plat::PixelFormat::Bit1, picture.GetPixelFormat());
    EXPECT_EQ(GetParam().entry0, static_cast<uint32_t>(picture.GetPixel(0, 0)));
    EXPECT_EQ(GetParam().entry1, static_cast<uint32_t>(picture.GetPixel(7, 0)));
}

// As TWAIN defines them, a 0 is the lightest shade under vanilla and the darkest under chocolate.
INSTANTIATE_TEST_SUITE_P(Flavors, OneBitMemoryImage,
                         ::testing::Values(FlavorCase{"Vanilla", TWPF_VANILLA, 0xFFFFFF, 0},
                                           FlavorCase{"Chocolate", TWPF_CHOCOLATE, 0, 0xFFFFFF}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- file transfers --------------------------------------------------------------------------------------

class FileTransfer : public TwainyTest {
protected:
    // Points TMPDIR at a fresh directory so the component's temporary transfer file lands where
    // the test can find it. TearDown restores the old value, or removes the variable if there was
    // none.
    void SetUp() override
    {
        TwainyTest::SetUp();
        previousTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        setenv("TMPDIR", tmp.path().toLocal8Bit().constData(), 1);
        twainy->TransferMode = tmFile;
    }
    void TearDown() override
    {
        if (previousTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", previousTmp.c_str(), 1);
    }
    // The file name the component is expected to pick inside TMPDIR.
    std::string Temporary() const { return tmp.filePath(QStringLiteral("_TWAIN_TMP_1_.bmp")).toStdString(); }

    QTemporaryDir tmp;
    std::string previousTmp;
};

TEST_F(FileTransfer, WritesToTheTemporaryFileAndLoadsIt)
{
    { std::ofstream(Temporary()) << "an older transfer"; }
    plat::Bitmap sent(3, 2);
    sent.SetPixel(1, 1, 0x00FF00);
    plat::MemoryStream bmp;
    sent.SaveToStream(bmp);
    script.Transfers[0].File = bmp.Bytes();
    Acquire();
    EXPECT_EQ(Temporary(), twainy->FileName) << ::testing::PrintToString(Codes()) << ::testing::PrintToString(exchanges->Log);
    EXPECT_EQ(Temporary(), ScriptedSource().TransferFileName());
    EXPECT_EQ(1, bitmapChanges) << ::testing::PrintToString(Codes()) << ::testing::PrintToString(exchanges->Log);
    ASSERT_EQ(3, twainy->ScannedBmp().GetWidth());
    EXPECT_EQ(0x00FF00u, static_cast<uint32_t>(twainy->ScannedBmp().GetPixel(1, 1)));
    // -38 must come before -40 among the reports.
    EXPECT_TRUE(Contains(Codes(), {-38, -40}));
}

TEST_F(FileTransfer, AFileThatIsNoBitmapLeavesAnEmptyPicture)
{
    script.Transfers[0].File = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'};
    Acquire();
    EXPECT_TRUE(twainy->ScannedBmp().Empty());
    EXPECT_EQ(0, twainy->ScannedBmp().GetWidth());
}

TEST_F(FileTransfer, AFileThatCannotBeMadeIsReportedAtEveryLevel)
{
    // A file in a folder that does not exist. Even at mlNone the failure is reported as -46, no
    // file transfer is asked for, and the source ends closed.
    twainy->FileName = tmp.filePath(QStringLiteral("no/such/folder/scan.bmp")).toStdString();
    twainy->MessageLevel = mlNone;
    Acquire();
    EXPECT_EQ(std::vector<int32_t>{-46}, Codes());
    EXPECT_EQ(0, std::count(exchanges->Log.begin(), exchanges->Log.end(), "IMAGEFILEXFER"));
    EXPECT_FALSE(twainy->SourceOpen());
}

TEST_F(FileTransfer, ACancelledTransferKeepsThePreviousPicture)
{
    Acquire(); // an empty file: nothing readable
    script.Transfers[0].File.clear();
    plat::Bitmap sent(1, 1);
    plat::MemoryStream bmp;
    sent.SaveToStream(bmp);
    script.Transfers[0].File = bmp.Bytes();
    // A 1 x 1 bitmap is read in first, so the cancelled transfer that follows has a previous
    // picture to keep.
    Acquire();
    ASSERT_EQ(1, twainy->ScannedBmp().GetWidth());
    script.Transfers[0].Result = TWRC_CANCEL;
    bitmapChanges = 0;
    Acquire();
    EXPECT_EQ(1, twainy->ScannedBmp().GetWidth());
    EXPECT_EQ(0, bitmapChanges);
}

// --- report codes ----------------------------------------------------------------------------------------

// One acquisition where one exchange answers otherwise than usual: the codes it must report, in order, and
// whether the picture arrives. Answers are forced at the source (by its log's names) or at the manager.
struct ForcedCase {
    const char* name;
    TTransferMode mode;
    // Forced answers keyed by exchange name, as the scripted source's log names them.
    std::map<std::string, TW_UINT16> atSource;
    // Forced answers returned by the recording library in front of the manager, keyed by the same
    // names.
    std::map<std::string, TW_UINT16> atManager;
    // Codes that must appear in this order among the reports; other codes may come between them.
    std::vector<int32_t> codes;
    bool picture;
    void (*adjust)(scripted::Script&) = nullptr;
};
VANTRIC_PRINTS_NAME(ForcedCase)
class ForcedAnswer : public TwainyTest, public ::testing::WithParamInterface<ForcedCase> {};

TEST_P(ForcedAnswer, IsReportedWithItsCode)
{
    const ForcedCase& c = GetParam();
    // Memory cases swap in a 2 x 1 image of 6 bytes.
    if (c.mode == tmMemory)
        script.Transfers = {MemoryImage(2, 1, 24, {1, 2, 3, 4, 5, 6}, 6)};
    script.Forced = c.atSource;
    if (c.adjust)
        c.adjust(script);
    exchanges->Forced = c.atManager;
    twainy->TransferMode = c.mode;
    Acquire();
    EXPECT_TRUE(Contains(Codes(), c.codes))
        << ::testing::PrintToString(Codes());
    // When picture is true, a new picture must arrive together with exactly one change notice;
    // otherwise the picture stays empty and no notice comes.
    EXPECT_EQ(c.picture, !twainy->ScannedBmp().Empty());
    EXPECT_EQ(c.picture ? 1 : 0, bitmapChanges);
    // However it went, nothing waits with a source that was left enabled.
    EXPECT_FALSE(twainy->SourceEnabled());
}

using M = std::map<std::string, TW_UINT16>;
// Failures at or before enabling deliver nothing. A failed manager close, a failed end of
// transfer, or a failed units or flavor query still delivers the picture.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, ForcedAnswer,
    ::testing::Values(
        ForcedCase{"OpenManagerFails", tmNative, {}, M{{"OPENDSM", TWRC_FAILURE}}, {-2}, false},
        ForcedCase{"OpenSourceFails", tmNative, M{{"OPENDS", TWRC_FAILURE}}, {}, {-1, -13, -9}, false},
        ForcedCase{"OpenSourceOtherCode", tmNative, M{{"OPENDS", TWRC_BUSY}}, {}, {-14, -9}, false},
        ForcedCase{"TransferMechanismRefused", tmNative, M{{"SET ICAP_XFERMECH", TWRC_FAILURE}}, {}, {-12, -31, -18, -9}, false},
        ForcedCase{"EnableFails", tmNative, M{{"ENABLEDS", TWRC_FAILURE}}, {}, {-22, -18, -9}, false},
        ForcedCase{"CloseManagerFails", tmNative, {}, M{{"CLOSEDSM", TWRC_FAILURE}}, {-24, -18, -8}, true},
        ForcedCase{"NativeCancelled", tmNative, {}, {}, {-41, -24, -18, -9}, false,
                   [](scripted::Script& s) { s.Transfers[0].Result = TWRC_CANCEL; }},
        ForcedCase{"NativeFailed", tmNative, M{{"ENDXFER", TWRC_FAILURE}}, {}, {-43, -44, -24}, false,
                   [](scripted::Script& s) { s.Transfers[0].Result = TWRC_FAILURE; }},
        ForcedCase{"NativeOtherCode", tmNative, {}, {}, {-45, -24}, false,
                   [](scripted::Script& s) { s.Transfers[0].Result = TWRC_BUSY; }},
        ForcedCase{"NativeEndFails", tmNative, M{{"ENDXFER", TWRC_FAILURE}}, {}, {-38, -39, -24, -40}, true},
        ForcedCase{"NativeWithoutBlock", tmNative, {}, {}, {-38, -24, -18, -9, -40}, false,
                   [](scripted::Script& s) { s.Transfers[0].NullHandle = true; }},
        ForcedCase{"NativeBlockLies", tmNative, {}, {}, {-38, -24, -40}, false,
                   [](scripted::Script& s) {
                       // A header for 100 x 100 pixels at 24 bits, about 30000 bytes of rows, cut
                       // down to 1000 bytes.
                       s.Transfers[0].Native = PackedDib(100, 100, 24);
                       s.Transfers[0].Native.resize(1000);
                   }},
        ForcedCase{"FileSetupRefused", tmFile, M{{"SET SETUPFILEXFER", TWRC_FAILURE}}, {}, {-47, -48, -24}, false},
        ForcedCase{"FileFailed", tmFile, {}, {}, {-48, -24}, false,
                   [](scripted::Script& s) { s.Transfers[0].Result = TWRC_FAILURE; }},
        ForcedCase{"MemoryInfoFails", tmMemory, M{{"GET IMAGEINFO", TWRC_FAILURE}}, {}, {-39, -24}, false},
        ForcedCase{"MemoryImageTooLarge", tmMemory, {}, {}, {-49, -24}, false,
                   [](scripted::Script& s) { s.Transfers[0].Info.ImageWidth = s.Transfers[0].Info.ImageLength = 100000; }},
        ForcedCase{"MemoryUnitsFail", tmMemory, M{{"GETCURRENT ICAP_UNITS", TWRC_FAILURE}}, {}, {-50, -45, -40}, true},
        ForcedCase{"MemoryFlavorFails", tmMemory, M{{"GETCURRENT ICAP_PIXELFLAVOR", TWRC_FAILURE}}, {}, {-51, -45}, true,
                   [](scripted::Script& s) { s.Transfers[0] = MemoryImage(8, 1, 1, {1, 0, 0, 0}, 4); }},
        ForcedCase{"MemorySetupFails", tmMemory, M{{"GET SETUPMEMXFER", TWRC_FAILURE}}, {}, {-53, -24}, false},
        ForcedCase{"MemoryStripFails", tmMemory, M{{"ENDXFER", TWRC_FAILURE}}, {}, {-55, -54}, false,
                   [](scripted::Script& s) { s.Transfers[0].Result = TWRC_FAILURE; }},
        ForcedCase{"MemoryStripLies", tmMemory, {}, {}, {-55, -24}, false,
                   [](scripted::Script& s) { s.Transfers[0].BytesWritten = 1000; }},
        ForcedCase{"MemoryCancelled", tmMemory, {}, {}, {-41, -24}, false,
                   [](scripted::Script& s) { s.Transfers[0].Result = TWRC_CANCEL; }},
        ForcedCase{"MemoryEndFails", tmMemory, M{{"ENDXFER", TWRC_FAILURE}}, {}, {-45, -42, -24, -40}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Which reports each level lets through, for a clean acquisition and for one whose source cannot open.
struct LevelCase {
    const char* name;
    TMessageLevel level;
    bool openFails;
    std::vector<int32_t> codes;
};
VANTRIC_PRINTS_NAME(LevelCase)
class MessageLevels : public TwainyTest, public ::testing::WithParamInterface<LevelCase> {};

// Runs either a clean acquisition or one whose OPENDS fails, at the given level, and expects
// exactly these codes in this order.
TEST_P(MessageLevels, FilterTheReports)
{
    if (GetParam().openFails)
        script.Forced["OPENDS"] = TWRC_FAILURE;
    twainy->MessageLevel = GetParam().level;
    Acquire();
    EXPECT_EQ(GetParam().codes, Codes());
}

// mlError lets through only the open failure -13. mlInfo adds -12 and -40 on success, and mlFull
// passes the report of every step.
INSTANTIATE_TEST_SUITE_P(
    Levels, MessageLevels,
    ::testing::Values(LevelCase{"NoneClean", mlNone, false, {}},
                      LevelCase{"ErrorClean", mlError, false, {}},
                      LevelCase{"InfoClean", mlInfo, false, {-12, -40}},
                      LevelCase{"FullClean", mlFull, false, {-1, -12, -20, -38, -24, -18, -9, -40}},
                      LevelCase{"NoneOpenFails", mlNone, true, {}},
                      LevelCase{"ErrorOpenFails", mlError, true, {-13}},
                      LevelCase{"InfoOpenFails", mlInfo, true, {-13}},
                      LevelCase{"FullOpenFails", mlFull, true, {-1, -13, -9}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwainyTest, StepsRefuseWhatTheirStateDoesNotAllow)
{
    // Before the manager is opened, each step is refused with its own code.
    ScriptedSource().SetScript(script);
    EXPECT_FALSE(twainy->CloseSourceManager());
    EXPECT_FALSE(twainy->OpenSource());
    EXPECT_FALSE(twainy->CloseSource());
    EXPECT_FALSE(twainy->EnableSource());
    EXPECT_FALSE(twainy->DisableSource());
    EXPECT_EQ((std::vector<int32_t>{-7, -10, -15, -19, -23}), Codes());
    reports.clear();

    ASSERT_TRUE(twainy->OpenSourceManager());
    EXPECT_TRUE(twainy->OpenSourceManager()); // at once, no second open and no report
    ASSERT_TRUE(twainy->OpenSource());
    EXPECT_TRUE(twainy->OpenSource()); // already open counts as success
    // The manager cannot close while a source is open.
    EXPECT_FALSE(twainy->CloseSourceManager());
    twainy->ChooseSource();
    ASSERT_TRUE(twainy->EnableSource());
    // A second enable and a close while enabled are both refused.
    EXPECT_FALSE(twainy->EnableSource());
    EXPECT_FALSE(twainy->CloseSource());
    EXPECT_EQ((std::vector<int32_t>{-1, -12, -11, -6, -26, -20, -21, -16}), Codes());
    // Although the manager is opened twice, the request reaches it only once.
    EXPECT_EQ(1, std::count(exchanges->Log.begin(), exchanges->Log.end(), "OPENDSM"));
    // Destroying an enabled component takes it all down.
    twainy.reset();
    // Destroying the enabled component disables and closes the source, and closes the manager
    // last.
    EXPECT_EQ((Strings{"DISABLEDS 1", "CLOSEDS"}), Only(ScriptedSource().Log(), {"DISABLEDS", "CLOSEDS"}));
    EXPECT_EQ("CLOSEDSM", exchanges->Log.back());
}

// --- feeder ----------------------------------------------------------------------------------------------

struct FeederCase {
    const char* name;
    // Capability values the scripted source starts with; the NoFeeder case gives none.
    std::map<TW_UINT16, TW_UINT32> caps;
    // Capabilities whose set the source accepts without changing the value.
    std::set<TW_UINT16> ignoringSet;
    const char* failing; // null: the feeder is set up
};
VANTRIC_PRINTS_NAME(FeederCase)
class Feeder : public TwainyTest, public ::testing::WithParamInterface<FeederCase> {};

// With AutoFeed asked for, either the feeder is set up and the scan goes on, or the acquisition
// ends with a -34 report before any enable.
TEST_P(Feeder, IsSetUpOrEndsTheAcquisition)
{
    script.Caps = GetParam().caps;
    script.CapsIgnoringSet = GetParam().ignoringSet;
    twainy->AutoFeed = true;
    Acquire();
    if (!GetParam().failing) {
        EXPECT_TRUE(twainy->AutoFeedOk());
        EXPECT_EQ(1, bitmapChanges);
        return;
    }
    EXPECT_FALSE(twainy->AutoFeedOk());
    ASSERT_FALSE(reports.empty());
    // The feeder failure is report -34, whose text names the capability that could not be set.
    const auto feeder = std::find_if(reports.begin(), reports.end(), [](const Report& r) { return r.code == -34; });
    ASSERT_NE(reports.end(), feeder);
    EXPECT_EQ(GetParam().failing, feeder->misc);
    // Closed without enabling: nothing scanned from elsewhere than the user asked for.
    EXPECT_EQ(0, std::count(exchanges->Log.begin(), exchanges->Log.end(), "ENABLEDS 1"));
    EXPECT_FALSE(twainy->SourceOpen());
    EXPECT_FALSE(twainy->ManagerOpen());
}

// Feeders that are already on or are turned on succeed. A source with no capabilities, one whose
// feeder stays off after being set, and one without CAP_AUTOFEED all fail, each naming the
// capability.
INSTANTIATE_TEST_SUITE_P(
    Capabilities, Feeder,
    ::testing::Values(FeederCase{"AlreadyOn", {{CAP_FEEDERENABLED, 1}, {CAP_AUTOFEED, 1}}, {}, nullptr},
                      FeederCase{"TurnedOn", {{CAP_FEEDERENABLED, 0}, {CAP_AUTOFEED, 0}}, {}, nullptr},
                      FeederCase{"NoFeeder", {}, {}, "CAP_FEEDERENABLED"},
                      FeederCase{"StaysOff", {{CAP_FEEDERENABLED, 0}, {CAP_AUTOFEED, 0}}, {CAP_FEEDERENABLED}, "CAP_FEEDERENABLED"},
                      FeederCase{"NoAutoFeed", {{CAP_FEEDERENABLED, 1}}, {}, "CAP_AUTOFEED"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- manager library -------------------------------------------------------------------------------------

struct LibraryCase {
    const char* name;
    std::string path;
    int32_t code;
};
VANTRIC_PRINTS_NAME(LibraryCase)
class ManagerLibrary : public TwainyTest, public ::testing::WithParamInterface<LibraryCase> {};

// Remakes the component with the given manager path. Both Acquire and SelectSource report the same
// code and make no exchange, and each shows the hourglass and then puts the default cursor back.
TEST_P(ManagerLibrary, ThatCannotBeUsedIsReportedAndNothingElseHappens)
{
    Make(GetParam().path);
    cursor->Shapes.clear();
    twainy->Acquire();
    twainy->SelectSource();
    EXPECT_EQ((std::vector<int32_t>{GetParam().code, GetParam().code}), Codes());
    EXPECT_TRUE(exchanges->Log.empty());
    EXPECT_EQ(plat::CursorShape::Default, cursor->Get());
    EXPECT_EQ((std::vector<plat::CursorShape>{plat::CursorShape::Hourglass, plat::CursorShape::Default,
                                              plat::CursorShape::Hourglass, plat::CursorShape::Default}),
              cursor->Shapes);
}

// A path with no file gives -5, and a file that is no library gives -4. The scripted source's
// library gives -3, since it is a library but not the manager.
INSTANTIATE_TEST_SUITE_P(Files, ManagerLibrary,
                         ::testing::Values(LibraryCase{"Missing", "/nonexistent/libvantric-twaindsm.so", -5},
                                           LibraryCase{"NotALibrary", VANTRIC_TEST_DATA "/TwainyTest.cpp", -4},
                                           LibraryCase{"NoEntry", VANTRIC_SCRIPTED_SOURCE, -3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A component made with no platform parts, checked for its property defaults and for the
// application identity it presents.
TEST(TwainyDefaults, FollowTheDesign)
{
    TTwainy twainy(nullptr, {});
    EXPECT_FALSE(twainy.AutoFeed);
    EXPECT_TRUE(twainy.Disable);
    EXPECT_EQ(mlError, twainy.MessageLevel);
    EXPECT_TRUE(twainy.ShowUI);
    EXPECT_EQ(tmNative, twainy.TransferMode);
    EXPECT_TRUE(twainy.ScannedBmp().Empty());
    const TW_IDENTITY& app = twainy.AppIdentity();
    EXPECT_EQ(1, app.Version.MajorNum);
    EXPECT_EQ(5, app.Version.MinorNum);
    EXPECT_EQ(TWLG_GER, app.Version.Language);
    EXPECT_EQ(TWCY_GERMANY, app.Version.Country);
    EXPECT_EQ(1, app.ProtocolMajor);
    EXPECT_EQ(8, app.ProtocolMinor);
    // DG_CONTROL and DG_IMAGE, 1 | 2.
    EXPECT_EQ(3u, TW_UINT32{app.SupportedGroups});
    EXPECT_EQ("Image Capture", twain_text::Read(app.ProductFamily));
    EXPECT_EQ("TWAIN 32 App", twain_text::Read(app.ProductName));
    EXPECT_EQ(0u, TW_UINT32{twainy.SourceIdentity().Id});
    // The test program is not in a tree with our manager beside it.
    EXPECT_EQ("", twainy.ManagerPath());
    // JoinPath adds a slash only when both parts are non-empty and the first does not already end
    // in one.
    EXPECT_EQ("/tmp/a", TTwainy::JoinPath("/tmp/", "a"));
    EXPECT_EQ("/tmp/a", TTwainy::JoinPath("/tmp", "a"));
    EXPECT_EQ("a", TTwainy::JoinPath("", "a"));
    EXPECT_EQ("/tmp", TTwainy::JoinPath("/tmp", ""));
}

// --- choosing a source -----------------------------------------------------------------------------------

TEST_F(TwainyTest, SelectSourceKeepsTheChosenNameForTheNextAcquisition)
{
    // At mlInfo, a choice reports -27 and a cancelled choice reports -28.
    twainy->MessageLevel = mlInfo;
    ScriptedSource().SetScript(script);
    ModalProbe probe;
    // The dialog handler picks the scripted source by its exact name and accepts, or rejects when
    // the list was not filled.
    probe.Arm({}, [](QWidget* dialog) {
        auto* list = FilledSourceList(dialog);
        if (!list)
            return static_cast<QDialog*>(dialog)->reject();
        list->setCurrentItem(list->findItems(QStringLiteral("Vantric Scripted"), Qt::MatchExactly).value(0));
        static_cast<QDialog*>(dialog)->accept();
    });
    twainy->SelectSource();
    EXPECT_TRUE(*probe.seen);
    EXPECT_EQ(std::vector<int32_t>{-27}, Codes());
    EXPECT_EQ("Vantric Scripted", twain_text::Read(twainy->SourceIdentity().ProductName));
    // Only the name is kept: the identity's Id stays 0, and the manager is unloaded again.
    EXPECT_EQ(0u, TW_UINT32{twainy->SourceIdentity().Id});
    EXPECT_FALSE(twainy->ManagerLoaded());

    ModalProbe cancel;
    cancel.Arm({});
    // Cancelling keeps the earlier choice.
    twainy->SelectSource();
    EXPECT_EQ((std::vector<int32_t>{-27, -28}), Codes());
    EXPECT_EQ("Vantric Scripted", twain_text::Read(twainy->SourceIdentity().ProductName));

    // The next acquisition opens the kept source and delivers one picture.
    exchanges->Log.clear();
    Acquire();
    EXPECT_EQ(1, bitmapChanges);
}

TEST_F(TwainyTest, AFailedChoiceIsReported)
{
    // The manager's USERSELECT fails, so -29 sits between the -1 of the open and the -9 of the
    // close.
    exchanges->Forced["USERSELECT"] = TWRC_FAILURE;
    twainy->SelectSource();
    EXPECT_EQ((std::vector<int32_t>{-1, -29, -9}), Codes());
}

// --- the window stays live -------------------------------------------------------------------------------

TEST_F(TwainyTest, WindowEventsKeepFlowingWhileASlowSourceWorksAndTheProcessStaysIdle)
{
    // The source announces from another thread after 800 ms, while a 20 ms timer counts how often
    // the event loop runs.
    script.Timing = scripted::When::FromThread;
    script.DelayMs = 800;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    const auto wallStart = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    Acquire();
    // std::clock measures the processor time of the process, which is set against the wall time of
    // the same acquisition.
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    EXPECT_EQ(1, bitmapChanges);
    EXPECT_GE(wall, 0.8);
    EXPECT_GE(ticks, 10); // 40 at best; a busy machine still fires some
    // A loop that spun would use a whole core for the wait; an idle one a few per cent at most.
    EXPECT_LT(cpu, 0.5 * wall) << "cpu " << cpu << " s over " << wall << " s";
}

} // namespace
