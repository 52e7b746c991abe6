#pragma once
// Pictures laid out at their real size. The canvas takes every picture at 96 pixels per inch; a picture
// that knows its own resolution (a scan, a BMP whose header gives one) is drawn at 96 / that resolution,
// axis by axis, so that an inch scanned is an inch on the page. A picture without a resolution keeps the
// canvas's rule. The window and the command-line copier lay their page out through DrawAtTrueSize.

#include "model/units/GmTypes.h"

#include <memory>

class TGmCanvas;
class TGmGraphicObject;
namespace plat {
class Bitmap;
class Graphic;
}

struct TGmTrueSizeScale {
    Extended X = 1;
    Extended Y = 1;
    friend bool operator==(const TGmTrueSizeScale&, const TGmTrueSizeScale&) = default;
};

// The picture's resolution in pixels per inch on each axis; 0 when it carries none. Only bitmaps carry
// one (pixels per metre, as BMP headers and scans give it): a value that is the metric form of a whole
// number of pixels per inch (11811 for 300) gives that whole number exactly; one axis alone counts for
// both; a value under one pixel per inch counts as none.
Extended PixelsPerInchX(const plat::Graphic& graphic);
Extended PixelsPerInchY(const plat::Graphic& graphic);

// 96 / the picture's resolution on each axis; 1 on both when it carries none.
TGmTrueSizeScale TrueSizeScale(const plat::Graphic& graphic);

// Places the whole picture with its top-left corner at (x, y) in measurement, at its true size: the
// canvas's rectangle of the picture at 96 per inch, each side times the scale above. Answers the object.
TGmGraphicObject* DrawAtTrueSize(TGmCanvas& canvas, const plat::Graphic& graphic, TGmMeasurement measurement,
                                 Extended x, Extended y);
// The same with a bitmap handed over (not null), which the document keeps itself: a large scan is not copied.
TGmGraphicObject* DrawAtTrueSize(TGmCanvas& canvas, std::unique_ptr<plat::Bitmap> bitmap,
                                 TGmMeasurement measurement, Extended x, Extended y);
