// The manager's listing helper: loads each source file named on the command line and writes the identity
// it answers to its standard output, one record at a time, so the manager keeps what was listed before a
// source that crashes. With --devices first, each source is also asked for the devices it serves. Whatever
// the sources print goes to standard error.
#include "ListingRecord_p.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool Send(int fd, plat::dsm::ListingKind kind, std::uint32_t index, const TW_IDENTITY& identity)
{
    unsigned char bytes[plat::dsm::kListingRecordSize];
    plat::dsm::EncodeListing({kind, index, identity}, bytes);
    return WriteAll(fd, bytes, sizeof bytes);
}

} // namespace

int main(int argc, char** argv)
{
    const int out = dup(1);
    if (out < 0 || dup2(2, 1) < 0)
        return 2;
    int first = 1;
    const bool devices = argc > 1 && std::strcmp(argv[1], "--devices") == 0;
    if (devices)
        ++first;
    for (int i = first; i < argc; ++i) {
        using plat::dsm::ListingKind;
        TW_IDENTITY identity{};
        DSENTRYPROC entry = nullptr;
        if (!plat::dsm::AskIdentity(argv[i], identity, &entry))
            continue;
        const auto index = static_cast<std::uint32_t>(i - first);
        if (!Send(out, ListingKind::Source, index, identity))
            return 3;
        if (!devices)
            continue;
        bool written = true;
        plat::dsm::AskDevices(entry, [&](const TW_IDENTITY& device) {
            written = written && Send(out, ListingKind::Device, index, device);
        });
        if (!written || !Send(out, ListingKind::DevicesEnd, index, TW_IDENTITY{}))
            return 3;
    }
    // Skip the sources' teardown: their names are all that was wanted.
    _exit(0);
}
