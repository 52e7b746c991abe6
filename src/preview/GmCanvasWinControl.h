#pragma once
// The page control that draws through a document canvas: it refers to one (not owned), which the preview
// sets to its page list's canvas.

#include "GmScrollingWinControl.h"

class TGmCanvas;

class TGmCanvasWinControl : public TGmScrollingWinControl {
    Q_OBJECT
public:
    using TGmScrollingWinControl::TGmScrollingWinControl;

    TGmCanvas& Canvas() const { return *m_canvas; }

protected:
    void SetCanvas(TGmCanvas& canvas) { m_canvas = &canvas; }

private:
    TGmCanvas* m_canvas = nullptr;
};
