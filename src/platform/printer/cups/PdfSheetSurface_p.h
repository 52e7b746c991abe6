#pragma once
// The printer's sheet in a PDF: drawing goes to the PDF through Qt, except pictures copied as they are,
// which are encoded by PdfPictures and stand in the PDF as placeholders until the document is finished.
//
// Every drawing call is also kept as a step that can be played again on another sheet surface. Should the
// placeholders not be found in the writer's output, the document draws its sheets again from these steps
// on surfaces without pictures of their own, where pictures are the writer's own lossless ones.

#include "PdfPictures.h"

#include "platform/core/Brush.h"
#include "platform/core/Font.h"
#include "platform/core/Pen.h"
#include "platform/surface/qt/PainterSurface.h"

#include <functional>
#include <vector>

namespace plat {

// One drawing call of a sheet, to run on a sheet surface.
using SheetStep = std::function<void(PainterSurface&)>;

class PdfSheetSurface : public PainterSurface {
public:
    // pictures: where pictures go as placeholders; null draws them with the writer's own pictures. steps:
    // where the drawing calls are kept; null keeps none.
    PdfSheetSurface(QPainter& painter, PdfPictures* pictures, std::vector<SheetStep>* steps);
    // The next sheet's steps go there (the surface, its pen, brush, font and mapping go on from sheet to sheet).
    void KeepStepsIn(std::vector<SheetStep>* steps) { m_steps = steps; }

    void SetMapMode(MapMode mode) override;
    void SetWindowExt(int cx, int cy) override;
    void SetWindowOrg(int x, int y) override;
    void SetViewportExt(int cx, int cy) override;
    void SetViewportOrg(int x, int y) override;
    void ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom) override;

    bool BeginPath() override;
    void EndPath() override;
    void SelectClipPath() override;
    void IntersectClipPath() override;
    void RemoveClip() override;
    void SaveState() override;
    void RestoreState() override;

    void Polygon(std::span<const Point> points) override;
    void Rectangle(const Rect& r) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void SetPixel(int x, int y, Color color) override;
    void FillRect(const Rect& r) override;
    void StretchBitmap(const Rect& dest, const Bitmap& bitmap, uint32_t rop) override;
    void StretchDIBits(const Rect& dest, const Rect& source, const Bitmap& bitmap, uint32_t rop) override;
    void TextOut(int x, int y, const Rect* clip, std::string_view text, std::span<const int> advances) override;
    void Refresh() override;

private:
    // The pen, brush, font and copy mode a drawing call reads.
    struct Style {
        Pen PenUsed;
        Brush BrushUsed;
        Font FontUsed;
        uint32_t CopyMode = 0;
    };

    void Keep(SheetStep step);
    // Keeps a drawing call with the style in force now.
    void KeepDrawing(SheetStep step);
    void Do(SheetStep step);
    void DoDrawing(SheetStep step);
    // A picture encoded by PdfPictures, drawn at its place on the writer's surface.
    void DrawPlaceholder(const Rect& dest, const Rect& source, const Bitmap& bitmap);

    PdfPictures* m_pictures;
    std::vector<SheetStep>* m_steps;
};

} // namespace plat
