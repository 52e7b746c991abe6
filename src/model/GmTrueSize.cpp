/*
 * Works out a picture's resolution from its bitmap header and turns it into a scale against the
 * canvas's fixed 96 pixels per inch. DrawAtTrueSize multiplies the canvas's own size for the
 * picture by that scale and stretches the picture into the result. Only bitmaps yield a
 * resolution; every other kind scales by 1.
 */
#include "GmTrueSize.h"

#include "GmCanvas.h"

#include "platform/core/Rounding.h"
#include "platform/graphics/Bitmap.h"

namespace {

constexpr Extended CanvasPixelsPerInch = 96;
constexpr Extended MetresPerInch = 0.0254L;

// Pixels per inch of a pixels-per-metre value; 0 for none.
Extended FromPelsPerMeter(int32_t ppm)
{
    // Zero and negative values are caught by the test below, and so is anything under one pixel
    // per inch, as 39 (0.99).
    const Extended ppi = ppm * MetresPerInch;
    if (ppm <= 0 || ppi < 1)
        return 0;
    // Writers store round(dpi / 0.0254): take the whole dpi back when that is what the value came from.
    const int whole = plat::RoundToInt(ppi);
    if (plat::RoundToInt64(whole / MetresPerInch) == ppm)
        return whole;
    return ppi;
}

struct Resolution {
    Extended X = 0, Y = 0;
};

Resolution ResolutionOf(const plat::Graphic& graphic)
{
    const auto* bitmap = dynamic_cast<const plat::Bitmap*>(&graphic);
    if (!bitmap)
        return {};
    Resolution r{FromPelsPerMeter(bitmap->XPelsPerMeter()), FromPelsPerMeter(bitmap->YPelsPerMeter())};
    // Each axis is filled from the other, so X ends up zero only when both are.
    if (r.X == 0)
        r.X = r.Y;
    if (r.Y == 0)
        r.Y = r.X;
    return r;
}

} // namespace

Extended PixelsPerInchX(const plat::Graphic& graphic) { return ResolutionOf(graphic).X; }

Extended PixelsPerInchY(const plat::Graphic& graphic) { return ResolutionOf(graphic).Y; }

TGmTrueSizeScale TrueSizeScale(const plat::Graphic& graphic)
{
    const Resolution r = ResolutionOf(graphic);
    // Both axes are zero here, so the picture has no resolution and the scale stays {1, 1}.
    if (r.X == 0)
        return {};
    // At 300 per inch each axis scales by 0.32, so a side of 100 units at the canvas's rule
    // becomes 32.
    return {CanvasPixelsPerInch / r.X, CanvasPixelsPerInch / r.Y};
}

namespace {

TGmRect TrueSizeRect(TGmCanvas& canvas, const plat::Graphic& graphic, TGmMeasurement measurement, Extended x,
                     Extended y)
{
    const TGmTrueSizeScale scale = TrueSizeScale(graphic);
    TGmValueSize& size = canvas.GetGraphicSize(graphic);
    return MakeGmRect(x, y, x + size.Width().GetValue(measurement) * scale.X,
                      y + size.Height().GetValue(measurement) * scale.Y);
}

} // namespace

TGmGraphicObject* DrawAtTrueSize(TGmCanvas& canvas, const plat::Graphic& graphic, TGmMeasurement measurement,
                                 Extended x, Extended y)
{
    const TGmRect r = TrueSizeRect(canvas, graphic, measurement, x, y);
    return canvas.StretchDraw(graphic, measurement, r.Left, r.Top, r.Right, r.Bottom);
}

TGmGraphicObject* DrawAtTrueSize(TGmCanvas& canvas, std::unique_ptr<plat::Bitmap> bitmap,
                                 TGmMeasurement measurement, Extended x, Extended y)
{
    // The rectangle is measured through *bitmap before the next line hands the bitmap on.
    const TGmRect r = TrueSizeRect(canvas, *bitmap, measurement, x, y);
    return canvas.StretchDraw(std::move(bitmap), measurement, r.Left, r.Top, r.Right, r.Bottom);
}
