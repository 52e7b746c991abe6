/*
 * Keeps the choice as two lines in the user's configuration folder; Load reads them back, and Save
 * writes a sibling .new file first and renames it into place.
 */
#include "DefaultSource.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace plat::dsm {

namespace fs = std::filesystem;

std::string DefaultSource::FilePath()
{
    fs::path base;
    // XDG_CONFIG_HOME counts only when absolute; with no usable HOME either the path is empty and
    // Load and Save do nothing.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        return {};
    return (base / "vantric" / "twain-default-source").string();
}

DefaultSource::Choice DefaultSource::Load()
{
    const std::string path = FilePath();
    if (path.empty())
        return {};
    std::ifstream in(path);
    Choice choice;
    std::getline(in, choice.Name);
    std::getline(in, choice.Path);
    // A missing file leaves both empty; a longer name is cut to 33 characters.
    choice.Name = choice.Name.substr(0, 33);
    return choice;
}

void DefaultSource::Save(const std::string& productName, const std::string& sourcePath)
{
    const std::string path = FilePath();
    if (path.empty())
        return;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << productName << '\n' << sourcePath << '\n';
        if (!out)
            return;
    }
    fs::rename(temp, path, ec);
}

} // namespace plat::dsm
