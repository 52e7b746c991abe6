// The manager's source-selection dialog: the sources by product name, the default one selected. It shows
// at once and fills its list when the listing (which may wait on scanners on the network) is over; the
// window behind it stays live meanwhile.
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace plat::dsm {

class SelectSourceDialog {
public:
    // Gives the names to offer. Runs on a thread of the dialog's own; a stop request (the user closed the
    // dialog first) should end it soon.
    using Lister = std::function<std::vector<std::string>(std::stop_token)>;

    // Shows the dialog modally over parentWindow (a native window id, 0 for none) while list runs, then
    // offers its names with the one named preselected (else the first) selected. Answers the index of the
    // chosen name, or -1 when the user cancelled. Needs a running Qt application.
    static int Run(const Lister& list, const std::string& preselected, unsigned long long parentWindow);
    static bool Available();
    // Wakes the application's event loop so it asks for a notification that a source just sent; safe
    // from any thread, and nothing without a Qt application.
    static void WakeApplication();

    // Object names that tests use to find and drive the dialog. The list is disabled while sources are
    // being looked for.
    static constexpr const char* ObjectName = "VantricSourceDialog";
    static constexpr const char* ListName = "sources";
};

} // namespace plat::dsm
