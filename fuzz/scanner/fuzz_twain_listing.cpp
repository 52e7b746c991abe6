// What the manager's listing helper writes about the sources it loaded; a helper that died half-way
// leaves a torn record.
#include "platform/twaindsm/ListingRecord_p.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t files = size ? data[0] % 8 : 0;
    const auto records = plat::dsm::ParseListing(data, size, files);
    uint32_t last = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        if (r.Index >= files || (i > 0 && r.Index <= last) || r.Identity.ProductName[33] != 0 ||
            r.Identity.Manufacturer[33] != 0 || r.Identity.ProductFamily[33] != 0 || r.Identity.Version.Info[33] != 0)
            std::abort();
        last = r.Index;
    }
    return 0;
}
