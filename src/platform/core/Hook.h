#pragma once
// A notification slot that holds at most one handler, as the engine's events do: assigning a handler
// replaces the previous one, and raising an unassigned hook does nothing.

#include <functional>
#include <utility>

namespace plat {

template <class... Args>
class Hook {
public:
    using Handler = std::function<void(Args...)>;

    Hook() = default;
    Hook(Handler handler) : m_handler(std::move(handler)) {}

    void Set(Handler handler) { m_handler = std::move(handler); }
    void Clear() { m_handler = nullptr; }
    bool Assigned() const { return static_cast<bool>(m_handler); }
    // The assigned handler (empty when none), for a caller that puts it back or passes events on to it.
    const Handler& GetHandler() const { return m_handler; }

    // Raises the hook when a handler is assigned. A copy is called so that a handler may safely
    // replace or clear the hook while it runs.
    void operator()(Args... args) const
    {
        if (m_handler) {
            Handler handler = m_handler;
            handler(std::forward<Args>(args)...);
        }
    }

private:
    Handler m_handler;
};

// Gives a hook another handler for the time of a scope and puts back the one it had, however the scope
// ends.
template <class... Args>
class HookScope {
public:
    HookScope(Hook<Args...>& hook, typename Hook<Args...>::Handler handler)
        : m_hook(hook), m_previous(hook.GetHandler())
    {
        hook.Set(std::move(handler));
    }
    ~HookScope() { m_hook.Set(std::move(m_previous)); }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;

private:
    Hook<Args...>& m_hook;
    typename Hook<Args...>::Handler m_previous;
};

class Object;
// The common notification: the sender first.
using NotifyEvent = Hook<Object*>;

} // namespace plat
