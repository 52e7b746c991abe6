// The SANE worker's replies as the source reads them: frames of any kind and size, parameters that lie,
// data too short or too long. The page either comes through whole or ends with an error; the picture is
// written only within the block it was given.
#include "platform/twaindsm/sources/sane/PageReceiver.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace plat::sane;

namespace {

class Replies final : public ReplySource {
public:
    Replies(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Receive(Reply& kind, std::vector<std::uint8_t>& payload, int) override
    {
        std::uint32_t header[2];
        if (m_size - m_pos < sizeof header) return Lost();
        std::memcpy(header, m_data + m_pos, sizeof header);
        m_pos += sizeof header;
        if (!CheckFrameHeader(header[0], header[1])) return Lost(WorkerFailure::Protocol);
        if (m_size - m_pos < header[1]) return Lost();
        kind = static_cast<Reply>(header[0]);
        payload.assign(m_data + m_pos, m_data + m_pos + header[1]);
        m_pos += header[1];
        // The other decoders see the same payloads.
        std::vector<OptionInfo> options;
        std::vector<DeviceInfo> devices;
        OptionValue value;
        DecodeOptions(payload, options);
        DecodeDevices(payload, devices);
        DecodeOptionValue(payload, value);
        return true;
    }
    WorkerFailure Failure() const override { return m_failure; }

private:
    bool Lost(WorkerFailure why = WorkerFailure::Crashed)
    {
        m_failure = why;
        return false;
    }
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    WorkerFailure m_failure = WorkerFailure::None;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const int form = data[0] % 3;
    std::unique_ptr<std::uint8_t[]> block;
    std::size_t blockSize = 0;
    ScanAssembler picture(
        [&](const ImageShape& shape) -> RowLayout {
            std::size_t header = form == 0 ? dib::HeaderSize(shape) : form == 1 ? tiff::HeaderSize(shape) : 0;
            std::size_t bytes = form == 1 ? tiff::ImageBytes(shape) : dib::ImageBytes(shape);
            // Large pictures are fine for the source but slow for the fuzzer: refused like a lack of memory.
            if (header + bytes > (64u << 20)) return {};
            blockSize = header + bytes;
            block.reset(new std::uint8_t[blockSize]);
            if (form == 0) {
                dib::WriteHeader(block.get(), shape);
                return dib::Rows(block.get(), shape);
            }
            if (form == 1) {
                tiff::WriteHeader(block.get(), shape);
                return tiff::Rows(block.get(), shape);
            }
            return strips::Rows(block.get(), shape);
        },
        300, 300);
    Replies replies(data + 1, size - 1);
    PageOutcome outcome = ReceivePage(replies, picture, 0);
    if (outcome.kind == PageOutcome::Kind::Done && (!picture.Complete() || !block)) std::abort();
    return 0;
}
