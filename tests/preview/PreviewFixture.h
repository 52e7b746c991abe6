#pragma once
// A preview on a fake printer (A4 at 300 pixels per inch, unprintable margins 65 and 50 pixels left and
// top), shown on the offscreen platform without a border, so that its client area is the widget; and
// what the tests read from its pixels.

#include "preview/GmPreview.h"

#include "model/GmCanvas.h"
#include "platform/graphics/Bitmap.h"
#include "platform/printer/CurrentPrinter.h"
#include "platform/printer/FakePrinterDevice.h"

#include "QtTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

constexpr QRgb Desk = 0xFFC0C0C0;
constexpr QRgb Paper = 0xFFFFFFFF;
constexpr QRgb Ink = 0xFF000000;

// A picture of one colour (0x00BBGGRR).
inline plat::Bitmap Solid(int width, int height, plat::Color color)
{
    plat::Bitmap bitmap(width, height, plat::PixelFormat::Bit24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, color);
    return bitmap;
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        Count += event->type() == QEvent::Paint;
        return false;
    }
};

// The sheet's outline as drawn: the black border found from the desk along the middle row and column.
inline std::optional<QRect> SheetBorder(const QImage& image)
{
    auto run = [](auto pixel, int length) -> std::optional<std::pair<int, int>> {
        int first = 0;
        while (first < length && pixel(first) != Ink)
            ++first;
        int last = first;
        while (last + 1 < length && pixel(last + 1) != Desk)
            ++last;
        if (first >= length)
            return std::nullopt;
        return std::make_pair(first, last);
    };
    const auto across = run([&](int x) { return image.pixel(x, image.height() / 2); }, image.width());
    const auto down = run([&](int y) { return image.pixel(image.width() / 2, y); }, image.height());
    if (!across || !down)
        return std::nullopt;
    return QRect(QPoint(across->first, down->first), QPoint(across->second, down->second));
}

class PreviewTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto device = plat::FakePrinterDevice::WithOnePrinter();
        Fake = device.get();
        m_previousPrinter = plat::InstallPrinter(std::move(device));
        Preview = std::make_unique<TGmPreview>();
        Preview->SetBorderStyle(bsNone);
        Preview->Canvas().SetCoordsRelativeTo(gmFromPrinterMargins);
    }

    void TearDown() override
    {
        Preview.reset();
        plat::InstallPrinter(std::move(m_previousPrinter));
    }

    // Shows the preview with a client area of width x height (less its scroll bars when they show).
    void Show(int width, int height)
    {
        Preview->resize(width, height);
        Preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Preview.get()));
    }

    // What the client area shows now.
    QImage Shot() const
    {
        return Preview->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The window's rebuild sequence: one picture at (x, y) millimetres from the printable corner.
    void Lay(const plat::Bitmap& picture, Extended x, Extended y)
    {
        Preview->BeginUpdate();
        Preview->Clear();
        Preview->Canvas().Draw(picture, gmMillimeters, x, y, 1);
        Preview->EndUpdate();
    }

    plat::FakePrinterDevice* Fake = nullptr;
    std::unique_ptr<TGmPreview> Preview;

private:
    std::unique_ptr<plat::PrinterDevice> m_previousPrinter;
};
