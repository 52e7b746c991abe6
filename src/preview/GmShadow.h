#pragma once
// The shadow under the sheet of the paper view: two strips of one colour, right of and below the sheet,
// starting Width pixels in from its top and left edges and one pixel off it.

#include "platform/core/Geometry.h"
#include "platform/core/Hook.h"
#include "platform/core/Object.h"

namespace plat {
class Surface;
}

class TGmShadow : public plat::Persistent {
public:
    PLAT_CLASS_NAME(TGmShadow)

    // Black, 3 pixels wide, visible. Setting a different value calls OnChange.
    plat::Color GetColor() const { return m_color; }
    void SetColor(plat::Color value);
    bool GetVisible() const { return m_visible; }
    void SetVisible(bool value);
    int GetWidth() const { return m_width; }
    void SetWidth(int value);

    // From another shadow: the three values, then OnChange. Anything else raises the assignment error.
    void Assign(const plat::Persistent* source) override;

    // Fills the two strips beside Sheet, a rectangle in pixels counted from the sheet's top-left corner,
    // which is the canvas's viewport origin. Removes the canvas's clip and leaves it in pixel mapping.
    void Draw(plat::Surface& canvas, const plat::Rect& sheet) const;

    plat::NotifyEvent OnChange;

private:
    void Changed() { OnChange(this); }

    plat::Color m_color = plat::clBlack;
    bool m_visible = true;
    int m_width = 3;
};
