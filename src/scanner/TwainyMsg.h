// The scanner component's enumerations and its report event.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Hook.h"

enum TMessageType { mtError = 0, mtInfo = 1 };
enum TMessageLevel { mlNone = 0, mlError = 1, mlInfo = 2, mlFull = 3 };
enum TTransferMode { tmNative = 0, tmFile = 1, tmMemory = 2 };

// (Sender, type, code, text): every step of the component reports a negative code; the text is empty
// except where a report carries a value (a return code, a pending count, a capability name).
using TTwainMsgEvent = plat::Hook<plat::Object*, TMessageType, int32_t, const std::string&>;
