// A source that crashes when asked who it is, as a broken driver might.
#include "scanner/Twain.h"

#include <csignal>

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16,
                                                                     TW_MEMREF)
{
    std::raise(SIGSEGV);
    return TWRC_FAILURE;
}
