// The preview control: zoom, scroll ranges and scrolling, the update bracket, clearing and printing,
// messages to associated controls and the mouse over the paper.

#include "PreviewFixture.h"

#include "preview/GmPreviewMessage.h"

#include "model/GmGraphicObject.h"
#include "model/GmMargins.h"
#include "model/units/GmValue.h"
#include "pages/GmPageList.h"

#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <vector>

namespace {

// An associated control: records the messages it receives.
class Listener : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<int> Messages;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == TGmPreviewMessage::EventType()) {
            Messages.push_back(static_cast<TGmPreviewMessage*>(e)->Message());
            return true;
        }
        return QWidget::event(e);
    }
};

} // namespace

// --- zoom ------------------------------------------------------------------------------------------------

struct ZoomCase {
    const char* name;
    TGmZoomStyle style;
    int start;
    std::function<void(TGmPreview&)> change;
    int expected;
};
VANTRIC_PRINTS_NAME(ZoomCase)

class ZoomTest : public PreviewTest, public testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomTest, StepsAndClamps)
{
    Preview->SetZoomStyle(GetParam().style);
    Preview->SetZoom(GetParam().start);
    GetParam().change(*Preview);
    EXPECT_EQ(Preview->Zoom(), GetParam().expected);
}

const auto In = [](TGmPreview& p) { p.ZoomIn(); };
const auto Out = [](TGmPreview& p) { p.ZoomOut(); };

INSTANTIATE_TEST_SUITE_P(
    Steps, ZoomTest,
    testing::Values(
        ZoomCase{"InFromTheDesignZoom", gmVariableZoom, 30, In, 45},
        ZoomCase{"InFromBetweenSteps", gmVariableZoom, 33, In, 45},
        ZoomCase{"OutFromBetweenSteps", gmVariableZoom, 33, Out, 30},
        ZoomCase{"InPastTheMaximumIsClamped", gmVariableZoom, 350, In, 400},
        ZoomCase{"InAtTheMaximumStays", gmVariableZoom, 400, In, 400},
        ZoomCase{"OutBelowTheSmallestStepDoesNothing", gmVariableZoom, 7, Out, 7},
        ZoomCase{"OutFromTheMinimumGoesNowhere", gmVariableZoom, 5, Out, 5},
        ZoomCase{"OutFromActualSize", gmVariableZoom, 100, Out, 80},
        ZoomCase{"InFromActualSize", gmVariableZoom, 100, In, 120},
        ZoomCase{"SetBelowTheMinimum", gmVariableZoom, 30, [](TGmPreview& p) { p.SetZoom(1); }, 5},
        ZoomCase{"SetAboveTheMaximum", gmVariableZoom, 30, [](TGmPreview& p) { p.SetZoom(9999); }, 400},
        ZoomCase{"FixedOutIsClampedToTheMinimum", gmFixedZoom, 12, Out, 5},
        ZoomCase{"FixedInByTheIncrement", gmFixedZoom, 33, In, 43},
        ZoomCase{"FixedInByAnotherIncrement", gmFixedZoom, 33,
                 [](TGmPreview& p) {
                     p.SetZoomIncrement(25);
                     p.ZoomIn();
                 },
                 58},
        ZoomCase{"LoweredMaximumBringsTheZoomDown", gmVariableZoom, 250, [](TGmPreview& p) { p.SetMaxZoom(100); }, 100},
        ZoomCase{"MaximumIsKeptAboveTheMinimum", gmVariableZoom, 30, [](TGmPreview& p) { p.SetMaxZoom(2); }, 5},
        ZoomCase{"RaisedMinimumBringsTheZoomUp", gmVariableZoom, 20, [](TGmPreview& p) { p.SetMinZoom(50); }, 50},
        ZoomCase{"MinimumIsKeptBelowTheMaximum", gmVariableZoom, 30, [](TGmPreview& p) { p.SetMinZoom(900); }, 400},
        ZoomCase{"StepsAboveARaisedMaximum", gmVariableZoom, 400,
                 [](TGmPreview& p) {
                     p.SetMaxZoom(1000);
                     p.ZoomIn();
                     p.ZoomIn();
                 },
                 650}),
    [](const testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, StartsAtZoom20WithItsDefaults)
{
    EXPECT_EQ(Preview->Zoom(), 20);
    EXPECT_EQ(Preview->MinZoom(), 5);
    EXPECT_EQ(Preview->MaxZoom(), 400);
    EXPECT_EQ(Preview->ZoomIncrement(), 10);
    EXPECT_EQ(Preview->ZoomStyle(), gmVariableZoom);
    EXPECT_EQ(Preview->Gutter(), 30);
    EXPECT_EQ(Preview->PageCount(), 1);
    EXPECT_EQ(Preview->CurrentPage(), 1);
    EXPECT_EQ(Preview->PaperSize(), A4);
    EXPECT_EQ(&Preview->Canvas(), &Preview->PageList().Canvas());
    EXPECT_EQ(Preview->PaperImage().Page(), &Preview->PageList().GetPage(1));
}

// --- scroll ranges and scrolling ----------------------------------------------------------------------

struct RangeCase {
    const char* name;
    int zoom;
    QSize ranges;
    bool horzBar, vertBar; // in a 700 x 500 client
};
VANTRIC_PRINTS_NAME(RangeCase)

class ScrollRangeTest : public PreviewTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(ScrollRangeTest, SheetPlusGuttersWithBarsWhenLarger)
{
    Show(700, 500);
    Preview->SetZoom(GetParam().zoom);
    EXPECT_EQ(QSize(Preview->HorzRange(), Preview->VertRange()), GetParam().ranges);
    EXPECT_EQ(Preview->HorzScrollBarVisible(), GetParam().horzBar);
    EXPECT_EQ(Preview->VertScrollBarVisible(), GetParam().vertBar);
    const QSize client = Preview->ClientSize();
    EXPECT_EQ(Preview->horizontalScrollBar()->maximum(), std::max(0, GetParam().ranges.width() - client.width()));
    EXPECT_EQ(Preview->verticalScrollBar()->maximum(), std::max(0, GetParam().ranges.height() - client.height()));
    EXPECT_EQ(Preview->PaperImage().size(), GetParam().ranges.expandedTo(client));
}

INSTANTIATE_TEST_SUITE_P(A4, ScrollRangeTest,
                         testing::Values(RangeCase{"DesignZoom", 30, {298, 397}, false, false},
                                         RangeCase{"ActualSize", 100, {854, 1183}, true, true},
                                         RangeCase{"TallerOnly", 45, {417, 565}, false, true}),
                         [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, ScrolledToTheEndTheBottomGutterShows)
{
    Show(700, 500);
    Preview->SetZoom(100);
    Preview->setFocus();
    QTest::keyClick(Preview.get(), Qt::Key_End);
    EXPECT_EQ(Preview->VertPosition(), 1183 - Preview->ClientSize().height());
    const QImage shot = Shot();
    const int x = shot.width() / 2;
    // From the bottom: 26 rows of desk, the 3 rows of the shadow, one row of desk, the sheet's border.
    const auto fromBottom = [&](int k) { return shot.pixel(x, shot.height() - 1 - k); };
    for (int k = 0; k < 26; ++k)
        ASSERT_EQ(fromBottom(k), Desk) << k;
    for (int k = 26; k < 29; ++k)
        EXPECT_EQ(fromBottom(k), Ink) << k;
    EXPECT_EQ(fromBottom(29), Desk);
    EXPECT_EQ(fromBottom(30), Ink);
    EXPECT_EQ(fromBottom(31), Paper);
}

TEST_F(PreviewTest, AZoomChangeKeepsThePlaceOfThePageInView)
{
    Show(700, 500);
    Preview->SetZoom(100);
    Preview->SetHorzPosition(Preview->horizontalScrollBar()->maximum() / 2);
    Preview->SetVertPosition(Preview->verticalScrollBar()->maximum() / 2);
    for (int step = 0; step < 4; ++step) {
        Preview->ZoomIn(); // 120, 170, 250, 350
        // The point of the paper at the middle of the client area.
        TGmValuePoint middle;
        const QSize client = Preview->ClientSize();
        Preview->PaperImage().PixelsToPage(Preview->HorzPosition() + client.width() / 2,
                                           Preview->VertPosition() + client.height() / 2, middle);
        EXPECT_NEAR(static_cast<double>(middle.X().AsInches()), 8.2677 / 2, 0.05) << Preview->Zoom();
        EXPECT_NEAR(static_cast<double>(middle.Y().AsInches()), 11.6929 / 2, 0.05) << Preview->Zoom();
    }
}

struct ScrollCase {
    const char* name;
    int zoom;
    QPoint start;                                   // positions before
    std::function<void(TGmPreview&)> act;
    QPoint expected;                                // positions after; -1 for the bar's maximum
};
VANTRIC_PRINTS_NAME(ScrollCase)

class ScrollKeysTest : public PreviewTest, public testing::WithParamInterface<ScrollCase> {};

void Wheel(TGmPreview& p, int delta)
{
    QWheelEvent wheel(QPointF(100, 100), p.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(p.viewport(), &wheel);
}

TEST_P(ScrollKeysTest, MoveByLineStepsAndPages)
{
    Show(700, 500);
    Preview->SetZoom(GetParam().zoom);
    Preview->SetHorzPosition(GetParam().start.x());
    Preview->SetVertPosition(GetParam().start.y());
    Preview->setFocus();
    GetParam().act(*Preview);
    QPoint expected = GetParam().expected;
    if (expected.x() < 0)
        expected.setX(Preview->horizontalScrollBar()->maximum());
    if (expected.y() < 0)
        expected.setY(Preview->verticalScrollBar()->maximum());
    EXPECT_EQ(QPoint(Preview->HorzPosition(), Preview->VertPosition()), expected);
}

auto Key(Qt::Key key)
{
    return [key](TGmPreview& p) { QTest::keyClick(&p, key); };
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScrollKeysTest,
    testing::Values(ScrollCase{"PageDown", 100, {0, 0}, Key(Qt::Key_PageDown), {0, 80}},
                    ScrollCase{"PageUp", 100, {0, 100}, Key(Qt::Key_PageUp), {0, 20}},
                    ScrollCase{"PageUpStopsAtTheStart", 100, {0, 50}, Key(Qt::Key_PageUp), {0, 0}},
                    ScrollCase{"Down", 100, {0, 0}, Key(Qt::Key_Down), {0, 8}},
                    ScrollCase{"Up", 100, {0, 20}, Key(Qt::Key_Up), {0, 12}},
                    ScrollCase{"Right", 100, {0, 0}, Key(Qt::Key_Right), {8, 0}},
                    ScrollCase{"Left", 100, {20, 0}, Key(Qt::Key_Left), {12, 0}},
                    ScrollCase{"Home", 100, {50, 60}, Key(Qt::Key_Home), {0, 0}},
                    ScrollCase{"End", 100, {0, 0}, Key(Qt::Key_End), {-1, -1}},
                    ScrollCase{"PageDownWithOnlyAHorizontalBar", 45, {0, 0}, Key(Qt::Key_PageDown), {0, 65}},
                    ScrollCase{"NoBarsNoScrolling", 30, {0, 0}, Key(Qt::Key_PageDown), {0, 0}},
                    ScrollCase{"WheelTowardsTheUser", 100, {0, 0}, [](TGmPreview& p) { Wheel(p, -120); }, {0, 8}},
                    ScrollCase{"WheelAway", 100, {0, 40}, [](TGmPreview& p) { Wheel(p, 240); }, {0, 24}},
                    ScrollCase{"HalfNotchesAddUp", 100, {0, 0},
                               [](TGmPreview& p) {
                                   Wheel(p, -60);
                                   Wheel(p, -60);
                               },
                               {0, 8}}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

// --- update bracket, clearing, printing ------------------------------------------------------------------

TEST_F(PreviewTest, NestedBracketsPaintOnceAtTheOuterEnd)
{
    Show(700, 500);
    Preview->SetZoom(100);
    Listener listener(Preview.get());
    Preview->AddAssociatedControl(&listener);
    QApplication::processEvents();
    PaintCounter paints(&Preview->PaperImage());

    Preview->BeginUpdate();
    Preview->BeginUpdate();
    Preview->Clear();
    Preview->Canvas().Draw(Solid(192, 192, plat::clRed), gmMillimeters, 10, 10, 1);
    Preview->EndUpdate();
    QApplication::processEvents();
    EXPECT_EQ(paints.Count, 0) << "the inner end paints nothing";
    EXPECT_TRUE(Preview->PaperImage().IsUpdating());

    Preview->EndUpdate();
    QApplication::processEvents();
    EXPECT_EQ(paints.Count, 1);
    EXPECT_FALSE(Preview->PaperImage().IsUpdating());
    EXPECT_EQ(Shot().pixel(150, 150), 0xFFFF0000u);
    using P = TGmPreview;
    EXPECT_EQ(listener.Messages, (std::vector<int>{P::MsgBeginUpdate, P::MsgPages, P::MsgPageContent, P::MsgEndUpdate}));
}

TEST_F(PreviewTest, ClearLeavesOneEmptyCurrentPageShownAtOnce)
{
    Show(700, 500);
    Preview->SetZoom(100);
    Lay(Solid(192, 192, plat::clRed), 10, 10);
    Preview->PageList().NewPage();
    ASSERT_EQ(Preview->PageCount(), 2);
    int cleared = 0;
    Preview->OnClear.Set([&](plat::Object* sender) {
        EXPECT_EQ(sender, Preview.get());
        ++cleared;
    });

    Preview->Clear();
    EXPECT_EQ(Preview->PageCount(), 1);
    EXPECT_EQ(Preview->CurrentPage(), 1);
    EXPECT_EQ(Preview->PageList().GetPage(1).Objects().Count(), 0);
    EXPECT_EQ(Preview->PaperImage().Page(), &Preview->PageList().GetPage(1));
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(Shot().pixel(150, 150), Paper);
}

TEST_F(PreviewTest, ClearInsideABracketLeavesTheViewNoFreedPage)
{
    Preview->BeginUpdate();
    Preview->Clear();
    EXPECT_EQ(Preview->PaperImage().Page(), &Preview->PageList().GetPage(1));
    Preview->EndUpdate();
}

TEST_F(PreviewTest, PrintSendsEachPageOnceAndPaintsAgain)
{
    Show(700, 500);
    Lay(Solid(96, 96, plat::clRed), 0, 0);
    std::vector<std::string> events;
    Preview->BeforePrint.Set([&](plat::Object* s) { events.push_back(s == Preview.get() ? "before" : "?"); });
    Preview->AfterPrint.Set([&](plat::Object* s) { events.push_back(s == Preview.get() ? "after" : "?"); });
    Preview->OnPrintProgress.Set([&](plat::Object*, int printed, int total) {
        events.push_back(std::to_string(printed) + "/" + std::to_string(total));
    });

    Preview->Print();
    ASSERT_EQ(Fake->Documents().size(), 1u);
    EXPECT_EQ(Fake->Documents()[0].Title, "<document>");
    EXPECT_EQ(Fake->Documents()[0].Sheets.size(), 1u);
    EXPECT_EQ(Fake->Documents()[0].Result, plat::FakeDocument::State::Sent);
    EXPECT_EQ(events, (std::vector<std::string>{"before", "1/1", "after"}));
    EXPECT_FALSE(Preview->PaperImage().IsUpdating());
    EXPECT_FALSE(Preview->PageList().IsUpdating());
}

TEST_F(PreviewTest, AFailedPrintStillClosesItsBracket)
{
    Show(700, 500);
    Fake->FailNextEndDoc("Le serveur d'impression ne répond pas");
    EXPECT_ANY_THROW(Preview->Print());
    EXPECT_FALSE(Preview->PaperImage().IsUpdating());
    EXPECT_FALSE(Preview->PageList().IsUpdating());
    EXPECT_EQ(Shot().pixel(Shot().width() / 2, Shot().height() / 2), Paper) << "the sheet is painted again";
}

// --- messages and events ------------------------------------------------------------------------------

TEST_F(PreviewTest, MessagesReachOnlyLiveControlsWithAParent)
{
    QWidget parent;
    Listener first(&parent), orphan;
    auto* gone = new Listener(&parent);
    Listener last(&parent);
    for (QWidget* w : {static_cast<QWidget*>(&first), static_cast<QWidget*>(&orphan), static_cast<QWidget*>(gone),
                       static_cast<QWidget*>(&last)})
        Preview->AddAssociatedControl(w);
    delete gone;

    Preview->SetPagesPerSheet(gmTwoPage);
    Preview->SetOrientation(gmLandscape);
    Preview->Margins().Left().SetAsInches(1);
    using P = TGmPreview;
    const std::vector<int> expected{P::MsgPagesPerSheet, P::MsgPages, P::MsgPageContent, P::MsgOrientation,
                                    P::MsgHeaderFooter};
    EXPECT_EQ(first.Messages, expected);
    EXPECT_EQ(last.Messages, expected);
    EXPECT_TRUE(orphan.Messages.empty());
}

TEST_F(PreviewTest, LoadedRaisesTheNewPageEventsOnce)
{
    std::vector<std::string> events;
    Preview->OnNewPage.Set([&](plat::Object*) { events.push_back("new page"); });
    Preview->OnDrawHeader.Set([&](plat::Object*, TGmValueRect& r, TGmCanvas& c) {
        EXPECT_EQ(&c, &Preview->Canvas());
        events.push_back("header " + std::to_string(static_cast<double>(r.TopLeft().Y().AsInches())));
    });
    Preview->OnDrawFooter.Set([&](plat::Object*, TGmValueRect&, TGmCanvas&) { events.push_back("footer"); });
    Preview->OnPageChanged.Set([&](plat::Object*) { events.push_back("page changed"); });
    Preview->Loaded();
    EXPECT_EQ(events, (std::vector<std::string>{"new page", "header 0.500000", "footer"}));

    events.clear();
    Preview->PageList().NewPage();
    EXPECT_EQ(events, (std::vector<std::string>{"page changed", "new page", "header 0.500000", "footer"}));
}

TEST_F(PreviewTest, MarginValuesReadAndWriteTheDesignText)
{
    const std::string design = R"(720,720,720,1440,"255,1,2,4","12632256,1,0,4")";
    Preview->SetMarginValues(design);
    EXPECT_EQ(Preview->Margins().Bottom().AsInches(), 1);
    EXPECT_EQ(Preview->Margins().Pen().GetColor(), plat::clRed);
    EXPECT_EQ(Preview->MarginValues(), design);
}

// --- the mouse over the paper ----------------------------------------------------------------------------

struct MouseCase {
    const char* name;
    int zoom;
    int right, down;     // pixels from the sheet's corner
    double x, y;         // inches reported
};
VANTRIC_PRINTS_NAME(MouseCase)

class PageMouseTest : public PreviewTest, public testing::WithParamInterface<MouseCase> {};

TEST_P(PageMouseTest, ReportsLengthsFromThePapersCorner)
{
    Show(700, 500);
    Preview->SetZoom(GetParam().zoom);
    QApplication::processEvents();
    const plat::Rect r = Preview->PaperImage().GetPageRect();
    double x = 0, y = 0;
    int downs = 0;
    Preview->OnMouseDown.Set([&](plat::Object*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; });
    Preview->OnPageMouseDown.Set([&](plat::Object* sender, Qt::MouseButton button, Qt::KeyboardModifiers, TGmValue& px,
                                     TGmValue& py) {
        EXPECT_EQ(sender, Preview.get());
        EXPECT_EQ(button, Qt::LeftButton);
        x = static_cast<double>(px.AsInches());
        y = static_cast<double>(py.AsInches());
    });
    TGmPaperImage& view = Preview->PaperImage();
    const QPoint at(r.Left + GetParam().right, r.Top + GetParam().down); // in the view's own pixels
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    EXPECT_EQ(downs, 1);
    EXPECT_DOUBLE_EQ(x, GetParam().x);
    EXPECT_DOUBLE_EQ(y, GetParam().y);
    EXPECT_TRUE(Preview->hasFocus()) << "a click on the paper gives the preview the keys";
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
}

INSTANTIATE_TEST_SUITE_P(Zooms, PageMouseTest,
                         testing::Values(MouseCase{"ActualSize", 100, 96, 48, 1, 0.5},
                                         MouseCase{"HalfSize", 50, 96, 48, 2, 1},
                                         MouseCase{"LeftOfThePaper", 100, -24, 0, -0.25, 0}),
                         [](const testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, AClickOnAPictureNamesItsObject)
{
    Show(700, 500);
    Preview->SetZoom(100);
    Lay(Solid(192, 192, plat::clRed), 10, 10);
    QApplication::processEvents();
    TGmVisibleObject* hit = nullptr;
    int calls = 0;
    Preview->OnObjectMouseDown.Set(
        [&](plat::Object*, Qt::MouseButton, Qt::KeyboardModifiers, TGmValue&, TGmValue&, TGmVisibleObject* object) {
            hit = object;
            ++calls;
        });
    QTest::mouseClick(&Preview->PaperImage(), Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(hit, Preview->PageList().GetPage(1).Objects().Items(0));
    QTest::mouseClick(&Preview->PaperImage(), Qt::LeftButton, {}, QPoint(400, 400));
    EXPECT_EQ(calls, 1) << "no object there";
}

TEST_F(PreviewTest, MouseMovesAreNotReportedWhileTheViewIsLocked)
{
    Show(700, 500);
    int moves = 0;
    Preview->OnPageMouseMove.Set([&](plat::Object*, Qt::KeyboardModifiers, TGmValue&, TGmValue&) { ++moves; });
    QTest::mouseMove(&Preview->PaperImage(), QPoint(200, 200));
    const int before = moves;
    EXPECT_GT(before, 0);
    Preview->BeginUpdate();
    QTest::mouseMove(&Preview->PaperImage(), QPoint(220, 230));
    EXPECT_EQ(moves, before);
    Preview->EndUpdate();
}

TEST_F(PreviewTest, DragsOverThePaperReportPaperLengthsAndTheAnswer)
{
    Show(700, 500);
    Preview->SetZoom(100);
    QApplication::processEvents();
    TGmPaperImage& view = Preview->PaperImage();
    const plat::Rect r = view.GetPageRect();
    std::vector<std::string> seen;
    bool welcome = false;
    Preview->OnPageDragOver.Set([&](plat::Object*, QObject*, TGmValue& x, TGmValue& y, TGmDragState state, bool& accept) {
        seen.push_back((state == TGmDragState::DragEnter ? "enter " : "move ") +
                       std::to_string(static_cast<double>(x.AsInches())) + " " +
                       std::to_string(static_cast<double>(y.AsInches())));
        accept = welcome;
    });
    Preview->OnPageDragDrop.Set([&](plat::Object*, QObject*, TGmValue& x, TGmValue&) {
        seen.push_back("drop " + std::to_string(static_cast<double>(x.AsInches())));
    });
    QMimeData data;
    data.setText(QStringLiteral("image"));
    const QPoint at(r.Left + 192, r.Top + 96);
    QDragEnterEvent refused(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &refused);
    EXPECT_FALSE(refused.isAccepted());
    welcome = true;
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    EXPECT_EQ(seen, (std::vector<std::string>{"enter 2.000000 1.000000", "enter 2.000000 1.000000",
                                              "move 2.000000 1.000000", "drop 2.000000"}));
}
