#pragma once
// The source's capabilities: what each offers, its current and default values, and the containers that
// carry them to and from the application in the manager's memory.

#include "platform/twaindsm/sources/sane/ScanSettings.h"
#include "scanner/Twain.h"

#include <optional>
#include <vector>

namespace plat::sane {

// The manager's memory functions (DAT_ENTRYPOINT), or the heap when a manager hands none.
struct TwainMemory {
    DSM_MEMALLOCATE allocate = nullptr;
    DSM_MEMFREE free = nullptr;
    DSM_MEMLOCK lock = nullptr;
    DSM_MEMUNLOCK unlock = nullptr;

    TW_HANDLE Allocate(TW_UINT32 size) const;
    void Free(TW_HANDLE h) const;
    void* Lock(TW_HANDLE h) const;
    void Unlock(TW_HANDLE h) const;
};

// The values the application can negotiate; the scan settings are shared with the source's dialog.
struct CapState {
    TW_UINT16 xferMech = TWSX_NATIVE;
    TW_UINT16 units = TWUN_INCHES;
    TW_UINT16 pixelFlavor = TWPF_CHOCOLATE;
    TW_INT16 xferCount = -1;
    bool indicators = true;
    bool autoFeed = true;
    TW_UINT16 fileFormat = TWFF_BMP;
    ScanSettings settings;
    DeviceCaps device;
};

TW_FIX32 ToFix32(double value);
double FromFix32(TW_FIX32 value);

// One exchange of DAT_CAPABILITY. `negotiable` is false once the source is enabled (state 5 and on):
// values can then be read but not changed. The condition code goes to `condition`.
TW_UINT16 HandleCapability(CapState& state, const TwainMemory& memory, TW_UINT16 msg, TW_CAPABILITY& cap,
                           bool negotiable, TW_UINT16& condition);

}  // namespace plat::sane
