// The data sources the manager can offer: every file named *.ds in the manager's own twain/ folder and,
// searched recursively, in the folder where the public TWAIN manager looks. Each file is asked for its
// identity in a helper process, so a source that crashes or hangs while being loaded costs only its own
// entry in the list.
//
// A source file may serve several scanners (ours serves every SANE device): asked for its devices, it
// gives one identity for each, and each is an entry of its own. Finding the devices can take seconds
// (scanners on the network), so it is done only when a whole list is wanted or a scanner is asked for by a
// name only such a list gives, with a longer bound.
#pragma once

#include "scanner/Twain.h"

#include <stop_token>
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
    enum class Depth {
        Sources, // one entry per file: the identity it answers to MSG_GET
        Devices, // one per device of a file that lists its devices; the file's own identity otherwise
    };
    // The sources that answered their identity, in file order. A stop request ends the listing at once
    // (the helper is killed) and gives what was listed so far.
    std::vector<CatalogEntry> List(Depth depth = Depth::Sources, std::stop_token stop = {}) const;

    // Folder of the running manager library, found from one of its own symbols.
    static std::string ManagerDirectory();
    // Where the public TWAIN manager looks for sources on Linux.
    static constexpr const char* PublicSourceFolder = "/usr/local/lib/twain";
    // Name of the listing helper, beside the manager library.
    static constexpr const char* ListingHelper = "vantric-twain-list";

private:
    std::vector<CatalogEntry> ListInHelper(const std::vector<std::string>& files, const std::string& helper,
                                           Depth depth, const std::stop_token& stop) const;
    std::vector<CatalogEntry> ListInProcess(const std::vector<std::string>& files, Depth depth) const;

    std::string m_managerDir;
    std::vector<std::string> m_extraFolders;
};

} // namespace plat::dsm
