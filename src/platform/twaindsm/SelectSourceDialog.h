// The manager's source-selection dialog: the sources by product name, the default one selected.
#pragma once

#include <string>
#include <vector>

namespace plat::dsm {

class SelectSourceDialog {
public:
    // Shows the dialog modally over parentWindow (a native window id, 0 for none). Answers the index of
    // the chosen name, or -1 when the user cancelled. Needs a running Qt application.
    static int Run(const std::vector<std::string>& names, int selected, unsigned long long parentWindow);
    static bool Available();
    // Wakes the application's event loop so it asks for a notification that a source just sent; safe
    // from any thread, and nothing without a Qt application.
    static void WakeApplication();

    // Object names that tests use to find and drive the dialog.
    static constexpr const char* ObjectName = "VantricSourceDialog";
    static constexpr const char* ListName = "sources";
};

} // namespace plat::dsm
