// The one symbol the manager library exports. Nothing may unwind into an application or a source written
// in C: an error ends the exchange as a failure.
#include "SourceManager.h"

#include <new>

extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest,
                                                                      TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                                                      TW_MEMREF data)
{
    try {
        return plat::dsm::SourceManager::Instance().Entry(origin, dest, dg, dat, msg, data);
    } catch (...) {
        return TWRC_FAILURE;
    }
}
