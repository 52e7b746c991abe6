// A Qt window as the form the scanner gives to the manager and the source as their dialogs' parent.
#pragma once

#include "platform/twain/WindowForm.h"

#include <QPointer>
#include <QWidget>

namespace plat {

class QtWindowForm : public WindowForm {
public:
    explicit QtWindowForm(QWidget* window) : m_window(window) {}
    std::uintptr_t WindowHandle() const override
    {
        return m_window ? static_cast<std::uintptr_t>(m_window->window()->winId()) : 0;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace plat
