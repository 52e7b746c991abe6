// TTwainy: the scanner component. It loads a TWAIN source manager library at run time, lets the user choose
// a source, and acquires pictures into ScannedBmp. Every step returns a success flag and reports a negative
// code through OnMessage, filtered by MessageLevel; nothing is raised to the caller.
//
// Acquire keeps the application's events flowing while the source works: it returns once the source is
// closed. Sources may notify from their own threads; those notifications only wake the message queue, and
// every exchange with the manager happens on the thread that called Acquire.
#pragma once

#include "platform/core/Hook.h"
#include "platform/core/Object.h"
#include "platform/graphics/Bitmap.h"
#include "platform/twain/DsmLibrary.h"
#include "platform/twain/MessageQueue.h"
#include "platform/twain/MovableMemory.h"
#include "platform/twain/ScreenCursor.h"
#include "platform/twain/WindowForm.h"
#include "scanner/Twain.h"
#include "scanner/TwainyMsg.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TTwainy : public plat::Object {
public:
    PLAT_CLASS_NAME(TTwainy)

    // What the component works with; each empty member gets the default: the manager library loaded with
    // dlopen from DsmLibrary::DefaultPath(), a queue that only sleeps, a cursor that is only remembered.
    struct Platform {
        std::unique_ptr<plat::DsmLibrary> Library;
        std::unique_ptr<plat::MessageQueue> Queue;
        std::shared_ptr<plat::ScreenCursor> Cursor;
        std::string ManagerPath; // the manager library file; empty: DsmLibrary::DefaultPath()
    };

    // ownerForm: the form that contains the component's owner, null when the owner is not a visual control.
    explicit TTwainy(plat::WindowForm* ownerForm = nullptr, Platform platform = {});
    ~TTwainy() override;
    TTwainy(const TTwainy&) = delete;
    TTwainy& operator=(const TTwainy&) = delete;

    // Published properties.
    bool AutoFeed = false;
    bool Disable = true;
    TMessageLevel MessageLevel = mlError;
    std::string FileName;
    bool ShowUI = true;
    // False: the source is asked (CAP_INDICATORS) to show no progress window of its own while it scans
    // without its dialog; true leaves the source's own choice.
    bool ShowIndicators = true;
    TTransferMode TransferMode = tmNative;
    plat::NotifyEvent OnChangeBitmap;
    TTwainMsgEvent OnMessage;

    plat::WindowForm* GetForm() const { return m_form; }
    void SetForm(plat::WindowForm* form);
    // The last acquired picture; owned by the component, refilled by each transfer.
    const plat::Bitmap& ScannedBmp() const { return m_scannedBmp; }
    // Hands the last acquired picture over, leaving ScannedBmp empty: a caller that needs a large scan
    // only once keeps no second copy of it.
    plat::Bitmap ReleaseScannedBmp() { return std::exchange(m_scannedBmp, plat::Bitmap()); }

    // Lets the user choose the source in the manager's dialog; the next acquisition opens it.
    void SelectSource();
    // Chooses the source by its product name, as the manager lists it, for the next acquisition; an empty
    // name is the manager's default source. With a family (ProductFamily), a name the manager does not list
    // is handed to the source of that family, which may know it ("SANE": a SANE device name such as
    // "test:0"). False (nothing changed) while a source is open.
    bool SetSourceName(const std::string& productName, const std::string& productFamily = {});
    // The product names of the sources the manager offers, in its order; empty when the manager cannot be
    // opened (reported as by OpenSourceManager). Leaves the manager as it found it.
    std::vector<std::string> SourceNames();
    // Acquires with the current settings; returns once the source is closed again.
    void Acquire();

    // Connection steps, each checking its precondition on the flags below.
    bool OpenSourceManager();
    bool CloseSourceManager();
    bool OpenSource();
    bool CloseSource();
    bool EnableSource();
    bool DisableSource();
    void ChooseSource();

    // Connection state.
    bool ManagerOpen() const { return m_managerOpen; }
    bool ManagerLoaded() const { return m_library->Loaded(); }
    bool SourceOpen() const { return m_sourceOpen; }
    bool SourceEnabled() const { return m_sourceEnabled; }
    bool AutoFeedOk() const { return m_autoFeedOk; }
    int16_t TransferState() const { return m_transferState; }
    std::uintptr_t ParentWindow() const { return m_parentWindow; }
    const std::string& ManagerPath() const { return m_managerPath; }
    const TW_IDENTITY& AppIdentity() const { return m_appIdentity; }
    const TW_IDENTITY& SourceIdentity() const { return m_sourceIdentity; }

    // The transfer file used when FileName is empty: the system's temporary folder joined with this name.
    static constexpr const char* TemporaryFileBase = "_TWAIN_TMP_1_.bmp";
    // Joins a folder and a file name with one "/".
    static std::string JoinPath(const std::string& folder, const std::string& name);

private:
    friend struct TwainyCallbacks;

    bool StartAcquisition(int16_t mode);
    TW_UINT16 SetTransferMechanism();
    bool SetupFeeder();
    bool EnableCapability(TW_UINT16 cap);
    bool SetBoolCapability(TW_UINT16 cap, bool value);
    void RunMessageLoop();
    bool ProcessMessage(plat::QueuedMessage& message);
    void TransferImages();
    void TransferNative();
    void TransferFile();
    void TransferMemory();
    bool MemoryImage(TW_UINT16& count);
    void DisableAndClose();
    // MSG_ENDXFER (its failure reported as failureCode), then DisableAndClose when no more are pending.
    TW_UINT16 EndTransfer(int32_t failureCode, bool gotImage = false);
    void DibToScannedBmp(plat::movable::Handle block);
    void DibToScannedBmp(const uint8_t* data, std::size_t size);
    // Makes a decoded picture ScannedBmp and tells OnChangeBitmap.
    void KeepPicture(plat::Bitmap&& picture);
    void LoadTransferFile();
    std::string TemporaryFileName();

    TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    void DoMessage(TMessageType type, int32_t code, const std::string& misc);
    // Reports when MessageLevel reaches level, or always when force is set.
    void Report(TMessageType type, int32_t code, TMessageLevel level, const std::string& misc = {},
                bool force = false);
    // Reports an error (at mlError) whose text is the condition code of the failure, in decimal, as the
    // source (dest) or the manager (null) gives it; empty when it cannot be asked. Failed transfers and
    // opens carry it so that a window can tell the user why (twain_conditions::Text).
    void ReportFailure(int32_t code, TW_IDENTITY* dest);
    void RegisterCallback();
    void UnregisterCallback();
    bool TakeNotification(TW_UINT16& message);

    std::unique_ptr<plat::DsmLibrary> m_library;
    std::unique_ptr<plat::MessageQueue> m_queue;
    std::shared_ptr<plat::ScreenCursor> m_cursor;
    plat::WindowForm* m_ownerForm = nullptr;
    plat::WindowForm* m_form = nullptr;
    plat::Bitmap m_scannedBmp;

    bool m_managerOpen = false;
    std::uintptr_t m_parentWindow = 0;
    bool m_sourceOpen = false;
    bool m_sourceEnabled = false;
    TW_IDENTITY m_appIdentity{};
    TW_IDENTITY m_sourceIdentity{};
    std::string m_managerPath;
    bool m_autoFeedOk = false;
    int16_t m_transferState = 0;

    int m_emptyTransfers = 0; // transfers in a row that brought no image
    bool m_callbackRegistered = false;
    std::deque<TW_UINT16> m_notifications; // sent through the callback; guarded by the callbacks' mutex
};
