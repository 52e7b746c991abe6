#pragma once
// The windows of the source: its own dialog (ShowUI) and the small progress window of a scan started
// without it. The source calls Show* and Hide on the application's thread, Progress and ScanEnded from
// its scanning thread; an implementation hands those over to its own thread.

#include "platform/twaindsm/sources/sane/ScanSettings.h"

#include <functional>
#include <memory>
#include <string>

namespace plat::sane {

class SourceUi {
public:
    struct DialogHooks {
        std::function<void(const ScanSettings&)> scan;   // the user asked for a scan with these settings
        std::function<void()> cancel;                    // the user stopped the scan running
        std::function<void()> close;                     // the user closed the dialog
    };

    virtual ~SourceUi() = default;
    // False when the dialog cannot be shown.
    virtual bool ShowDialog(const std::string& title, const DeviceCaps& caps, const ScanSettings& settings,
                            DialogHooks hooks) = 0;
    virtual void ShowProgress(const std::string& title, std::function<void()> cancel) = 0;
    virtual void Progress(int percent) = 0;                     // -1: the amount is unknown
    virtual void ScanEnded(const std::string& error) = 0;      // empty when the page came through
    virtual void Hide() = 0;
    // Lets the application's windows work for at most ms while the source waits for its scanner.
    virtual void Pump(int ms) = 0;
};

// Makes the windows, or gives none when there is no window system to show them on.
using SourceUiFactory = std::function<std::unique_ptr<SourceUi>()>;

}  // namespace plat::sane
