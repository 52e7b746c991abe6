// The scripted data source: a standard TWAIN source plug-in (DS_Entry) whose answers a test sets, and which
// logs every exchange it receives. A test loads the same file the manager loads (dlopen of one path gives
// one instance) and reaches the script through VantricScriptedSource().
#pragma once

#include "scanner/Twain.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace scripted {

// One image the source hands over, in whichever mechanism the application set.
struct Transfer {
    TW_UINT16 Result = TWRC_XFERDONE;    // answer to the transfer (memory: to its first strip unless XFERDONE)
    std::vector<std::uint8_t> Native;     // native: the block handed over (a packed DIB or a TIFF)
    bool NullHandle = false;              // native: answer XFERDONE with no block
    TW_IMAGEINFO Info{};                  // memory: the image description
    std::vector<std::uint8_t> Rows;       // memory: pixel rows, top row first, RowBytes each
    TW_UINT32 RowBytes = 0;
    std::optional<TW_UINT32> BytesWritten; // memory: report this instead of what was written
    std::vector<std::uint8_t> File;       // file: the bytes written into the transfer file
    TW_UINT16 PendingAfter = 0;           // Count answered to the MSG_ENDXFER of this image
};

enum class When {
    Never,        // no notification
    DuringEnable, // from inside MSG_ENABLEDS
    AfterEvents,  // from inside the AfterEvents-th MSG_PROCESSEVENT after enabling
    FromThread,   // from a thread of the source, DelayMs after enabling
};

struct Script {
    std::string ProductName = "Vantric Scripted";
    TW_UINT16 Announce = MSG_XFERREADY; // the notification sent once enabled
    When Timing = When::AfterEvents;
    int AfterEvents = 2;
    bool Repeat = false;                // AfterEvents: announce again every AfterEvents events
    int DelayMs = 0;
    std::vector<Transfer> Transfers;
    std::map<std::string, TW_UINT16> Forced; // answer forced for an exchange, by its log name ("ENABLEDS")
    std::map<std::string, int> ForcedTimes;  // how many times a forced answer is given (absent: always)
    TW_UINT16 Units = TWUN_INCHES;
    TW_UINT16 PixelFlavor = TWPF_CHOCOLATE;
    TW_UINT32 Preferred = 64;                 // preferred strip size of memory transfers
    std::map<TW_UINT16, TW_UINT32> Caps;      // current value of other one-value capabilities
    std::set<TW_UINT16> CapsIgnoringSet;      // MSG_SET answers success but the value stays
    TW_UINT16 Condition = TWCC_SUCCESS;       // the condition code DAT_STATUS answers
};

class Control {
public:
    virtual void SetScript(const Script& script) = 0; // also clears the log
    // Exchanges received, in order: the exchange's name, a space and its detail where it has one
    // ("ENABLEDS 1" for ShowUI 1, "SET ICAP_XFERMECH 2").
    virtual std::vector<std::string> Log() const = 0;
    virtual std::string TransferFileName() const = 0; // as the last MSG_SET DAT_SETUPFILEXFER gave it
    virtual bool NotifierRunning() const = 0;
    // Changes the notification sent from now on.
    virtual void SetAnnounce(TW_UINT16 msg) = 0;

protected:
    ~Control() = default;
};

} // namespace scripted

extern "C" scripted::Control* VantricScriptedSource();
