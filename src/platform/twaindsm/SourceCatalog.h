// The data sources the manager can offer: every file named *.ds in the manager's own twain/ folder and,
// searched recursively, in the folder where the public TWAIN manager looks. Each file is asked for its
// identity in a helper process, so a source that crashes or hangs while being loaded costs only its own
// entry in the list.
#pragma once

#include "scanner/Twain.h"

#include <string>
#include <vector>

namespace plat::dsm {

struct CatalogEntry {
    std::string Path;
    TW_IDENTITY Identity{}; // as the source describes itself; text fields always terminated
};

class SourceCatalog {
public:
    // Folders searched, in order: managerDir/twain, then each of extraFolders.
    SourceCatalog(std::string managerDir, std::vector<std::string> extraFolders);

    // Files named *.ds under the folders (regular files, sorted by path within each folder).
    std::vector<std::string> FindFiles() const;
    // The sources that answered their identity, in file order.
    std::vector<CatalogEntry> List() const;

    // Folder of the running manager library, found from one of its own symbols.
    static std::string ManagerDirectory();
    // Where the public TWAIN manager looks for sources on Linux.
    static constexpr const char* PublicSourceFolder = "/usr/local/lib/twain";
    // Name of the listing helper, beside the manager library.
    static constexpr const char* ListingHelper = "vantric-twain-list";

private:
    std::vector<CatalogEntry> ListInHelper(const std::vector<std::string>& files, const std::string& helper) const;
    std::vector<CatalogEntry> ListInProcess(const std::vector<std::string>& files) const;

    std::string m_managerDir;
    std::vector<std::string> m_extraFolders;
};

} // namespace plat::dsm
