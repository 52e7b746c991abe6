// What the listing helper writes for each source that answered: the file's index among the helper's
// arguments (4 bytes, little-endian) and the identity record the source filled (156 bytes).
#pragma once

#include "scanner/Twain.h"
#include "scanner/TwainStrings.h"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace plat::dsm {

struct ListingRecord {
    std::uint32_t Index = 0;
    TW_IDENTITY Identity{};
};

inline constexpr std::size_t kListingRecordSize = 4 + sizeof(TW_IDENTITY);

// Records of a helper's output, in order; stops at a torn record, an index out of range or an index that
// does not grow (the helper reports each file once, in order).
inline std::vector<ListingRecord> ParseListing(const unsigned char* data, std::size_t size, std::size_t fileCount)
{
    std::vector<ListingRecord> records;
    for (std::size_t at = 0; size - at >= kListingRecordSize; at += kListingRecordSize) {
        ListingRecord r;
        r.Index = std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
                  std::uint32_t(data[at + 3]) << 24;
        if (r.Index >= fileCount || (!records.empty() && r.Index <= records.back().Index))
            break;
        std::memcpy(&r.Identity, data + at + 4, sizeof(TW_IDENTITY));
        twain_text::Terminate(r.Identity);
        records.push_back(r);
    }
    return records;
}

// Loads a source file and asks it for its identity. The library stays loaded: unloading a source that was
// only asked its name gains nothing and runs its teardown for no reason.
inline bool AskIdentity(const char* path, TW_IDENTITY& identity)
{
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return false;
    auto entry = reinterpret_cast<DSENTRYPROC>(dlsym(module, "DS_Entry"));
    if (!entry)
        return false;
    TW_IDENTITY origin{};
    identity = TW_IDENTITY{};
    if (entry(&origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity) != TWRC_SUCCESS)
        return false;
    twain_text::Terminate(identity);
    return identity.ProductName[0] != 0;
}

} // namespace plat::dsm
