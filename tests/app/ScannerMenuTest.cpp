// The window's scanner component as the design sets it, and "Selectionner une source" showing our
// manager's dialog over the window.
#include "ModalProbe.h"
#include "SaneTestScannerOnly.h"
#include "SourceListProbe.h"

#include "Startup.h"
#include "Vantric_Form.h"

#include "platform/twain/qt/QtMessageQueue.h"
#include "platform/twain/qt/QtWindowForm.h"
#include "scanner/Twainy.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

TEST(ScannerMenu, SelectSourceShowsTheManagersDialogOverTheWindow)
{
    TVantricForms forms = CreateForms();
    TVantric_Form* form = forms.Vantric_Form.get();
    ASSERT_NE(nullptr, form->Scan);
    EXPECT_TRUE(form->Scan->ShowUI);
    EXPECT_TRUE(form->Scan->Disable);
    EXPECT_EQ(mlError, form->Scan->MessageLevel);
    EXPECT_EQ(tmNative, form->Scan->TransferMode);
    EXPECT_EQ(static_cast<std::uintptr_t>(form->winId()), form->Scan->ParentWindow());

    QTemporaryDir sane;
    UseSaneTestScannersOnly(sane.path().toStdString());
    // The test program does not sit beside a manager: give the window's component the built one.
    plat::QtWindowForm windowForm(form);
    TTwainy::Platform platform;
    platform.Queue = std::make_unique<plat::QtMessageQueue>();
    platform.ManagerPath = VANTRIC_MANAGER;
    form->Scan = std::make_unique<TTwainy>(&windowForm, std::move(platform));
    form->show();

    QWidget* shownOver = nullptr;
    QStringList sources;
    ModalProbe probe;
    probe.Arm([&](QWidget* dialog) {
        shownOver = dialog->parentWidget();
        if (auto* list = FilledSourceList(dialog))
            for (int i = 0; i < list->count(); ++i)
                sources << list->item(i)->text();
    });
    form->SelectionnerSource_Menu->trigger();
    EXPECT_TRUE(*probe.seen);
    EXPECT_EQ(form, shownOver);
    EXPECT_TRUE(sources.contains(QStringLiteral("Vantric Scripted")));
    EXPECT_FALSE(form->Scan->ManagerOpen());
    form->Scan.reset();
}

} // namespace
