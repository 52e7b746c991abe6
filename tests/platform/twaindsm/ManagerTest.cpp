// Our source manager as an application sees it through DSM_Entry: listing, opening and closing sources,
// routing, notifications by callback or at the next event, the remembered default source, and a source
// that crashes while being listed.
#include "ScriptedSourceFixture.h"
#include "ModalProbe.h"
#include "QtTestSupport.h"
#include "SourceListProbe.h"

#include "platform/twaindsm/SourceCatalog.h"
#include "scanner/TwainStrings.h"

#include <QListWidget>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Turns catalog entries into "file: product" strings; an entry at <temp>/twain/a.ds whose
// ProductName is "Vantric Scripted" gives "a.ds: Vantric Scripted". Keeping only the file name
// makes the expected lists independent of the temporary folder's path.
std::vector<std::string> Names(const std::vector<plat::dsm::CatalogEntry>& entries)
{
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(std::filesystem::path(entry.Path).filename().string() + ": " +
                        twain_text::Read(entry.Identity.ProductName));
    return names;
}

// Loads the built manager library and calls its DSM_Entry with App as the origin on every call.
// The library stays loaded for as long as the object lives and is unloaded in the destructor.
class Manager {
public:
    Manager()
    {
        // RTLD_NOW resolves every symbol at load, so a library with a missing symbol fails here
        // rather than at its first call.
        m_module = dlopen(VANTRIC_MANAGER, RTLD_NOW | RTLD_LOCAL);
        // If either the load or the lookup fails, m_entry stays null; Ok reports that, and SetUp
        // stops before operator() could call through it.
        m_entry = m_module ? reinterpret_cast<DSMENTRYPROC>(dlsym(m_module, "DSM_Entry")) : nullptr;
        twain_text::Write(App.ProductName, "Manager test");
        App.ProtocolMajor = 2;
        App.SupportedGroups = DG_CONTROL | DG_IMAGE;
    }
    ~Manager()
    {
        if (m_module)
            dlclose(m_module);
    }
    // The destination is null for triplets the manager handles itself and the source's identity
    // for those it routes to that source.
    TW_UINT16 operator()(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data)
    {
        return m_entry(&App, dest, dg, dat, msg, data);
    }
    // DAT_STATUS with no destination asks the manager for its own condition, so this is called
    // right after the failing call whose reason it reads.
    TW_UINT16 Status()
    {
        TW_STATUS status{};
        (*this)(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    bool Ok() const { return m_entry != nullptr; }
    TW_IDENTITY App{};

private:
    void* m_module = nullptr;
    DSMENTRYPROC m_entry = nullptr;
};

// SetUp opens the manager with a fresh script, and TearDown closes any open source before closing
// the manager. That order matters because the manager refuses MSG_CLOSEDSM while a source is open,
// as the first test checks.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsm.Ok());
        // The scripted source is the same instance the manager loads, so the script set here is
        // what the manager's source will answer with.
        ScriptedSource().SetScript(script);
        ASSERT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent));
        // The manager gives the application its Id at MSG_OPENDSM; an Id that is still zero would
        // mean the open did not register the application.
        ASSERT_NE(0u, TW_UINT32{dsm.App.Id});
    }
    void TearDown() override
    {
        // Tests that close their source themselves set source.Id back to 0, so it is not closed a
        // second time here.
        if (source.Id)
            dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
        EXPECT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent));
    }
    // Opens by product name alone, with source.Id still 0, so the manager has to look the source
    // up by name.
    void OpenScripted()
    {
        twain_text::Write(source.ProductName, script.ProductName);
        ASSERT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
    }
    // The message the next MSG_PROCESSEVENT hands over, MSG_NULL when none.
    TW_UINT16 NextEvent()
    {
        // No platform event is passed. Anything other than TWRC_DSEVENT counts as "nothing
        // pending", so the caller sees only a message the manager actually hands over.
        TW_EVENT event{nullptr, MSG_NULL};
        const TW_UINT16 rc = dsm(&source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        return rc == TWRC_DSEVENT ? event.TWMessage : MSG_NULL;
    }

    Manager dsm;
    scripted::Script script;
    TW_HANDLE parent = nullptr;
    TW_IDENTITY source{};
};

TEST_F(ManagerTest, ListsSourcesBesideItselfAndOpensOneByName)
{
    std::vector<std::string> names;
    TW_IDENTITY id{};
    // Walks the list with MSG_GETFIRST and then MSG_GETNEXT until a call stops returning
    // TWRC_SUCCESS.
    for (TW_UINT16 rc = dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id); rc == TWRC_SUCCESS;
         rc = dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id)) {
        EXPECT_NE(0u, TW_UINT32{id.Id});
        names.push_back(twain_text::Read(id.ProductName));
    }
    // One more MSG_GETNEXT after the end still reports TWRC_ENDOFLIST rather than starting over.
    EXPECT_EQ(TWRC_ENDOFLIST, dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), script.ProductName));

    OpenScripted();
    EXPECT_NE(0u, TW_UINT32{source.Id});
    EXPECT_EQ(script.ProductName, twain_text::Read(source.ProductName));
    // The source got the manager's entry points before anything else, then the open.
    EXPECT_EQ(std::vector<std::string>{"OPENDS"}, ScriptedSource().Log());

    // The manager stays open while a source is.
    EXPECT_EQ(TWRC_FAILURE, dsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent));
    EXPECT_EQ(TWCC_SEQERROR, dsm.Status());

    // Other exchanges go to the source.
    TW_SETUPMEMXFER setup{};
    EXPECT_EQ(TWRC_SUCCESS, dsm(&source, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup));
    EXPECT_EQ(script.Preferred, TW_UINT32{setup.Preferred});

    EXPECT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source));
    // Once the source is closed, its identity is no longer a valid destination for routed
    // triplets.
    EXPECT_EQ(TWRC_FAILURE, dsm(&source, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup));
    EXPECT_EQ(TWCC_BADDEST, dsm.Status());
    // Already closed above, so TearDown must not close it again.
    source.Id = 0;
}

TEST_F(ManagerTest, UnknownSourceNameIsRefused)
{
    twain_text::Write(source.ProductName, "No such scanner");
    EXPECT_EQ(TWRC_FAILURE, dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
    // A name that no listed source carries fails with TWCC_NODS rather than opening some other
    // source.
    EXPECT_EQ(TWCC_NODS, dsm.Status());
    source.Id = 0;
}

TEST_F(ManagerTest, HandsOutEntryPointsWhoseMemoryTheOtherSideCanFree)
{
    TW_ENTRYPOINT entry{};
    ASSERT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entry));
    EXPECT_EQ(sizeof(TW_ENTRYPOINT), std::size_t{entry.Size});
    // Sixteen bytes are allocated; the check on the last byte expects the block to come back
    // zeroed.
    TW_HANDLE block = entry.DSM_MemAllocate(16);
    auto* bytes = static_cast<unsigned char*>(entry.DSM_MemLock(block));
    EXPECT_EQ(0, bytes[15]);
    entry.DSM_MemUnlock(block);
    // A plain std::free works only because the handle is a heap pointer, not a separate handle
    // object.
    std::free(block); // plain heap blocks, as the public manager's
}

// How a source's notification reaches the application when it registered no callback: kept and handed
// over at the next MSG_PROCESSEVENT, from whichever thread and at whichever moment it was sent.
struct NotificationCase {
    const char* name;
    // When the scripted source sends its message: during MSG_ENABLEDS, while handling an event, or
    // from a thread of its own.
    scripted::When timing;
    // The message the source sends, which is also the one NextEvent must return.
    TW_UINT16 announce;
};
VANTRIC_PRINTS_NAME(NotificationCase)

class QueuedNotification : public ManagerTest, public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(QueuedNotification, ArrivesAtTheNextEvent)
{
    script.Timing = GetParam().timing;
    script.Announce = GetParam().announce;
    // Set for every row, but only the InsideAnEvent row uses the AfterEvents timing.
    script.AfterEvents = 1;
    // SetUp installed the script before these fields changed, so it is installed again.
    ScriptedSource().SetScript(script);
    OpenScripted();
    TW_USERINTERFACE ui{0, 0, nullptr};
    ASSERT_EQ(TWRC_SUCCESS, dsm(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui));
    TW_UINT16 got = MSG_NULL;
    // Polls up to 2000 times with 1 ms pauses, about two seconds, because a message sent from a
    // thread can arrive at any time after the enable.
    for (int i = 0; i < 2000 && got == MSG_NULL; ++i) {
        got = NextEvent();
        if (got == MSG_NULL)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(GetParam().announce, got);
    // A second call returns nothing, so the message is handed over once and then removed.
    EXPECT_EQ(MSG_NULL, NextEvent()); // handed over once
    EXPECT_EQ(TWRC_SUCCESS, dsm(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, QueuedNotification,
    ::testing::Values(NotificationCase{"DuringEnable", scripted::When::DuringEnable, MSG_XFERREADY},
                      NotificationCase{"InsideAnEvent", scripted::When::AfterEvents, MSG_CLOSEDSREQ},
                      NotificationCase{"FromAThread", scripted::When::FromThread, MSG_XFERREADY}),
    [](const auto& info) { return std::string(info.param.name); });

// Atomic because the callback writes from the source's thread while the test thread polls.
std::atomic<int> g_callbackMessage{0};
std::atomic<std::thread::id> g_callbackThread{};
TW_UINT16 Callback(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF)
{
    // Only a DG_CONTROL / DAT_NULL call with both identities set is a notification; any other call
    // is ignored but still succeeds.
    if (origin && dest && dg == DG_CONTROL && dat == DAT_NULL) {
        g_callbackThread = std::this_thread::get_id();
        g_callbackMessage = msg;
    }
    return TWRC_SUCCESS;
}

TEST_F(ManagerTest, RegisteredCallbackIsCalledOnTheSourcesThreadInsteadOfQueueing)
{
    script.Timing = scripted::When::FromThread;
    ScriptedSource().SetScript(script);
    OpenScripted();
    g_callbackMessage = 0;
    TW_CALLBACK2 callback{&Callback, 0, 0};
    ASSERT_EQ(TWRC_SUCCESS, dsm(&source, DG_CONTROL, DAT_CALLBACK2, MSG_REGISTER_CALLBACK, &callback));
    TW_USERINTERFACE ui{0, 0, nullptr};
    ASSERT_EQ(TWRC_SUCCESS, dsm(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui));
    // Waits about two seconds at most for the source's thread to call back.
    for (int i = 0; i < 2000 && g_callbackMessage == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(MSG_XFERREADY, g_callbackMessage.load());
    // A different thread id shows the manager called directly on the source's thread instead of
    // passing the call to the caller's thread.
    EXPECT_NE(std::this_thread::get_id(), g_callbackThread.load());
    // With a callback registered, nothing is also queued for MSG_PROCESSEVENT.
    EXPECT_EQ(MSG_NULL, NextEvent());
    dsm(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

TEST_F(ManagerTest, UserSelectShowsTheSourcesAndRemembersTheChoice)
{
    QStringList shown;
    ModalProbe probe;
    // The first handler records what the dialog lists and selects the scripted source; the second
    // accepts the dialog.
    probe.Arm(
        [&](QWidget* dialog) {
            // Waits up to 10 s for the list to be filled, since the dialog searches for sources on
            // a thread of its own.
            auto* list = FilledSourceList(dialog);
            ASSERT_NE(nullptr, list);
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            const auto found = list->findItems(QString::fromStdString(script.ProductName), Qt::MatchExactly);
            ASSERT_EQ(1, found.size());
            list->setCurrentItem(found[0]);
        },
        [](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    TW_IDENTITY chosen{};
    EXPECT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen));
    EXPECT_TRUE(*probe.seen);
    EXPECT_TRUE(shown.contains(QString::fromStdString(script.ProductName)));
    EXPECT_EQ(script.ProductName, twain_text::Read(chosen.ProductName));

    TW_IDENTITY def{};
    // The accepted choice becomes the default that MSG_GETDEFAULT reports.
    EXPECT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &def));
    EXPECT_EQ(script.ProductName, twain_text::Read(def.ProductName));

    ModalProbe cancel;
    // Armed with no handler that selects or accepts, so the selection ends in TWRC_CANCEL.
    cancel.Arm({});
    EXPECT_EQ(TWRC_CANCEL, dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen));
}

// A source file that serves several scanners (the SANE source, here with SANE's two test scanners) is
// listed as each of them, and each opens; its own catch-all identity is not offered beside them.
TEST_F(ManagerTest, ListsEveryScannerOfASourceThatServesSeveralAndOpensEach)
{
    std::vector<std::string> names;
    TW_IDENTITY id{};
    for (TW_UINT16 rc = dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id); rc == TWRC_SUCCESS;
         rc = dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id))
        names.push_back(twain_text::Read(id.ProductName));
    // The two test scanners come from the SANE configuration that main's TestConfigFolder writes
    // with number_of_devices 2. Each must appear exactly once.
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "Scanner virtuel (test)"));
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "Scanner virtuel (test) 2"));
    EXPECT_EQ(1, std::count(names.begin(), names.end(), script.ProductName));
    // The SANE source's own catch-all name must not be listed beside its scanners.
    EXPECT_EQ(0, std::count(names.begin(), names.end(), "Scanner SANE"));

    twain_text::Write(source.ProductName, "Scanner virtuel (test) 2");
    ASSERT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
    EXPECT_EQ("Scanner virtuel (test) 2", twain_text::Read(source.ProductName));
    // The family shows that the SANE source file, not the scripted one, answered the open.
    EXPECT_EQ("SANE", twain_text::Read(source.ProductFamily));
}

// The scanner chosen in the dialog opens in a later session by its name alone; a name no source offers,
// even once every device is listed, is refused.
TEST_F(ManagerTest, TheChosenScannerOpensByNameInTheNextSession)
{
    ModalProbe probe;
    probe.Arm(
        [](QWidget* dialog) {
            auto* list = FilledSourceList(dialog);
            ASSERT_NE(nullptr, list);
            const auto found = list->findItems(QStringLiteral("Scanner virtuel (test) 2"), Qt::MatchExactly);
            ASSERT_EQ(1, found.size());
            list->setCurrentItem(found[0]);
        },
        [](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    TW_IDENTITY chosen{};
    ASSERT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen));
    // Closing and reopening the manager starts a new session; the choice must survive in the run's
    // configuration folder.
    ASSERT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent));
    ASSERT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent));

    TW_IDENTITY def{};
    ASSERT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &def));
    EXPECT_EQ("Scanner virtuel (test) 2", twain_text::Read(def.ProductName));
    // As the scanner component asks after closing the manager: no Id, the name only.
    twain_text::Write(source.ProductName, "Scanner virtuel (test) 2");
    ASSERT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
    EXPECT_EQ("Scanner virtuel (test) 2", twain_text::Read(source.ProductName));
    ASSERT_EQ(TWRC_SUCCESS, dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source));
    // Cleared entirely, so no Id or field from the closed source carries into the next open.
    source = TW_IDENTITY{};

    // A scanner that is not there.
    twain_text::Write(source.ProductName, "Scanner virtuel (test) 7");
    EXPECT_EQ(TWRC_FAILURE, dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
    EXPECT_EQ(TWCC_NODS, dsm.Status());
    source.Id = 0;
}

// A folder of sources listed in path order: a good one, the one under test, the good one again under
// another name, and a file that is no source.
class CatalogFolder {
public:
    // The symlinks point at the built files without copying them. c.ds is a real copy, so the same
    // library is listed a second time under another file name. The .so file lacks the .ds ending,
    // so it never appears in the expected lists.
    explicit CatalogFolder(const char* middle)
    {
        namespace fs = std::filesystem;
        const fs::path root = Root();
        fs::create_directories(root / "twain");
        // The catalog is handed only Root, so its listing helper has to sit there, under the name
        // the catalog expects.
        fs::create_symlink(VANTRIC_LISTING_HELPER, root / plat::dsm::SourceCatalog::ListingHelper);
        fs::create_symlink(VANTRIC_SCRIPTED_SOURCE, root / "twain" / "a.ds");
        fs::create_symlink(middle, root / "twain" / "b.ds");
        fs::copy_file(VANTRIC_SCRIPTED_SOURCE, root / "twain" / "c.ds");
        fs::create_symlink(VANTRIC_SCRIPTED_SOURCE, root / "twain" / "not-a-source.so");
    }
    std::string Root() const { return m_dir.path().toStdString(); }

private:
    // QTemporaryDir deletes the folder and its links when the object is destroyed.
    QTemporaryDir m_dir;
};

// A source that crashes while it is listed costs only its own entry: asked its name, it is left out;
// asked its devices, it keeps the entry its name gave. The files after it are listed either way.
struct CrashCase {
    const char* name;
    // Path of the library placed at b.ds, between the two good sources.
    const char* source;
    // Sources asks each file only for its identity; Devices also asks for its devices.
    plat::dsm::SourceCatalog::Depth depth;
    std::vector<std::string> listed;
};
VANTRIC_PRINTS_NAME(CrashCase)
class CrashingSource : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashingSource, CostsOnlyItsOwnEntry)
{
    CatalogFolder folder(GetParam().source);
    // The expected lists follow path order, a.ds, b.ds, c.ds. Where the crash happens decides only
    // whether b.ds is in the list.
    EXPECT_EQ(GetParam().listed, Names(plat::dsm::SourceCatalog(folder.Root(), {}).List(GetParam().depth)));
}

INSTANTIATE_TEST_SUITE_P(
    SourceCatalog, CrashingSource,
    ::testing::Values(CrashCase{"AskedItsName", VANTRIC_CRASHING_SOURCE, plat::dsm::SourceCatalog::Depth::Sources,
                                {"a.ds: Vantric Scripted", "c.ds: Vantric Scripted"}},
                      CrashCase{"AskedItsDevices", VANTRIC_CRASHING_DEVICES_SOURCE,
                                plat::dsm::SourceCatalog::Depth::Devices,
                                {"a.ds: Vantric Scripted", "b.ds: Crashes on its devices", "c.ds: Vantric Scripted"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SourceCatalog, AListingAskedToStopEndsAtOnce)
{
    CatalogFolder folder(VANTRIC_SCRIPTED_SOURCE);
    std::stop_source stop;
    // The stop is requested before List starts, so even a folder with good sources must yield an
    // empty list.
    stop.request_stop();
    EXPECT_TRUE(plat::dsm::SourceCatalog(folder.Root(), {}).List(plat::dsm::SourceCatalog::Depth::Devices,
                                                                 stop.get_token()).empty());
}

} // namespace
