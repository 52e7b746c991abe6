// Our TWAIN source manager: applications open it, choose and open data sources, and every exchange meant
// for a source goes through it. It behaves as the public TWAIN manager does on Linux, so a source or an
// application written for that one works with ours. One instance serves every application of the process.
//
// Threads: a source may send its notifications (DAT_NULL) from any thread. The state is guarded by one
// mutex that is never held while a source, a dialog or an application's callback runs, so a source may
// call back into the manager from inside any exchange.
#pragma once

#include "SourceCatalog.h"
#include "scanner/Twain.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::dsm {

class SourceManager {
public:
    static SourceManager& Instance();

    TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data);

    // Memory functions handed to sources and applications: plain heap blocks, as the public manager's, so a
    // block may be freed by whichever side ends up owning it.
    static TW_HANDLE MemAllocate(TW_UINT32 size);
    static void MemFree(TW_HANDLE handle);
    static TW_MEMREF MemLock(TW_HANDLE handle);
    static void MemUnlock(TW_HANDLE handle);

private:
    struct App {
        TW_IDENTITY Identity{};
        TW_UINT16 Condition = TWCC_SUCCESS;
        unsigned long long ParentWindow = 0;
        std::vector<CatalogEntry> Catalog; // one entry per source file; Identity.Id assigned by us
        bool Listed = false;
        std::vector<CatalogEntry> Devices; // one per device of the sources that list theirs
        bool DevicesListed = false;
        std::size_t Next = 0;
    };
    struct Source {
        TW_IDENTITY Identity{};
        std::string Path;
        bool AskIdentity = false; // opened unlisted: the source fills in its identity once loaded
        TW_UINT32 AppId = 0;
        void* Module = nullptr;
        DSENTRYPROC DsEntry = nullptr;
        TWAINCALLBACKPROC Callback = nullptr;
        std::deque<TW_UINT16> Pending; // notifications kept for the next MSG_PROCESSEVENT
    };

    TW_UINT16 OpenManager(TW_IDENTITY* origin, TW_MEMREF data);
    TW_UINT16 CloseManager(TW_IDENTITY* origin);
    TW_UINT16 IdentityExchange(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity);
    TW_UINT16 OpenSource(TW_IDENTITY* origin, TW_IDENTITY* identity);
    bool Choose(TW_IDENTITY* origin, const TW_IDENTITY& wanted, Source& source);
    TW_UINT16 CloseSource(TW_IDENTITY* origin, TW_IDENTITY* identity);
    TW_UINT16 UserSelect(TW_IDENTITY* origin, TW_IDENTITY* identity);
    TW_UINT16 RegisterCallback(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT16 dat, TW_MEMREF data);
    TW_UINT16 Notify(TW_IDENTITY* origin, TW_UINT16 msg);
    TW_UINT16 ProcessEvent(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_MEMREF data);
    TW_UINT16 Route(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data);

    // Callers hold m_mutex.
    App* FindApp(const TW_IDENTITY* origin);
    std::shared_ptr<Source> FindSource(TW_UINT32 appId, const TW_IDENTITY* dest);
    void EnsureListed(App& app);
    void KeepDevices(App& app, std::vector<CatalogEntry> devices);
    // The entry an identity names (by Id, else by product name), or the default one for an identity with
    // neither; false when there is none. A name only a device list knows is not looked for here.
    bool Resolve(App& app, const TW_IDENTITY& wanted, CatalogEntry& found);
    bool DefaultEntry(App& app, CatalogEntry& found);
    bool FromRemembered(App& app, const TW_IDENTITY& wanted, Source& source);
    // The first source file of the family an identity names (ProductFamily) when it also names a product.
    bool FamilyEntry(App& app, const TW_IDENTITY& wanted, CatalogEntry& found);
    TW_UINT16 Fail(TW_IDENTITY* origin, TW_UINT16 condition);

    // Lists every device of every source, without holding m_mutex (it may take seconds), and keeps the list
    // for the application. False when the application is gone meanwhile.
    bool ListDevices(TW_IDENTITY* origin);

    std::mutex m_mutex;
    std::vector<App> m_apps;
    std::vector<std::shared_ptr<Source>> m_sources;
    TW_UINT32 m_nextId = 1;
};

} // namespace plat::dsm
