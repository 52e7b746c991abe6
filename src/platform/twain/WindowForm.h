// A window form as the scanner knows it: the native handle of its window, given to the manager and the
// source as the parent of their dialogs.
#pragma once

#include <cstdint>

namespace plat {

class WindowForm {
public:
    virtual ~WindowForm() = default;
    virtual std::uintptr_t WindowHandle() const = 0;
};

} // namespace plat
