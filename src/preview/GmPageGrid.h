#pragma once
// The grid the paper view can draw over the page: lines or dots every Spacing (10 mm at start) from the
// paper's top-left corner, with a pen of its own. Any change of the style, the pen or the spacing calls
// OnChange.

#include "model/units/GmTypes.h"
#include "model/units/GmValue.h"

#include "platform/core/Hook.h"
#include "platform/core/Object.h"
#include "platform/core/Pen.h"

#include <memory>

namespace plat {
class Surface;
}

class TGmPageGrid : public plat::Persistent {
public:
    PLAT_CLASS_NAME(TGmPageGrid)

    // No grid; a silver pen one pixel wide; 10 mm between lines.
    TGmPageGrid();
    ~TGmPageGrid() override;
    TGmPageGrid(const TGmPageGrid&) = delete;
    TGmPageGrid& operator=(const TGmPageGrid&) = delete;

    TGmGridStyle GetGridStyle() const { return m_gridStyle; }
    void SetGridStyle(TGmGridStyle value);
    const plat::Pen& GridPen() const { return m_gridPen; }
    plat::Pen& GridPen() { return m_gridPen; }
    // Copies the pen's settings (one OnChange).
    void SetGridPen(const plat::Pen& pen);
    TGmValue& Spacing() { return *m_spacing; }
    const TGmValue& Spacing() const { return *m_spacing; }

    // Draws the grid on a paper of PaperSize inches at ppi page units per inch: vertical lines at every
    // spacing from the left edge up to round(width / spacing) of them and horizontal lines likewise, or
    // one dot at every crossing; none at 0, none beyond the counts (what falls off the paper is for the
    // caller's clip). A spacing of less than one page unit draws nothing: the lines would fill the paper.
    void Draw(plat::Surface& canvas, const TGmSize& paperSize, int ppi) const;

    plat::NotifyEvent OnChange;

private:
    void Changed() { OnChange(this); }

    TGmGridStyle m_gridStyle = gmNoGrid;
    plat::Pen m_gridPen;
    std::unique_ptr<TGmValue> m_spacing;
};
