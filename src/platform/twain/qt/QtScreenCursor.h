// The scanner's cursor shapes over Qt's application-wide override cursor.
#pragma once

#include "platform/twain/ScreenCursor.h"

namespace plat {

class QtScreenCursor : public ScreenCursor {
public:
    ~QtScreenCursor() override;
    void Set(CursorShape shape) override;

private:
    bool m_overriding = false;
};

} // namespace plat
