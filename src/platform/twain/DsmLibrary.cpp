/*
 * Wraps dlopen and dlsym: Load maps the file, FindEntry resolves DSM_Entry, Call forwards through
 * it, and Unload, also run by the destructor, clears both.
 */
#include "DsmLibrary.h"

#include <dlfcn.h>
#include <filesystem>

namespace plat {

DsmLibrary::~DsmLibrary()
{
    Unload();
}

bool DsmLibrary::Load(const std::string& path)
{
    // Loading again first drops the earlier module, so one instance holds at most one.
    Unload();
    // RTLD_NODELETE: a source thread still finishing a notification never runs unmapped code.
    m_module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    return m_module != nullptr;
}

bool DsmLibrary::FindEntry()
{
    m_entry = m_module ? reinterpret_cast<DSMENTRYPROC>(dlsym(m_module, "DSM_Entry")) : nullptr;
    return m_entry != nullptr;
}

TW_UINT16 DsmLibrary::Call(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                           TW_MEMREF data)
{
    return m_entry ? m_entry(origin, dest, dg, dat, msg, data) : TWRC_FAILURE;
}

void DsmLibrary::Unload()
{
    m_entry = nullptr;
    if (m_module) {
        dlclose(m_module);
        m_module = nullptr;
    }
}

std::string DsmLibrary::ExecutableDirectory()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string DsmLibrary::DefaultPath()
{
    const std::string dir = ExecutableDirectory();
    if (dir.empty())
        return {};
    // An executable at /opt/app/bin/run gives /opt/app/lib/vantric/libvantric-twaindsm.so once
    // lexically_normal folds bin/..; empty when /proc/self/exe cannot be read.
    return (std::filesystem::path(dir) / ".." / "lib" / "vantric" / FileName).lexically_normal().string();
}

} // namespace plat
