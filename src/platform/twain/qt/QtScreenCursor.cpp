/*
 * Pushes one entry on Qt's override-cursor stack for the first non-default shape, changes it for
 * later shapes and pops it on Default or destruction, so this object holds at most one entry.
 */
#include "QtScreenCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace plat {

QtScreenCursor::~QtScreenCursor()
{
    Set(CursorShape::Default);
}

void QtScreenCursor::Set(CursorShape shape)
{
    ScreenCursor::Set(shape);
    // Without a GUI application only the stored shape changes.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (shape == CursorShape::Default) {
        if (m_overriding)
            QGuiApplication::restoreOverrideCursor();
        m_overriding = false;
        return;
    }
    const QCursor cursor(shape == CursorShape::Arrow ? Qt::ArrowCursor
                         : shape == CursorShape::Wait ? Qt::BusyCursor
                                                      : Qt::WaitCursor);
    if (m_overriding)
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
    m_overriding = true;
}

} // namespace plat
