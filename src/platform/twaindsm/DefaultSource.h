// The source the user chose last, remembered between runs in the user's configuration folder
// ($XDG_CONFIG_HOME, or ~/.config when unset): vantric/twain-default-source holds its product name and,
// on a second line, the source file that offered it, so that a scanner among those one file serves opens
// without listing them all again.
#pragma once

#include <string>

namespace plat::dsm {

class DefaultSource {
public:
    struct Choice {
        std::string Name;
        std::string Path; // may be empty (remembered by an older version)
    };
    // Empty when nothing was remembered or the file cannot be read.
    static Choice Load();
    // Best effort: a configuration folder that cannot be written leaves the choice unremembered.
    static void Save(const std::string& productName, const std::string& path);
    static std::string FilePath();
};

} // namespace plat::dsm
