// The worker's messages decode to what was encoded, and a payload that lies about its counts or lengths
// is refused.

#include "platform/twaindsm/sources/sane/WorkerProtocol.h"

#include <gtest/gtest.h>

using namespace plat::sane;

namespace {

// A word-list integer option with one current value, shared by both tests so that the encodings
// agree.
OptionInfo Resolution()
{
    OptionInfo o;
    o.name = "resolution";
    o.title = "Résolution";
    o.type = ValueType::Int;
    o.unit = Unit::Dpi;
    o.size = 4;
    o.cap = CapSoftSelect | 4;
    o.constraint = ConstraintKind::WordList;
    o.words = {75, 150, 300};
    o.values = {150};
    return o;
}

// Decoding an encoding must give back options and devices that are equal field for field, lists
// and current values included.
TEST(WorkerProtocol, OptionsAndDevicesComeBackAsSent)
{
    OptionInfo mode;
    mode.name = "mode";
    mode.type = ValueType::String;
    mode.constraint = ConstraintKind::StringList;
    mode.strings = {"Color", "Gray"};
    mode.text = "Color";
    std::vector<OptionInfo> options = {Resolution(), mode}, back;
    ASSERT_TRUE(DecodeOptions(EncodeOptions(options), back));
    EXPECT_EQ(back, options);
    std::vector<DeviceInfo> devices = {{"test:0", "Noname", "frontend-tester", "virtual device"}}, listed;
    ASSERT_TRUE(DecodeDevices(EncodeDevices(devices), listed));
    EXPECT_EQ(listed, devices);
}

TEST(WorkerProtocol, PayloadsThatLieAreRefused)
{
    auto options = EncodeOptions({Resolution()});
    std::vector<OptionInfo> out;
    // Cut short anywhere, one byte too many, or a count far beyond the payload.
    for (std::size_t n = 0; n < options.size(); ++n)
        EXPECT_FALSE(DecodeOptions({options.data(), n}, out)) << n;
    // A single byte past an otherwise valid payload is refused, so decoding requires the whole
    // payload to be consumed.
    options.push_back(0);
    EXPECT_FALSE(DecodeOptions(options, out));
    PayloadWriter w;
    // A bare count of 0x40000000 with nothing after it; both decoders must refuse it because of
    // the missing bytes.
    w.U32(0x40000000);
    EXPECT_FALSE(DecodeOptions(w.Bytes(), out));
    std::vector<DeviceInfo> devices;
    EXPECT_FALSE(DecodeDevices(w.Bytes(), devices));
}

TEST(WorkerProtocol, AStatusUnknownToTheStandardIsAFailure)
{
    auto payload = EncodeStatus({Status::Good, 0, "?"});
    // The first byte, which carries the status here, is overwritten with 99, a value outside the
    // statuses; decoding still succeeds but reports IoError.
    payload[0] = 99;
    StatusReply status;
    ASSERT_TRUE(DecodeStatus(payload, status));
    EXPECT_EQ(status.status, Status::IoError);
}

}  // namespace
