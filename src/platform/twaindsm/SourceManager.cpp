/*
 * Implements the manager side of TWAIN for applications and sources through one shared instance.
 * Applications register with MSG_OPENDSM and get ids from m_nextId, which also numbers catalog
 * entries and devices, so one counter keeps all ids apart. Each application keeps its lazily built
 * file catalog, its device list and a condition code for DAT_STATUS. Open sources are shared_ptrs
 * keyed by application id and source id. m_mutex guards m_apps and m_sources and is released
 * around calls into sources, device listings, the dialog and callbacks, which may call back into
 * the manager.
 */
#include "SourceManager.h"

#include "DefaultSource.h"
#include "SelectSourceDialog.h"
#include "scanner/TwainStrings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

// Its address is what DAT_ENTRYPOINT gives sources, so they call back into the manager through the
// exported C symbol.
extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest,
                                                                      TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                               TW_MEMREF data);

namespace plat::dsm {

SourceManager& SourceManager::Instance()
{
    // A function-local static, created on the first call.
    static SourceManager manager;
    return manager;
}

TW_HANDLE SourceManager::MemAllocate(TW_UINT32 size)
{
    // A zero size still gets one byte so a non-null handle comes back; calloc zeroes the memory.
    return std::calloc(1, size ? size : 1);
}

void SourceManager::MemFree(TW_HANDLE handle)
{
    std::free(handle);
}

TW_MEMREF SourceManager::MemLock(TW_HANDLE handle)
{
    // Memory does not move, so a handle is its own pointer and unlocking does nothing.
    return handle;
}

void SourceManager::MemUnlock(TW_HANDLE) {}

TW_UINT16 SourceManager::Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                               TW_MEMREF data)
{
    // Every path reads origin, so a call without one fails before anything is touched.
    if (!origin)
        return TWRC_FAILURE;
    if (dg == DG_CONTROL) {
        switch (dat) {
        case DAT_NULL:
            return Notify(origin, msg);
        case DAT_PARENT:
            if (msg == MSG_OPENDSM)
                return OpenManager(origin, data);
            if (msg == MSG_CLOSEDSM)
                return CloseManager(origin);
            return Fail(origin, TWCC_BADPROTOCOL);
        case DAT_IDENTITY:
            return IdentityExchange(origin, msg, static_cast<TW_IDENTITY*>(data));
        case DAT_ENTRYPOINT:
            if (msg != MSG_GET || !data)
                return Fail(origin, TWCC_BADPROTOCOL);
            {
                auto* ep = static_cast<TW_ENTRYPOINT*>(data);
                ep->Size = sizeof(TW_ENTRYPOINT);
                ep->DSM_Entry = &::DSM_Entry;
                ep->DSM_MemAllocate = &MemAllocate;
                ep->DSM_MemFree = &MemFree;
                ep->DSM_MemLock = &MemLock;
                ep->DSM_MemUnlock = &MemUnlock;
            }
            return TWRC_SUCCESS;
        case DAT_CALLBACK:
        case DAT_CALLBACK2:
            return RegisterCallback(origin, dest, dat, data);
        case DAT_STATUS:
            // Without a destination the manager's own condition is answered and then reset; an
            // unknown application reads TWCC_SEQERROR. With a destination the request goes on to
            // the source through Route.
            if (!dest) {
                if (!data)
                    return TWRC_FAILURE;
                std::lock_guard lock(m_mutex);
                App* app = FindApp(origin);
                auto* status = static_cast<TW_STATUS*>(data);
                status->ConditionCode = app ? app->Condition : TWCC_SEQERROR;
                status->Data = 0;
                if (app)
                    app->Condition = TWCC_SUCCESS;
                return TWRC_SUCCESS;
            }
            break;
        case DAT_EVENT:
            if (msg == MSG_PROCESSEVENT)
                return ProcessEvent(origin, dest, data);
            // Other DAT_EVENT messages go to the source as they are.
            break;
        default:
            break;
        }
    }
    return Route(origin, dest, dg, dat, msg, data);
}

SourceManager::App* SourceManager::FindApp(const TW_IDENTITY* origin)
{
    for (auto& app : m_apps) {
        // Only the Id is compared; callers hold m_mutex, and the pointer is good only until m_apps
        // changes.
        if (app.Identity.Id == origin->Id)
            return &app;
    }
    return nullptr;
}

std::shared_ptr<SourceManager::Source> SourceManager::FindSource(TW_UINT32 appId, const TW_IDENTITY* dest)
{
    if (!dest)
        return nullptr;
    for (auto& s : m_sources) {
        // A source belongs to one application, so the same source id under another application is
        // not found.
        if (s->AppId == appId && s->Identity.Id == dest->Id)
            return s;
    }
    return nullptr;
}

TW_UINT16 SourceManager::Fail(TW_IDENTITY* origin, TW_UINT16 condition)
{
    std::lock_guard lock(m_mutex);
    // The condition is kept for the application's next DAT_STATUS; an unknown origin only gets the
    // failure.
    if (App* app = FindApp(origin))
        app->Condition = condition;
    return TWRC_FAILURE;
}

TW_UINT16 SourceManager::OpenManager(TW_IDENTITY* origin, TW_MEMREF data)
{
    std::lock_guard lock(m_mutex);
    if (origin->Id != 0 && FindApp(origin))
        return TWRC_FAILURE; // already open for this application: the public manager refuses too
    App app;
    // The id is written back into the caller's identity, which is how the application is known
    // from then on.
    origin->Id = m_nextId++;
    origin->SupportedGroups |= DF_DSM2;
    app.Identity = *origin;
    twain_text::Terminate(app.Identity);
    // data points at a handle holding the native parent window, later given to the selection
    // dialog.
    if (data)
        app.ParentWindow = reinterpret_cast<unsigned long long>(*static_cast<TW_HANDLE*>(data));
    m_apps.push_back(std::move(app));
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::CloseManager(TW_IDENTITY* origin)
{
    std::lock_guard lock(m_mutex);
    App* app = FindApp(origin);
    if (!app)
        return TWRC_FAILURE;
    const bool sourcesOpen =
        std::any_of(m_sources.begin(), m_sources.end(), [&](const auto& s) { return s->AppId == origin->Id; });
    // Closing is refused while this application still has a source open.
    if (sourcesOpen) {
        app->Condition = TWCC_SEQERROR;
        return TWRC_FAILURE;
    }
    m_apps.erase(m_apps.begin() + (app - m_apps.data()));
    return TWRC_SUCCESS;
}

void SourceManager::EnsureListed(App& app)
{
    if (app.Listed)
        return;
    // Done once per application, listing files only; the mutex is held meanwhile.
    SourceCatalog catalog(SourceCatalog::ManagerDirectory(), {SourceCatalog::PublicSourceFolder});
    app.Catalog = catalog.List();
    for (auto& entry : app.Catalog)
        entry.Identity.Id = m_nextId++;
    app.Listed = true;
}

void SourceManager::KeepDevices(App& app, std::vector<CatalogEntry> devices)
{
    for (auto& entry : devices)
        entry.Identity.Id = m_nextId++;
    // A new listing replaces the old one with new ids, so an id handed out from an earlier listing
    // is matched only by name from then on.
    app.Devices = std::move(devices);
    app.DevicesListed = true;
}

bool SourceManager::ListDevices(TW_IDENTITY* origin)
{
    // Listing devices may take up to the longer helper bound, so it runs without the mutex. The
    // application is looked up again afterwards, since it may have closed meanwhile.
    SourceCatalog catalog(SourceCatalog::ManagerDirectory(), {SourceCatalog::PublicSourceFolder});
    std::vector<CatalogEntry> devices = catalog.List(SourceCatalog::Depth::Devices);
    std::lock_guard lock(m_mutex);
    App* app = FindApp(origin);
    if (!app)
        return false;
    KeepDevices(*app, std::move(devices));
    return true;
}

bool SourceManager::DefaultEntry(App& app, CatalogEntry& found)
{
    EnsureListed(app);
    const DefaultSource::Choice remembered = DefaultSource::Load();
    if (!remembered.Name.empty()) {
        // Devices are searched before the catalog, so a scanner listed by its source wins over a
        // file of the same name.
        for (const auto* list : {&app.Devices, &app.Catalog}) {
            for (const auto& entry : *list) {
                if (twain_text::Read(entry.Identity.ProductName) == remembered.Name) {
                    found = entry;
                    return true;
                }
            }
        }
        // A scanner among those one source file serves: that file, asked for it by name, without listing
        // every device again.
        for (const auto& entry : app.Catalog) {
            if (!remembered.Path.empty() && entry.Path == remembered.Path) {
                found = entry;
                // The file's entry takes the remembered scanner name and a new id, so it is not
                // the file's own entry.
                twain_text::Write(found.Identity.ProductName, remembered.Name);
                found.Identity.Id = m_nextId++;
                return true;
            }
        }
    }
    if (app.Catalog.empty())
        return false;
    // With nothing remembered, or nothing matching, the first file found is the default; an empty
    // catalog gives false.
    found = app.Catalog.front();
    return true;
}

bool SourceManager::Resolve(App& app, const TW_IDENTITY& wanted, CatalogEntry& found)
{
    EnsureListed(app);
    for (const auto* list : {&app.Devices, &app.Catalog}) {
        for (const auto& entry : *list) {
            // An id is matched first, and only when nonzero, since zero is what an application
            // sends before it knows the id.
            if (wanted.Id != 0 && entry.Identity.Id == wanted.Id) {
                found = entry;
                return true;
            }
        }
    }
    const std::string name = twain_text::Read(wanted.ProductName);
    if (name.empty())
        return DefaultEntry(app, found);
    for (const auto* list : {&app.Devices, &app.Catalog}) {
        for (const auto& entry : *list) {
            if (twain_text::Read(entry.Identity.ProductName) == name) {
                found = entry;
                return true;
            }
        }
    }
    // A name no list gives can still be the remembered scanner: DefaultEntry is accepted only when
    // it came out under that name. For example, remembered "X" at a file still in the catalog
    // gives that file named "X"; if the file is gone, the fallback to the first file has another
    // name and false is returned.
    return DefaultSource::Load().Name == name && DefaultEntry(app, found) &&
           twain_text::Read(found.Identity.ProductName) == name;
}

bool SourceManager::FamilyEntry(App& app, const TW_IDENTITY& wanted, CatalogEntry& found)
{
    const std::string family = twain_text::Read(wanted.ProductFamily);
    // Both a family and a name are needed; only the file catalog is searched, and its first file
    // of that family is taken.
    if (family.empty() || wanted.ProductName[0] == 0)
        return false;
    EnsureListed(app);
    for (const auto& entry : app.Catalog) {
        if (twain_text::Read(entry.Identity.ProductFamily) == family) {
            found = entry;
            return true;
        }
    }
    return false;
}

TW_UINT16 SourceManager::IdentityExchange(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity)
{
    if (!identity)
        return Fail(origin, TWCC_BADVALUE);
    switch (msg) {
    case MSG_OPENDS:
        return OpenSource(origin, identity);
    case MSG_CLOSEDS:
        return CloseSource(origin, identity);
    case MSG_USERSELECT:
        return UserSelect(origin, identity);
    case MSG_GETFIRST:
    case MSG_GETNEXT: {
        bool listed = false;
        {
            std::lock_guard lock(m_mutex);
            App* app = FindApp(origin);
            if (!app)
                return TWRC_FAILURE;
            // Read under the lock, then the listing runs without it.
            listed = app->DevicesListed;
        }
        // An application that asks for the whole list gets every scanner of every source.
        if (!listed && !ListDevices(origin))
            return TWRC_FAILURE;
        break;
    }
    default:
        break;
    }
    std::lock_guard lock(m_mutex);
    App* app = FindApp(origin);
    if (!app)
        return TWRC_FAILURE;
    // The application is looked up again, since ListDevices released the lock.
    switch (msg) {
    case MSG_GETDEFAULT: {
        // Listing the sources' files runs a helper process; the mutex is held meanwhile, which only
        // delays other exchanges.
        CatalogEntry entry;
        if (!DefaultEntry(*app, entry)) {
            app->Condition = TWCC_NODS;
            return TWRC_FAILURE;
        }
        *identity = entry.Identity;
        return TWRC_SUCCESS;
    }
    case MSG_GETFIRST:
        // GETFIRST rewinds the cursor; GETNEXT goes on from it, and the bound check answers
        // TWRC_ENDOFLIST once it reaches the end of the current device list.
        app->Next = 0;
        [[fallthrough]];
    case MSG_GETNEXT:
        if (app->Next >= app->Devices.size())
            return TWRC_ENDOFLIST;
        *identity = app->Devices[app->Next++].Identity;
        return TWRC_SUCCESS;
    default:
        // Messages handled in the first switch never get here; any other message is refused.
        app->Condition = TWCC_BADPROTOCOL;
        return TWRC_FAILURE;
    }
}

TW_UINT16 SourceManager::UserSelect(TW_IDENTITY* origin, TW_IDENTITY* identity)
{
    // A name the application sent is preselected; otherwise the remembered choice is.
    std::string preselected = twain_text::Read(identity->ProductName);
    unsigned long long parent = 0;
    {
        std::lock_guard lock(m_mutex);
        App* app = FindApp(origin);
        if (!app)
            return TWRC_FAILURE;
        parent = app->ParentWindow;
    }
    if (preselected.empty())
        preselected = DefaultSource::Load().Name;
    // The dialog needs a Qt application on this thread; without one the request fails with
    // TWCC_BUMMER.
    if (!SelectSourceDialog::Available())
        return Fail(origin, TWCC_BUMMER);
    // Filled by the dialog's listing thread, read once the dialog has joined it.
    std::vector<CatalogEntry> listed;
    const int chosen = SelectSourceDialog::Run(
        [&listed](std::stop_token stop) {
            SourceCatalog catalog(SourceCatalog::ManagerDirectory(), {SourceCatalog::PublicSourceFolder});
            // The names are built from listed in the same order, so the dialog's chosen row
            // indexes listed.
            listed = catalog.List(SourceCatalog::Depth::Devices, std::move(stop));
            std::vector<std::string> names;
            for (const auto& entry : listed)
                names.push_back(twain_text::Read(entry.Identity.ProductName));
            return names;
        },
        preselected, parent);
    // A cancel, or an acceptance before the list was filled, answers TWRC_CANCEL and leaves the
    // application's lists as they were.
    if (chosen < 0 || chosen >= static_cast<int>(listed.size()))
        return TWRC_CANCEL;
    CatalogEntry entry;
    {
        std::lock_guard lock(m_mutex);
        App* app = FindApp(origin);
        if (!app)
            return TWRC_FAILURE;
        // The dialog's listing becomes the application's device list, so a later GETFIRST does not
        // list again, and chosen is within it by the check above.
        KeepDevices(*app, std::move(listed));
        entry = app->Devices[static_cast<std::size_t>(chosen)];
    }
    *identity = entry.Identity;
    // The name and the file are remembered, so a later default or open can find this scanner
    // without a listing.
    DefaultSource::Save(twain_text::Read(entry.Identity.ProductName), entry.Path);
    return TWRC_SUCCESS;
}

// The scanner the user chose last (asked for by its name, or as the default) opens without listing the
// sources: its file is about to be loaded anyway, and is asked for its identity then.
bool SourceManager::FromRemembered(App& app, const TW_IDENTITY& wanted, Source& source)
{
    const std::string name = twain_text::Read(wanted.ProductName);
    // Only for a request by name or default before this application has listed anything; an id can
    // only come from a listing.
    if (wanted.Id != 0 || app.Listed)
        return false;
    const DefaultSource::Choice remembered = DefaultSource::Load();
    if (remembered.Path.empty() || remembered.Name.empty() || (!name.empty() && name != remembered.Name))
        return false;
    const std::vector<std::string> files =
        SourceCatalog(SourceCatalog::ManagerDirectory(), {SourceCatalog::PublicSourceFolder}).FindFiles();
    // The remembered file must still be found; only the folders are walked, and no helper is run.
    if (std::find(files.begin(), files.end(), remembered.Path) == files.end())
        return false;
    for (const auto& s : m_sources) {
        if (s->AppId == app.Identity.Id && s->Path == remembered.Path &&
            twain_text::Read(s->Identity.ProductName) == remembered.Name)
            return false; // already open: the usual way refuses it
    }
    source.Identity = TW_IDENTITY{};
    twain_text::Write(source.Identity.ProductName, remembered.Name);
    // The name and a fresh id are set; AskIdentity has OpenSource fill in the rest from the source
    // itself.
    source.Identity.Id = m_nextId++;
    source.AppId = app.Identity.Id;
    source.Path = remembered.Path;
    source.AskIdentity = true;
    return true;
}

// Finds what an application asks to open; false with the condition set when there is no such source.
bool SourceManager::Choose(TW_IDENTITY* origin, const TW_IDENTITY& wanted, Source& source)
{
    {
        std::lock_guard lock(m_mutex);
        App* app = FindApp(origin);
        if (!app)
            return false;
        if (FromRemembered(*app, wanted, source))
            return true;
    }
    // The second pass runs only after a device listing made in between, without the lock.
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            std::lock_guard lock(m_mutex);
            App* app = FindApp(origin);
            if (!app)
                return false;
            auto take = [&](const CatalogEntry& entry) {
                for (const auto& s : m_sources) {
                    // The same application may not open a source id it already has open.
                    if (s->AppId == origin->Id && s->Identity.Id == entry.Identity.Id) {
                        app->Condition = TWCC_SEQERROR;
                        return false;
                    }
                }
                source.Identity = entry.Identity;
                source.AppId = origin->Id;
                source.Path = entry.Path;
                return true;
            };
            CatalogEntry entry;
            if (Resolve(*app, wanted, entry))
                return take(entry);
            // A name no list gives, asked for in a family of sources: the source of that family gets the name
            // as it is, without a device listing (a source serving several scanners knows them by other names
            // too, SANE's device names for one).
            if (FamilyEntry(*app, wanted, entry)) {
                if (!take(entry))
                    return false;
                twain_text::Write(source.Identity.ProductName, twain_text::Read(wanted.ProductName));
                return true;
            }
            // The search gives up after the second pass, once devices were already listed, or when
            // no name was asked for, since a listing cannot add a match then.
            if (attempt > 0 || app->DevicesListed || wanted.ProductName[0] == 0) {
                app->Condition = TWCC_NODS;
                return false;
            }
        }
        // A scanner whose name only its source's device list gives: list them, then look again.
        if (!ListDevices(origin))
            return false;
    }
    return false;
}

TW_UINT16 SourceManager::OpenSource(TW_IDENTITY* origin, TW_IDENTITY* identity)
{
    auto source = std::make_shared<Source>();
    if (!Choose(origin, *identity, *source))
        return TWRC_FAILURE;

    // Each open loads the file afresh; the library is closed again on any failure below.
    source->Module = dlopen(source->Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (source->Module)
        source->DsEntry = reinterpret_cast<DSENTRYPROC>(dlsym(source->Module, "DS_Entry"));
    if (!source->DsEntry) {
        if (source->Module)
            dlclose(source->Module);
        return Fail(origin, TWCC_NODS);
    }
    {
        std::lock_guard lock(m_mutex);
        // Registered before the source is called, so calls it makes into the manager while
        // opening, such as a notification, find it.
        m_sources.push_back(source);
    }
    TW_ENTRYPOINT entryPoints{};
    Entry(origin, nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entryPoints);
    // The manager's entry points, filled through Entry, are handed to the source before it is
    // opened.
    source->DsEntry(origin, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entryPoints);
    if (source->AskIdentity) {
        TW_IDENTITY own{};
        if (source->DsEntry(origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, &own) == TWRC_SUCCESS) {
            twain_text::Terminate(own);
            own.Id = source->Identity.Id;
            // The source's own description is taken, but the id and the scanner name chosen from
            // memory are kept.
            std::memcpy(own.ProductName, source->Identity.ProductName, sizeof own.ProductName);
            source->Identity = own;
        }
    }
    const TW_UINT16 rc = source->DsEntry(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source->Identity);
    if (rc != TWRC_SUCCESS) {
        // The source's reason (the scanner is busy, cannot be reached) is the application's to ask for,
        // from the manager once the source is gone.
        TW_STATUS status{};
        // The source is asked for its reason before it is unloaded, since the application can only
        // ask the manager afterwards.
        const bool told = source->DsEntry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS;
        {
            std::lock_guard lock(m_mutex);
            m_sources.erase(std::find(m_sources.begin(), m_sources.end(), source));
            if (App* app = FindApp(origin))
                app->Condition = told && status.ConditionCode != TWCC_SUCCESS ? status.ConditionCode : TWCC_BUMMER;
        }
        dlclose(source->Module);
        return rc;
    }
    twain_text::Terminate(source->Identity);
    *identity = source->Identity;
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::CloseSource(TW_IDENTITY* origin, TW_IDENTITY* identity)
{
    std::shared_ptr<Source> source;
    {
        std::lock_guard lock(m_mutex);
        source = FindSource(origin->Id, identity);
        if (!source) {
            if (App* app = FindApp(origin))
                app->Condition = TWCC_NODS;
            return TWRC_FAILURE;
        }
    }
    const TW_UINT16 rc = source->DsEntry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source->Identity);
    // A source that refuses to close stays open and loaded.
    if (rc != TWRC_SUCCESS)
        return rc;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find(m_sources.begin(), m_sources.end(), source);
        if (it != m_sources.end())
            m_sources.erase(it);
    }
    // The library is closed after the lock is released, once the source is no longer registered.
    dlclose(source->Module);
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::RegisterCallback(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT16 dat, TW_MEMREF data)
{
    std::lock_guard lock(m_mutex);
    App* app = FindApp(origin);
    auto source = app ? FindSource(origin->Id, dest) : nullptr;
    if (!source || !data) {
        if (app)
            app->Condition = source ? TWCC_BADVALUE : TWCC_BADDEST;
        return TWRC_FAILURE;
    }
    // Only the procedure is kept, from either layout of the callback structure.
    source->Callback = dat == DAT_CALLBACK ? static_cast<TW_CALLBACK*>(data)->CallBackProc
                                           : static_cast<TW_CALLBACK2*>(data)->CallBackProc;
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::Notify(TW_IDENTITY* origin, TW_UINT16 msg)
{
    // Only these four notifications are passed on.
    if (msg != MSG_XFERREADY && msg != MSG_CLOSEDSREQ && msg != MSG_CLOSEDSOK && msg != MSG_DEVICEEVENT)
        return TWRC_FAILURE;
    TWAINCALLBACKPROC callback = nullptr;
    TW_IDENTITY app{};
    TW_IDENTITY sourceIdentity{};
    {
        std::lock_guard lock(m_mutex);
        std::shared_ptr<Source> source;
        for (auto& s : m_sources) {
            // The notifying source is known by its own id, which the source sends as origin; its
            // application is found through AppId.
            if (s->Identity.Id == origin->Id)
                source = s;
        }
        if (!source)
            return TWRC_FAILURE;
        for (const auto& a : m_apps) {
            if (a.Identity.Id == source->AppId)
                app = a.Identity;
        }
        sourceIdentity = source->Identity;
        callback = source->Callback;
        if (!callback)
            source->Pending.push_back(msg);
    }
    if (callback) {
        // Called outside the lock, with copies of both identities, so the callback may call into
        // the manager again.
        callback(&sourceIdentity, &app, DG_CONTROL, DAT_NULL, msg, nullptr);
        return TWRC_SUCCESS;
    }
    // The event loop is woken so the application's event handling soon gives the waiting message
    // to ProcessEvent.
    SelectSourceDialog::WakeApplication();
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::ProcessEvent(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_MEMREF data)
{
    if (!data)
        return Fail(origin, TWCC_BADVALUE);
    // The source sees the event first.
    TW_UINT16 rc = Route(origin, dest, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, data);
    std::lock_guard lock(m_mutex);
    auto source = FindSource(origin->Id, dest);
    if (source && !source->Pending.empty()) {
        auto* event = static_cast<TW_EVENT*>(data);
        // A queued notification is given only when the source gave no message of its own, oldest
        // first. For example, with XFERREADY queued and the source answering TWRC_NOTDSEVENT, the
        // event carries XFERREADY and the result is TWRC_DSEVENT.
        if (rc != TWRC_DSEVENT || event->TWMessage == MSG_NULL) {
            event->TWMessage = source->Pending.front();
            source->Pending.pop_front();
            rc = TWRC_DSEVENT;
        }
    }
    return rc;
}

TW_UINT16 SourceManager::Route(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                               TW_MEMREF data)
{
    std::shared_ptr<Source> source;
    {
        std::lock_guard lock(m_mutex);
        App* app = FindApp(origin);
        if (!app)
            return TWRC_FAILURE;
        source = FindSource(origin->Id, dest);
        if (!source) {
            app->Condition = TWCC_BADDEST;
            return TWRC_FAILURE;
        }
    }
    // The lock is released before the call, so a source calling back into the manager does not
    // block on it; the shared_ptr keeps the Source object alive even if it is closed meanwhile.
    return source->DsEntry(origin, dg, dat, msg, data);
}

} // namespace plat::dsm
