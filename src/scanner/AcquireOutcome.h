// What one acquisition came to, for the program that asked for it: a new picture; nothing, because the user
// cancelled (nothing to say); or a failure, with a sentence in French saying why and what to check. The
// component itself only reports codes (and, for a failed open or transfer, the condition code the manager
// or the source gave, in the report's text); this turns them into something a person can act on.
#pragma once

#include "scanner/Twain.h"

#include <cstdint>
#include <string>

class TTwainy;

struct TAcquireOutcome {
    enum TKind : uint8_t { aoPicture, aoCancelled, aoFailed };
    TKind Kind = aoCancelled;
    // aoFailed: why, and what to check.
    std::string Message;
    // aoFailed: the report that decided it, and the condition code it carried (TWCC_SUCCESS when none).
    int32_t Code = 0;
    TW_UINT16 Condition = TWCC_SUCCESS;

    bool NewPicture() const { return Kind == aoPicture; }
};

// Runs scanner.Acquire() and tells what came of it. For the time of the call the component's OnMessage and
// OnChangeBitmap reach this first and then the handlers the caller had assigned, which get exactly what
// they would have got (the component's MessageLevel is raised to mlError meanwhile when it was lower).
// A picture counts when the component received one and it is not empty; a cancel by the user, or the
// source's dialog closed without a scan, is aoCancelled.
TAcquireOutcome AcquireOnce(TTwainy& scanner);

// The sentence for a failure report: the component's code and the condition code it carried.
std::string AcquireFailureText(int32_t code, TW_UINT16 condition);
