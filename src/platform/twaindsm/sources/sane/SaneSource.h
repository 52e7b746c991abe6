#pragma once
// The TWAIN data source over one SANE device at a time: identities (one per device SANE reaches), the
// TWAIN states 3 to 7, capabilities, and the three transfers. Pages are scanned by the device session's
// thread straight into the form the transfer hands over (a packed bitmap or a TIFF in the manager's
// memory, our own buffer for files and memory strips); the application is told by MSG_XFERREADY through
// the manager.

#include "platform/twaindsm/sources/sane/Capabilities.h"
#include "platform/twaindsm/sources/sane/DeviceSession.h"
#include "platform/twaindsm/sources/sane/SourceUi.h"
#include "scanner/Twain.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::sane {

struct SourceEnvironment {
    WorkerConfig worker;
    SourceUiFactory ui;   // may be empty: no windows
};

// The French text of a failure, for the source's own windows.
std::string FailureText(const PageOutcome& outcome);
// The TWAIN return and condition codes of a failed or cancelled page.
TW_UINT16 ResultOf(const PageOutcome& outcome, TW_UINT16& condition);

class SaneSource {
public:
    explicit SaneSource(SourceEnvironment environment);
    ~SaneSource();

    TW_UINT16 Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    // The bound on a silent backend and on an open, for the devices opened from now on.
    void SetWorkerBounds(int ms) { m_env.worker.startTimeoutMs = m_env.worker.scanTimeoutMs = ms; }

private:
    struct Page;

    TW_UINT16 Fail(TW_UINT16 condition);
    TW_UINT16 Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity);
    TW_UINT16 OpenDs(TW_IDENTITY* origin, TW_IDENTITY* identity);
    void CloseDs();
    TW_UINT16 UserInterface(TW_UINT16 msg, TW_USERINTERFACE* ui);
    TW_UINT16 PendingXfers(TW_UINT16 msg, TW_PENDINGXFERS* pending);
    TW_UINT16 ImageInfo(TW_IMAGEINFO* info);
    TW_UINT16 NativeXfer(TW_HANDLE* handle);
    TW_UINT16 FileXfer();
    TW_UINT16 MemXfer(TW_IMAGEMEMXFER* xfer);
    TW_UINT16 SetupMemXfer(TW_SETUPMEMXFER* setup);
    TW_UINT16 SetupFileXfer(TW_UINT16 msg, TW_SETUPFILEXFER* setup);

    void StartBatch();
    void StartPage(std::shared_ptr<Page> page = nullptr);
    void PageDone(const std::shared_ptr<Page>& page, const PageOutcome& outcome, const ScanAssembler& picture);
    // The page at the head of the batch, once it is complete (or its scan ended); waits with the windows
    // kept alive.
    std::shared_ptr<Page> CurrentPage(bool untilStarted = false);
    void DropPages();
    void Notify(TW_UINT16 msg);
    void Wait(const std::function<bool()>& ready);
    ImageShape PlannedShape() const;

    SourceEnvironment m_env;
    TwainMemory m_memory;
    DSMENTRYPROC m_dsmEntry = nullptr;
    std::atomic<int> m_state{3};   // the scanning thread moves it to 6
    TW_UINT16 m_condition = TWCC_SUCCESS;
    TW_IDENTITY m_app{};
    TW_IDENTITY m_self{};
    std::string m_device;
    std::string m_title;
    std::unique_ptr<DeviceSession> m_session;
    std::unique_ptr<SourceUi> m_ui;
    CapState m_caps;
    bool m_showUi = false;
    bool m_tiffNative = false;
    TW_SETUPFILEXFER m_file{};
    int m_pagesTransferred = 0;

    // Shared with the session's thread.
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Page>> m_pages;
    int m_generation = 0;
    bool m_readySent = false;
    bool m_batchEnded = false;   // the feeder had no more sheets, or the count was reached

    // Listing: one identity per device.
    std::vector<DeviceInfo> m_listed;
    std::size_t m_nextListed = 0;
};

}  // namespace plat::sane
