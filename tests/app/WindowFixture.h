#pragma once
// The main window as a user meets it, on the printer device a test installs: shown and active, its scanner
// component talking to our built manager (the test program does not sit beside one), and every message or
// error box it would show written down instead.

#include "Startup.h"
#include "Vantric_Form.h"

#include "platform/core/MessagePresenter.h"
#include "platform/printer/CurrentPrinter.h"
#include "platform/twain/qt/QtMessageQueue.h"
#include "platform/ui/SpinEdit.h"
#include "scanner/Twainy.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Boxes the window would have shown: "message: ..." for a plain box, "error: ..." for the error box.
class RecordedBoxes : public plat::MessagePresenter {
public:
    explicit RecordedBoxes(std::vector<std::string>& shown) : m_shown(shown) {}
    void ShowMessage(const std::string& text) override { m_shown.push_back("message: " + text); }
    void ShowError(const std::string& text) override { m_shown.push_back("error: " + text); }

private:
    std::vector<std::string>& m_shown;
};

// The window's scanner component again, over the built manager, with the source chosen by name.
inline void UseBuiltManager(TVantric_Form& form, const std::string& source, const std::string& family = {})
{
    plat::WindowForm* windowForm = form.Scan->GetForm();
    TTwainy::Platform platform;
    platform.Queue = std::make_unique<plat::QtMessageQueue>();
    platform.ManagerPath = VANTRIC_MANAGER;
    form.Scan = std::make_unique<TTwainy>(windowForm, std::move(platform));
    form.Scan->SetSourceName(source, family);
}

class WindowTest : public testing::Test {
protected:
    // Builds the window once the test has installed its printer device (or with start-up's devices).
    void OpenWindow(bool startUp = false)
    {
        m_previousPresenter = plat::InstallMessagePresenter(std::make_unique<RecordedBoxes>(Boxes));
        forms = startUp ? StartVantric() : CreateForms();
        form = forms.Vantric_Form.get();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }

    void TearDown() override
    {
        forms = {};
        if (m_previousPresenter)
            plat::InstallMessagePresenter(std::move(m_previousPresenter));
    }

    // The application's own boxes from now on, in place of the record.
    void UseRealBoxes()
    {
        if (m_previousPresenter)
            plat::InstallMessagePresenter(std::move(m_previousPresenter));
    }

    void ClickScanAndPrint() { QTest::mouseClick(form->Scanner_Btn, Qt::LeftButton); }

    // Types into the copies edit as a user does: all selected, then the keys.
    void TypeCopies(const char* text)
    {
        form->NBScanner_Edit->setFocus();
        QTest::keyClick(form->NBScanner_Edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form->NBScanner_Edit, text);
    }

    std::vector<std::string> Boxes;
    TVantricForms forms;
    TVantric_Form* form = nullptr;

private:
    std::unique_ptr<plat::MessagePresenter> m_previousPresenter;
};
