#pragma once
// Builds one picture from the frames a backend sends: checks each frame's parameters, turns its rows
// into 1-bit, 8-bit grey or 24-bit colour pixels (16-bit samples reduced to their high byte, the three
// frames of a three-pass scanner merged) and writes them straight into the place the picture will be
// handed over from. A picture of unknown height (a hand scanner) is gathered first and placed at the end.
// Whatever the backend claims is checked: a lie ends the picture with an error, never a write out of
// bounds.

#include "platform/twaindsm/sources/sane/ImageLayout.h"
#include "platform/twaindsm/sources/sane/WorkerProtocol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace plat::sane {

enum class AssembleError {
    None,
    BadParams,     // sizes, depth or bytes per line that cannot be right
    FrameOrder,    // frames out of order, repeated or unlike each other
    TooMuchData,   // more bytes than the frame announced
    ShortData,     // fewer rows than announced, or no rows at all
    TooLarge,      // past what we can hand over
    NoMemory,      // the place for the picture could not be had
};

class ScanAssembler {
public:
    // Gives the rows of a picture of this shape a place; a layout without base means no memory.
    using Allocate = std::function<RowLayout(const ImageShape&)>;

    ScanAssembler(Allocate allocate, double xDpi, double yDpi);

    bool BeginFrame(const ScanParams& params);
    bool Feed(std::span<const std::uint8_t> bytes);
    bool EndFrame();

    bool Complete() const { return m_complete; }
    AssembleError Error() const { return m_error; }
    // Known after the first frame's parameters; the height of a hand scan only once it is complete.
    const ImageShape& Shape() const { return m_shape; }
    // Rows received so far, for progress, and the rows expected (0 when unknown).
    std::int64_t RowsDone() const;
    std::int64_t RowsExpected() const { return m_params.lines > 0 ? m_params.lines * FramesExpected() : 0; }

private:
    bool Fail(AssembleError error);
    bool CheckFrame(const ScanParams& p) const;
    int FramesExpected() const { return m_threePass ? 3 : 1; }
    void ConvertRow(const std::uint8_t* src, std::int32_t y);

    Allocate m_allocate;
    ImageShape m_shape;
    ScanParams m_params;   // of the frame being received
    RowLayout m_layout;
    bool m_threePass = false;
    int m_framesDone = 0;
    unsigned m_planesSeen = 0;
    bool m_inFrame = false;
    bool m_complete = false;
    AssembleError m_error = AssembleError::None;
    std::int32_t m_row = 0;                 // rows of the current frame received
    std::vector<std::uint8_t> m_partial;    // the incomplete row of the last Feed
    std::size_t m_partialFill = 0;
    std::vector<std::uint8_t> m_gathered;   // the rows of a picture of unknown height, top first, RGB
};

}  // namespace plat::sane
