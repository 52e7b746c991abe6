// The source's own dialog, driven offscreen: the user's mode and resolution reach the scan and hold for
// the next scan without the dialog; closing it or cancelling its scan asks the application to close the
// source. The progress window of a scan without the dialog comes and goes.

#include "FakeManager.h"
#include "SaneTestRig.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>

using namespace sanetest;

namespace {

QWidget* TopLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

// The next notification, with the application's events going on meanwhile.
TW_UINT16 NextWhilePumping(FakeManager& m, int ms = 10000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        QApplication::processEvents();
        if (TW_UINT16 msg = m.Next(std::chrono::milliseconds(10)); msg != MSG_NULL) return msg;
    }
    return MSG_NULL;
}

void Shoot(QWidget* w, const char* name)
{
    if (const char* dir = std::getenv("VANTRIC_SANE_SCREENSHOTS")) w->grab().save(QString("%1/%2.png").arg(dir, name));
}

struct Scanned {
    int width = 0, height = 0, bits = 0, pelsPerMeter = 0;
};

Scanned NativeTransfer(FakeManager& m)
{
    Scanned s;
    TW_HANDLE h = nullptr;
    if (m.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &h) == TWRC_XFERDONE) {
        auto* p = static_cast<std::int32_t*>(h);
        s.width = p[1];
        s.height = p[2];
        s.bits = static_cast<std::uint16_t*>(h)[7];
        s.pelsPerMeter = p[6];
        std::free(h);
    }
    TW_PENDINGXFERS pending{};
    m.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    return s;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", m_home.Path().c_str(), 1);
        setenv("SANE_CONFIG_DIR", m_sane.Dir().c_str(), 1);
    }
    TempDir m_home;
    SaneConfig m_sane{TestConf{{"read-delay", "true"}, {"read-delay-duration", "20000"}}};
};

TEST_F(DialogTest, ItsChoicesHoldForTheNextScanWithoutIt)
{
    {
        FakeManager m;
        ASSERT_EQ(m.Open("Scanner virtuel (test)"), TWRC_SUCCESS);
        ASSERT_EQ(m.Enable(true), TWRC_SUCCESS);
        QWidget* dialog = TopLevel("VantricSaneDialog");
        ASSERT_TRUE(dialog);
        auto* mode = dialog->findChild<QComboBox*>("mode");
        auto* resolution = dialog->findChild<QComboBox*>("resolution");
        ASSERT_TRUE(mode && resolution);
        mode->setCurrentIndex(mode->findText("Niveaux de gris"));
        resolution->setCurrentIndex(resolution->findData(75.0));
        Shoot(dialog, "dialog");
        dialog->findChild<QPushButton*>("scan")->click();
        QApplication::processEvents();
        Shoot(dialog, "dialog-scanning");
        ASSERT_EQ(NextWhilePumping(m), MSG_XFERREADY);
        Scanned s = NativeTransfer(m);
        EXPECT_EQ(s.bits, 8);
        EXPECT_EQ(s.width, 620);   // A4 at 75 dots per inch
        EXPECT_EQ(s.pelsPerMeter, 2953);
    }
    FakeManager m;
    ASSERT_EQ(m.Open("Scanner virtuel (test)"), TWRC_SUCCESS);
    ASSERT_EQ(m.Enable(false), TWRC_SUCCESS);
    QWidget* progress = TopLevel("VantricSaneProgress");
    ASSERT_TRUE(progress);   // indicators are on unless the application turns them off
    QApplication::processEvents();
    Shoot(progress, "progress");
    ASSERT_EQ(NextWhilePumping(m), MSG_XFERREADY);
    Scanned s = NativeTransfer(m);
    EXPECT_EQ(s.bits, 8);
    EXPECT_EQ(s.width, 620);
    EXPECT_EQ(TopLevel("VantricSaneProgress"), nullptr);
}

TEST_F(DialogTest, ClosingItOrCancellingItsScanAsksToCloseTheSource)
{
    FakeManager m;
    ASSERT_EQ(m.Open("Scanner virtuel (test)"), TWRC_SUCCESS);
    ASSERT_EQ(m.Enable(true), TWRC_SUCCESS);
    QWidget* dialog = TopLevel("VantricSaneDialog");
    ASSERT_TRUE(dialog);
    dialog->findChild<QPushButton*>("close")->click();
    EXPECT_EQ(NextWhilePumping(m), MSG_CLOSEDSREQ);

    // A slow scan (the test backend waits between its reads), cancelled half-way.
    dialog->findChild<QPushButton*>("scan")->click();
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
    auto* bar = dialog->findChild<QProgressBar*>();
    ASSERT_TRUE(bar);
    EXPECT_GT(bar->value(), 0);   // the scan's progress reaches the dialog while it runs
    dialog->findChild<QPushButton*>("cancel")->click();
    EXPECT_EQ(NextWhilePumping(m), MSG_CLOSEDSREQ);
    EXPECT_EQ(m.Next(std::chrono::milliseconds(300)), MSG_NULL);   // no picture announced after the cancel
    TW_USERINTERFACE ui{};
    EXPECT_EQ(m.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(TopLevel("VantricSaneDialog"), nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
