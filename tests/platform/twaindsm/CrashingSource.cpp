// A source that crashes when asked who it is, as a broken driver might; built a second time as one that
// answers its name and crashes when asked for its devices.
#include "scanner/Twain.h"
#include "scanner/TwainStrings.h"

#include <csignal>

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY*, TW_UINT32, TW_UINT16 dat,
                                                                     TW_UINT16 msg, TW_MEMREF data)
{
#ifdef VANTRIC_CRASH_ON_DEVICES
    if (dat == DAT_IDENTITY && msg == MSG_GET) {
        twain_text::Write(static_cast<TW_IDENTITY*>(data)->ProductName, "Crashes on its devices");
        return TWRC_SUCCESS;
    }
#else
    (void)dat, (void)msg, (void)data;
#endif
    std::raise(SIGSEGV);
    return TWRC_FAILURE;
}
