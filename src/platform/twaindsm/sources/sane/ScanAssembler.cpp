/*
 * Turns the byte stream of a SANE scan into a finished picture, in a layout obtained from the
 * allocate callback. Each frame goes BeginFrame, then Feed any number of times, then EndFrame; a
 * gray or RGB scan has one frame, a three-pass scan has three single-colour planes. Feed cuts
 * chunks of any size into whole device lines, carrying a partial line between calls, and
 * ConvertRow writes each line as 8-bit or packed 1-bit samples, in BGR order and padded when the
 * layout asks. With an unknown line count, rows are gathered first and copied into the layout at
 * EndFrame. The first error sticks, and every later call returns false.
 */
#include "platform/twaindsm/sources/sane/ScanAssembler.h"

#include <algorithm>
#include <cstring>

namespace plat::sane {

namespace {

int Channels(FrameFormat f) { return f == FrameFormat::Rgb ? 3 : 1; }

bool IsPlane(FrameFormat f)
{
    return f == FrameFormat::Red || f == FrameFormat::Green || f == FrameFormat::Blue;
}

// Keeps only the high byte of the native-order value, so a sample of 0x1234 becomes 0x12.
std::uint8_t Sample16(const std::uint8_t* at)
{
    std::uint16_t v;
    std::memcpy(&v, at, 2);   // backends send 16-bit samples in the machine's order
    return static_cast<std::uint8_t>(v >> 8);
}

std::uint8_t Sample(const std::uint8_t* src, std::int64_t i, int depth)
{
    switch (depth) {
    // Bits are packed most significant first: for i = 10 this reads byte 1 with mask 0x20, and a
    // set bit gives 255.
    case 1: return (src[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0;
    case 8: return src[i];
    default: return Sample16(src + 2 * i);
    }
}

}  // namespace

ScanAssembler::ScanAssembler(Allocate allocate, double xDpi, double yDpi) : m_allocate(std::move(allocate))
{
    m_shape.xDpi = xDpi;
    m_shape.yDpi = yDpi;
}

// Only the first error is kept, so the recorded cause is the one that ended the scan.
bool ScanAssembler::Fail(AssembleError error)
{
    if (m_error == AssembleError::None) m_error = error;
    m_inFrame = false;
    return false;
}

// Counts rows across finished frames. With three passes of 100 lines, row 40 of the second frame
// gives 1*100+40 = 140; with lines -1 the product is 0.
std::int64_t ScanAssembler::RowsDone() const
{
    return static_cast<std::int64_t>(m_framesDone) * std::max(m_params.lines, 0) + m_row;
}

bool ScanAssembler::CheckFrame(const ScanParams& p) const
{
    if (p.depth != 1 && p.depth != 8 && p.depth != 16) return false;
    if (p.pixelsPerLine < 1 || p.pixelsPerLine > MaxDimension) return false;
    if (p.lines != -1 && (p.lines < 1 || p.lines > MaxDimension)) return false;
    // For 100 RGB pixels at depth 16 this is (100*3*16+7)/8 = 600, and bytesPerLine is then
    // accepted from 600 to 1699 (600+1024+75).
    std::int64_t needed = (static_cast<std::int64_t>(p.pixelsPerLine) * Channels(p.format) * p.depth + 7) / 8;
    // Some backends pad their lines; a few bytes are fine, a line shorter than its pixels is not.
    return p.bytesPerLine >= needed && p.bytesPerLine <= needed + 1024 + needed / 8;
}

bool ScanAssembler::BeginFrame(const ScanParams& p)
{
    if (m_error != AssembleError::None) return false;
    if (m_complete || m_inFrame) return Fail(AssembleError::FrameOrder);
    // The first frame decides between a single-frame scan and three passes, and allocates the
    // picture.
    if (m_framesDone == 0) {
        if (p.format == FrameFormat::Gray || p.format == FrameFormat::Rgb) {
            if (!p.lastFrame) return Fail(AssembleError::FrameOrder);
        } else if (IsPlane(p.format)) {
            if (p.lastFrame) return Fail(AssembleError::FrameOrder);
            m_threePass = true;
        } else {
            return Fail(AssembleError::BadParams);
        }
        // Three passes need a known line count, because each plane is written straight into rows
        // of the one allocation.
        if (!CheckFrame(p) || (m_threePass && p.lines < 0)) return Fail(AssembleError::BadParams);
        m_shape.kind = p.format == FrameFormat::Gray ? (p.depth == 1 ? PixelKind::BlackWhite : PixelKind::Gray)
                                                    : PixelKind::Rgb;
        m_shape.width = p.pixelsPerLine;
        // An unknown height stays 0 and allocation waits for EndFrame.
        m_shape.height = std::max(p.lines, 0);
        if (p.lines > 0) {
            if (m_shape.PaddedRowBytes() * static_cast<std::size_t>(p.lines) > MaxImageBytes)
                return Fail(AssembleError::TooLarge);
            m_layout = m_allocate(m_shape);
            if (!m_layout.base) return Fail(AssembleError::NoMemory);
        }
    } else {
        // The second and third frames of a three-pass scan: the other two colours, alike in size.
        if (!IsPlane(p.format)) return Fail(AssembleError::FrameOrder);
        // One bit per colour, taken from its offset from Red, so a colour sent twice is refused.
        unsigned bit = 1u << (static_cast<unsigned>(p.format) - static_cast<unsigned>(FrameFormat::Red));
        if (m_planesSeen & bit) return Fail(AssembleError::FrameOrder);
        // Only the third frame (two already done) may carry the last-frame flag.
        if (p.lastFrame != (m_framesDone == 2)) return Fail(AssembleError::FrameOrder);
        if (p.bytesPerLine != m_params.bytesPerLine || p.pixelsPerLine != m_params.pixelsPerLine ||
            p.lines != m_params.lines || p.depth != m_params.depth)
            return Fail(AssembleError::FrameOrder);
    }
    // Records the first plane as well, which the branch above only sets the three-pass flag for.
    if (IsPlane(p.format))
        m_planesSeen |= 1u << (static_cast<unsigned>(p.format) - static_cast<unsigned>(FrameFormat::Red));
    m_params = p;
    m_row = 0;
    // The carry buffer holds exactly one device line.
    m_partial.resize(static_cast<std::size_t>(p.bytesPerLine));
    m_partialFill = 0;
    m_inFrame = true;
    return true;
}

void ScanAssembler::ConvertRow(const std::uint8_t* src, std::int32_t y)
{
    // Gathered rows are kept in RGB order; the BGR swap and padding happen when they are copied at
    // EndFrame.
    const bool gathering = m_params.lines < 0;
    const std::size_t rowBytes = m_shape.RowBytes();
    std::uint8_t* dst = gathering ? m_gathered.data() + rowBytes * static_cast<std::size_t>(y) : m_layout.Row(y);
    const bool bgr = !gathering && m_layout.bgr;
    const int depth = m_params.depth;
    const std::int32_t w = m_shape.width;

    if (IsPlane(m_params.format)) {
        int c = static_cast<int>(m_params.format) - static_cast<int>(FrameFormat::Red);
        // Plane c lands on its channel; in a BGR layout red (c = 0) goes to byte 2.
        int at = bgr ? 2 - c : c;
        for (std::int32_t x = 0; x < w; ++x) dst[3 * x + at] = Sample(src, x, depth);
    } else if (m_shape.kind == PixelKind::BlackWhite) {
        // Packed bits are copied as they come, only the picture's row bytes, dropping any device
        // padding.
        std::memcpy(dst, src, rowBytes);
    } else if (m_shape.kind == PixelKind::Gray) {
        if (depth == 8)
            std::memcpy(dst, src, rowBytes);
        else
            for (std::int32_t x = 0; x < w; ++x) dst[x] = Sample(src, x, depth);
    } else if (depth == 8 && !bgr) {
        std::memcpy(dst, src, rowBytes);
    } else if (depth == 8) {
        for (std::int32_t x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    } else {
        const int r = bgr ? 2 : 0, b = bgr ? 0 : 2;
        for (std::int32_t x = 0; x < w; ++x) {
            dst[3 * x + r] = Sample(src, 3 * static_cast<std::int64_t>(x), depth);
            dst[3 * x + 1] = Sample(src, 3 * static_cast<std::int64_t>(x) + 1, depth);
            dst[3 * x + b] = Sample(src, 3 * static_cast<std::int64_t>(x) + 2, depth);
        }
    }
    // Zeroes the layout's row padding so no stale bytes reach the transfer.
    if (!gathering && m_layout.pad) std::memset(dst + rowBytes, 0, m_layout.pad);
}

bool ScanAssembler::Feed(std::span<const std::uint8_t> bytes)
{
    if (m_error != AssembleError::None) return false;
    if (!m_inFrame) return Fail(AssembleError::FrameOrder);
    const std::size_t bpl = m_partial.size();
    // Checks the row limit before converting, so a backend sending extra lines never writes past
    // the allocation.
    auto emit = [this](const std::uint8_t* row) {
        if (m_params.lines > 0) {
            if (m_row >= m_params.lines) return Fail(AssembleError::TooMuchData);
        } else {
            const std::size_t rowBytes = m_shape.RowBytes();
            // An unknown length is bounded both by MaxDimension rows and by MaxImageBytes of
            // gathered data.
            if (m_row >= MaxDimension || (static_cast<std::size_t>(m_row) + 1) * rowBytes > MaxImageBytes)
                return Fail(AssembleError::TooLarge);
            m_gathered.resize((static_cast<std::size_t>(m_row) + 1) * rowBytes);
        }
        ConvertRow(row, m_row);
        ++m_row;
        return true;
    };
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    // Completes the line carried from the previous call before taking whole lines from this chunk.
    if (m_partialFill > 0) {
        std::size_t take = std::min(n, bpl - m_partialFill);
        std::memcpy(m_partial.data() + m_partialFill, p, take);
        m_partialFill += take;
        p += take;
        n -= take;
        // The chunk ran out before the line was whole; nothing is emitted until a later Feed.
        if (m_partialFill < bpl) return true;
        m_partialFill = 0;
        if (!emit(m_partial.data())) return false;
    }
    for (; n >= bpl; p += bpl, n -= bpl)
        if (!emit(p)) return false;
    // A tail shorter than a line is kept for the next call.
    if (n > 0) {
        std::memcpy(m_partial.data(), p, n);
        m_partialFill = n;
    }
    return true;
}

bool ScanAssembler::EndFrame()
{
    if (m_error != AssembleError::None) return false;
    if (!m_inFrame) return Fail(AssembleError::FrameOrder);
    // A frame ending mid-line, or short of its announced lines, is ShortData.
    if (m_partialFill != 0) return Fail(AssembleError::ShortData);
    if (m_params.lines > 0 && m_row != m_params.lines) return Fail(AssembleError::ShortData);
    if (m_params.lines < 0) {
        if (m_row == 0) return Fail(AssembleError::ShortData);
        m_shape.height = m_row;
        // The height is known only now, so the layout is allocated here.
        m_layout = m_allocate(m_shape);
        if (!m_layout.base) return Fail(AssembleError::NoMemory);
        const std::size_t rowBytes = m_shape.RowBytes();
        for (std::int32_t y = 0; y < m_row; ++y) {
            const std::uint8_t* src = m_gathered.data() + rowBytes * static_cast<std::size_t>(y);
            std::uint8_t* dst = m_layout.Row(y);
            if (m_layout.bgr && m_shape.kind == PixelKind::Rgb) {
                for (std::int32_t x = 0; x < m_shape.width; ++x) {
                    dst[3 * x] = src[3 * x + 2];
                    dst[3 * x + 1] = src[3 * x + 1];
                    dst[3 * x + 2] = src[3 * x];
                }
            } else {
                std::memcpy(dst, src, rowBytes);
            }
            if (m_layout.pad) std::memset(dst + rowBytes, 0, m_layout.pad);
        }
        // Swapping with an empty vector frees the gathered rows' memory, not just their size.
        std::vector<std::uint8_t>().swap(m_gathered);
    }
    m_inFrame = false;
    ++m_framesDone;
    // The picture counts as complete once FramesExpected frames have ended; a further BeginFrame
    // then fails as FrameOrder.
    m_complete = m_framesDone == FramesExpected();
    return true;
}

}  // namespace plat::sane
