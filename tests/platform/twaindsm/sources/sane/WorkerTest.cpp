// The worker over SANE's test backend, through our pipe protocol and picture assembly, against
// scanimage's picture for the same options; and a worker whose backend hangs, crashes or lies.

#include "SaneTestRig.h"

#include "platform/twaindsm/sources/sane/DeviceSession.h"
#include "platform/twaindsm/sources/sane/PageReceiver.h"
#include "platform/twaindsm/sources/sane/WorkerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <memory>

#include <sys/wait.h>

using namespace plat::sane;
using namespace sanetest;

namespace {

// Holds one page's result: ReceivePage's outcome and the shape the assembler settled on. It also
// keeps the worker's pid, taken before the scan, so its reaping can be checked afterwards.
struct Scan {
    PageOutcome outcome;
    ImageShape shape;
    std::vector<std::uint8_t> pixels;   // strips: top row first, red-green-blue, rows padded to 4
    pid_t pid = -1;
};

// Sets "name=value" options the way the option says (numbers, fixed point, yes/no, text).
bool SetOptions(WorkerProcess& worker, std::vector<OptionInfo>& options, const std::vector<std::string>& settings)
{
    for (const auto& s : settings) {
        // The part before '=' is the option name, and the rest is its text value.
        auto eq = s.find('=');
        OptionValue v{s.substr(0, eq), ValueType::String, {}, s.substr(eq + 1)};
        for (const auto& o : options)
            if (o.name == v.name) v.type = o.type;
        if (v.type == ValueType::Bool) v.numbers = {v.text == "yes" ? 1 : 0};
        if (v.type == ValueType::Int) v.numbers = {std::stoi(v.text)};
        // Fixed values are 16.16, so the text is scaled by 65536: 1.5 becomes 98304.
        if (v.type == ValueType::Fixed) v.numbers = {static_cast<std::int32_t>(std::stod(v.text) * 65536)};
        Reply kind;
        std::vector<std::uint8_t> reply;
        StatusReply status;
        // Each set must get a Status reply of Good and then an Options reply. That reply replaces
        // options, so the next setting is typed against the worker's latest list.
        if (!worker.Send(Command::SetOption, EncodeOptionValue(v)) || !worker.Receive(kind, reply, 5000) ||
            kind != Reply::Status || !DecodeStatus(reply, status) || status.status != Status::Good)
            return false;
        if (!worker.Receive(kind, reply, 5000) || kind != Reply::Options || !DecodeOptions(reply, options)) return false;
    }
    return true;
}

bool OpenDevice(WorkerProcess& worker, const SaneConfig& config, const std::string& device,
                std::vector<OptionInfo>& options, int timeoutMs = 5000)
{
    Reply kind;
    std::vector<std::uint8_t> reply;
    // The worker starts with the test configuration's environment and must report Ready. It is
    // then sent the device name as raw bytes with no terminator, and must answer with its options.
    return worker.Start(WorkerPath, config.Env()) && worker.Receive(kind, reply, timeoutMs) &&
           kind == Reply::Ready &&
           worker.Send(Command::Open, {reinterpret_cast<const std::uint8_t*>(device.data()), device.size()}) &&
           worker.Receive(kind, reply, timeoutMs) && kind == Reply::Options && DecodeOptions(reply, options);
}

Scan ScanOnce(WorkerProcess& worker, int timeoutMs = 5000)
{
    Scan scan;
    scan.pid = worker.Pid();
    ScanAssembler picture(
        [&scan](const ImageShape& shape) {
            // The assembler asks for a buffer once the shape is known. Filling it with 0xEE makes
            // any byte the page never wrote show up as a mismatch.
            scan.pixels.assign(strips::ImageBytes(shape), 0xEE);
            return strips::Rows(scan.pixels.data(), shape);
        },
        50, 50);
    // When the command can't be sent, the Scan comes back with its default outcome.
    if (!worker.Send(Command::Scan)) return scan;
    // timeoutMs bounds the wait for the worker's replies; the fault tests pass 300.
    scan.outcome = ReceivePage(worker, picture, timeoutMs);
    scan.shape = picture.Shape();
    return scan;
}

Scan ScanWith(const SaneConfig& config, const std::string& device, const std::vector<std::string>& settings)
{
    WorkerProcess worker;
    std::vector<OptionInfo> options;
    // Each call opens its own worker; a failed open or setting gives an empty Scan.
    if (!OpenDevice(worker, config, device, options) || !SetOptions(worker, options, settings)) return {};
    return ScanOnce(worker);
}

std::vector<std::string> ScanimageArgs(const std::vector<std::string>& settings)
{
    std::vector<std::string> args;
    // "mode=Color" becomes "--mode=Color", the same setting in scanimage's long-option form.
    for (const auto& s : settings) args.push_back("--" + s);
    return args;
}

// waitpid on that pid fails with ECHILD only once the process is no longer an unreaped child. A
// pid of -1, from a worker that never started, never counts as gone.
bool ChildGone(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD; }

struct PictureRow {
    const char* name;
    std::vector<std::string> settings;
    PixelKind kind;
};

class WorkerPictureTest : public ::testing::TestWithParam<PictureRow> {};

TEST_P(WorkerPictureTest, GivesScanimagesPicturePixelForPixel)
{
    SaneConfig config;
    const auto& row = GetParam();
    Scan ours = ScanWith(config, "test:0", row.settings);
    Pnm theirs = Scanimage(config, "test:0", ScanimageArgs(row.settings));
    ASSERT_EQ(ours.outcome.kind, PageOutcome::Kind::Done) << static_cast<int>(ours.outcome.error);
    ASSERT_GT(theirs.width, 0);
    ASSERT_EQ(ours.shape.kind, row.kind);
    ASSERT_EQ(ours.shape.width, theirs.width);
    ASSERT_EQ(ours.shape.height, theirs.height);
    // Rows are stepped by the padded stride, while only pixels within the width are compared, so
    // padding bytes are never checked.
    const std::size_t stride = ours.shape.PaddedRowBytes();
    int mismatches = 0;
    for (int y = 0; y < theirs.height; ++y) {
        const std::uint8_t* line = ours.pixels.data() + stride * y;
        for (int x = 0; x < theirs.width; ++x) {
            if (row.kind == PixelKind::BlackWhite) {
                mismatches += ((line[x / 8] >> (7 - x % 8)) & 1) != theirs.At(x, y);
            } else if (row.kind == PixelKind::Gray) {
                mismatches += line[x] != theirs.At(x, y);
            } else {
                for (int c = 0; c < 3; ++c) {
                    // When scanimage gives a one-bit picture for a colour mode, each 0 or 1 is
                    // scaled to 0 or 255 on every channel.
                    int expected = theirs.kind == '4' ? theirs.At(x, y) * 255 : theirs.At(x, y, c);
                    mismatches += line[3 * x + c] != expected;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    TestBackend, WorkerPictureTest,
    ::testing::Values(PictureRow{"Colour", {"mode=Color", "depth=8"}, PixelKind::Rgb},
                      PictureRow{"Grey", {"mode=Gray", "depth=8"}, PixelKind::Gray},
                      PictureRow{"LineArt", {"mode=Gray", "depth=1"}, PixelKind::BlackWhite},
                      PictureRow{"Colour16", {"mode=Color", "depth=16"}, PixelKind::Rgb},
                      PictureRow{"Grey16", {"mode=Gray", "depth=16"}, PixelKind::Gray},
                      PictureRow{"ThreePass", {"mode=Color", "three-pass=yes", "three-pass-order=GBR"}, PixelKind::Rgb},
                      PictureRow{"HandScanner", {"mode=Gray", "hand-scanner=yes"}, PixelKind::Gray},
                      PictureRow{"SmallReads", {"mode=Color", "read-limit=yes", "read-limit-size=999"}, PixelKind::Rgb}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatusRow {
    const char* name;
    const char* code;
    Status expected;
};

class WorkerStatusTest : public ::testing::TestWithParam<StatusRow> {};

TEST_P(WorkerStatusTest, EndsThePageWithTheBackendsStatus)
{
    SaneConfig config;
    // read-return-value makes the test backend end its read with the named status.
    Scan scan = ScanWith(config, "test:0", {std::string("read-return-value=") + GetParam().code});
    EXPECT_EQ(scan.outcome.kind, PageOutcome::Kind::DeviceStatus);
    EXPECT_EQ(scan.outcome.status, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TestBackend, WorkerStatusTest,
                         ::testing::Values(StatusRow{"Jammed", "SANE_STATUS_JAMMED", Status::Jammed},
                                           StatusRow{"CoverOpen", "SANE_STATUS_COVER_OPEN", Status::CoverOpen},
                                           StatusRow{"NoDocs", "SANE_STATUS_NO_DOCS", Status::NoDocs},
                                           StatusRow{"Busy", "SANE_STATUS_DEVICE_BUSY", Status::DeviceBusy},
                                           StatusRow{"AccessDenied", "SANE_STATUS_ACCESS_DENIED", Status::AccessDenied}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkerFeeder, GivesTenSheetsThenNoDocuments)
{
    SaneConfig config;
    WorkerProcess worker;
    std::vector<OptionInfo> options;
    ASSERT_TRUE(OpenDevice(worker, config, "test:0", options));
    // The test expects ten sheets from the backend's feeder; 10 dpi keeps each one small.
    ASSERT_TRUE(SetOptions(worker, options, {"source=Automatic Document Feeder", "resolution=10"}));
    int sheets = 0;
    Scan scan;
    while ((scan = ScanOnce(worker)).outcome.kind == PageOutcome::Kind::Done && sheets < 20) ++sheets;
    EXPECT_EQ(sheets, 10);
    EXPECT_EQ(scan.outcome.kind, PageOutcome::Kind::DeviceStatus);
    EXPECT_EQ(scan.outcome.status, Status::NoDocs);
}

struct FaultRow {
    const char* name;
    const char* device;
    PageOutcome::Kind kind;
    WorkerFailure failure;
    AssembleError error;
};

class WorkerFaultTest : public ::testing::TestWithParam<FaultRow> {};

// A backend that hangs is killed within the bound, one that crashes is reported, one that lies about its
// picture is stopped; the process is reaped every time.
TEST_P(WorkerFaultTest, IsReportedAndReaped)
{
    SaneConfig config;
    WorkerProcess worker;
    std::vector<OptionInfo> options;
    // A fault is reached by the backend's prefix followed by the fault's name.
    ASSERT_TRUE(OpenDevice(worker, config, std::string("vantricfault:") + GetParam().device, options));
    auto start = std::chrono::steady_clock::now();
    // 300 ms is the reply timeout, so a hang is cut off well inside the 3-second check below.
    Scan scan = ScanOnce(worker, 300);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(scan.outcome.kind, GetParam().kind);
    EXPECT_EQ(scan.outcome.failure, GetParam().failure);
    EXPECT_EQ(scan.outcome.error, GetParam().error);
    EXPECT_LT(took, std::chrono::seconds(3));
    // Stop gets 200 ms, and afterwards the pid must already be reaped.
    worker.Stop(200);
    EXPECT_TRUE(ChildGone(scan.pid));
}

INSTANTIATE_TEST_SUITE_P(
    FaultBackend, WorkerFaultTest,
    ::testing::Values(
        FaultRow{"HangsInStart", "hang-start", PageOutcome::Kind::WorkerLost, WorkerFailure::Hung, AssembleError::None},
        FaultRow{"HangsInRead", "hang-read", PageOutcome::Kind::WorkerLost, WorkerFailure::Hung, AssembleError::None},
        FaultRow{"CrashesInRead", "abort-read", PageOutcome::Kind::WorkerLost, WorkerFailure::Crashed,
                 AssembleError::None},
        FaultRow{"HugeHeight", "huge-params", PageOutcome::Kind::BadData, WorkerFailure::None, AssembleError::BadParams},
        FaultRow{"TooManyBytes", "long-read", PageOutcome::Kind::BadData, WorkerFailure::None,
                 AssembleError::TooMuchData},
        FaultRow{"TooFewBytes", "short-read", PageOutcome::Kind::BadData, WorkerFailure::None, AssembleError::ShortData},
        FaultRow{"ShortLines", "bad-bpl", PageOutcome::Kind::BadData, WorkerFailure::None, AssembleError::BadParams}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkerFaultOpen, HangingAndCrashingOpensEndTheWorker)
{
    SaneConfig config;
    for (const char* device : {"vantricfault:hang-open", "vantricfault:abort-open"}) {
        WorkerProcess worker;
        std::vector<OptionInfo> options;
        // Each reply gets 300 ms; a hanging open times out and a crashing one ends the worker.
        // Either way a failure must be recorded and no worker left running.
        EXPECT_FALSE(OpenDevice(worker, config, device, options, 300)) << device;
        EXPECT_NE(worker.Failure(), WorkerFailure::None) << device;
        EXPECT_FALSE(worker.Running());
    }
}

TEST(WorkerList, ListsTheTestBackendsDevices)
{
    SaneConfig config;
    WorkerConfig worker{WorkerPath, config.Env()};
    std::vector<DeviceInfo> devices;
    // ListDevices is given the worker path and environment, not a worker that is already running.
    ASSERT_TRUE(DeviceSession::ListDevices(worker, devices));
    std::vector<std::string> names;
    for (const auto& d : devices) names.push_back(d.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "test:0"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "test:1"), names.end());
}

}  // namespace
