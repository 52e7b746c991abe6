// What the listing helper writes for each source file: a record of its kind (1 byte), the file's index
// among the helper's arguments (4 bytes, little-endian) and an identity record (156 bytes).
//   Source      the identity the file answers to MSG_GET;
//   Device      one identity of its MSG_GETFIRST/MSG_GETNEXT list (a source serving several scanners);
//   DevicesEnd  its list is over (written only when devices were asked for, whether it gave any or not).
#pragma once

#include "scanner/Twain.h"
#include "scanner/TwainStrings.h"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <vector>

namespace plat::dsm {

enum class ListingKind : std::uint8_t { Source = 0, Device = 1, DevicesEnd = 2 };

struct ListingRecord {
    ListingKind Kind = ListingKind::Source;
    std::uint32_t Index = 0;
    TW_IDENTITY Identity{};
};

inline constexpr std::size_t kListingRecordSize = 1 + 4 + sizeof(TW_IDENTITY);
// Devices taken from one source; a source that goes on past this is cut short.
inline constexpr std::size_t kMostDevicesPerSource = 64;

inline void EncodeListing(const ListingRecord& r, unsigned char (&bytes)[kListingRecordSize])
{
    bytes[0] = static_cast<unsigned char>(r.Kind);
    for (int b = 0; b < 4; ++b)
        bytes[1 + b] = static_cast<unsigned char>(r.Index >> (8 * b));
    std::memcpy(bytes + 5, &r.Identity, sizeof(TW_IDENTITY));
}

// Records of a helper's output, in order. Stops at a torn record, an unknown kind, a file index out of
// range or one that does not grow from source to source, a device or end record for another file than
// the last source, or a source's devices past kMostDevicesPerSource.
inline std::vector<ListingRecord> ParseListing(const unsigned char* data, std::size_t size, std::size_t fileCount)
{
    std::vector<ListingRecord> records;
    bool haveSource = false, devicesOpen = false;
    std::uint32_t source = 0;
    std::size_t devices = 0;
    for (std::size_t at = 0; size - at >= kListingRecordSize; at += kListingRecordSize) {
        ListingRecord r;
        if (data[at] > static_cast<unsigned char>(ListingKind::DevicesEnd))
            break;
        r.Kind = static_cast<ListingKind>(data[at]);
        r.Index = std::uint32_t(data[at + 1]) | std::uint32_t(data[at + 2]) << 8 |
                  std::uint32_t(data[at + 3]) << 16 | std::uint32_t(data[at + 4]) << 24;
        if (r.Index >= fileCount)
            break;
        if (r.Kind == ListingKind::Source) {
            if (haveSource && r.Index <= source)
                break;
            haveSource = devicesOpen = true;
            source = r.Index;
            devices = 0;
        } else {
            if (!haveSource || !devicesOpen || r.Index != source)
                break;
            if (r.Kind == ListingKind::DevicesEnd)
                devicesOpen = false;
            else if (++devices > kMostDevicesPerSource)
                break;
        }
        std::memcpy(&r.Identity, data + at + 5, sizeof(TW_IDENTITY));
        twain_text::Terminate(r.Identity);
        records.push_back(r);
    }
    return records;
}

// Loads a source file and asks it for its identity. The library stays loaded: unloading a source that was
// only asked its name gains nothing and runs its teardown for no reason. entry receives its DS_Entry.
inline bool AskIdentity(const char* path, TW_IDENTITY& identity, DSENTRYPROC* entryOut = nullptr)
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
    if (entryOut)
        *entryOut = entry;
    return identity.ProductName[0] != 0;
}

// Asks a source for the identities of the devices it serves (MSG_GETFIRST, then MSG_GETNEXT until the end
// of its list) and hands each named one to found. A source that does not know these messages fails the
// first and gives none.
inline void AskDevices(DSENTRYPROC entry, const std::function<void(const TW_IDENTITY&)>& found)
{
    TW_IDENTITY origin{};
    TW_IDENTITY device{};
    std::size_t count = 0;
    for (TW_UINT16 msg = MSG_GETFIRST; count < kMostDevicesPerSource; msg = MSG_GETNEXT, ++count) {
        device = TW_IDENTITY{};
        if (entry(&origin, DG_CONTROL, DAT_IDENTITY, msg, &device) != TWRC_SUCCESS)
            return;
        twain_text::Terminate(device);
        if (device.ProductName[0] != 0)
            found(device);
    }
}

} // namespace plat::dsm
