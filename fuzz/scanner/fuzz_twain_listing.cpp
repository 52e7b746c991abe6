// What the manager's listing helper writes about the sources it loaded and the devices they serve; a
// helper that died half-way leaves a torn record. The first byte gives the number of files listed.
#include "platform/twaindsm/ListingRecord_p.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    using plat::dsm::ListingKind;
    const size_t files = data[0] % 8;
    const auto records = plat::dsm::ParseListing(data + 1, size - 1, files);
    uint32_t source = 0;
    size_t devices = 0;
    bool open = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        if (r.Index >= files || r.Identity.ProductName[33] != 0 || r.Identity.Manufacturer[33] != 0 ||
            r.Identity.ProductFamily[33] != 0 || r.Identity.Version.Info[33] != 0)
            std::abort();
        if (r.Kind == ListingKind::Source) {
            if (i > 0 && r.Index <= source)
                std::abort();
            source = r.Index;
            devices = 0;
            open = true;
        } else if (!open || r.Index != source || (r.Kind == ListingKind::Device &&
                                                  ++devices > plat::dsm::kMostDevicesPerSource)) {
            std::abort();
        } else if (r.Kind == ListingKind::DevicesEnd) {
            open = false;
        }
    }
    return 0;
}
