// A source that answers what its script says. It talks to the manager only through the TWAIN ABI: it gets
// the manager's entry points with DAT_ENTRYPOINT and sends its notifications with DAT_NULL.
#include "ScriptedSource.h"

#include "scanner/TwainNames.h"
#include "scanner/TwainStrings.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// One object answers the manager through Entry and the test through Control. m_mutex guards its
// state because the notifier thread and the test's thread reach it alongside the manager's calls.
class ScriptedSource final : public scripted::Control {
public:
    // Joins any notifier thread so it does not outlive the object it captured.
    ~ScriptedSource() { StopNotifier(); }

    void SetScript(const scripted::Script& script) override
    {
        // Called before taking the lock, since StopNotifier locks m_mutex itself and the thread
        // needs that mutex to finish.
        StopNotifier();
        std::lock_guard lock(m_mutex);
        m_script = script;
        m_log.clear();
        m_next = 0;
        m_events = 0;
        m_enabled = false;
    }
    std::vector<std::string> Log() const override
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    std::string TransferFileName() const override
    {
        std::lock_guard lock(m_mutex);
        return m_fileName;
    }
    bool NotifierRunning() const override
    {
        std::lock_guard lock(m_mutex);
        // joinable stays true for a thread that has already sent its notification, until
        // StopNotifier joins it.
        return m_notifier.joinable();
    }
    void SetAnnounce(TW_UINT16 msg) override
    {
        std::lock_guard lock(m_mutex);
        // A notifier thread already started keeps the message it was given, while AfterEvents
        // reads Announce at each event.
        m_script.Announce = msg;
    }

    TW_UINT16 Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

private:
    void Record(const std::string& name, const std::string& detail)
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(detail.empty() ? name : name + " " + detail);
    }
    // Copies the identities and entry under the lock, then calls the manager outside it, so a call
    // back into Entry from within the manager does not block on m_mutex. Nothing is sent before
    // DAT_ENTRYPOINT has supplied the entry, or for MSG_NULL.
    void Notify(TW_UINT16 msg)
    {
        TW_IDENTITY self, app;
        DSMENTRYPROC dsm;
        {
            std::lock_guard lock(m_mutex);
            self = m_self;
            app = m_app;
            dsm = m_entry.DSM_Entry;
        }
        if (dsm && msg != MSG_NULL)
            dsm(&self, &app, DG_CONTROL, DAT_NULL, msg, nullptr);
    }
    void StartNotifier(int delayMs, TW_UINT16 msg)
    {
        StopNotifier();
        std::lock_guard lock(m_mutex);
        m_stop = false;
        // The thread first blocks on m_mutex until this function releases it, then waits up to
        // delayMs. wait_for answers true only when m_stop was set, so a stopped thread sends
        // nothing.
        m_notifier = std::thread([this, delayMs, msg] {
            {
                std::unique_lock wait(m_mutex);
                if (m_wake.wait_for(wait, std::chrono::milliseconds(delayMs), [this] { return m_stop; }))
                    return;
            }
            Notify(msg);
        });
    }
    void StopNotifier()
    {
        std::thread notifier;
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            // Takes the thread out under the lock and joins it outside, because the waiting thread
            // must reacquire m_mutex to see m_stop, and Notify locks it too.
            notifier = std::move(m_notifier);
        }
        m_wake.notify_all();
        if (notifier.joinable())
            notifier.join();
    }
    const scripted::Transfer* Current() const
    {
        // Null once m_next is past the last transfer, as after MSG_RESET.
        return m_next < m_script.Transfers.size() ? &m_script.Transfers[m_next] : nullptr;
    }
    // The answer to a transfer that hands nothing over: its scripted result, or a failure past the script.
    static TW_UINT16 Refusal(const scripted::Transfer* t) { return t ? t->Result : TWRC_FAILURE; }
    TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY* cap, std::string& detail);
    TW_UINT16 MemoryStrip(TW_IMAGEMEMXFER* xfer);
    TW_UINT16 NativeTransfer(TW_HANDLE* handle);
    TW_UINT16 FileTransfer();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_notifier;
    bool m_stop = false;
    scripted::Script m_script;
    std::vector<std::string> m_log;
    TW_ENTRYPOINT m_entry{};
    TW_IDENTITY m_self{};
    TW_IDENTITY m_app{};
    std::size_t m_next = 0;      // index of the image being transferred
    std::size_t m_nextRow = 0;   // memory: first row of the next strip
    int m_events = 0;
    bool m_enabled = false;
    std::string m_fileName;
};

// A function-local static, built on first use and shared by DS_Entry and the test's accessor.
ScriptedSource& Instance()
{
    static ScriptedSource source;
    return source;
}

TW_UINT16 ScriptedSource::Capability(TW_UINT16 msg, TW_CAPABILITY* cap, std::string& detail)
{
    if (msg == MSG_SET) {
        if (!cap->hContainer)
            return TWRC_FAILURE;
        const auto* one = static_cast<const TW_ONEVALUE*>(cap->hContainer);
        detail = std::to_string(one->Item);
        std::lock_guard lock(m_mutex);
        // ICAP_XFERMECH is logged but never stored. Caps in CapsIgnoringSet answer success and
        // keep their value.
        if (cap->Cap != ICAP_XFERMECH && !m_script.CapsIgnoringSet.count(cap->Cap))
            m_script.Caps[cap->Cap] = one->Item;
        return TWRC_SUCCESS;
    }
    if (msg != MSG_GET && msg != MSG_GETCURRENT)
        return TWRC_FAILURE;
    TW_UINT32 value = 0;
    TW_UINT16 type = TWTY_UINT16;
    {
        std::lock_guard lock(m_mutex);
        // Units and pixel flavor come from their own fields as TWTY_UINT16. Other caps come from
        // Caps as TWTY_BOOL, and an unknown cap fails.
        if (cap->Cap == ICAP_UNITS)
            value = m_script.Units;
        else if (cap->Cap == ICAP_PIXELFLAVOR)
            value = m_script.PixelFlavor;
        else if (auto it = m_script.Caps.find(cap->Cap); it != m_script.Caps.end()) {
            value = it->second;
            type = TWTY_BOOL;
        } else
            return TWRC_FAILURE;
    }
    // The container comes from the manager's allocator and goes to the caller in hContainer. This
    // fails until DAT_ENTRYPOINT has supplied the entry points.
    if (!m_entry.DSM_MemAllocate)
        return TWRC_FAILURE;
    TW_HANDLE container = m_entry.DSM_MemAllocate(sizeof(TW_ONEVALUE));
    auto* one = static_cast<TW_ONEVALUE*>(m_entry.DSM_MemLock(container));
    one->ItemType = type;
    one->Item = value;
    m_entry.DSM_MemUnlock(container);
    cap->ConType = TWON_ONEVALUE;
    cap->hContainer = container;
    return TWRC_SUCCESS;
}

TW_UINT16 ScriptedSource::NativeTransfer(TW_HANDLE* handle)
{
    const scripted::Transfer* t = Current();
    if (!t || t->Result != TWRC_XFERDONE)
        return Refusal(t);
    if (t->NullHandle) {
        *handle = nullptr;
        return TWRC_XFERDONE;
    }
    // An empty Native still allocates a zero-size block and copies nothing into it.
    TW_HANDLE block = m_entry.DSM_MemAllocate(static_cast<TW_UINT32>(t->Native.size()));
    if (!block)
        return TWRC_FAILURE;
    if (!t->Native.empty())
        std::memcpy(m_entry.DSM_MemLock(block), t->Native.data(), t->Native.size());
    m_entry.DSM_MemUnlock(block);
    *handle = block;
    return TWRC_XFERDONE;
}

TW_UINT16 ScriptedSource::MemoryStrip(TW_IMAGEMEMXFER* xfer)
{
    const scripted::Transfer* t = Current();
    if (!t || t->Result != TWRC_XFERDONE)
        return Refusal(t);
    // Example: RowBytes 4 and 40 bytes of Rows give 10 rows, and a 16-byte buffer fits 4. Calls
    // send rows 0–3, then 4–7 (SUCCESS each), then the last 2 with XFERDONE.
    const std::size_t rowCount = t->RowBytes ? t->Rows.size() / t->RowBytes : 0;
    const std::size_t fit = t->RowBytes ? xfer->Memory.Length / t->RowBytes : 0;
    // Fails when the buffer cannot hold one row or RowBytes is zero.
    if (fit == 0 || !xfer->Memory.TheMem)
        return TWRC_FAILURE;
    // The rows left after m_nextRow, capped by what fits; this is zero once every row has been
    // sent.
    const std::size_t rows = std::min(fit, rowCount - std::min(rowCount, m_nextRow));
    std::memcpy(xfer->Memory.TheMem, t->Rows.data() + m_nextRow * t->RowBytes, rows * t->RowBytes);
    xfer->Compression = TWCP_NONE;
    xfer->BytesPerRow = t->RowBytes;
    xfer->Columns = static_cast<TW_UINT32>(t->Info.ImageWidth);
    xfer->Rows = static_cast<TW_UINT32>(rows);
    xfer->XOffset = 0;
    xfer->YOffset = static_cast<TW_UINT32>(m_nextRow);
    xfer->BytesWritten = t->BytesWritten ? *t->BytesWritten : static_cast<TW_UINT32>(rows * t->RowBytes);
    m_nextRow += rows;
    return m_nextRow >= rowCount ? TWRC_XFERDONE : TWRC_SUCCESS;
}

TW_UINT16 ScriptedSource::FileTransfer()
{
    const scripted::Transfer* t = Current();
    if (!t || t->Result != TWRC_XFERDONE)
        return Refusal(t);
    // Writes to the name from the last MSG_SET DAT_SETUPFILEXFER. The result is XFERDONE only when
    // every byte was written and the file closed without error.
    std::FILE* f = std::fopen(m_fileName.c_str(), "wb");
    if (!f)
        return TWRC_FAILURE;
    const bool ok = std::fwrite(t->File.data(), 1, t->File.size(), f) == t->File.size();
    return std::fclose(f) == 0 && ok ? TWRC_XFERDONE : TWRC_FAILURE;
}

TW_UINT16 ScriptedSource::Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    const std::string name = twain_names::Exchange(dat, msg, data);
    std::string detail;
    // 0xFFFF marks that no forced answer applies.
    TW_UINT16 forced = 0xFFFF;
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_script.Forced.find(name); it != m_script.Forced.end()) {
            auto times = m_script.ForcedTimes.find(name);
            // Post-decrement: with ForcedTimes 2, the first two exchanges of that name are forced
            // (2>0, 1>0), and the third finds 0 and runs normally.
            if (times == m_script.ForcedTimes.end() || times->second-- > 0)
                forced = it->second;
        }
    }
    // Returns before logging, so the manager's listing leaves the test's log empty.
    if (dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_GET) {
        // Asked by the manager while listing: no log, no state.
        auto* id = static_cast<TW_IDENTITY*>(data);
        *id = TW_IDENTITY{};
        id->Version.MajorNum = 1;
        twain_text::Write(id->Version.Info, "scripted");
        id->ProtocolMajor = 2;
        id->ProtocolMinor = 4;
        id->SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
        twain_text::Write(id->Manufacturer, "Vantric");
        twain_text::Write(id->ProductFamily, "Test");
        std::lock_guard lock(m_mutex);
        twain_text::Write(id->ProductName, m_script.ProductName);
        return TWRC_SUCCESS;
    }
    // Stored without logging. Capability, NativeTransfer and Notify use these entry points.
    if (dat == DAT_ENTRYPOINT && msg == MSG_SET && data) {
        std::lock_guard lock(m_mutex);
        m_entry = *static_cast<TW_ENTRYPOINT*>(data);
        return TWRC_SUCCESS;
    }
    if (dat == DAT_USERINTERFACE && data)
        detail = std::to_string(static_cast<TW_USERINTERFACE*>(data)->ShowUI);

    TW_UINT16 rc = TWRC_SUCCESS;
    // A forced answer skips the exchange's behaviour: a forced ENABLEDS neither sets m_enabled nor
    // notifies, and a forced transfer does not move m_next.
    if (forced != 0xFFFF) {
        if (dat == DAT_CAPABILITY && msg == MSG_SET && data) {
            if (const auto* one = static_cast<const TW_ONEVALUE*>(static_cast<TW_CAPABILITY*>(data)->hContainer))
                detail = std::to_string(one->Item);
        }
        Record(name, detail);
        return forced;
    }
    switch (dat) {
    case DAT_IDENTITY:
        // data carries the identity the manager gives this source and origin the application's,
        // and Notify sends from one to the other. Opening restarts at the first transfer and row.
        if (msg == MSG_OPENDS) {
            std::lock_guard lock(m_mutex);
            m_self = *static_cast<TW_IDENTITY*>(data);
            m_app = *origin;
            m_next = 0;
            m_nextRow = 0;
        } else if (msg == MSG_CLOSEDS) {
            StopNotifier();
        } else {
            rc = TWRC_FAILURE;
        }
        break;
    case DAT_USERINTERFACE:
        if (msg == MSG_ENABLEDS) {
            scripted::When timing;
            int delay;
            TW_UINT16 announce;
            {
                std::lock_guard lock(m_mutex);
                m_enabled = true;
                m_events = 0;
                timing = m_script.Timing;
                delay = m_script.DelayMs;
                announce = m_script.Announce;
            }
            // Logged before notifying, so ENABLEDS precedes in the log anything the notification
            // leads to. It returns here because it is already recorded.
            Record(name, detail);
            if (timing == scripted::When::DuringEnable)
                Notify(announce);
            else if (timing == scripted::When::FromThread)
                StartNotifier(delay, announce);
            return TWRC_SUCCESS;
        }
        if (msg == MSG_DISABLEDS) {
            // The thread is stopped before m_enabled is cleared. Other messages of this group
            // answer success with no effect.
            StopNotifier();
            std::lock_guard lock(m_mutex);
            m_enabled = false;
        }
        break;
    case DAT_EVENT: {
        auto* event = static_cast<TW_EVENT*>(data);
        event->TWMessage = MSG_NULL;
        bool announceNow = false;
        TW_UINT16 announce = MSG_NULL;
        {
            std::lock_guard lock(m_mutex);
            // With AfterEvents 2, the 2nd event is due; with Repeat, the 4th and 6th are too. The
            // AfterEvents > 0 test keeps the modulo off zero.
            const bool due = ++m_events == m_script.AfterEvents ||
                             (m_script.Repeat && m_script.AfterEvents > 0 && m_events % m_script.AfterEvents == 0);
            if (m_enabled && m_script.Timing == scripted::When::AfterEvents && due) {
                announceNow = true;
                announce = m_script.Announce;
            }
        }
        Record(name, detail);
        if (announceNow)
            Notify(announce);
        // Each event answers TWRC_NOTDSEVENT with MSG_NULL; the announcement travels by DAT_NULL
        // instead.
        return TWRC_NOTDSEVENT;
    }
    case DAT_CAPABILITY:
        rc = Capability(msg, static_cast<TW_CAPABILITY*>(data), detail);
        break;
    case DAT_IMAGENATIVEXFER:
        rc = NativeTransfer(static_cast<TW_HANDLE*>(data));
        break;
    case DAT_IMAGEINFO:
        if (const scripted::Transfer* t = Current())
            *static_cast<TW_IMAGEINFO*>(data) = t->Info;
        else
            rc = TWRC_FAILURE;
        break;
    case DAT_SETUPMEMXFER: {
        auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
        std::lock_guard lock(m_mutex);
        // Min, max and preferred all take one value, so every strip buffer has the script's size.
        setup->MinBufSize = setup->MaxBufSize = setup->Preferred = m_script.Preferred;
        break;
    }
    case DAT_IMAGEMEMXFER:
        rc = MemoryStrip(static_cast<TW_IMAGEMEMXFER*>(data));
        break;
    case DAT_SETUPFILEXFER:
        if (msg == MSG_SET) {
            auto* setup = static_cast<TW_SETUPFILEXFER*>(data);
            detail = std::to_string(setup->Format);
            std::lock_guard lock(m_mutex);
            m_fileName = twain_text::Read(setup->FileName);
        }
        break;
    case DAT_IMAGEFILEXFER:
        rc = FileTransfer();
        break;
    case DAT_PENDINGXFERS: {
        auto* pending = static_cast<TW_PENDINGXFERS*>(data);
        std::lock_guard lock(m_mutex);
        const scripted::Transfer* t = Current();
        // Count is read before advancing, so MSG_ENDXFER answers the PendingAfter of the image
        // just ended.
        pending->Count = t ? t->PendingAfter : 0;
        pending->EOJ = 0;
        if (msg == MSG_ENDXFER) {
            ++m_next;
            m_nextRow = 0;
        } else if (msg == MSG_RESET) {
            // Moves past every transfer, so Current is null and later transfers fail.
            m_next = m_script.Transfers.size();
            pending->Count = 0;
        }
        break;
    }
    case DAT_STATUS: {
        std::lock_guard lock(m_mutex);
        static_cast<TW_STATUS*>(data)->ConditionCode = m_script.Condition;
        break;
    }
    default:
        rc = TWRC_FAILURE;
        break;
    }
    // Every exchange that reaches here is logged, whatever its result.
    Record(name, detail);
    return rc;
}

} // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                                                                     TW_UINT16 msg, TW_MEMREF data)
{
    // Only DAT_NULL and DAT_IMAGEFILEXFER may arrive without data. Exceptions are caught here
    // because they must not cross the C entry point.
    if (!data && dat != DAT_NULL && dat != DAT_IMAGEFILEXFER)
        return TWRC_FAILURE;
    try {
        return Instance().Entry(origin, dg, dat, msg, data);
    } catch (...) {
        return TWRC_FAILURE;
    }
}

// Returns the instance DS_Entry uses, so a test loading this library sets the script that the
// manager's calls are answered from.
extern "C" __attribute__((visibility("default"))) scripted::Control* VantricScriptedSource()
{
    return &Instance();
}
