// Picture assembly from frames a backend describes: each pixel format into each hand-over form, and
// every lie turned into an error without a write outside the picture's block.

#include "platform/twaindsm/sources/sane/ScanAssembler.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plat::sane;

namespace {

// A picture block exactly as large as its form needs, so a write past it is seen by the sanitizer.
struct Block {
    std::vector<std::uint8_t> bytes;
    ImageShape shape;
    int allocations = 0;
};

// Hands the picture over as strips; the allocator sizes the block exactly and fills it with 0xEE,
// so any byte the assembler never writes stands out.
ScanAssembler Strips(Block& b)
{
    return ScanAssembler(
        [&b](const ImageShape& shape) {
            ++b.allocations;
            b.shape = shape;
            b.bytes.assign(strips::ImageBytes(shape), 0xEE);
            return strips::Rows(b.bytes.data(), shape);
        },
        300, 300);
}

// Hands the picture over as a DIB: a header written by dib::WriteHeader, followed by the rows laid
// out by dib::Rows.
ScanAssembler Dib(Block& b)
{
    return ScanAssembler(
        [&b](const ImageShape& shape) {
            b.shape = shape;
            b.bytes.assign(dib::HeaderSize(shape) + dib::ImageBytes(shape), 0xEE);
            dib::WriteHeader(b.bytes.data(), shape);
            return dib::Rows(b.bytes.data(), shape);
        },
        300, 300);
}

std::vector<std::uint8_t> Le16(std::initializer_list<int> samples)
{
    std::vector<std::uint8_t> out;
    for (int s : samples) {
        out.push_back(static_cast<std::uint8_t>(s & 0xff));
        out.push_back(static_cast<std::uint8_t>(s >> 8));
    }
    return out;
}

// Each 6-byte row is padded to 8 bytes in the bitmap and placed after a 40-byte header. Rows are
// stored last first (R2, R1, R0) with each pixel's bytes reversed, so R2's 21 22 23 becomes 23 22
// 21, and the padding is written as 0 rather than left at 0xEE.
TEST(ScanAssembler, ColourRowsGoBottomUpInBlueGreenRedForABitmap)
{
    Block b;
    ScanAssembler a = Dib(b);
    // 2 x 3 colour picture, rows R0, R1, R2.
    std::vector<std::uint8_t> data = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26};
    // The parameters are format, last frame, bytes per line, pixels per line, lines and depth:
    // here 2 pixels of 3 bytes each, on 3 lines.
    ASSERT_TRUE(a.BeginFrame({FrameFormat::Rgb, true, 6, 2, 3, 8}));
    ASSERT_TRUE(a.Feed({data.data(), 5}));   // pieces that split rows and pixels
    ASSERT_TRUE(a.Feed({data.data() + 5, data.size() - 5}));
    ASSERT_TRUE(a.EndFrame());
    ASSERT_TRUE(a.Complete());
    const std::uint8_t* px = b.bytes.data() + 40;
    std::vector<std::uint8_t> rows(px, px + 24);
    EXPECT_EQ(rows, (std::vector<std::uint8_t>{23, 22, 21, 26, 25, 24, 0, 0, 13, 12, 11, 16, 15, 14, 0, 0,
                                               3, 2, 1, 6, 5, 4, 0, 0}));
}

TEST(ScanAssembler, SixteenBitSamplesKeepTheirHighByte)
{
    Block b;
    ScanAssembler a = Strips(b);
    // Each little-endian sample arrives low byte first, such as 0x34 0x12, and only its high byte,
    // 0x12, is kept.
    auto data = Le16({0x1234, 0xABCD, 0x00FF, 0xFF00, 0x8000, 0x7FFF});
    ASSERT_TRUE(a.BeginFrame({FrameFormat::Rgb, true, 12, 2, 1, 16}));
    ASSERT_TRUE(a.Feed(data));
    ASSERT_TRUE(a.EndFrame());
    EXPECT_EQ(std::vector<std::uint8_t>(b.bytes.begin(), b.bytes.begin() + 6),
              (std::vector<std::uint8_t>{0x12, 0xAB, 0x00, 0xFF, 0x80, 0x7F}));
}

TEST(ScanAssembler, OneBitColourSamplesBecomeFullOrNothing)
{
    Block b;
    ScanAssembler a = Strips(b);
    // Two pixels: bits 101 110, then padding.
    std::vector<std::uint8_t> data = {0b10111000};
    ASSERT_TRUE(a.BeginFrame({FrameFormat::Rgb, true, 1, 2, 1, 1}));
    ASSERT_TRUE(a.Feed(data));
    ASSERT_TRUE(a.EndFrame());
    EXPECT_EQ(std::vector<std::uint8_t>(b.bytes.begin(), b.bytes.begin() + 6),
              (std::vector<std::uint8_t>{255, 0, 255, 255, 255, 0}));
}

TEST(ScanAssembler, ThreePassFramesMergeInAnyOrder)
{
    Block b;
    ScanAssembler a = Strips(b);
    // The planes arrive blue, then red, then green, and each fills its own channel; only the frame
    // marked last completes the picture, which gives 1 2 3 for every pixel.
    for (auto [format, value, last] : {std::tuple{FrameFormat::Blue, 3, false}, std::tuple{FrameFormat::Red, 1, false},
                                       std::tuple{FrameFormat::Green, 2, true}}) {
        ASSERT_TRUE(a.BeginFrame({format, last, 2, 2, 1, 8}));
        std::vector<std::uint8_t> plane(2, static_cast<std::uint8_t>(value));
        ASSERT_TRUE(a.Feed(plane));
        ASSERT_TRUE(a.EndFrame());
        EXPECT_EQ(a.Complete(), last);
    }
    EXPECT_EQ(std::vector<std::uint8_t>(b.bytes.begin(), b.bytes.begin() + 6), (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 3}));
}

TEST(ScanAssembler, AHandScanIsPlacedOnceItsHeightIsKnown)
{
    Block b;
    ScanAssembler a = Dib(b);
    // A line count of -1 leaves the height unknown, so the block is allocated only once the frame
    // ends and its rows have been counted.
    ASSERT_TRUE(a.BeginFrame({FrameFormat::Gray, true, 3, 3, -1, 8}));
    EXPECT_EQ(b.allocations, 0);
    std::vector<std::uint8_t> data = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(a.Feed(data));
    ASSERT_TRUE(a.EndFrame());
    // Six bytes of 3-byte lines make a height of 2; in the bitmap each row pads to 4 bytes and the
    // rows go bottom up, giving 4 5 6 0 and then 1 2 3 0.
    EXPECT_EQ(a.Shape().height, 2);
    const std::uint8_t* px = b.bytes.data() + dib::HeaderSize(b.shape);
    EXPECT_EQ(std::vector<std::uint8_t>(px, px + 8), (std::vector<std::uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));
}

struct LieRow {
    const char* name;
    std::vector<ScanParams> frames;   // each frame gets `bytes` bytes of data
    std::size_t bytes;
    AssembleError error;
};

class ScanAssemblerLieTest : public ::testing::TestWithParam<LieRow> {};

TEST_P(ScanAssemblerLieTest, EndsThePictureWithAnError)
{
    Block b;
    ScanAssembler a = Strips(b);
    bool ok = true;
    for (const auto& p : GetParam().frames) {
        std::vector<std::uint8_t> data(GetParam().bytes, 0x55);
        // The && chain skips every call after the first failure, so Error reports the lie that was
        // detected first.
        ok = ok && a.BeginFrame(p) && a.Feed(data) && a.EndFrame();
    }
    // The case passes whether one step fails or every step succeeds and Complete returns false.
    EXPECT_FALSE(ok && a.Complete());
    EXPECT_EQ(a.Error(), GetParam().error);
}

// Each case describes one lie, such as 4 bytes per line for 4 colour pixels that need 12, and its
// name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Backend, ScanAssemblerLieTest,
    ::testing::Values(
        LieRow{"NegativeWidth", {{FrameFormat::Gray, true, 4, -4, 2, 8}}, 8, AssembleError::BadParams},
        LieRow{"HugeHeight", {{FrameFormat::Gray, true, 4, 4, 0x7fffffff, 8}}, 8, AssembleError::BadParams},
        LieRow{"TooLargeToHandOver", {{FrameFormat::Rgb, true, 3 * 150000, 150000, 150000, 8}}, 0,
               AssembleError::TooLarge},
        LieRow{"ZeroLines", {{FrameFormat::Gray, true, 4, 4, 0, 8}}, 0, AssembleError::BadParams},
        LieRow{"OddDepth", {{FrameFormat::Gray, true, 4, 4, 2, 12}}, 8, AssembleError::BadParams},
        LieRow{"LinesShorterThanPixels", {{FrameFormat::Rgb, true, 4, 4, 2, 8}}, 8, AssembleError::BadParams},
        LieRow{"UnknownFormat", {{static_cast<FrameFormat>(9), true, 4, 4, 2, 8}}, 8, AssembleError::BadParams},
        LieRow{"TooManyBytes", {{FrameFormat::Gray, true, 4, 4, 2, 8}}, 12, AssembleError::TooMuchData},
        LieRow{"TooFewBytes", {{FrameFormat::Gray, true, 4, 4, 2, 8}}, 6, AssembleError::ShortData},
        LieRow{"NoRowsOfAHandScan", {{FrameFormat::Gray, true, 4, 4, -1, 8}}, 0, AssembleError::ShortData},
        LieRow{"SinglePassNotLast", {{FrameFormat::Rgb, false, 12, 4, 1, 8}}, 12, AssembleError::FrameOrder},
        LieRow{"ColourTwice",
               {{FrameFormat::Red, false, 4, 4, 1, 8}, {FrameFormat::Red, false, 4, 4, 1, 8}}, 4,
               AssembleError::FrameOrder},
        LieRow{"PlanesOfTwoSizes",
               {{FrameFormat::Red, false, 4, 4, 1, 8}, {FrameFormat::Green, false, 5, 5, 1, 8}}, 4,
               AssembleError::FrameOrder},
        LieRow{"GreyAfterAPlane",
               {{FrameFormat::Red, false, 4, 4, 1, 8}, {FrameFormat::Gray, true, 4, 4, 1, 8}}, 4,
               AssembleError::FrameOrder},
        LieRow{"HandScanInThreePasses", {{FrameFormat::Red, false, 4, 4, -1, 8}}, 4, AssembleError::BadParams},
        LieRow{"FrameAfterTheLast",
               {{FrameFormat::Gray, true, 4, 4, 1, 8}, {FrameFormat::Gray, true, 4, 4, 1, 8}}, 4,
               AssembleError::FrameOrder}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanAssembler, NoMemoryForThePictureIsAnError)
{
    // An allocator that returns an empty RowLayout stands for having no memory; because the height
    // is known, BeginFrame allocates at once and fails with NoMemory.
    ScanAssembler a([](const ImageShape&) { return RowLayout{}; }, 300, 300);
    EXPECT_FALSE(a.BeginFrame({FrameFormat::Gray, true, 4, 4, 2, 8}));
    EXPECT_EQ(a.Error(), AssembleError::NoMemory);
}

}  // namespace
