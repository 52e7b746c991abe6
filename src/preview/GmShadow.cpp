/*
 * Holds the settings of the sheet's shadow and draws it. Each setter raises OnChange only when the
 * value differs, while Assign always raises it.
 */
#include "GmShadow.h"

#include "platform/surface/Surface.h"

void TGmShadow::SetColor(plat::Color value)
{
    if (value != m_color) {
        m_color = value;
        Changed();
    }
}

void TGmShadow::SetVisible(bool value)
{
    if (value != m_visible) {
        m_visible = value;
        Changed();
    }
}

void TGmShadow::SetWidth(int value)
{
    if (value != m_width) {
        m_width = value;
        Changed();
    }
}

void TGmShadow::Assign(const plat::Persistent* source)
{
    const auto* other = dynamic_cast<const TGmShadow*>(source);
    if (!other) {
        plat::Persistent::Assign(source);
        return;
    }
    m_color = other->m_color;
    m_visible = other->m_visible;
    m_width = other->m_width;
    // Raised even when every copied value is already equal.
    Changed();
}

void TGmShadow::Draw(plat::Surface& canvas, const plat::Rect& sheet) const
{
    if (!m_visible)
        return;
    canvas.RemoveClip();
    canvas.SetMapMode(plat::MapMode::Text);
    canvas.GetPen().SetWidth(1);
    canvas.GetPen().SetStyle(plat::PenStyle::Solid);
    canvas.GetPen().SetMode(plat::PenMode::Copy);
    canvas.GetPen().SetColor(m_color);
    canvas.GetBrush().SetColor(m_color);
    canvas.GetBrush().SetStyle(plat::BrushStyle::Solid); // the sheet's border pass left it clear
    const int w = m_width;
    // With a width of 3 and a sheet of 0,0,100,200, the right strip is 101,4,104,201 and the
    // bottom strip is 4,201,104,204.
    canvas.Rectangle({sheet.Right + 1, sheet.Top + w + 1, sheet.Right + w + 1, sheet.Bottom + 1});
    canvas.Rectangle({sheet.Left + w + 1, sheet.Bottom + 1, sheet.Right + w + 1, sheet.Bottom + w + 1});
}
