// The TWAIN source manager library, loaded at run time. Every exchange with the manager goes through
// Call; a test may derive from this class to watch the exchanges on their way.
#pragma once

#include "scanner/Twain.h"

#include <string>

namespace plat {

class DsmLibrary {
public:
    DsmLibrary() = default;
    DsmLibrary(const DsmLibrary&) = delete;
    DsmLibrary& operator=(const DsmLibrary&) = delete;
    virtual ~DsmLibrary();

    // Loads the library file; false when the system cannot load it.
    virtual bool Load(const std::string& path);
    virtual bool Loaded() const { return m_module != nullptr; }
    // Looks up the exported DSM_Entry; false when the library has none.
    virtual bool FindEntry();
    // One exchange; TWRC_FAILURE when no entry was found.
    virtual TW_UINT16 Call(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                           TW_MEMREF data);
    virtual void Unload();

    // Our manager in the program's own library folder, <folder of the executable>/../lib/vantric/, which
    // holds in the build tree and in an installed tree alike.
    static std::string DefaultPath();
    static std::string ExecutableDirectory();
    static constexpr const char* FileName = "libvantric-twaindsm.so";

private:
    void* m_module = nullptr;
    DSMENTRYPROC m_entry = nullptr;
};

} // namespace plat
