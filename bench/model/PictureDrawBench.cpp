// What drawing a scanned A4 page (2480 x 3508, 24 bits, 300 dpi) costs as a picture object: on the
// preview's surface, and on the printer's sheet at 24 bits and, as a JPEG picture, reduced to 8 bits.
// One copy of the bitmap is measured beside them: it is what a temporary bitmap for each paint would add.

#include "../A4Scan.h"

#include "model/GmGraphicObject.h"
#include "model/units/GmDrawHelpers.h"

#include "resources/GmResourceTable.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JpegImage.h"
#include "platform/surface/RecordingSurface.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

constexpr int Height = A4ScanHeight;

const plat::Bitmap& Scan() { return A4Scan(); }

TGmDrawData At(int ppi)
{
    TGmDrawData d;
    d.PpiX = d.PpiY = ppi;
    return d;
}

struct Document {
    TGmResourceTable Table;
    TGmGraphicObject Object{Table};
    explicit Document(const plat::Graphic& picture)
    {
        Object.SetGraphic(&picture);
        Object.SetRect(gmInches, MakeGmRect(0, 0, 8.2677L, 11.6929L));
    }
};

void BM_CopyOfTheBitmap(benchmark::State& state)
{
    for (auto _ : state) {
        plat::Bitmap copy(Scan());
        benchmark::DoNotOptimize(copy.ScanLine(0));
    }
    state.SetBytesProcessed(state.iterations() * int64_t{Scan().Stride()} * Height);
}

void BM_DrawOnPreview(benchmark::State& state)
{
    Document doc(Scan());
    plat::RecordingSurface screen;
    for (auto _ : state) {
        doc.Object.Draw(screen, At(600));
        screen.ClearLog();
    }
}

void BM_DrawOnPrinterAt24Bits(benchmark::State& state)
{
    Document doc(Scan());
    plat::RecordingSurface printer("TPrinterCanvas");
    for (auto _ : state) {
        doc.Object.Draw(printer, At(300));
        printer.ClearLog();
    }
}

void BM_DrawJpegOnPrinterAt8Bits(benchmark::State& state)
{
    const std::unique_ptr<plat::JpegImage> jpeg = GraphicToJpeg(Scan());
    Document doc(*jpeg);
    plat::RecordingSurface printer("TPrinterCanvas");
    for (auto _ : state) {
        doc.Object.Draw(printer, At(300));
        printer.ClearLog();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{Scan().Stride()} * Height);
}

BENCHMARK(BM_CopyOfTheBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawOnPreview)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawOnPrinterAt24Bits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawJpegOnPrinterAt8Bits)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
