/*
 * Records drawing calls as page objects instead of painting. Draw measures the picture at 96
 * pixels per inch and calls StretchDraw. StretchDraw builds a TGmGraphicObject bound to the
 * resource table and stores the picture there. Place gives the object the canvas's copy mode and
 * rectangle, then passes it to the target with the current CoordsRelativeTo, and the target takes
 * ownership.
 */
#include "GmCanvas.h"

#include "GmGraphicObject.h"

#include "model/units/GmFuncs.h"
#include "resources/GmResourceTable.h"

#include "platform/graphics/Graphic.h"

// Both references are kept for the canvas's whole life. The resource table is read from the target
// once, here. The size object is made once and reused by every measurement.
TGmCanvas::TGmCanvas(TGmCanvasTarget& target)
    : m_target(target), m_resourceTable(target.ResourceTable()), m_graphicSize(std::make_unique<TGmValueSize>())
{
}

TGmCanvas::~TGmCanvas() = default;

// The flag lives in the table's picture list, not on the canvas, so it is shared with every other
// user of that table.
bool TGmCanvas::GetCompareGraphics() const { return m_resourceTable.Pictures().CompareGraphics; }

void TGmCanvas::SetCompareGraphics(bool value) { m_resourceTable.Pictures().CompareGraphics = value; }

// Both sides are rewritten on each call: a 480-pixel height gives 5 inches. A second call
// overwrites the answer held from the first.
TGmValueSize& TGmCanvas::GetGraphicSize(const plat::Graphic& graphic)
{
    constexpr Extended PixelsPerInch = 96;
    m_graphicSize->Height().SetAsInches(graphic.GetHeight() / PixelsPerInch);
    m_graphicSize->Width().SetAsInches(graphic.GetWidth() / PixelsPerInch);
    return *m_graphicSize;
}

TGmGraphicObject* TGmCanvas::Draw(const plat::Graphic& graphic, TGmMeasurement measurement, Extended x, Extended y,
                                  Extended stretch)
{
    // Each value is read right away, so the second call overwriting the shared size loses nothing.
    const Extended h = GetGraphicSize(graphic).Height().GetValue(measurement);
    const Extended w = GetGraphicSize(graphic).Width().GetValue(measurement);
    // For a 960 x 480 picture in inches at x 1, y 1 and stretch 0.5, the rectangle runs from (1,
    // 1) to (6, 3.5). A negative stretch leaves right below left.
    return StretchDraw(graphic, measurement, x, y, x + w * stretch, y + h * stretch);
}

TGmGraphicObject* TGmCanvas::StretchDraw(const plat::Graphic& graphic, TGmMeasurement measurement, Extended left,
                                         Extended top, Extended right, Extended bottom)
{
    // The object is built on the resource table so that SetGraphic can store the picture into it.
    auto object = std::make_unique<TGmGraphicObject>(m_resourceTable);
    object->SetGraphic(&graphic);
    return Place(std::move(object), measurement, MakeGmRect(left, top, right, bottom));
}

TGmGraphicObject* TGmCanvas::StretchDraw(std::unique_ptr<plat::Bitmap> bitmap, TGmMeasurement measurement,
                                         Extended left, Extended top, Extended right, Extended bottom)
{
    auto object = std::make_unique<TGmGraphicObject>(m_resourceTable);
    object->SetGraphic(std::move(bitmap));
    return Place(std::move(object), measurement, MakeGmRect(left, top, right, bottom));
}

TGmGraphicObject* TGmCanvas::Place(std::unique_ptr<TGmGraphicObject> object, TGmMeasurement measurement,
                                   const TGmRect& rect)
{
    // The copy mode is read when the object is placed, so SetCopyMode changes only objects drawn
    // afterwards.
    object->SetCopyMode(m_copyMode);
    object->SetRect(measurement, rect);
    return static_cast<TGmGraphicObject*>(AddObject(std::move(object)));
}

TGmBaseObject* TGmCanvas::AddObject(std::unique_ptr<TGmBaseObject> object)
{
    // Ownership passes to the target, with the origin in force at the time of this call.
    return m_target.AddObject(std::move(object), m_coordsRelativeTo);
}
