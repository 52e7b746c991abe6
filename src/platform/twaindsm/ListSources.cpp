// The manager's listing helper: loads each source file named on the command line and writes the identity
// it answers to its standard output, one record at a time, so the manager keeps what was listed before a
// source that crashes. Whatever the sources print goes to standard error.
#include "ListingRecord_p.h"

#include <cerrno>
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

} // namespace

int main(int argc, char** argv)
{
    const int out = dup(1);
    if (out < 0 || dup2(2, 1) < 0)
        return 2;
    for (int i = 1; i < argc; ++i) {
        plat::dsm::ListingRecord record;
        if (!plat::dsm::AskIdentity(argv[i], record.Identity))
            continue;
        unsigned char bytes[plat::dsm::kListingRecordSize];
        const auto index = static_cast<std::uint32_t>(i - 1);
        for (int b = 0; b < 4; ++b)
            bytes[b] = static_cast<unsigned char>(index >> (8 * b));
        std::memcpy(bytes + 4, &record.Identity, sizeof(TW_IDENTITY));
        if (!WriteAll(out, bytes, sizeof bytes))
            return 3;
    }
    // Skip the sources' teardown: their names are all that was wanted.
    _exit(0);
}
