#pragma once
// The messages between the SANE source and its worker process. Every message is a frame: a 4-byte kind,
// a 4-byte payload length (host order: both ends run on this machine), then the payload. Commands go
// from the source to the worker on one pipe, replies come back on another. The worker's replies are
// outside data for the source: every decoder here checks lengths and counts against the payload.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::sane {

enum class Command : std::uint32_t {
    List = 1,     // reply: Devices
    Open,         // device name; reply: Options or Status
    GetOptions,   // reply: Options
    SetOption,    // option name, value; reply: Status, then Options
    Scan,         // one page: (Params, Data..., FrameDone) per frame, then ScanDone
    Cancel,       // stops the page being scanned; its ScanDone says CANCELLED
    Quit,
};

enum class Reply : std::uint32_t {
    Ready = 0x100,   // worker started; SANE version code
    Devices,
    Options,
    Status,          // status, info flags, text
    Params,
    Data,
    FrameDone,       // status of the frame (Eof when complete)
    ScanDone,        // status of the page (Good when complete)
};

// The values of the SANE standard that cross the pipe, under our own names.
enum class Status : std::uint32_t {
    Good = 0, Unsupported, Cancelled, DeviceBusy, Inval, Eof, Jammed, NoDocs, CoverOpen, IoError, NoMem,
    AccessDenied,
};
enum class FrameFormat : std::uint32_t { Gray = 0, Rgb, Red, Green, Blue };
enum class ValueType : std::uint32_t { Bool = 0, Int, Fixed, String, Button, Group };
enum class Unit : std::uint32_t { None = 0, Pixel, Bit, Mm, Dpi, Percent, Microsecond };
enum class ConstraintKind : std::uint32_t { None = 0, Range, WordList, StringList };
inline constexpr std::uint32_t CapSoftSelect = 1, CapInactive = 32;
inline constexpr std::uint32_t InfoReloadOptions = 2;

inline constexpr std::uint32_t FrameHeaderSize = 8;
inline constexpr std::uint32_t MaxPayload = 4u << 20;
inline constexpr std::uint32_t DataChunk = 256u << 10;

struct DeviceInfo {
    std::string name, vendor, model, type;
    bool operator==(const DeviceInfo&) const = default;
};

// One option of the open device. Fixed values are SANE's 16.16 fixed point.
struct OptionInfo {
    std::string name, title, description;
    ValueType type = ValueType::Int;
    Unit unit = Unit::None;
    std::uint32_t size = 0;
    std::uint32_t cap = 0;
    ConstraintKind constraint = ConstraintKind::None;
    std::int32_t min = 0, max = 0, quant = 0;
    std::vector<std::int32_t> words;
    std::vector<std::string> strings;
    std::vector<std::int32_t> values;   // Bool, Int, Fixed: the current value(s)
    std::string text;                   // String: the current value

    bool Active() const { return (cap & CapInactive) == 0; }
    bool Settable() const { return Active() && (cap & CapSoftSelect) != 0; }
    bool operator==(const OptionInfo&) const = default;
};

struct ScanParams {
    FrameFormat format = FrameFormat::Gray;
    bool lastFrame = true;
    std::int32_t bytesPerLine = 0, pixelsPerLine = 0, lines = 0, depth = 0;
    bool operator==(const ScanParams&) const = default;
};

struct StatusReply {
    Status status = Status::Good;
    std::uint32_t info = 0;
    std::string text;
};

// A value to set: numbers for Bool, Int and Fixed options, text for String options.
struct OptionValue {
    std::string name;
    ValueType type = ValueType::Int;
    std::vector<std::int32_t> numbers;
    std::string text;
};

class PayloadWriter {
public:
    PayloadWriter& U32(std::uint32_t v);
    PayloadWriter& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    PayloadWriter& Str(std::string_view s);
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Reads a payload front to back; any read past its end marks it bad and yields zeros.
class PayloadReader {
public:
    explicit PayloadReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::uint32_t U32();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::string Str();
    // A count of items of at least minItemSize bytes each that the rest of the payload can hold.
    std::uint32_t Count(std::size_t minItemSize);
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_ok && m_pos == m_bytes.size(); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

std::vector<std::uint8_t> EncodeDevices(const std::vector<DeviceInfo>& devices);
bool DecodeDevices(std::span<const std::uint8_t> payload, std::vector<DeviceInfo>& out);
std::vector<std::uint8_t> EncodeOptions(const std::vector<OptionInfo>& options);
bool DecodeOptions(std::span<const std::uint8_t> payload, std::vector<OptionInfo>& out);
std::vector<std::uint8_t> EncodeParams(const ScanParams& params);
bool DecodeParams(std::span<const std::uint8_t> payload, ScanParams& out);
std::vector<std::uint8_t> EncodeStatus(const StatusReply& status);
bool DecodeStatus(std::span<const std::uint8_t> payload, StatusReply& out);
std::vector<std::uint8_t> EncodeOptionValue(const OptionValue& value);
bool DecodeOptionValue(std::span<const std::uint8_t> payload, OptionValue& out);

// The frame header in front of a payload.
std::vector<std::uint8_t> FrameHeader(std::uint32_t kind, std::uint32_t length);

}  // namespace plat::sane
