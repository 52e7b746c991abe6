#pragma once
// Loads the SANE source library as a manager does and stands in for the manager: its entry point (which
// keeps the source's notifications) and its memory functions.

#include "scanner/Twain.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace sanetest {

class FakeManager {
public:
    FakeManager();
    ~FakeManager();

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
    // Opens the source named so, as a 1.x application (or a TWAIN 2 one).
    TW_UINT16 Open(const std::string& productName, bool twain2 = false);
    TW_UINT16 Close();
    TW_UINT16 Set(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value);
    TW_UINT16 Enable(bool showUi);
    // The next notification the source sent, or MSG_NULL after the wait.
    TW_UINT16 Next(std::chrono::milliseconds wait = std::chrono::seconds(10));
    TW_UINT16 Condition();

    TW_IDENTITY app{};
    TW_IDENTITY source{};

private:
    static TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                           TW_MEMREF data);
    void* m_library = nullptr;
    DSENTRYPROC m_ds = nullptr;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<TW_UINT16> m_messages;
};

}  // namespace sanetest
