// The source the user chose last, remembered between runs by its product name in the user's configuration
// folder ($XDG_CONFIG_HOME, or ~/.config when unset): vantric/twain-default-source.
#pragma once

#include <string>

namespace plat::dsm {

class DefaultSource {
public:
    // Empty when nothing was remembered or the file cannot be read.
    static std::string Load();
    // Best effort: a configuration folder that cannot be written leaves the choice unremembered.
    static void Save(const std::string& productName);
    static std::string FilePath();
};

} // namespace plat::dsm
