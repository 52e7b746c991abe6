/*
 * Holds the grid's style, pen and spacing, reports any change of them through OnChange, and draws
 * the grid at whatever page units per inch the caller gives.
 */
#include "GmPageGrid.h"

#include "platform/core/Rounding.h"
#include "platform/surface/Surface.h"

#include <cmath>

TGmPageGrid::TGmPageGrid()
{
    m_gridPen.SetColor(plat::clSilver);
    m_gridPen.OnChange.Set([this](plat::Object*) { Changed(); });
    m_spacing = std::make_unique<TGmValue>(gmMillimeters, 10);
    m_spacing->OnChange.Set([this](plat::Object*) { Changed(); });
}

TGmPageGrid::~TGmPageGrid() = default;

void TGmPageGrid::SetGridStyle(TGmGridStyle value)
{
    if (value != m_gridStyle) {
        m_gridStyle = value;
        Changed();
    }
}

void TGmPageGrid::SetGridPen(const plat::Pen& pen)
{
    m_gridPen.Assign(&pen);
}

void TGmPageGrid::Draw(plat::Surface& canvas, const TGmSize& paperSize, int ppi) const
{
    const Extended s = m_spacing->AsInches();
    // With a 10 mm spacing (about 0.394 in), ppi 600 gives 236.2 units per step and the grid is
    // drawn; ppi 2 gives 0.79 and nothing is drawn.
    if (m_gridStyle == gmNoGrid || !std::isfinite(static_cast<double>(s)) || s * ppi < 1)
        return;
    canvas.GetPen().Assign(&m_gridPen);
    const Extended w = paperSize.Width, h = paperSize.Height, r = ppi;
    // Counts are rounded: an A4 width of 8.27 in over 0.394 in is 21.0, so 21 lines, the last at
    // round(21 × 236.2) = 4961, on the right edge.
    const int nx = plat::RoundToInt(w / s), ny = plat::RoundToInt(h / s);
    auto at = [&](int i) { return plat::RoundToInt(i * s * r); };
    if (m_gridStyle == gmLines) {
        const int bottom = plat::RoundToInt(r * h), right = plat::RoundToInt(r * w);
        for (int i = 1; i <= nx; ++i) {
            canvas.MoveTo(at(i), 0);
            canvas.LineTo(at(i), bottom);
        }
        for (int j = 1; j <= ny; ++j) {
            canvas.MoveTo(0, at(j));
            canvas.LineTo(right, at(j));
        }
        return;
    }
    // Dots take only the pen's colour; its width and style play no part.
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j)
            canvas.SetPixel(at(i), at(j), m_gridPen.GetColor());
}
