/*
 * Implements the TWAIN data source on top of DeviceSession. Entry dispatches each triplet. OpenDs
 * resolves a title to a SANE device name and starts a session, and UserInterface starts a batch of
 * pages. Pages are scanned on the session thread and reported into m_pages by PageDone under
 * m_lock. The application's thread waits for them in CurrentPage, takes each by native, file or
 * memory transfer, and moves the queue on with PendingXfers. m_generation lets DropPages make
 * pages that finish later free themselves, and m_state follows the TWAIN states 3 to 7.
 */
#include "platform/twaindsm/sources/sane/SaneSource.h"

#include "scanner/TwainConditions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

namespace plat::sane {

namespace {

constexpr TW_UINT32 MemAppOwns = 0x0001, MemPointer = 0x0008, MemHandle = 0x0010;
constexpr std::size_t PreferredStrip = 256 * 1024;
const char* const GenericTitle = "Scanner SANE";

// Reads a fixed-size TWAIN string that may lack a terminator; strnlen stops at size.
std::string Field(const char* text, std::size_t size = sizeof(TW_STR32))
{
    return std::string(text, strnlen(text, size));
}

void PutField(char* field, const std::string& text, std::size_t size = sizeof(TW_STR32))
{
    std::memset(field, 0, size);
    // Copies at most size-1 bytes, so the field always ends in a zero byte.
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

bool IsVirtual(const DeviceInfo& d) { return d.type.find("virtual") != std::string::npos; }

// The names the user sees; SANE's test backend is named for what it is.
std::vector<std::string> Titles(const std::vector<DeviceInfo>& devices)
{
    std::vector<std::string> titles;
    for (const auto& d : devices) {
        std::string title;
        // test:0 becomes "Scanner virtuel (test)" and test:1 gets " 2" added, so numbering starts
        // at 2.
        if (d.name.rfind("test:", 0) == 0) {
            int n = std::atoi(d.name.c_str() + 5);
            title = "Scanner virtuel (test)" + (n > 0 ? " " + std::to_string(n + 1) : std::string());
        } else {
            // The vendor is put in front only when the model does not already start with it.
            title = d.vendor.empty() || d.model.rfind(d.vendor, 0) == 0 ? d.model : d.vendor + " " + d.model;
            if (title.empty()) title = d.name;
        }
        // Cut to 28 characters, before the suffix that makes duplicates unique.
        title = title.substr(0, 28);
        std::string unique = title;
        // A repeated title gets " (2)", then " (3)", until it differs from every title already
        // given.
        for (int i = 2; std::find(titles.begin(), titles.end(), unique) != titles.end(); ++i)
            unique = title + " (" + std::to_string(i) + ")";
        titles.push_back(unique);
    }
    return titles;
}

std::filesystem::path DeviceListFile() { return SettingsFolder() / "devices.list"; }

// The titles given in the last listing, so that a source chosen earlier opens without listing again.
void RememberDevices(const std::vector<DeviceInfo>& devices)
{
    auto titles = Titles(devices);
    std::error_code ec;
    std::filesystem::create_directories(SettingsFolder(), ec);
    std::ofstream out(DeviceListFile(), std::ios::trunc);
    // One line per device, title then tab then SANE name; the file is rewritten on each listing.
    for (std::size_t i = 0; i < devices.size(); ++i) out << titles[i] << '\t' << devices[i].name << '\n';
}

std::string RememberedDevice(const std::string& title)
{
    std::ifstream in(DeviceListFile());
    std::string line;
    while (std::getline(in, line)) {
        auto tab = line.find('\t');
        // Matches only when the whole text before the tab equals title. An empty string means no
        // remembered device.
        if (tab != std::string::npos && line.compare(0, tab, title) == 0) return line.substr(tab + 1);
    }
    return {};
}

std::vector<DeviceInfo> Offered(std::vector<DeviceInfo> devices)
{
    // Virtual devices only when no real scanner is there, so the program can always be tried.
    bool real = std::any_of(devices.begin(), devices.end(), [](const DeviceInfo& d) { return !IsVirtual(d); });
    // Removes the virtual devices, leaving only the real ones.
    if (real) std::erase_if(devices, IsVirtual);
    return devices;
}

}  // namespace

// Gives its own text for the cases a TWAIN condition describes poorly. Every other case falls
// through to the condition ResultOf picks and that condition's text.
std::string FailureText(const PageOutcome& o)
{
    switch (o.kind) {
    case PageOutcome::Kind::Done: return {};
    case PageOutcome::Kind::DeviceStatus:
        if (o.status == Status::Cancelled) return "Numérisation annulée.";
        break;
    case PageOutcome::Kind::BadData:
        // Memory and size errors fall through to the low-memory condition's text.
        if (o.error != AssembleError::NoMemory && o.error != AssembleError::TooLarge)
            return "Le scanner a envoyé une image incorrecte.";
        break;
    case PageOutcome::Kind::WorkerLost:
        if (o.failure == WorkerFailure::Hung) return "Le scanner ne répond plus.";
        if (o.failure == WorkerFailure::NotStarted) return "Le programme de numérisation est introuvable.";
        return "Le pilote du scanner s'est arrêté.";
    }
    TW_UINT16 condition = TWCC_SUCCESS;
    ResultOf(o, condition);
    return twain_conditions::Text(condition);
}

TW_UINT16 ResultOf(const PageOutcome& o, TW_UINT16& condition)
{
    // Every case ends in FAILURE with OPERATIONERROR unless a case below names something more
    // precise.
    condition = TWCC_OPERATIONERROR;
    switch (o.kind) {
    // Only a complete page gives XFERDONE, and only a cancel gives CANCEL; both report success as
    // the condition.
    case PageOutcome::Kind::Done: condition = TWCC_SUCCESS; return TWRC_XFERDONE;
    case PageOutcome::Kind::DeviceStatus:
        switch (o.status) {
        case Status::Cancelled: condition = TWCC_SUCCESS; return TWRC_CANCEL;
        case Status::Jammed: condition = TWCC_PAPERJAM; break;
        case Status::NoDocs: condition = TWCC_NOMEDIA; break;
        case Status::CoverOpen: condition = TWCC_INTERLOCK; break;
        case Status::DeviceBusy: condition = TWCC_MAXCONNECTIONS; break;
        case Status::IoError: condition = TWCC_CHECKDEVICEONLINE; break;
        case Status::NoMem: condition = TWCC_LOWMEMORY; break;
        case Status::AccessDenied: condition = TWCC_DENIED; break;
        case Status::Inval: condition = TWCC_BADVALUE; break;
        default: condition = TWCC_BUMMER; break;
        }
        break;
    case PageOutcome::Kind::BadData:
        if (o.error == AssembleError::NoMemory || o.error == AssembleError::TooLarge) condition = TWCC_LOWMEMORY;
        break;
    case PageOutcome::Kind::WorkerLost:
        if (o.failure == WorkerFailure::Hung) condition = TWCC_CHECKDEVICEONLINE;
        break;
    }
    return TWRC_FAILURE;
}

// One page of a batch, shared between the session thread's callbacks and the application's thread.
// generation ties it to the batch it began in.
struct SaneSource::Page {
    int generation = 0;
    bool started = false;
    bool finished = false;
    PageOutcome outcome;
    ImageShape shape;
    TW_HANDLE handle = nullptr;   // native transfers: the block the application gets
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t bufferSize = 0;
    std::int32_t rowsSent = 0;    // memory transfers

    // The handle is unlocked before it is freed, because allocate leaves it locked while the rows
    // are written.
    void Release(const TwainMemory& memory)
    {
        if (handle) {
            memory.Unlock(handle);
            memory.Free(handle);
        }
        handle = nullptr;
        buffer.reset();
    }
};

SaneSource::SaneSource(SourceEnvironment environment) : m_env(std::move(environment))
{
    // The default file transfer: a BMP at a fixed path until the application sets another.
    std::snprintf(m_file.FileName, sizeof m_file.FileName, "%s", "/tmp/vantric-scan.bmp");
    m_file.Format = TWFF_BMP;
}

SaneSource::~SaneSource() { CloseDs(); }

TW_UINT16 SaneSource::Fail(TW_UINT16 condition)
{
    // Kept for the next DAT_STATUS; the caller returns FAILURE.
    m_condition = condition;
    return TWRC_FAILURE;
}

TW_UINT16 SaneSource::Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    // Entry point, identity and status are answered in any state; everything after the switch
    // needs an open source (state 4 or more).
    if (dg == DG_CONTROL) {
        switch (dat) {
        case DAT_ENTRYPOINT: {
            auto* ep = static_cast<TW_ENTRYPOINT*>(data);
            if (msg != MSG_SET || !ep) return Fail(TWCC_BADPROTOCOL);
            m_dsmEntry = ep->DSM_Entry;
            m_memory = {ep->DSM_MemAllocate, ep->DSM_MemFree, ep->DSM_MemLock, ep->DSM_MemUnlock};
            return TWRC_SUCCESS;
        }
        case DAT_IDENTITY: return Identity(origin, msg, static_cast<TW_IDENTITY*>(data));
        case DAT_STATUS: {
            auto* status = static_cast<TW_STATUS*>(data);
            if (msg != MSG_GET || !status) return Fail(TWCC_BADPROTOCOL);
            // Reading the status clears it, so each condition is reported once.
            status->ConditionCode = m_condition;
            status->Data = 0;
            m_condition = TWCC_SUCCESS;
            return TWRC_SUCCESS;
        }
        default: break;
        }
        if (m_state < 4) return Fail(TWCC_SEQERROR);
        switch (dat) {
        case DAT_CAPABILITY: {
            auto* cap = static_cast<TW_CAPABILITY*>(data);
            if (!cap) return Fail(TWCC_BADVALUE);
            // The device's own offer is known once it is open.
            m_session->WaitOpen(m_env.worker.startTimeoutMs);
            TW_UINT16 condition = TWCC_SUCCESS;
            // m_state == 4 tells HandleCapability whether the source is still in the negotiation
            // state.
            TW_UINT16 rc = HandleCapability(m_caps, m_memory, msg, *cap, m_state == 4, condition);
            if (rc == TWRC_FAILURE) m_condition = condition;
            return rc;
        }
        case DAT_EVENT: {
            auto* event = static_cast<TW_EVENT*>(data);
            if (msg != MSG_PROCESSEVENT || !event) return Fail(TWCC_BADPROTOCOL);
            // Our windows are the application's own toolkit's; nothing of its events is ours.
            event->TWMessage = MSG_NULL;
            return TWRC_NOTDSEVENT;
        }
        case DAT_USERINTERFACE: return UserInterface(msg, static_cast<TW_USERINTERFACE*>(data));
        case DAT_PENDINGXFERS: return PendingXfers(msg, static_cast<TW_PENDINGXFERS*>(data));
        case DAT_SETUPMEMXFER:
            if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
            return SetupMemXfer(static_cast<TW_SETUPMEMXFER*>(data));
        case DAT_SETUPFILEXFER: return SetupFileXfer(msg, static_cast<TW_SETUPFILEXFER*>(data));
        case DAT_XFERGROUP:
            if (msg != MSG_GET || !data) return Fail(TWCC_BADPROTOCOL);
            *static_cast<TW_UINT32*>(data) = DG_IMAGE;
            return TWRC_SUCCESS;
        default: return Fail(TWCC_BADPROTOCOL);
        }
    }
    // Images are served only on MSG_GET from state 4 up; each transfer function checks its own
    // exact state.
    if (dg == DG_IMAGE && msg == MSG_GET && m_state >= 4) {
        switch (dat) {
        case DAT_IMAGEINFO: return ImageInfo(static_cast<TW_IMAGEINFO*>(data));
        case DAT_IMAGENATIVEXFER: return NativeXfer(static_cast<TW_HANDLE*>(data));
        case DAT_IMAGEFILEXFER: return FileXfer();
        case DAT_IMAGEMEMXFER: return MemXfer(static_cast<TW_IMAGEMEMXFER*>(data));
        default: break;
        }
    }
    return Fail(m_state < 4 ? TWCC_SEQERROR : TWCC_BADPROTOCOL);
}

TW_UINT16 SaneSource::Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity)
{
    if (!identity) return Fail(TWCC_BADVALUE);
    auto fill = [identity](const std::string& title) {
        identity->Version.MajorNum = 1;
        identity->Version.MinorNum = 0;
        identity->Version.Language = 0;
        identity->Version.Country = TWCY_FRANCE;
        PutField(identity->Version.Info, "Vantric SANE 1.0");
        identity->ProtocolMajor = 2;
        identity->ProtocolMinor = 4;
        identity->SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
        PutField(identity->Manufacturer, "Vantric");
        PutField(identity->ProductFamily, "SANE");
        PutField(identity->ProductName, title);
    };
    switch (msg) {
    case MSG_GET:
        if (m_state >= 4) {
            *identity = m_self;
        } else {
            // Before a device is open, every GET describes the generic source.
            fill(GenericTitle);
        }
        return TWRC_SUCCESS;
    case MSG_GETFIRST: {
        std::vector<DeviceInfo> devices;
        // GETFIRST lists afresh and remembers the list for later opens, then hands out the first
        // entry the same way GETNEXT does.
        if (!DeviceSession::ListDevices(m_env.worker, devices)) return Fail(TWCC_OPERATIONERROR);
        m_listed = Offered(std::move(devices));
        m_nextListed = 0;
        RememberDevices(m_listed);
        [[fallthrough]];
    }
    case MSG_GETNEXT: {
        // Each call hands out the next listed title; past the last one the list ends.
        if (m_nextListed >= m_listed.size()) return TWRC_ENDOFLIST;
        auto titles = Titles(m_listed);
        TW_UINT32 id = identity->Id;
        fill(titles[m_nextListed++]);
        identity->Id = id;
        return TWRC_SUCCESS;
    }
    case MSG_OPENDS: return OpenDs(origin, identity);
    case MSG_CLOSEDS:
        // Closing is allowed only from state 4, after any batch has been disabled.
        if (m_state != 4) return Fail(TWCC_SEQERROR);
        CloseDs();
        return TWRC_SUCCESS;
    default: return Fail(TWCC_BADPROTOCOL);
    }
}

// Resolves the chosen title to a device name: first this process's last listing, then the
// remembered file, and only then a fresh listing. In the fresh listing, an empty or generic title
// takes the first offered device.
TW_UINT16 SaneSource::OpenDs(TW_IDENTITY* origin, TW_IDENTITY* identity)
{
    // A second open while one is open is refused as too many connections.
    if (m_state != 3) return Fail(m_state > 3 ? TWCC_MAXCONNECTIONS : TWCC_SEQERROR);
    if (!origin) return Fail(TWCC_BADVALUE);
    std::string title = Field(identity->ProductName);
    std::string device;
    if (!title.empty() && title != GenericTitle) {
        auto titles = Titles(m_listed);
        for (std::size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == title) device = m_listed[i].name;
        if (device.empty()) device = RememberedDevice(title);
    }
    if (device.empty()) {
        // The generic source, or one listed by another process: look again.
        std::vector<DeviceInfo> devices;
        if (!DeviceSession::ListDevices(m_env.worker, devices)) return Fail(TWCC_OPERATIONERROR);
        m_listed = Offered(std::move(devices));
        RememberDevices(m_listed);
        auto titles = Titles(m_listed);
        for (std::size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == title || ((title.empty() || title == GenericTitle) && device.empty()))
                device = m_listed[i].name, title = titles[i];
        if (device.empty()) return Fail(TWCC_NODS);
    }
    m_app = *origin;
    // An application that sets DF_APP2 gets TIFF from native transfers in place of a bitmap.
    m_tiffNative = (origin->SupportedGroups & DF_APP2) != 0;
    m_device = device;
    m_title = title;
    m_caps = CapState{};
    // Capabilities restart from defaults, with the settings saved for this device.
    m_caps.settings = LoadSettings(device);
    m_session = std::make_unique<DeviceSession>(m_env.worker);
    m_session->Open(device);
    // Most devices open at once; a slow one goes on opening while the application negotiates.
    if (m_session->WaitOpen(3000)) {
        JobResult result;
        if (!m_session->Opened(&result)) {
            PageOutcome o;
            o.kind = result.failure != WorkerFailure::None ? PageOutcome::Kind::WorkerLost : PageOutcome::Kind::DeviceStatus;
            o.status = result.status;
            o.failure = result.failure;
            TW_UINT16 condition;
            ResultOf(o, condition);
            m_session.reset();
            // A failed open is mapped like a failed page. A success condition would tell the
            // application nothing, so it becomes OPERATIONERROR.
            return Fail(condition == TWCC_SUCCESS ? TWCC_OPERATIONERROR : condition);
        }
        // Saved settings are pulled into what the device offers: nearest resolution, last offered
        // kind, no feeder if it has none. After a slow open this step is skipped.
        m_caps.device = Summarize(m_session->Options());
        m_caps.settings.dpi = m_caps.device.NearestDpi(m_caps.settings.dpi);
        if (!m_caps.device.Offers(m_caps.settings.kind)) m_caps.settings.kind = m_caps.device.kinds.back();
        if (!m_caps.device.hasFeeder) m_caps.settings.feeder = false;
    }
    identity->SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
    m_self = *identity;
    // m_self keeps the identity with the resolved title, for later GETs and for Notify.
    PutField(m_self.ProductName, title);
    m_state = 4;
    return TWRC_SUCCESS;
}

void SaneSource::CloseDs()
{
    if (m_state < 4) return;
    // Pages are dropped first, which cancels a running scan before the UI hides and the session
    // closes its worker.
    DropPages();
    if (m_ui) m_ui->Hide();
    if (m_session) m_session->Close();
    m_session.reset();
    m_ui.reset();
    m_state = 3;
}

void SaneSource::Notify(TW_UINT16 msg)
{
    // Nothing is sent until DAT_ENTRYPOINT has given the manager's entry point.
    if (m_dsmEntry) m_dsmEntry(&m_self, &m_app, DG_CONTROL, DAT_NULL, msg, nullptr);
}

void SaneSource::Wait(const std::function<bool()>& ready)
{
    // ready is checked with m_lock held. With a UI the lock is released while its events are
    // pumped, so callbacks that take m_lock can run; without one the wait wakes at least every 50
    // ms.
    std::unique_lock lock(m_lock);
    while (!ready()) {
        if (m_ui) {
            lock.unlock();
            m_ui->Pump(10);
            lock.lock();
        } else {
            m_changed.wait_for(lock, std::chrono::milliseconds(50));
        }
    }
}

TW_UINT16 SaneSource::UserInterface(TW_UINT16 msg, TW_USERINTERFACE* ui)
{
    if (msg == MSG_DISABLEDS) {
        if (m_state < 5) return Fail(TWCC_SEQERROR);
        DropPages();
        if (m_ui) m_ui->Hide();
        // Ends the backend's batch, so the feeder stops drawing sheets.
        m_session->EndBatch();
        m_state = 4;
        return TWRC_SUCCESS;
    }
    if (msg != MSG_ENABLEDS) return Fail(TWCC_BADPROTOCOL);
    if (m_state != 4) return Fail(TWCC_SEQERROR);
    if (!ui) return Fail(TWCC_BADVALUE);
    // The UI is created on the first enable and kept until the source closes.
    if (!m_ui && m_env.ui) m_ui = m_env.ui();
    m_showUi = ui->ShowUI != 0;
    m_state = 5;
    if (m_showUi && m_ui) {
        SourceUi::DialogHooks hooks;
        hooks.scan = [this](const ScanSettings& settings) {
            // Scanning from the dialog saves the settings for this device, then starts a new
            // batch.
            m_caps.settings = settings;
            SaveSettings(m_device, settings);
            StartBatch();
        };
        hooks.cancel = [this] {
            DropPages();
            Notify(MSG_CLOSEDSREQ);
        };
        hooks.close = [this] { Notify(MSG_CLOSEDSREQ); };
        // When no dialog is shown, the code falls through and scans at once.
        if (m_ui->ShowDialog(m_title, m_caps.device, m_caps.settings, hooks)) return TWRC_SUCCESS;
    }
    // Without the dialog the source scans at once with its settings.
    m_showUi = false;
    if (m_ui && m_caps.indicators)
        m_ui->ShowProgress(m_title, [this] {
            std::lock_guard lock(m_lock);
            // Cancels only while the front page is still being scanned.
            if (!m_pages.empty() && !m_pages.front()->finished) m_session->Cancel();
        });
    StartBatch();
    return TWRC_SUCCESS;
}

void SaneSource::StartBatch()
{
    {
        std::lock_guard lock(m_lock);
        // A new generation makes any page still coming from an earlier batch free itself on
        // arrival.
        ++m_generation;
        m_pages.clear();
        m_readySent = false;
        m_batchEnded = false;
        m_pagesTransferred = 0;
    }
    StartPage();
}

void SaneSource::StartPage(std::shared_ptr<Page> page)
{
    // Copied by value, so that allocate, which runs on the session thread, reads none of the
    // source's members.
    const TW_UINT16 mech = m_caps.xferMech;
    const bool tiff = m_tiffNative;
    const TwainMemory memory = m_memory;
    // A page passed in was already queued by PageDone; a null one is the batch's first page.
    if (!page) {
        page = std::make_shared<Page>();
        std::lock_guard lock(m_lock);
        page->generation = m_generation;
        m_pages.push_back(page);
    }
    DeviceSession::PageJob job;
    job.settings = m_caps.settings;
    job.allocate = [page, mech, tiff, memory](const ImageShape& shape) -> RowLayout {
        // Native: one TWAIN handle holds the header and pixels and stays locked until NativeXfer.
        // An empty RowLayout tells the assembler that no memory was obtained.
        if (mech == TWSX_NATIVE) {
            std::size_t size = tiff ? tiff::HeaderSize(shape) + tiff::ImageBytes(shape)
                                    : dib::HeaderSize(shape) + dib::ImageBytes(shape);
            page->handle = memory.Allocate(static_cast<TW_UINT32>(size));
            auto* p = static_cast<std::uint8_t*>(page->handle ? memory.Lock(page->handle) : nullptr);
            if (!p) return {};
            if (tiff) {
                tiff::WriteHeader(p, shape);
                return tiff::Rows(p, shape);
            }
            dib::WriteHeader(p, shape);
            return dib::Rows(p, shape);
        }
        // File transfers keep a packed bitmap to write out later; memory transfers keep only the
        // padded rows.
        std::size_t size = mech == TWSX_FILE ? dib::HeaderSize(shape) + dib::ImageBytes(shape) : strips::ImageBytes(shape);
        page->buffer.reset(new (std::nothrow) std::uint8_t[size]);
        page->bufferSize = size;
        if (!page->buffer) return {};
        if (mech == TWSX_MEMORY) return strips::Rows(page->buffer.get(), shape);
        dib::WriteHeader(page->buffer.get(), shape);
        return dib::Rows(page->buffer.get(), shape);
    };
    job.progress = [this, page](std::int64_t done, std::int64_t expected) {
        {
            std::lock_guard lock(m_lock);
            // The first progress marks the page started, which CurrentPage(true) waits for.
            if (!page->started) {
                page->started = true;
                m_changed.notify_all();
            }
        }
        // 50 rows of 200 show 25; an unknown height shows -1.
        if (m_ui) m_ui->Progress(expected > 0 ? static_cast<int>(done * 100 / expected) : -1);
    };
    job.done = [this, page](const PageOutcome& outcome, const ScanAssembler& picture, const std::vector<OptionInfo>&) {
        PageDone(page, outcome, picture);
    };
    m_session->ScanPage(std::move(job));
}

void SaneSource::PageDone(const std::shared_ptr<Page>& page, const PageOutcome& outcome, const ScanAssembler& picture)
{
    bool ready = false, dialogError = false;
    std::shared_ptr<Page> next;
    {
        std::lock_guard lock(m_lock);
        // A page from an earlier generation was dropped; it only frees its memory.
        if (page->generation != m_generation) {
            page->Release(m_memory);
            return;
        }
        page->finished = true;
        page->started = true;
        page->outcome = outcome;
        page->shape = picture.Shape();
        // A failed page frees its memory at once; its outcome is all that is handed over.
        if (outcome.kind != PageOutcome::Kind::Done) page->Release(m_memory);
        if (!m_readySent) {
            // In the dialog a failed page is shown there and the user may try again.
            dialogError = m_showUi && outcome.kind != PageOutcome::Kind::Done;
            if (dialogError) {
                // The failed page is cleared, so the source stays in state 5 with the dialog open.
                m_pages.clear();
            } else {
                m_readySent = true;
                ready = true;
                // The first page of a batch moves to state 6 and sends XFERREADY, once per batch.
                m_state = 6;
            }
        }
        int wanted = m_caps.xferCount < 0 ? -1 : m_caps.xferCount;
        // A further page is queued only after a good one, with the feeder, before the batch ends
        // and while the count allows. Example: xferCount 3 with one page queued and one
        // transferred gives 1+1 < 3, so a third is queued.
        bool more = outcome.kind == PageOutcome::Kind::Done && m_caps.settings.feeder && !m_batchEnded &&
                    (wanted < 0 || static_cast<int>(m_pages.size()) + m_pagesTransferred < wanted);
        // Queued before the application hears of this page, so that its end of transfer sees the next.
        if (more) {
            next = std::make_shared<Page>();
            next->generation = m_generation;
            m_pages.push_back(next);
        }
        m_changed.notify_all();
    }
    if (m_ui) m_ui->ScanEnded(outcome.kind == PageOutcome::Kind::Done ? std::string() : FailureText(outcome));
    // Notifications go out after the lock is released, because the application may call back in.
    if (ready) Notify(MSG_XFERREADY);
    // The feeder's next sheet starts while the application takes this one.
    if (next) StartPage(next);
}

std::shared_ptr<SaneSource::Page> SaneSource::CurrentPage(bool untilStarted)
{
    Wait([this, untilStarted] {
        // Stops waiting when the queue is empty, when the front page has finished, or, with
        // untilStarted, when it has begun.
        return m_pages.empty() || m_pages.front()->finished || (untilStarted && m_pages.front()->started);
    });
    std::lock_guard lock(m_lock);
    return m_pages.empty() ? nullptr : m_pages.front();
}

void SaneSource::DropPages()
{
    std::lock_guard lock(m_lock);
    ++m_generation;
    bool running = false;
    for (auto& page : m_pages) {
        if (page->finished)
            page->Release(m_memory);
        else
            running = true;
    }
    m_pages.clear();
    m_readySent = false;
    // Only a page still being scanned needs the worker to stop.
    if (running && m_session) m_session->Cancel();
    m_changed.notify_all();
}

TW_UINT16 SaneSource::PendingXfers(TW_UINT16 msg, TW_PENDINGXFERS* pending)
{
    if (!pending) return Fail(TWCC_BADVALUE);
    auto count = [this]() -> TW_UINT16 {
        std::lock_guard lock(m_lock);
        // Without a feeder the count is what is queued. With one it is 0xffff when unlimited, or
        // what remains of xferCount.
        if (m_pages.empty()) return 0;
        if (!m_caps.settings.feeder) return static_cast<TW_UINT16>(m_pages.size());
        if (m_caps.xferCount < 0) return 0xffff;
        return static_cast<TW_UINT16>(std::max(0, m_caps.xferCount - m_pagesTransferred));
    };
    switch (msg) {
    case MSG_GET:
        // Before state 6 there is nothing to transfer.
        pending->Count = m_state >= 6 ? count() : 0;
        pending->EOJ = 0;
        return TWRC_SUCCESS;
    case MSG_ENDXFER: {
        if (m_state != 6 && m_state != 7) return Fail(TWCC_SEQERROR);
        {
            std::lock_guard lock(m_lock);
            // The page just transferred is freed and leaves the queue.
            if (!m_pages.empty()) {
                m_pages.front()->Release(m_memory);
                m_pages.pop_front();
            }
            ++m_pagesTransferred;
        }
        // The next sheet of the feeder: once it has started we know it is there.
        if (auto next = CurrentPage(true); next && next->finished && next->outcome.kind == PageOutcome::Kind::DeviceStatus &&
                                           next->outcome.status == Status::NoDocs) {
            // The next sheet ended with NoDocs, so the feeder is empty: the batch stops, and
            // NOMEDIA is kept for the next status.
            DropPages();
            m_condition = TWCC_NOMEDIA;
        }
        pending->Count = count();
        pending->EOJ = 0;
        // With nothing left, the batch ends and the source returns to state 5; otherwise it stays
        // ready in state 6.
        if (pending->Count == 0) {
            DropPages();
            m_session->EndBatch();
            m_state = 5;
            if (m_ui && !m_showUi) m_ui->Hide();
        } else {
            m_state = 6;
        }
        return TWRC_SUCCESS;
    }
    case MSG_RESET:
    case MSG_STOPFEEDER:
        // Reset and stop-feeder both end the batch and report no pending transfers.
        if (m_state != 6) return Fail(TWCC_SEQERROR);
        DropPages();
        m_session->EndBatch();
        pending->Count = 0;
        m_state = 5;
        return TWRC_SUCCESS;
    default: return Fail(TWCC_BADPROTOCOL);
    }
}

ImageShape SaneSource::PlannedShape() const
{
    // An estimate for before a page exists. The whole bed at the nearest resolution, or A4 or
    // Letter when the bed holds it; an unknown bed counts as A4. A4 at 300 dpi gives 210/25.4*300
    // = 2480 by 297/25.4*300 = 3508.
    ImageShape shape;
    const auto& s = m_caps.settings;
    const auto& d = m_caps.device;
    shape.kind = s.kind;
    shape.xDpi = shape.yDpi = d.NearestDpi(s.dpi);
    double w = d.bedWidthMm > 0 ? d.bedWidthMm : 210, h = d.bedHeightMm > 0 ? d.bedHeightMm : 297;
    // Half a millimetre of slack lets a bed measured at 209.6 by 296.8 still count as A4.
    if (s.area == ScanArea::A4 && w >= 209.5 && h >= 296.5) w = 210, h = 297;
    if (s.area == ScanArea::Letter && w >= 215.4 && h >= 278.9) w = 215.9, h = 279.4;
    shape.width = static_cast<std::int32_t>(std::lround(w / 25.4 * shape.xDpi));
    shape.height = static_cast<std::int32_t>(std::lround(h / 25.4 * shape.yDpi));
    return shape;
}

TW_UINT16 SaneSource::ImageInfo(TW_IMAGEINFO* info)
{
    if (!info) return Fail(TWCC_BADVALUE);
    if (m_state != 6 && m_state != 7) return Fail(TWCC_SEQERROR);
    auto page = CurrentPage();
    // A finished page gives its real shape; otherwise the planned one is reported.
    ImageShape shape = page && page->outcome.kind == PageOutcome::Kind::Done ? page->shape : PlannedShape();
    std::memset(info, 0, sizeof *info);
    // Centimetre units report dots per centimetre: 300 dpi becomes 118.11.
    const double per = m_caps.units == TWUN_CENTIMETERS ? 2.54 : 1.0;
    info->XResolution = ToFix32(shape.xDpi / per);
    info->YResolution = ToFix32(shape.yDpi / per);
    info->ImageWidth = shape.width;
    info->ImageLength = shape.height;
    info->SamplesPerPixel = shape.kind == PixelKind::Rgb ? 3 : 1;
    for (int i = 0; i < info->SamplesPerPixel; ++i)
        info->BitsPerSample[i] = static_cast<TW_INT16>(shape.kind == PixelKind::BlackWhite ? 1 : 8);
    info->BitsPerPixel = static_cast<TW_INT16>(shape.BitsPerPixel());
    info->Planar = 0;
    info->PixelType = static_cast<TW_INT16>(shape.kind == PixelKind::Rgb ? TWPT_RGB : shape.kind == PixelKind::Gray ? TWPT_GRAY : TWPT_BW);
    info->Compression = TWCP_NONE;
    return TWRC_SUCCESS;
}

namespace {

// The page's result when it did not come through: failure stays in state 6, a cancel goes to 7.
TW_UINT16 PageResult(const PageOutcome& outcome, TW_UINT16& condition, std::atomic<int>& state)
{
    TW_UINT16 rc = ResultOf(outcome, condition);
    if (rc == TWRC_CANCEL) state = 7;
    return rc;
}

}  // namespace

TW_UINT16 SaneSource::NativeXfer(TW_HANDLE* handle)
{
    if (!handle) return Fail(TWCC_BADVALUE);
    if (m_state != 6 || m_caps.xferMech != TWSX_NATIVE) return Fail(TWCC_SEQERROR);
    auto page = CurrentPage();
    if (!page) return Fail(TWCC_SEQERROR);
    if (page->outcome.kind != PageOutcome::Kind::Done) return PageResult(page->outcome, m_condition, m_state);
    std::lock_guard lock(m_lock);
    // Unlocked before the handle is handed over; the application owns it from here.
    m_memory.Unlock(page->handle);
    *handle = page->handle;
    page->handle = nullptr;   // the application's now
    // Transfer done; the application ends it with ENDXFER.
    m_state = 7;
    return TWRC_XFERDONE;
}

TW_UINT16 SaneSource::FileXfer()
{
    if (m_state != 6 || m_caps.xferMech != TWSX_FILE) return Fail(TWCC_SEQERROR);
    auto page = CurrentPage();
    if (!page) return Fail(TWCC_SEQERROR);
    if (page->outcome.kind != PageOutcome::Kind::Done) return PageResult(page->outcome, m_condition, m_state);
    // The page buffer holds a packed bitmap: header, palette, then bottom-up rows.
    const ImageShape& shape = page->shape;
    const std::string name = Field(m_file.FileName, sizeof m_file.FileName);
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) return Fail(TWCC_FILEWRITEERROR);
    bool ok = true;
    if (m_file.Format == TWFF_TIFF) {
        // The page is held bottom row first in blue-green-red: written top row first in red-green-blue.
        std::vector<std::uint8_t> header(tiff::HeaderSize(shape)), row(shape.RowBytes());
        tiff::WriteHeader(header.data(), shape);
        ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
        RowLayout rows = dib::Rows(page->buffer.get(), shape);
        for (std::int32_t y = 0; ok && y < shape.height; ++y) {
            std::memcpy(row.data(), rows.Row(y), row.size());
            if (shape.kind == PixelKind::Rgb)
                for (std::size_t x = 0; x + 2 < row.size(); x += 3) std::swap(row[x], row[x + 2]);
            ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
        }
    } else {
        // BMP: the file header, then the packed bitmap exactly as held.
        auto header = dib::FileHeader(shape);
        ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
             std::fwrite(page->buffer.get(), 1, page->bufferSize, f) == page->bufferSize;
    }
    // fclose is checked too, because buffered writes can fail only there.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        // A partial file is removed, so a failed transfer leaves no file behind.
        std::remove(name.c_str());
        return Fail(TWCC_FILEWRITEERROR);
    }
    m_state = 7;
    return TWRC_XFERDONE;
}

TW_UINT16 SaneSource::SetupMemXfer(TW_SETUPMEMXFER* setup)
{
    if (!setup) return Fail(TWCC_BADVALUE);
    // Sized from the finished page when there is one, else from the planned shape. Planned colour
    // A4 at 300 dpi has stride 7440; 262144/7440 = 35 rows gives 260400 preferred.
    ImageShape shape = PlannedShape();
    if (m_state >= 6)
        if (auto page = CurrentPage(); page && page->outcome.kind == PageOutcome::Kind::Done) shape = page->shape;
    // At least 4 bytes, even for an empty planned width.
    const auto stride = static_cast<TW_UINT32>(std::max<std::size_t>(shape.PaddedRowBytes(), 4));
    setup->MinBufSize = stride;
    // The maximum is at least 64 MiB, or one row when a row is larger.
    setup->MaxBufSize = std::max<TW_UINT32>(stride, 64u << 20);
    setup->Preferred = std::max<TW_UINT32>(1, static_cast<TW_UINT32>(PreferredStrip / stride)) * stride;
    return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::MemXfer(TW_IMAGEMEMXFER* xfer)
{
    if (!xfer) return Fail(TWCC_BADVALUE);
    if ((m_state != 6 && m_state != 7) || m_caps.xferMech != TWSX_MEMORY) return Fail(TWCC_SEQERROR);
    auto page = CurrentPage();
    if (!page) return Fail(TWCC_SEQERROR);
    if (page->outcome.kind != PageOutcome::Kind::Done) return PageResult(page->outcome, m_condition, m_state);
    const ImageShape& shape = page->shape;
    const std::size_t stride = shape.PaddedRowBytes();
    const bool handle = (xfer->Memory.Flags & MemHandle) != 0;
    // A handle needs MemHandle; a plain pointer must carry MemPointer or MemAppOwns.
    if (!xfer->Memory.TheMem || (!handle && !(xfer->Memory.Flags & (MemPointer | MemAppOwns))))
        return Fail(TWCC_BADVALUE);
    // Whole rows only, as many as fit and remain. Height 3508 with 3500 rows sent and a
    // 260400-byte buffer at stride 7440 gives min(8, 35) = 8.
    const std::int32_t rows = std::min<std::int64_t>(shape.height - page->rowsSent, xfer->Memory.Length / stride);
    if (rows <= 0) return Fail(TWCC_BADVALUE);
    auto* dst = static_cast<std::uint8_t*>(handle ? m_memory.Lock(xfer->Memory.TheMem) : xfer->Memory.TheMem);
    if (!dst) return Fail(TWCC_BADVALUE);
    const std::uint8_t* src = page->buffer.get() + stride * static_cast<std::size_t>(page->rowsSent);
    const std::size_t bytes = stride * static_cast<std::size_t>(rows);
    std::memcpy(dst, src, bytes);
    // Held as the scanner gives it: black-white 1 is black, grey 0 is black. The flavour says otherwise
    // for one of them.
    bool invert = (shape.kind == PixelKind::BlackWhite && m_caps.pixelFlavor == TWPF_CHOCOLATE) ||
                  (shape.kind == PixelKind::Gray && m_caps.pixelFlavor == TWPF_VANILLA);
    // Inverting every byte flips both 1-bit and 8-bit pixels; padding bytes are inverted too.
    if (invert)
        for (std::size_t i = 0; i < bytes; ++i) dst[i] = static_cast<std::uint8_t>(~dst[i]);
    if (handle) m_memory.Unlock(xfer->Memory.TheMem);
    xfer->Compression = TWCP_NONE;
    xfer->BytesPerRow = static_cast<TW_UINT32>(stride);
    xfer->Columns = static_cast<TW_UINT32>(shape.width);
    xfer->Rows = static_cast<TW_UINT32>(rows);
    xfer->XOffset = 0;
    // YOffset is the first row of this strip, counted from the top.
    xfer->YOffset = static_cast<TW_UINT32>(page->rowsSent);
    xfer->BytesWritten = static_cast<TW_UINT32>(bytes);
    page->rowsSent += rows;
    m_state = 7;
    // XFERDONE only on the last strip; state 7 holds from the first strip on.
    return page->rowsSent == shape.height ? TWRC_XFERDONE : TWRC_SUCCESS;
}

TW_UINT16 SaneSource::SetupFileXfer(TW_UINT16 msg, TW_SETUPFILEXFER* setup)
{
    if (!setup) return Fail(TWCC_BADVALUE);
    switch (msg) {
    case MSG_GET:
    case MSG_GETDEFAULT: *setup = m_file; return TWRC_SUCCESS;
    case MSG_SET:
        // The file can be set only in states 4 to 6, before a transfer begins.
        if (m_state < 4 || m_state > 6) return Fail(TWCC_SEQERROR);
        if (setup->Format != TWFF_BMP && setup->Format != TWFF_TIFF) return Fail(TWCC_BADVALUE);
        m_file = *setup;
        // Forces a terminator, since the application's name may fill the whole field.
        m_file.FileName[sizeof m_file.FileName - 1] = '\0';
        return TWRC_SUCCESS;
    case MSG_RESET:
        // Reset restores the default file and BMP format and returns them.
        std::snprintf(m_file.FileName, sizeof m_file.FileName, "%s", "/tmp/vantric-scan.bmp");
        m_file.Format = TWFF_BMP;
        *setup = m_file;
        return TWRC_SUCCESS;
    default: return Fail(TWCC_BADPROTOCOL);
    }
}

}  // namespace plat::sane
