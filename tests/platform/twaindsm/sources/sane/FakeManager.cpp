/*
 * Drives the SANE source library straight through its DS_Entry while playing the manager's part.
 * The constructor loads the library, hands it the entry point and the memory functions, and
 * identifies the application. The static Entry then queues each notification the source sends, and
 * Next takes them off that queue under the same lock. Entry finds its manager through one global
 * pointer, so only the most recently built FakeManager receives notifications. Tests call Open,
 * then optionally Set, then Enable, and read with Next; the destructor disables and closes
 * whatever was left.
 */
#include "FakeManager.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <dlfcn.h>

namespace sanetest {

namespace {

// The manager Entry delivers to; building a second FakeManager takes it over, and destroying
// either one sets it back to null.
FakeManager* g_current = nullptr;
// Handles are plain zero-filled heap blocks and Lock returns the handle itself, so a handle the
// source returns can be read directly and released with std::free.
TW_HANDLE Allocate(TW_UINT32 size) { return std::calloc(1, size); }
void Free(TW_HANDLE h) { std::free(h); }
TW_MEMREF Lock(TW_HANDLE h) { return h; }
void Unlock(TW_HANDLE) {}

}  // namespace

FakeManager::FakeManager()
{
    // The library stays loaded for the process, as a manager keeps an open source's library.
    m_library = dlopen(VANTRIC_SANE_DS, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // A library that fails to load throws with dlerror's text, so no test runs against a missing
    // source.
    if (!m_library) throw std::runtime_error(dlerror());
    m_ds = reinterpret_cast<DSENTRYPROC>(dlsym(m_library, "DS_Entry"));
    // A backend that hangs is given up after 1.5 s rather than the minutes a real scanner may take.
    if (auto bounds = reinterpret_cast<void (*)(int)>(dlsym(m_library, "VantricSaneTestBounds"))) bounds(1500);
    g_current = this;
    app.Id = 7;
    app.ProtocolMajor = 1;
    app.ProtocolMinor = 8;
    app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(app.ProductName, "Tests");
    TW_ENTRYPOINT ep{sizeof(TW_ENTRYPOINT), &FakeManager::Entry, Allocate, Free, Lock, Unlock};
    // The entry point goes to the source before any other call, so later calls find it able to
    // notify through Entry and allocate with these functions.
    Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep);
}

FakeManager::~FakeManager()
{
    TW_USERINTERFACE ui{};
    // Disabling and then closing brings the source back down from whatever state the test left it
    // in; the return codes are ignored, since either step may already have happened.
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    Close();
    g_current = nullptr;
    dlclose(m_library);
}

TW_UINT16 FakeManager::Entry(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF)
{
    // Only control messages with DAT_NULL count as notifications; anything else, or a message
    // arriving while no manager is live, fails.
    if (dg != DG_CONTROL || dat != DAT_NULL || !g_current) return TWRC_FAILURE;
    std::lock_guard lock(g_current->m_lock);
    g_current->m_messages.push_back(msg);
    g_current->m_changed.notify_all();
    return TWRC_SUCCESS;
}

TW_UINT16 FakeManager::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data)
{
    return m_ds(&app, dg, dat, msg, data);
}

TW_UINT16 FakeManager::Open(const std::string& productName, bool twain2)
{
    // DF_APP2 is only ever added, so after one TWAIN 2 open this object stays a TWAIN 2
    // application for later Opens.
    if (twain2) app.SupportedGroups |= DF_APP2;
    source = {};
    source.Id = 9;
    // The identity was just zeroed, so copying at most size minus one bytes always leaves a
    // terminator, even for a long name.
    std::strncpy(source.ProductName, productName.c_str(), sizeof source.ProductName - 1);
    return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
}

TW_UINT16 FakeManager::Close() { return Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source); }

TW_UINT16 FakeManager::Set(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value)
{
    // The container is allocated like a handle from Allocate, since Lock treats handles as
    // pointers, and it is freed once the call returns.
    auto* one = static_cast<TW_ONEVALUE*>(std::calloc(1, sizeof(TW_ONEVALUE)));
    one->ItemType = type;
    one->Item = value;
    TW_CAPABILITY c{cap, TWON_ONEVALUE, one};
    TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
    std::free(one);
    return rc;
}

TW_UINT16 FakeManager::Enable(bool showUi)
{
    TW_USERINTERFACE ui{static_cast<TW_BOOL>(showUi), 0, nullptr};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 FakeManager::Next(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_lock);
    // The predicate form rechecks the queue after every wake-up, so MSG_NULL comes back only when
    // the full wait passes with nothing queued.
    if (!m_changed.wait_for(lock, wait, [this] { return !m_messages.empty(); })) return MSG_NULL;
    TW_UINT16 msg = m_messages.front();
    m_messages.pop_front();
    return msg;
}

TW_UINT16 FakeManager::Condition()
{
    TW_STATUS status{};
    // The return code is ignored; because the status starts zeroed, a failed call yields condition
    // code 0.
    Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

}  // namespace sanetest
