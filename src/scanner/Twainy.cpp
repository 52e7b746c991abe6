/*
 * Runs a TWAIN acquisition through a source manager library. StartAcquisition opens the manager,
 * then the source, sets the transfer mechanism, feeder and indicators, and enables the source.
 * RunMessageLoop then passes each queued message through ProcessMessage; a MSG_XFERREADY starts a
 * native, file or memory transfer, and each received picture replaces m_scannedBmp and fires
 * OnChangeBitmap. m_managerOpen, m_sourceOpen and m_sourceEnabled gate every step, so closing has
 * to go in the reverse order. Notifications that arrive through the manager's callback are queued
 * per instance in TwainyCallbacks under one shared mutex. Results go to OnMessage as negative
 * codes, filtered by MessageLevel.
 */
#include "Twainy.h"

#include "scanner/TwainMemoryImage.h"
#include "scanner/TwainNativeImage.h"
#include "scanner/TwainStrings.h"

#include "platform/core/Rounding.h"
#include "platform/core/Stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

// How long the acquisition loop sleeps before asking the source again. With a callback registered the
// source's notifications wake the loop at once and the pause only covers sources that answer events
// themselves; without one, notifications wait in the manager for the next MSG_PROCESSEVENT.
constexpr int kWaitWithCallbackMs = 50;
// Without a callback, the loop comes back this often so that MSG_PROCESSEVENT can collect the
// notifications held in the manager.
constexpr int kWaitPollingMs = 5;

// Transfers in a row that bring no image while the source still announces more, before it is given up.
constexpr int kMostEmptyTransfers = 3;

// Largest strip buffer offered to a source in a memory transfer.
constexpr TW_UINT32 kMostStripBytes = 64u * 1024 * 1024;

std::string Decimal(long long value)
{
    return std::to_string(value);
}

// Reads a one-value container a source returned. False when it is none or too short to be one.
bool ReadOneValue(const TW_CAPABILITY& cap, TW_UINT32& item)
{
    // Checking the heap size of the container first stops a TW_ONEVALUE from being read out of a
    // smaller block.
    if (cap.ConType != TWON_ONEVALUE || plat::movable::Size(cap.hContainer) < sizeof(TW_ONEVALUE))
        return false;
    const auto* one = static_cast<const TW_ONEVALUE*>(plat::movable::Lock(cap.hContainer));
    if (!one)
        return false;
    item = one->Item;
    // The container is only unlocked here; callers free hContainer themselves, whether or not the
    // read succeeded.
    plat::movable::Unlock(cap.hContainer);
    return true;
}

} // namespace

// Notifications that a source sends through the manager's callback, from any thread, reach the component
// whose application identity they are addressed to.
struct TwainyCallbacks {
    // These function-local statics are created on first use and shared by all instances and by
    // callbacks from any thread.
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<TTwainy*>& Registered()
    {
        static std::vector<TTwainy*> list;
        return list;
    }
    static TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                           TW_MEMREF)
    {
        // Only DG_CONTROL/DAT_NULL notifications are accepted; anything else is answered with
        // TWRC_FAILURE.
        if (dg != DG_CONTROL || dat != DAT_NULL)
            return TWRC_FAILURE;
        std::lock_guard lock(Mutex());
        for (TTwainy* twainy : Registered()) {
            // A notification with a destination is matched on the application identity's Id; one
            // without a destination is matched on the sending source's Id. The first registered
            // instance that matches takes it.
            const bool forUs = dest ? dest->Id == twainy->m_appIdentity.Id
                                    : origin && origin->Id == twainy->m_sourceIdentity.Id;
            if (forUs) {
                // The message is queued under the mutex, and Wake makes RunMessageLoop's Wait
                // return so that ProcessMessage collects it promptly.
                twainy->m_notifications.push_back(msg);
                twainy->m_queue->Wake();
                return TWRC_SUCCESS;
            }
        }
        return TWRC_FAILURE;
    }
};

TTwainy::TTwainy(plat::WindowForm* ownerForm, Platform platform)
    : m_library(platform.Library ? std::move(platform.Library) : std::make_unique<plat::DsmLibrary>()),
      m_queue(platform.Queue ? std::move(platform.Queue) : std::make_unique<plat::ThreadMessageQueue>()),
      m_cursor(platform.Cursor ? std::move(platform.Cursor) : std::make_shared<plat::ScreenCursor>()),
      m_ownerForm(ownerForm)
{
    // Sets m_parentWindow from the owner form before it is used as the identity Id below; without
    // an owner form it is 0.
    SetForm(nullptr);

    // Entry compares notification destinations with this Id.
    m_appIdentity.Id = static_cast<TW_UINT32>(m_parentWindow);
    m_appIdentity.Version.MajorNum = 1;
    m_appIdentity.Version.MinorNum = 5;
    m_appIdentity.Version.Language = TWLG_GER;
    m_appIdentity.Version.Country = TWCY_GERMANY;
    twain_text::Write(m_appIdentity.Version.Info, "Vantric TWAIN client");
    m_appIdentity.ProtocolMajor = 1;
    m_appIdentity.ProtocolMinor = 8;
    m_appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    twain_text::Write(m_appIdentity.Manufacturer, "Vantric");
    twain_text::Write(m_appIdentity.ProductFamily, "Image Capture");
    twain_text::Write(m_appIdentity.ProductName, "TWAIN 32 App");

    // A path that is empty or is not a regular file leaves m_managerPath empty, which
    // OpenSourceManager reports as -5 without loading anything.
    m_managerPath = platform.ManagerPath.empty() ? plat::DsmLibrary::DefaultPath() : platform.ManagerPath;
    std::error_code ec;
    if (m_managerPath.empty() || !std::filesystem::is_regular_file(m_managerPath, ec))
        m_managerPath.clear();
}

TTwainy::~TTwainy()
{
    if (m_sourceEnabled && DisableSource() && m_sourceOpen && CloseSource() && m_managerOpen)
        CloseSourceManager();
    // Runs in every case, so Entry can no longer reach this instance once it is destroyed.
    UnregisterCallback();
}

void TTwainy::SetForm(plat::WindowForm* form)
{
    if (!form) {
        m_parentWindow = 0;
        if (m_ownerForm) {
            m_form = m_ownerForm;
            m_parentWindow = m_form->WindowHandle();
        }
        return;
    }
    // Passing the current form again changes nothing.
    if (form == m_form)
        return;
    m_form = form;
    m_parentWindow = form->WindowHandle();
}

// Joins with exactly one slash: "/tmp" with "a.bmp" and "/tmp/" with "a.bmp" both give
// "/tmp/a.bmp". If either side is empty, the other is returned.
std::string TTwainy::JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (name.empty())
        return folder;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Every call names this component's identity as the origin; a null dest addresses the manager
// itself.
TW_UINT16 TTwainy::Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    return m_library->Call(&m_appIdentity, dest, dg, dat, msg, data);
}

void TTwainy::DoMessage(TMessageType type, int32_t code, const std::string& misc)
{
    OnMessage(this, type, code, misc);
}

void TTwainy::Report(TMessageType type, int32_t code, TMessageLevel level, const std::string& misc, bool force)
{
    // force makes the message go out whatever MessageLevel is.
    if (force || MessageLevel >= level)
        DoMessage(type, code, misc);
}

// The condition code is passed as decimal text, which twain_conditions::Text turns into a
// sentence. If the status query fails, misc stays empty and Text falls back to its general
// sentence.
void TTwainy::ReportFailure(int32_t code, TW_IDENTITY* dest)
{
    // Returning before the status query avoids asking for a status that would not be shown.
    if (MessageLevel < mlError)
        return;
    TW_STATUS status{};
    std::string condition;
    if (Call(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS)
        condition = Decimal(status.ConditionCode);
    DoMessage(mtError, code, condition);
}

// --- connection -----------------------------------------------------------------------------------------

bool TTwainy::OpenSourceManager()
{
    if (m_managerOpen)
        return true;
    if (m_managerPath.empty()) {
        Report(mtError, -5, mlError);
        return false;
    }
    if (!m_library->Load(m_managerPath)) {
        Report(mtError, -4, mlError);
        return false;
    }
    if (!m_library->FindEntry()) {
        Report(mtError, -3, mlError);
        return false;
    }
    TW_HANDLE parent = reinterpret_cast<TW_HANDLE>(m_parentWindow);
    // MSG_OPENDSM is given a pointer to the parent window handle.
    if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) == TWRC_SUCCESS) {
        m_managerOpen = true;
        Report(mtInfo, -1, mlFull);
    } else {
        m_managerOpen = false;
        Report(mtError, -2, mlError);
    }
    return m_managerOpen;
}

bool TTwainy::CloseSourceManager()
{
    if (!m_managerOpen) {
        Report(mtError, -7, mlError);
        return false;
    }
    // The manager is not closed while a source is still open under it.
    if (m_sourceOpen) {
        Report(mtError, -6, mlError);
        return false;
    }
    TW_HANDLE parent = reinterpret_cast<TW_HANDLE>(m_parentWindow);
    const TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    if (rc != TWRC_SUCCESS) {
        Report(mtError, -8, mlError, Decimal(rc));
        return false;
    }
    m_managerOpen = false;
    if (m_library->Loaded()) {
        m_library->Unload();
        m_sourceIdentity.Id = 0;
    }
    Report(mtInfo, -9, mlFull);
    return true;
}

bool TTwainy::OpenSource()
{
    if (!m_managerOpen) {
        Report(mtError, -10, mlError);
        return false;
    }
    if (m_sourceOpen) {
        // A source that is already open counts as success and is reported only at mlFull.
        Report(mtError, -11, mlFull);
        return true;
    }
    // m_sourceIdentity, as set by ChooseSource or SetSourceName, tells the manager which source to
    // open. The manager fills it in, and Terminate then ends its text fields within their bytes.
    const TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_sourceIdentity);
    if (rc == TWRC_SUCCESS) {
        twain_text::Terminate(m_sourceIdentity);
        m_sourceOpen = true;
        // Registration is addressed to the source, so it can only happen once the source is open.
        RegisterCallback();
        Report(mtInfo, -12, mlInfo);
    } else if (rc == TWRC_FAILURE) {
        // With no source open, the condition code is asked of the manager (null dest).
        ReportFailure(-13, nullptr);
    } else {
        Report(mtError, -14, mlError);
    }
    return m_sourceOpen;
}

bool TTwainy::CloseSource()
{
    if (!m_sourceOpen) {
        Report(mtError, -15, mlError);
        return false;
    }
    // An enabled source has to be disabled before it can be closed.
    if (m_sourceEnabled) {
        Report(mtError, -16, mlError);
        return false;
    }
    if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_sourceIdentity) != TWRC_SUCCESS) {
        Report(mtError, -17, mlError);
        return false;
    }
    // Unregistering only after a successful close keeps notifications flowing while the source
    // still exists.
    UnregisterCallback();
    m_sourceOpen = false;
    m_sourceIdentity.Id = 0;
    m_sourceIdentity.ProductName[0] = 0;
    Report(mtInfo, -18, mlFull);
    return true;
}

bool TTwainy::EnableSource()
{
    if (!m_sourceOpen) {
        Report(mtError, -19, mlError);
        return false;
    }
    if (m_sourceEnabled) {
        Report(mtError, -21, mlError);
        return false;
    }
    // ShowUI decides whether the source shows its own dialog; ModalUI is 0 and the parent window
    // is passed along.
    TW_USERINTERFACE ui{static_cast<TW_BOOL>(ShowUI ? 1 : 0), 0, reinterpret_cast<TW_HANDLE>(m_parentWindow)};
    if (Call(&m_sourceIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) {
        Report(mtError, -22, mlError);
        return false;
    }
    m_sourceEnabled = true;
    Report(mtInfo, -20, mlFull);
    return true;
}

bool TTwainy::DisableSource()
{
    if (!m_sourceEnabled) {
        Report(mtError, -23, mlError);
        return false;
    }
    // ShowUI is set to 1 here regardless of the property's value.
    TW_USERINTERFACE ui{1, 0, reinterpret_cast<TW_HANDLE>(m_parentWindow)};
    if (Call(&m_sourceIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) == TWRC_SUCCESS) {
        m_sourceEnabled = false;
        Report(mtInfo, -24, mlFull);
        return true;
    }
    Report(mtError, -25, mlError);
    return false;
}

void TTwainy::ChooseSource()
{
    if (m_sourceOpen) {
        Report(mtError, -26, mlError);
        return;
    }
    TW_IDENTITY scratch{};
    // The result is not checked; if it fails, scratch stays zeroed.
    Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &scratch);
    const TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &scratch);
    if (rc == TWRC_SUCCESS) {
        // Only a confirmed selection replaces m_sourceIdentity; a cancel or failure keeps the
        // earlier one.
        m_sourceIdentity = scratch;
        twain_text::Terminate(m_sourceIdentity);
        Report(mtInfo, -27, mlInfo);
    } else if (rc == TWRC_CANCEL) {
        Report(mtInfo, -28, mlInfo);
    } else {
        Report(mtError, -29, mlError);
    }
}

void TTwainy::SelectSource()
{
    plat::CursorGuard hourglass(*m_cursor, plat::CursorShape::Hourglass);
    if (OpenSourceManager()) {
        ChooseSource();
        // The manager is closed again right away. The chosen identity's text fields stay in
        // m_sourceIdentity, although CloseSourceManager zeroes its Id when it unloads the library.
        CloseSourceManager();
    }
}

bool TTwainy::SetSourceName(const std::string& productName, const std::string& productFamily)
{
    // Names cannot change under an open source. The Id is zeroed so that the next OpenSource is
    // guided by these names.
    if (m_sourceOpen)
        return false;
    m_sourceIdentity.Id = 0;
    twain_text::Write(m_sourceIdentity.ProductName, productName);
    twain_text::Write(m_sourceIdentity.ProductFamily, productFamily);
    return true;
}

std::vector<std::string> TTwainy::SourceNames()
{
    std::vector<std::string> names;
    // The manager is left as it was found: it is closed again only if this call opened it.
    const bool wasOpen = m_managerOpen;
    if (!OpenSourceManager())
        return names;
    // A manager that never says the list ended stops being asked after this many.
    constexpr std::size_t kMostSources = 1000;
    TW_IDENTITY identity{};
    // Asks with GETFIRST, then GETNEXT, until the manager answers anything other than success.
    for (TW_UINT16 msg = MSG_GETFIRST; names.size() < kMostSources &&
                                       Call(nullptr, DG_CONTROL, DAT_IDENTITY, msg, &identity) == TWRC_SUCCESS;
         msg = MSG_GETNEXT) {
        twain_text::Terminate(identity);
        names.push_back(twain_text::Read(identity.ProductName));
        // Reset so that one entry's fields never carry over into the next.
        identity = TW_IDENTITY{};
    }
    if (!wasOpen)
        CloseSourceManager();
    return names;
}

// --- notifications through the manager's callback ------------------------------------------------------

void TTwainy::RegisterCallback()
{
    {
        std::lock_guard lock(TwainyCallbacks::Mutex());
        auto& list = TwainyCallbacks::Registered();
        // Guards against registering twice. The queue is emptied so notifications from an earlier
        // session are not replayed.
        if (std::find(list.begin(), list.end(), this) == list.end())
            list.push_back(this);
        m_notifications.clear();
    }
    // DAT_CALLBACK2 is tried first, with this as its reference, and the older DAT_CALLBACK only if
    // that fails. m_callbackRegistered then sets the loop's wait time.
    TW_CALLBACK2 callback2{&TwainyCallbacks::Entry, reinterpret_cast<TW_UINTPTR>(this), 0};
    m_callbackRegistered =
        Call(&m_sourceIdentity, DG_CONTROL, DAT_CALLBACK2, MSG_REGISTER_CALLBACK, &callback2) == TWRC_SUCCESS;
    if (!m_callbackRegistered) {
        TW_CALLBACK callback{&TwainyCallbacks::Entry, 0, 0};
        m_callbackRegistered =
            Call(&m_sourceIdentity, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback) == TWRC_SUCCESS;
    }
}

void TTwainy::UnregisterCallback()
{
    std::lock_guard lock(TwainyCallbacks::Mutex());
    auto& list = TwainyCallbacks::Registered();
    // Removed under the mutex, so once this returns Entry cannot reach this instance.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_notifications.clear();
    m_callbackRegistered = false;
}

bool TTwainy::TakeNotification(TW_UINT16& message)
{
    std::lock_guard lock(TwainyCallbacks::Mutex());
    if (m_notifications.empty())
        return false;
    message = m_notifications.front();
    m_notifications.pop_front();
    // Each remaining notification wakes the queue again, so the loop returns once per queued
    // notification.
    if (!m_notifications.empty())
        m_queue->Wake();
    return true;
}

// --- acquisition ----------------------------------------------------------------------------------------

void TTwainy::Acquire()
{
    {
        plat::CursorGuard hourglass(*m_cursor, plat::CursorShape::Hourglass);
        // Without a UI the mode is 2; with a UI it is 1 if Disable is set, else 3. It becomes
        // m_transferState, which TransferImages reads for modes 1 and 2.
        const int16_t mode = !ShowUI ? 2 : Disable ? 1 : 3;
        StartAcquisition(mode);
    }
    // The loop runs after the hourglass scope has ended, and returns at once if no source is open.
    RunMessageLoop();
}

bool TTwainy::StartAcquisition(int16_t mode)
{
    // Cleared first, so a failed start leaves no transfer mode behind.
    m_transferState = 0;
    if (!OpenSourceManager())
        return false;
    if (!OpenSource()) {
        CloseSourceManager();
        return false;
    }
    // Always returns false, so each set-up failure can simply return closeAll(). The state is
    // reset only when both closes succeed.
    auto closeAll = [this] {
        if (CloseSource() && CloseSourceManager())
            m_transferState = 0;
        return false;
    };
    if (SetTransferMechanism() != TWRC_SUCCESS)
        return closeAll();
    // A feeder that was asked for and cannot be set up ends the acquisition here, as the other set-up
    // failures do: the source is closed and nothing is scanned from elsewhere than the user asked.
    if (!SetupFeeder())
        return closeAll();
    // A source that cannot hide its progress window simply shows it: nothing to report.
    if (!ShowIndicators && !ShowUI)
        SetBoolCapability(CAP_INDICATORS, false);
    bool ok = true;
    // For a source that is already enabled, the transfer mode is left as it was.
    if (!m_sourceEnabled) {
        ok = EnableSource();
        m_transferState = mode;
    }
    if (!ok)
        return closeAll();
    return true;
}

std::string TTwainy::TemporaryFileName()
{
    // A FileName that is already set is used as it is.
    if (!FileName.empty())
        return FileName;
    std::error_code ec;
    std::string folder = std::filesystem::temp_directory_path(ec).string();
    if (ec)
        folder = "/tmp";
    const std::string path = JoinPath(folder, TemporaryFileBase);
    // Any earlier file at this path is removed; a failure is caught in ec and ignored.
    std::filesystem::remove(path, ec);
    return path;
}

TW_UINT16 TTwainy::SetTransferMechanism()
{
    plat::movable::Handle container = plat::movable::Alloc(sizeof(TW_ONEVALUE));
    if (!container) {
        Report(mtError, -30, mlError);
        return TWRC_FAILURE;
    }
    auto* one = static_cast<TW_ONEVALUE*>(plat::movable::Lock(container));
    // ICAP_XFERMECH is set as a TW_UINT16 in a one-value container.
    one->ItemType = TWTY_UINT16;
    if (TransferMode == tmFile) {
        one->Item = TWSX_FILE;
        // A file transfer fixes FileName here, before the source is enabled.
        FileName = TemporaryFileName();
    } else if (TransferMode == tmMemory) {
        one->Item = TWSX_MEMORY;
    } else {
        one->Item = TWSX_NATIVE;
    }
    plat::movable::Unlock(container);
    TW_CAPABILITY cap{ICAP_XFERMECH, TWON_ONEVALUE, container};
    const TW_UINT16 rc = Call(&m_sourceIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    // The container is freed after the call whatever the result, since the source only uses it
    // during MSG_SET.
    plat::movable::Free(container);
    if (rc != TWRC_SUCCESS)
        Report(mtError, -31, mlError);
    return rc;
}

// A capability that already reads nonzero needs no set. Otherwise it is set to true and read back,
// so a source that accepts the set but keeps the value false still fails.
bool TTwainy::EnableCapability(TW_UINT16 capId)
{
    TW_CAPABILITY cap{capId, TWON_ONEVALUE, nullptr};
    if (Call(&m_sourceIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) != TWRC_SUCCESS)
        return false;
    TW_UINT32 item = 0;
    const bool read = ReadOneValue(cap, item);
    // The container returned by the successful MSG_GET is freed even when it could not be read.
    plat::movable::Free(cap.hContainer);
    if (read && item != 0)
        return true;
    if (!SetBoolCapability(capId, true))
        return false;
    TW_CAPABILITY check{capId, TWON_ONEVALUE, nullptr};
    if (Call(&m_sourceIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &check) != TWRC_SUCCESS)
        return false;
    item = 0;
    const bool readBack = ReadOneValue(check, item);
    plat::movable::Free(check.hContainer);
    return readBack && item != 0;
}

bool TTwainy::SetBoolCapability(TW_UINT16 capId, bool value)
{
    // The value goes in a one-value container of our own, whatever kind of container the source answers.
    plat::movable::Handle container = plat::movable::Alloc(sizeof(TW_ONEVALUE));
    if (!container)
        return false;
    auto* one = static_cast<TW_ONEVALUE*>(plat::movable::Lock(container));
    one->ItemType = TWTY_BOOL;
    one->Item = value ? 1 : 0;
    plat::movable::Unlock(container);
    TW_CAPABILITY set{capId, TWON_ONEVALUE, container};
    const TW_UINT16 rc = Call(&m_sourceIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set);
    plat::movable::Free(container);
    return rc == TWRC_SUCCESS;
}

bool TTwainy::SetupFeeder()
{
    if (!AutoFeed)
        return true;
    // The feeder is enabled first, then automatic feed. The first failure stops the set-up, with
    // the capability's name sent in misc.
    for (const auto& [cap, name] : {std::pair{CAP_FEEDERENABLED, "CAP_FEEDERENABLED"}, std::pair{CAP_AUTOFEED, "CAP_AUTOFEED"}}) {
        if (!EnableCapability(cap)) {
            // TransferFile and TransferMemory read m_autoFeedOk.
            m_autoFeedOk = false;
            Report(mtError, -34, mlError, name);
            return false;
        }
    }
    m_autoFeedOk = true;
    return true;
}

void TTwainy::RunMessageLoop()
{
    while (m_sourceOpen) {
        plat::QueuedMessage message;
        // The loop ends when Wait returns false or once the source is closed, for example after
        // MSG_CLOSEDSREQ or after the last transfer.
        if (!m_queue->Wait(message, m_callbackRegistered ? kWaitWithCallbackMs : kWaitPollingMs))
            break;
        // Messages the source did not claim go on to normal dispatch.
        if (!ProcessMessage(message))
            m_queue->Dispatch(message);
    }
}

bool TTwainy::ProcessMessage(plat::QueuedMessage& message)
{
    if (!m_managerOpen || !m_sourceOpen)
        return false;
    // Every queued message is offered to the source first.
    TW_EVENT event{&message, MSG_NULL};
    TW_UINT16 rc = Call(&m_sourceIdentity, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    TW_UINT16 what = event.TWMessage;
    // When the source reports nothing, one callback notification is taken instead. rc becomes
    // TWRC_DSEVENT, so the message that woke the loop is not dispatched.
    if (what == MSG_NULL && TakeNotification(what))
        rc = TWRC_DSEVENT;
    // A transfer starts only once StartAcquisition has set a mode.
    if (what == MSG_XFERREADY) {
        if (m_transferState > 0)
            TransferImages();
        else
            Report(mtError, -57, mlError);
    } else if (what == MSG_CLOSEDSREQ) {
        // MSG_CLOSEDSREQ disables and closes the source but leaves the manager open; m_sourceOpen
        // turning false ends RunMessageLoop.
        if (DisableSource())
            CloseSource();
    }
    return rc == TWRC_DSEVENT;
}

void TTwainy::TransferImages()
{
    if (TransferMode == tmFile)
        TransferFile();
    else if (TransferMode == tmMemory)
        TransferMemory();
    else
        TransferNative();
    // After the transfers, mode 1 is cleared only if the manager has closed, mode 2 disables the
    // source, and mode 3 stays as it is.
    switch (m_transferState) {
    case 1:
        if (!m_managerOpen)
            m_transferState = 0;
        break;
    case 2:
        if (DisableSource())
            m_transferState = 0;
        break;
    default:
        break;
    }
}

void TTwainy::DisableAndClose()
{
    // The close steps run only after a successful disable, and the state is reset only then.
    if (DisableSource()) {
        if (CloseSource())
            CloseSourceManager();
        m_transferState = 0;
    }
}

TW_UINT16 TTwainy::EndTransfer(int32_t failureCode, bool gotImage)
{
    TW_PENDINGXFERS pending{};
    // If this call fails, pending.Count keeps its initial 0, so the session ends as if no images
    // were left.
    if (Call(&m_sourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS)
        Report(mtError, failureCode, mlError);
    // With three cancels in a row while Count stays 2, the third one brings m_emptyTransfers to 3,
    // and the pending transfers are reset.
    m_emptyTransfers = gotImage ? 0 : m_emptyTransfers + 1;
    if (pending.Count != 0 && m_emptyTransfers >= kMostEmptyTransfers) {
        // A source that keeps announcing images and hands none over would hold the window in the
        // transfer loop for ever: its pending transfers are dropped and it is closed.
        TW_PENDINGXFERS reset{};
        Call(&m_sourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &reset);
        pending.Count = 0;
    }
    // After the last image, or once the source is given up, everything is disabled and closed.
    if (pending.Count == 0) {
        m_emptyTransfers = 0;
        DisableAndClose();
    }
    return pending.Count;
}

void TTwainy::TransferNative()
{
    TW_UINT16 count = 0;
    do {
        // A fresh handle each time: a source that writes none must not hand back the block freed before.
        TW_HANDLE handle = nullptr;
        const TW_UINT16 rc = Call(&m_sourceIdentity, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        if (rc == TWRC_XFERDONE) {
            Report(mtInfo, -38, mlFull);
            // The transfer is ended before the picture is decoded; this may already close the
            // source, while the handle stays with this component.
            count = EndTransfer(-39, true);
            // A handle that is not valid is passed on as null, which DibToScannedBmp ignores.
            DibToScannedBmp(plat::movable::Valid(handle) ? handle : nullptr);
            Report(mtInfo, -40, mlInfo, Decimal(count));
        } else if (rc == TWRC_CANCEL) {
            Report(mtError, -41, mlError);
            count = EndTransfer(-42);
        } else if (rc == TWRC_FAILURE) {
            ReportFailure(-43, &m_sourceIdentity);
            count = EndTransfer(-44);
        } else {
            Report(mtError, -45, mlError);
            count = EndTransfer(-44);
        }
    } while (count != 0 && m_sourceOpen);
    // A native transfer always finishes with the transfer mode cleared.
    m_transferState = 0;
}

void TTwainy::TransferFile()
{
    TW_UINT16 count = 0;
    TW_UINT16 rc = TWRC_FAILURE;
    do {
        // The file is made (and emptied) first so the source writes a fresh one; a path the record cannot
        // hold whole counts as a file that cannot be made.
        bool created = false;
        // A path that does not fit TW_STR255 would be cut by Write, so it is not used.
        if (!FileName.empty() && FileName.size() < sizeof(TW_STR255)) {
            // The file is closed at once: only its existence and emptiness matter. The 0666 mode
            // is reduced by the umask.
            const int fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                created = true;
            }
        }
        if (!created) {
            Report(mtError, -46, mlNone);
            rc = TWRC_FAILURE;
        } else {
            TW_SETUPFILEXFER setup{};
            twain_text::Write(setup.FileName, FileName);
            setup.Format = TWFF_BMP;
            setup.VRefNum = 0;
            rc = Call(&m_sourceIdentity, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
            if (rc != TWRC_SUCCESS)
                Report(mtError, -47, mlError);
            else
                rc = Call(&m_sourceIdentity, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
        }
        if (rc == TWRC_XFERDONE) {
            Report(mtInfo, -38, mlFull);
            count = EndTransfer(-39, true);
            // The picture is read from the file only after EndTransfer.
            LoadTransferFile();
            // Without a confirmed feeder, mode 1 is set, so TransferImages clears the state only
            // once the manager is closed.
            if (!m_autoFeedOk)
                m_transferState = 1;
            Report(mtInfo, -40, mlInfo, Decimal(count));
        } else if (rc == TWRC_CANCEL) {
            Report(mtError, -41, mlError);
            count = EndTransfer(-42);
        } else if (rc == TWRC_FAILURE) {
            // A failure ends the loop below even while images are still pending.
            ReportFailure(-48, &m_sourceIdentity);
            count = EndTransfer(-44);
        } else {
            Report(mtError, -45, mlError);
            count = EndTransfer(-44);
            Report(mtInfo, -40, mlInfo, Decimal(count), m_autoFeedOk);
        }
    } while (count > 0 && rc != TWRC_FAILURE && m_sourceOpen);
}

void TTwainy::TransferMemory()
{
    // The wait cursor covers the whole memory transfer.
    plat::CursorGuard wait(*m_cursor, plat::CursorShape::Wait);
    TW_UINT16 count = 0;
    do {
        // When MemoryImage returns true it has already ended the transfer itself and set count.
        if (!MemoryImage(count))
            // The image was given up before its strips: the transfer is still ended, so the source leaves
            // its transfer state and the acquisition can finish.
            count = EndTransfer(-54);
    } while (count != 0 && m_sourceOpen);
}

// One image of a memory transfer. False when it was given up before its strips were asked for.
bool TTwainy::MemoryImage(TW_UINT16& count)
{
    TW_IMAGEINFO info{};
    TTwainMemoryImage image;
    if (Call(&m_sourceIdentity, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
        Report(mtError, -39, mlError);
        return false;
    }
    TW_SETUPMEMXFER setup{};
    // The result is not used; the set-up is asked for again before the strip buffer is sized.
    Call(&m_sourceIdentity, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    try {
        // Begin refuses a width or height of 0 or less, or a depth other than 1, 8 or 24, and that
        // is reported like a failed image-info query.
        if (!image.Begin(info.ImageWidth, info.ImageLength, info.BitsPerPixel)) {
            Report(mtError, -39, mlError);
            return false;
        }
    } catch (const std::bad_alloc&) {
        Report(mtError, -49, mlError);
        return false;
    }

    int32_t xPels = 0, yPels = 0;
    TW_CAPABILITY units{ICAP_UNITS, TWON_DONTCARE16, nullptr};
    if (Call(&m_sourceIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &units) != TWRC_SUCCESS) {
        Report(mtError, -50, mlError);
    } else {
        // A unit that cannot be read matches neither branch below, so both resolutions stay 0.
        TW_UINT32 unit = 0xFFFF;
        ReadOneValue(units, unit);
        plat::movable::Free(units.hContainer);
        // A TW_FIX32 with Whole 300 and Frac 32768 gives 300.5.
        const long double x = info.XResolution.Whole + info.XResolution.Frac / 65536.0L;
        const long double y = info.YResolution.Whole + info.YResolution.Frac / 65536.0L;
        if (unit == TWUN_INCHES) {
            // 300 per inch gives 300*100/2.54 = 11811.02, rounded to 11811 pixels per metre; 118
            // per centimetre gives 11800.
            xPels = plat::RoundToInt(x * 100 / 2.54L);
            yPels = plat::RoundToInt(y * 100 / 2.54L);
        } else if (unit == TWUN_CENTIMETERS) {
            xPels = plat::RoundToInt(x * 100);
            yPels = plat::RoundToInt(y * 100);
        }
    }
    image.SetPelsPerMeter(xPels, yPels);
    // Only 1-bit images ask for the flavour; SetStandardColours ignores it at other depths.
    TW_UINT32 flavor = TWPF_CHOCOLATE;
    if (info.BitsPerPixel == 1) {
        TW_CAPABILITY cap{ICAP_PIXELFLAVOR, TWON_DONTCARE16, nullptr};
        if (Call(&m_sourceIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) {
            Report(mtError, -51, mlInfo);
        } else {
            if (!ReadOneValue(cap, flavor))
                flavor = TWPF_CHOCOLATE;
            plat::movable::Free(cap.hContainer);
        }
    }
    image.SetStandardColours(static_cast<TW_UINT16>(flavor));

    if (Call(&m_sourceIdentity, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS || setup.Preferred == 0) {
        Report(mtError, -53, mlError);
        return false;
    }
    std::vector<uint8_t> strip;
    try {
        // std::min takes references, which cannot bind to a packed field, so the value is copied
        // first.
        const TW_UINT32 preferred = setup.Preferred; // a packed field: no reference to it
        // Capped at kMostStripBytes: a Preferred size of 100 MiB yields a 64 MiB buffer.
        strip.resize(std::min(preferred, kMostStripBytes));
    } catch (const std::bad_alloc&) {
        Report(mtError, -49, mlError);
        return false;
    }

    TW_UINT16 rc;
    do {
        TW_IMAGEMEMXFER xfer{};
        // Every field is set to don't-care for the source to fill in, and the buffer is passed as
        // an application-owned pointer.
        xfer.Compression = TWON_DONTCARE16;
        xfer.BytesPerRow = xfer.Columns = xfer.Rows = xfer.XOffset = xfer.YOffset = xfer.BytesWritten = TWON_DONTCARE32;
        xfer.Memory = {TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(strip.size()), strip.data()};
        // The strip that comes with TWRC_XFERDONE is also added, because it carries the last rows.
        rc = Call(&m_sourceIdentity, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        // A strip that does not fit the image it announced ends the transfer as a failed one.
        if ((rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) && !image.AddStrip(xfer, strip.data(), strip.size()))
            rc = TWRC_FAILURE;
    } while (rc == TWRC_SUCCESS);

    if (rc == TWRC_XFERDONE) {
        Report(mtError, -45, mlFull);
        // If Flip fails, the image keeps its rows top first and its colour order, and is still
        // delivered.
        if (!image.Flip(image.KindOf()))
            Report(mtError, -56, mlError);
        m_cursor->Set(plat::CursorShape::Arrow);
        // The transfer is ended before decoding; the image block remains this component's.
        count = EndTransfer(-42, true);
        // The block holds the header, colour table and pixels, with no file header, which is the
        // packed-DIB layout Read decodes.
        DibToScannedBmp(image.Block().data(), image.Block().size());
        Report(mtError, -40, mlInfo, Decimal(count), m_autoFeedOk);
    } else if (rc == TWRC_CANCEL) {
        m_cursor->Set(plat::CursorShape::Arrow);
        Report(mtError, -41, mlError);
        count = EndTransfer(-42);
    } else if (rc == TWRC_FAILURE) {
        m_cursor->Set(plat::CursorShape::Arrow);
        ReportFailure(-55, &m_sourceIdentity);
        count = EndTransfer(-54);
    } else {
        m_cursor->Set(plat::CursorShape::Arrow);
        Report(mtError, -45, mlError);
        count = EndTransfer(-44);
        Report(mtError, -40, mlInfo, Decimal(count));
    }
    // Each branch above has ended the transfer, so true tells TransferMemory not to end it again.
    return true;
}

// --- pictures -------------------------------------------------------------------------------------------

void TTwainy::DibToScannedBmp(plat::movable::Handle block)
{
    if (!block)
        return;
    // A block that cannot be locked is freed and nothing is kept.
    if (!plat::movable::Lock(block)) {
        plat::movable::Free(block);
        return;
    }
    // A block from a manager carries no size of its own: read only what the heap says it holds.
    const std::size_t size = plat::movable::Size(block);
    plat::movable::Unlock(block);
    plat::CursorGuard wait(*m_cursor, plat::CursorShape::Wait);
    // Take frees the block whatever the outcome, so nothing here frees it.
    plat::Bitmap picture;
    // The block is the picture's from here: its rows are not copied, so a page costs its memory once.
    if (twain_image::Take(block, size, picture))
        KeepPicture(std::move(picture));
}

void TTwainy::DibToScannedBmp(const uint8_t* data, std::size_t size)
{
    plat::CursorGuard wait(*m_cursor, plat::CursorShape::Wait);
    plat::Bitmap picture;
    if (twain_image::Read(data, size, picture))
        KeepPicture(std::move(picture));
}

void TTwainy::KeepPicture(plat::Bitmap&& picture)
{
    twain_image::SettleResolution(picture);
    // m_scannedBmp is replaced only after a successful decode; a failed decode keeps the earlier
    // picture.
    m_scannedBmp = std::move(picture);
    OnChangeBitmap(this);
}

void TTwainy::LoadTransferFile()
{
    std::error_code ec;
    // Only a file transfer whose file exists is loaded.
    if (TransferMode != tmFile || FileName.empty() || !std::filesystem::exists(FileName, ec))
        return;
    plat::CursorGuard wait(*m_cursor, plat::CursorShape::Wait);
    try {
        plat::FileStream file(FileName, plat::FileStream::Mode::OpenRead);
        plat::Bitmap picture;
        picture.LoadFromStream(file);
        m_scannedBmp = std::move(picture);
    } catch (const std::exception&) {
        // A file that cannot be read leaves a 0 by 0 picture, and the change is still signalled.
        m_scannedBmp.SetSize(0, 0);
    }
    OnChangeBitmap(this);
}
