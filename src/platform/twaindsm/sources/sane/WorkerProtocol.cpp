/*
 * Encodes and decodes the payloads that travel between the source and its worker. Every number
 * goes out as a 4-byte word in host order, a string as a length word followed by its bytes, and a
 * list as a count word followed by its items. Each encoder chains PayloadWriter calls, and its
 * decoder reads the same fields in the same order through one PayloadReader. A failed read sticks,
 * so a decoder can read a whole structure and then check once. A decoder writes to out only when
 * the reader ends exactly at the payload's end, so a short or padded payload leaves the caller's
 * value untouched.
 */
#include "platform/twaindsm/sources/sane/WorkerProtocol.h"

#include <cstring>

namespace plat::sane {

// The word is copied byte for byte in host order, with no swapping, because both ends run on the
// same machine.
PayloadWriter& PayloadWriter::U32(std::uint32_t v)
{
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    m_bytes.insert(m_bytes.end(), b, b + 4);
    return *this;
}

// The length word goes first, so the reader knows how many bytes to take without needing a
// terminator.
PayloadWriter& PayloadWriter::Str(std::string_view s)
{
    U32(static_cast<std::uint32_t>(s.size()));
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    return *this;
}

std::uint32_t PayloadReader::U32()
{
    // Compares against the bytes left, which cannot underflow because m_pos only ever advances
    // inside the span. Once the reader is bad it stays bad, and every later read returns 0.
    if (!m_ok || m_bytes.size() - m_pos < 4) {
        m_ok = false;
        return 0;
    }
    std::uint32_t v;
    std::memcpy(&v, m_bytes.data() + m_pos, 4);
    m_pos += 4;
    return v;
}

std::string PayloadReader::Str()
{
    std::uint32_t n = U32();
    // A claimed length larger than what is left fails before any string is built, so a length of
    // 0xFFFFFFFF allocates nothing. If U32 already failed, n is 0 and m_ok is false.
    if (!m_ok || m_bytes.size() - m_pos < n) {
        m_ok = false;
        return {};
    }
    std::string s(reinterpret_cast<const char*>(m_bytes.data() + m_pos), n);
    m_pos += n;
    return s;
}

// Bounds an outside count by the bytes that remain. With 100 bytes left and items of at least 16
// bytes, up to 6 items pass, while a count of 7 marks the reader bad and returns 0. No vector is
// ever sized straight from the payload, and minItemSize must be nonzero.
std::uint32_t PayloadReader::Count(std::size_t minItemSize)
{
    std::uint32_t n = U32();
    if (m_ok && n > (m_bytes.size() - m_pos) / minItemSize) {
        m_ok = false;
        return 0;
    }
    return n;
}

namespace {

// A word list is a count followed by that many 4-byte words, which is the layout ReadWords
// expects.
void WriteWords(PayloadWriter& w, const std::vector<std::int32_t>& words)
{
    w.U32(static_cast<std::uint32_t>(words.size()));
    for (std::int32_t v : words) w.I32(v);
}

std::vector<std::int32_t> ReadWords(PayloadReader& r)
{
    // Each word takes exactly 4 bytes. A bad count yields an empty vector rather than a large one.
    std::vector<std::int32_t> words(r.Count(4));
    for (auto& v : words) v = r.I32();
    return words;
}

// Stores the raw value even when it is out of range and reports whether it lies in 0..last; this
// works because each enum here starts at 0 and has no gaps. After an earlier failure v is 0 and
// the result is true, so callers still rely on Ok or AtEnd.
template <typename E>
bool ReadEnum(PayloadReader& r, E& out, std::uint32_t last)
{
    std::uint32_t v = r.U32();
    out = static_cast<E>(v);
    return v <= last;
}

}  // namespace

std::vector<std::uint8_t> EncodeDevices(const std::vector<DeviceInfo>& devices)
{
    PayloadWriter w;
    w.U32(static_cast<std::uint32_t>(devices.size()));
    for (const auto& d : devices) w.Str(d.name).Str(d.vendor).Str(d.model).Str(d.type);
    return w.Bytes();
}

bool DecodeDevices(std::span<const std::uint8_t> payload, std::vector<DeviceInfo>& out)
{
    PayloadReader r(payload);
    // Each device holds four strings, and each string is at least its 4-byte length word, hence
    // 16.
    std::vector<DeviceInfo> devices(r.Count(16));
    for (auto& d : devices) {
        d.name = r.Str();
        d.vendor = r.Str();
        d.model = r.Str();
        d.type = r.Str();
    }
    // AtEnd is false after any failed read or when bytes are left over.
    if (!r.AtEnd()) return false;
    out = std::move(devices);
    return true;
}

// The field order here must match DecodeOptions field for field. Only the fields of the chosen
// constraint are written.
std::vector<std::uint8_t> EncodeOptions(const std::vector<OptionInfo>& options)
{
    PayloadWriter w;
    w.U32(static_cast<std::uint32_t>(options.size()));
    for (const auto& o : options) {
        w.Str(o.name).Str(o.title).Str(o.description);
        w.U32(static_cast<std::uint32_t>(o.type)).U32(static_cast<std::uint32_t>(o.unit)).U32(o.size).U32(o.cap);
        w.U32(static_cast<std::uint32_t>(o.constraint));
        switch (o.constraint) {
        case ConstraintKind::Range: w.I32(o.min).I32(o.max).I32(o.quant); break;
        case ConstraintKind::WordList: WriteWords(w, o.words); break;
        case ConstraintKind::StringList:
            w.U32(static_cast<std::uint32_t>(o.strings.size()));
            for (const auto& s : o.strings) w.Str(s);
            break;
        case ConstraintKind::None: break;
        }
        WriteWords(w, o.values);
        w.Str(o.text);
    }
    return w.Bytes();
}

bool DecodeOptions(std::span<const std::uint8_t> payload, std::vector<OptionInfo>& out)
{
    PayloadReader r(payload);
    std::vector<OptionInfo> options(r.Count(48));
    for (auto& o : options) {
        o.name = r.Str();
        o.title = r.Str();
        o.description = r.Str();
        bool known = ReadEnum(r, o.type, static_cast<std::uint32_t>(ValueType::Group));
        known = ReadEnum(r, o.unit, static_cast<std::uint32_t>(Unit::Microsecond)) && known;
        o.size = r.U32();
        o.cap = r.U32();
        known = ReadEnum(r, o.constraint, static_cast<std::uint32_t>(ConstraintKind::StringList)) && known;
        // Returns before the switch, so an unknown constraint never selects a branch or reads
        // fields for it.
        if (!known) return false;
        switch (o.constraint) {
        case ConstraintKind::Range:
            o.min = r.I32();
            o.max = r.I32();
            o.quant = r.I32();
            break;
        case ConstraintKind::WordList: o.words = ReadWords(r); break;
        case ConstraintKind::StringList:
            // Each string needs at least its 4-byte length word.
            o.strings.resize(r.Count(4));
            for (auto& s : o.strings) s = r.Str();
            break;
        case ConstraintKind::None: break;
        }
        o.values = ReadWords(r);
        o.text = r.Str();
        // Checked after each option so a bad reader ends the loop, rather than the rest of the
        // presized vector being filled with zeros.
        if (!r.Ok()) return false;
    }
    if (!r.AtEnd()) return false;
    out = std::move(options);
    return true;
}

std::vector<std::uint8_t> EncodeParams(const ScanParams& p)
{
    PayloadWriter w;
    w.U32(static_cast<std::uint32_t>(p.format)).U32(p.lastFrame ? 1 : 0);
    w.I32(p.bytesPerLine).I32(p.pixelsPerLine).I32(p.lines).I32(p.depth);
    return w.Bytes();
}

bool DecodeParams(std::span<const std::uint8_t> payload, ScanParams& out)
{
    PayloadReader r(payload);
    ScanParams p;
    // The format is checked by the image assembler, which reports it as a bad frame.
    p.format = static_cast<FrameFormat>(r.U32());
    // Any nonzero word counts as the last frame.
    p.lastFrame = r.U32() != 0;
    p.bytesPerLine = r.I32();
    p.pixelsPerLine = r.I32();
    p.lines = r.I32();
    p.depth = r.I32();
    if (!r.AtEnd()) return false;
    out = p;
    return true;
}

std::vector<std::uint8_t> EncodeStatus(const StatusReply& s)
{
    PayloadWriter w;
    w.U32(static_cast<std::uint32_t>(s.status)).U32(s.info).Str(s.text);
    return w.Bytes();
}

bool DecodeStatus(std::span<const std::uint8_t> payload, StatusReply& out)
{
    PayloadReader r(payload);
    StatusReply s;
    // s.status holds the raw cast until the payload has been checked in full. It is only then
    // replaced.
    bool known = ReadEnum(r, s.status, static_cast<std::uint32_t>(Status::AccessDenied));
    s.info = r.U32();
    s.text = r.Str();
    if (!r.AtEnd()) return false;
    // A status the standard does not know is still a failure, never a success.
    if (!known) s.status = Status::IoError;
    out = std::move(s);
    return true;
}

std::vector<std::uint8_t> EncodeOptionValue(const OptionValue& v)
{
    PayloadWriter w;
    w.Str(v.name).U32(static_cast<std::uint32_t>(v.type));
    WriteWords(w, v.numbers);
    w.Str(v.text);
    return w.Bytes();
}

bool DecodeOptionValue(std::span<const std::uint8_t> payload, OptionValue& out)
{
    PayloadReader r(payload);
    OptionValue v;
    v.name = r.Str();
    // An unknown type is rejected at once, before the rest of the payload is read.
    if (!ReadEnum(r, v.type, static_cast<std::uint32_t>(ValueType::Group))) return false;
    v.numbers = ReadWords(r);
    v.text = r.Str();
    if (!r.AtEnd()) return false;
    out = std::move(v);
    return true;
}

// Produces 8 bytes, the kind and then the length, which is FrameHeaderSize.
std::vector<std::uint8_t> FrameHeader(std::uint32_t kind, std::uint32_t length)
{
    PayloadWriter w;
    w.U32(kind).U32(length);
    return w.Bytes();
}

}  // namespace plat::sane
