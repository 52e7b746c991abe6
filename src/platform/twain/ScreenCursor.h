// The mouse cursor shown over the application's windows, as the scanner sets it while it works.
#pragma once

namespace plat {

enum class CursorShape { Default, Hourglass, Wait, Arrow };

class ScreenCursor {
public:
    virtual ~ScreenCursor() = default;
    virtual CursorShape Get() const { return m_shape; }
    virtual void Set(CursorShape shape) { m_shape = shape; }

private:
    CursorShape m_shape = CursorShape::Default;
};

// Shows a shape for a scope and puts the previous one back at its end.
class CursorGuard {
public:
    CursorGuard(ScreenCursor& cursor, CursorShape shape) : m_cursor(cursor), m_previous(cursor.Get())
    {
        cursor.Set(shape);
    }
    ~CursorGuard() { m_cursor.Set(m_previous); }
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    ScreenCursor& m_cursor;
    CursorShape m_previous;
};

} // namespace plat
