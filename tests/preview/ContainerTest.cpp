// The scrolling container under the preview: its border, desk colour and About text.

#include "PreviewFixture.h"

#include <QLocale>

#include <string>

TEST_F(PreviewTest, AboutNamesTheControlWithTheUsersDecimalSeparator)
{
    // The default locale is saved here and restored at the end, since a failing EXPECT does not
    // stop the test.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(Preview->About(), "TGmPreview v2,96.6");
    // SetAbout has no effect: the text stays the control's name with the current decimal
    // separator.
    Preview->SetAbout("autre chose");
    EXPECT_EQ(Preview->About(), "TGmPreview v2,96.6");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Preview->About(), "TGmPreview v2.96.6");
    QLocale::setDefault(previous);
}

struct BorderCase {
    const char* name;
    TBorderStyle style;
    bool ctl3D;
    QFrame::Shape shape;
    QFrame::Shadow shadow;
};
VANTRIC_PRINTS_NAME(BorderCase)

class BorderTest : public PreviewTest, public testing::WithParamInterface<BorderCase> {};

TEST_P(BorderTest, FrameFollowsStyleAndLook)
{
    Preview->SetCtl3D(GetParam().ctl3D);
    Preview->SetBorderStyle(GetParam().style);
    Show(400, 300);
    EXPECT_EQ(Preview->frameShape(), GetParam().shape);
    EXPECT_EQ(Preview->frameShadow(), GetParam().shadow);
    const int f = Preview->frameWidth();
    // Only bsSingle gives the frame a width. bsNone leaves the client area the same size as the
    // widget.
    EXPECT_EQ(f > 0, GetParam().style == bsSingle);
    EXPECT_EQ(Preview->ClientSize(), QSize(400 - 2 * f, 300 - 2 * f));
}

INSTANTIATE_TEST_SUITE_P(Styles, BorderTest,
                         testing::Values(BorderCase{"None", bsNone, true, QFrame::NoFrame, QFrame::Shadow(0)},
                                         BorderCase{"SunkenEdge", bsSingle, true, QFrame::StyledPanel, QFrame::Sunken},
                                         BorderCase{"PlainLine", bsSingle, false, QFrame::Box, QFrame::Plain}),
                         [](const testing::TestParamInfo<BorderCase>& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, SwitchingTheBorderAtRunTimeKeepsTheSheetInPlace)
{
    Show(700, 500);
    Preview->SetZoom(30);
    // The A4 sheet at zoom 30 is 238 x 337 pixels, centred in the 700 x 500 view: (700-238)/2 =
    // 231 and (500-337)/2 = 81.5, truncated to 81.
    ASSERT_EQ(SheetBorder(Shot()), QRect(231, 81, 238, 337));
    Preview->SetBorderStyle(bsSingle);
    // Processing events lets the new frame take effect and relay the view before the next shot.
    QApplication::processEvents();
    EXPECT_GT(Preview->frameWidth(), 0);
    const int f = Preview->frameWidth();
    // The client lost the frame on each side: the centred sheet moves up and left by its width.
    EXPECT_EQ(SheetBorder(Shot()), QRect(231 - f, 81 - f, 238, 337));
}

TEST_F(PreviewTest, TheDeskTakesTheControlsColour)
{
    EXPECT_EQ(Preview->Color(), plat::clSilver);
    Show(700, 500);
    Preview->SetColor(plat::clTeal);
    const QImage shot = Shot();
    // Points (5, 5) and (690, 490) lie outside the sheet, which spans 231..468 across and 81..417
    // down, so they show the desk colour, teal.
    EXPECT_EQ(shot.pixel(5, 5), 0xFF008080u);
    EXPECT_EQ(shot.pixel(690, 490), 0xFF008080u);
}
