// The SANE worker: the only process that loads libsane and its backends. The source starts it with the
// command pipe on descriptor 3 and the reply pipe on descriptor 4, so nothing a backend prints can mix
// with the replies. A backend that hangs or crashes takes only this process with it; the source kills
// it after a bounded time.

#include "platform/twaindsm/sources/sane/WorkerProtocol.h"

#include <sane/sane.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/uio.h>
#include <unistd.h>

using namespace plat::sane;

static_assert(SANE_STATUS_ACCESS_DENIED == static_cast<int>(Status::AccessDenied));
static_assert(SANE_FRAME_BLUE == static_cast<int>(FrameFormat::Blue));
static_assert(SANE_TYPE_GROUP == static_cast<int>(ValueType::Group));
static_assert(SANE_UNIT_MICROSECOND == static_cast<int>(Unit::Microsecond));
static_assert(SANE_CONSTRAINT_STRING_LIST == static_cast<int>(ConstraintKind::StringList));
static_assert(SANE_CAP_SOFT_SELECT == CapSoftSelect && SANE_CAP_INACTIVE == CapInactive);
static_assert(SANE_INFO_RELOAD_OPTIONS == InfoReloadOptions);

namespace {

constexpr int CommandFd = 3, ReplyFd = 4;
SANE_Handle g_device = nullptr;

[[noreturn]] void Leave(int code)
{
    // sane_exit unloads the backends, and dlclose can hang there; closing the device is what releases
    // it, and the process's end frees the rest.
    if (g_device) sane_close(g_device);
    _exit(code);
}

bool ReadAll(int fd, void* buffer, std::size_t n)
{
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (n > 0) {
        ssize_t got = read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

void Send(Reply kind, const void* payload, std::size_t n)
{
    auto header = FrameHeader(static_cast<std::uint32_t>(kind), static_cast<std::uint32_t>(n));
    iovec parts[2] = {{header.data(), header.size()}, {const_cast<void*>(payload), n}};
    std::size_t left = header.size() + n;
    int first = 0;
    while (left > 0) {
        ssize_t put = writev(ReplyFd, parts + first, 2 - first);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) Leave(1);   // the source is gone
        left -= static_cast<std::size_t>(put);
        auto done = static_cast<std::size_t>(put);
        while (first < 2 && done >= parts[first].iov_len) done -= parts[first++].iov_len;
        if (first < 2) {
            parts[first].iov_base = static_cast<std::uint8_t*>(parts[first].iov_base) + done;
            parts[first].iov_len -= done;
        }
    }
}

void Send(Reply kind, const std::vector<std::uint8_t>& payload) { Send(kind, payload.data(), payload.size()); }

void SendStatus(Reply kind, SANE_Status status, SANE_Int info = 0)
{
    Send(kind, EncodeStatus({static_cast<Status>(status), static_cast<std::uint32_t>(info), sane_strstatus(status)}));
}

bool ReadCommand(Command& kind, std::vector<std::uint8_t>& payload)
{
    std::uint32_t header[2];
    if (!ReadAll(CommandFd, header, sizeof header) || header[1] > MaxPayload) return false;
    kind = static_cast<Command>(header[0]);
    payload.resize(header[1]);
    return ReadAll(CommandFd, payload.data(), payload.size());
}

std::string Text(const char* s) { return s ? s : ""; }

std::vector<OptionInfo> Options()
{
    std::vector<OptionInfo> out;
    if (!g_device) return out;
    SANE_Int count = 0;
    if (sane_control_option(g_device, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return out;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(g_device, i);
        if (!d) continue;
        OptionInfo o;
        o.name = Text(d->name);
        o.title = Text(d->title);
        o.description = Text(d->desc);
        o.type = static_cast<ValueType>(d->type);
        o.unit = static_cast<Unit>(d->unit);
        o.size = static_cast<std::uint32_t>(d->size);
        o.cap = static_cast<std::uint32_t>(d->cap);
        o.constraint = static_cast<ConstraintKind>(d->constraint_type);
        if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
            o.min = d->constraint.range->min;
            o.max = d->constraint.range->max;
            o.quant = d->constraint.range->quant;
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
            o.words.assign(d->constraint.word_list + 1, d->constraint.word_list + 1 + d->constraint.word_list[0]);
        } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
            for (auto s = d->constraint.string_list; *s; ++s) o.strings.emplace_back(*s);
        } else {
            o.constraint = ConstraintKind::None;
        }
        bool readable = SANE_OPTION_IS_ACTIVE(d->cap) && (d->cap & SANE_CAP_SOFT_DETECT) && d->size > 0 &&
                        d->size <= 16384;
        if (readable && d->type != SANE_TYPE_GROUP && d->type != SANE_TYPE_BUTTON) {
            std::vector<std::uint8_t> value(static_cast<std::size_t>(d->size) + 1, 0);
            if (sane_control_option(g_device, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD) {
                if (d->type == SANE_TYPE_STRING) {
                    o.text = Text(reinterpret_cast<const char*>(value.data()));
                } else {
                    o.values.resize(static_cast<std::size_t>(d->size) / sizeof(SANE_Word));
                    std::memcpy(o.values.data(), value.data(), o.values.size() * sizeof(SANE_Word));
                }
            }
        }
        out.push_back(std::move(o));
    }
    return out;
}

void SetOption(const std::vector<std::uint8_t>& payload)
{
    OptionValue v;
    if (!g_device || !DecodeOptionValue(payload, v)) {
        SendStatus(Reply::Status, SANE_STATUS_INVAL);
        return;
    }
    SANE_Int count = 0;
    sane_control_option(g_device, 0, SANE_ACTION_GET_VALUE, &count, nullptr);
    SANE_Status status = SANE_STATUS_UNSUPPORTED;
    SANE_Int info = 0;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(g_device, i);
        if (!d || !d->name || v.name != d->name) continue;
        if (d->size <= 0 || d->size > 16384) break;
        std::vector<std::uint8_t> value(static_cast<std::size_t>(d->size) + 1, 0);
        if (d->type == SANE_TYPE_STRING) {
            std::memcpy(value.data(), v.text.data(), std::min(v.text.size(), value.size() - 2));
        } else if (d->type == SANE_TYPE_BUTTON) {
            // no value
        } else {
            sane_control_option(g_device, i, SANE_ACTION_GET_VALUE, value.data(), nullptr);
            std::size_t words = std::min(v.numbers.size(), static_cast<std::size_t>(d->size) / sizeof(SANE_Word));
            std::memcpy(value.data(), v.numbers.data(), words * sizeof(SANE_Word));
        }
        status = sane_control_option(g_device, i, SANE_ACTION_SET_VALUE,
                                     d->type == SANE_TYPE_BUTTON ? nullptr : value.data(), &info);
        break;
    }
    SendStatus(Reply::Status, status, info);
    Send(Reply::Options, EncodeOptions(Options()));
}

// Between reads, takes a cancel (or a quit) that came in on the command pipe.
void CheckCommands()
{
    pollfd p{CommandFd, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
        Command kind;
        std::vector<std::uint8_t> payload;
        if (!ReadCommand(kind, payload) || kind == Command::Quit) Leave(0);
        if (kind == Command::Cancel) sane_cancel(g_device);
    }
}

void Scan()
{
    if (!g_device) {
        SendStatus(Reply::ScanDone, SANE_STATUS_INVAL);
        return;
    }
    std::vector<std::uint8_t> buffer(DataChunk);
    for (;;) {
        CheckCommands();
        SANE_Status status = sane_start(g_device);
        if (status != SANE_STATUS_GOOD) {
            SendStatus(Reply::ScanDone, status);
            return;
        }
        SANE_Parameters p;
        status = sane_get_parameters(g_device, &p);
        if (status != SANE_STATUS_GOOD) {
            SendStatus(Reply::ScanDone, status);
            sane_cancel(g_device);
            return;
        }
        Send(Reply::Params, EncodeParams({static_cast<FrameFormat>(p.format), p.last_frame != SANE_FALSE,
                                          p.bytes_per_line, p.pixels_per_line, p.lines, p.depth}));
        std::size_t fill = 0;
        for (;;) {
            CheckCommands();
            SANE_Int got = 0;
            status = sane_read(g_device, buffer.data() + fill, static_cast<SANE_Int>(buffer.size() - fill), &got);
            if (status != SANE_STATUS_GOOD) break;
            // A backend that claims more than it was given a place for has already written past it.
            if (got < 0 || static_cast<std::size_t>(got) > buffer.size() - fill) Leave(2);
            fill += static_cast<std::size_t>(got);
            // Small reads are gathered so that the pipe carries large pieces.
            if (fill >= buffer.size() / 2) {
                Send(Reply::Data, buffer.data(), fill);
                fill = 0;
            }
        }
        if (fill > 0) Send(Reply::Data, buffer.data(), fill);
        if (status != SANE_STATUS_EOF) {
            // Told before the backend tidies up: some hang in their cancel after an error (SANE's test
            // backend now and then), and the status is what the user needs to know.
            SendStatus(Reply::ScanDone, status);
            sane_cancel(g_device);
            return;
        }
        SendStatus(Reply::FrameDone, SANE_STATUS_EOF);
        if (p.last_frame) break;
    }
    SendStatus(Reply::ScanDone, SANE_STATUS_GOOD);
}

}  // namespace

int main()
{
    // The source kills us if it goes, and a pipe it closed ends us rather than killing us by signal.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    signal(SIGPIPE, SIG_IGN);
    // Ctrl+C and a hang-up reach the terminal's whole process group. The program that started us decides:
    // it cancels the scan through the pipe, so a real scanner stops properly, or its end takes us with it.
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    SANE_Int version = 0;
    SANE_Status status = sane_init(&version, nullptr);
    if (status != SANE_STATUS_GOOD) {
        SendStatus(Reply::Status, status);
        return 1;
    }
    PayloadWriter ready;
    ready.U32(static_cast<std::uint32_t>(version));
    Send(Reply::Ready, ready.Bytes());

    Command kind;
    std::vector<std::uint8_t> payload;
    while (ReadCommand(kind, payload)) {
        switch (kind) {
        case Command::List: {
            const SANE_Device** list = nullptr;
            std::vector<DeviceInfo> devices;
            if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list)
                for (auto d = list; *d; ++d)
                    devices.push_back({Text((*d)->name), Text((*d)->vendor), Text((*d)->model), Text((*d)->type)});
            Send(Reply::Devices, EncodeDevices(devices));
            break;
        }
        case Command::Open: {
            std::string name(payload.begin(), payload.end());
            if (g_device) sane_close(g_device);
            g_device = nullptr;
            status = sane_open(name.c_str(), &g_device);
            if (status != SANE_STATUS_GOOD) {
                g_device = nullptr;
                SendStatus(Reply::Status, status);
            } else {
                Send(Reply::Options, EncodeOptions(Options()));
            }
            break;
        }
        case Command::GetOptions: Send(Reply::Options, EncodeOptions(Options())); break;
        case Command::SetOption: SetOption(payload); break;
        case Command::Scan: Scan(); break;
        case Command::Cancel:
            if (g_device) sane_cancel(g_device);
            break;
        case Command::Quit: Leave(0);
        }
    }
    Leave(0);
}
