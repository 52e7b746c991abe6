/*
 * Checks that the plat file dialogs turn their properties into a configured QFileDialog and read
 * the user's answer back from it. Filter text made of description and pattern pairs separated by
 * '|' is checked on its own, and through CreateDialog, which builds the Qt dialog without showing
 * it. The Execute tests run the dialog modally. A ModalProbe is armed before each Execute, and its
 * timer acts inside the dialog's nested loop to pick a file and a filter, then accepts or rejects
 * so that Execute returns.
 */
#include "ModalProbe.h"

#include "platform/ui/FileDialogs.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QTest>
#include <QTemporaryDir>

struct FilterCase {
    const char* name;
    QString filter;
    QStringList expected;
};
VANTRIC_PRINTS_NAME(FilterCase)

class NameFiltersTest : public testing::TestWithParam<FilterCase> {};

TEST_P(NameFiltersTest, BecomeQtNameFilters)
{
    EXPECT_EQ(plat::NameFiltersFromFilterText(GetParam().filter), GetParam().expected);
}

// A description that already lists its patterns is kept as it is. A plain description gets its
// patterns appended in parentheses, with ';' turned into spaces. A trailing description with no
// patterns after it is dropped.
INSTANTIATE_TEST_SUITE_P(
    Filters, NameFiltersTest,
    testing::Values(
        FilterCase{"DescriptionNamesItsPatterns", "Bitmaps (*.bmp)|*.bmp", {"Bitmaps (*.bmp)"}},
        FilterCase{"TwoFiltersInOrder", "Bitmaps (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg",
                   {"Bitmaps (*.bmp)", "Jpeg (*.jpg)"}},
        FilterCase{"PatternsAddedToAPlainDescription", "Images|*.bmp;*.jpg", {"Images (*.bmp *.jpg)"}},
        FilterCase{"DanglingDescriptionIgnored", "Bitmaps (*.bmp)|*.bmp|Jpeg", {"Bitmaps (*.bmp)"}},
        FilterCase{"Empty", "", {}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(SaveDialog, IsConfiguredAsDesigned)
{
    plat::SaveDialog dialog;
    dialog.DefaultExt = "*.bmp";
    dialog.Filter = "Bitmaps (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg";
    dialog.OverwritePrompt = true;

    // The caller owns the dialog that CreateDialog returns, so the unique_ptr deletes it.
    std::unique_ptr<QFileDialog> qt(dialog.CreateDialog(nullptr));
    EXPECT_EQ(qt->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(qt->defaultSuffix(), "bmp") << "a pattern as default extension names its suffix";
    EXPECT_EQ(qt->nameFilters(), (QStringList{"Bitmaps (*.bmp)", "Jpeg (*.jpg)"}));
    // With FilterIndex left unset, the first filter starts out selected.
    EXPECT_EQ(qt->selectedNameFilter(), "Bitmaps (*.bmp)");
    // OverwritePrompt set to true shows up as Qt's DontConfirmOverwrite option being off.
    EXPECT_FALSE(qt->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(qt->isSizeGripEnabled());
}

TEST(OpenDialog, OpensExistingFilesOnly)
{
    plat::OpenDialog dialog;
    dialog.Filter = "Bitmaps (*.bmp)|*.bmp";
    std::unique_ptr<QFileDialog> qt(dialog.CreateDialog(nullptr));
    EXPECT_EQ(qt->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(qt->fileMode(), QFileDialog::ExistingFile);
}

TEST(SaveDialog, ExecuteReportsTheChosenNameAndFilter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    plat::SaveDialog dialog;
    dialog.Filter = "Bitmaps (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg";
    dialog.InitialDir = dir.path();

    ModalProbe probe;
    // The probe must be armed before Execute, which blocks until the dialog closes. The lambda is
    // the probe's answer: it chooses the second filter and a file, then accepts.
    probe.Arm({}, [&](QWidget* modal) {
        auto* qt = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(qt, nullptr);
        qt->selectNameFilter("Jpeg (*.jpg)");
        qt->selectFile(dir.filePath("copie.jpg"));
        static_cast<QDialog*>(qt)->accept();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, dir.filePath("copie.jpg"));
    // FilterIndex counts from one, so the second filter, Jpeg, reads as 2.
    EXPECT_EQ(dialog.FilterIndex, 2);
}

TEST(OpenDialog, CancelLeavesTheNameAsItWas)
{
    plat::OpenDialog dialog;
    dialog.FileName = "avant.bmp";
    ModalProbe probe;
    probe.Arm({}); // rejects
    EXPECT_FALSE(dialog.Execute());
    // seen shows that the dialog really opened and was cancelled, so the false result cannot come
    // from a dialog that never appeared.
    EXPECT_TRUE(*probe.seen);
    EXPECT_EQ(dialog.FileName, "avant.bmp");
}

TEST(SaveDialog, ANameWithoutExtensionCanTakeTheChosenFiltersOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    plat::SaveDialog dialog;
    dialog.DefaultExt = "*.bmp";
    dialog.Filter = "Bitmaps (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg";
    dialog.InitialDir = dir.path();
    dialog.ExtensionFollowsFilter = true;

    // Each pass arms a fresh probe, because a probe's timer deletes itself after answering one
    // window.
    for (const char* filter : {"Jpeg (*.jpg)", "Bitmaps (*.bmp)"}) {
        ModalProbe probe;
        probe.Arm({}, [&](QWidget* modal) {
            auto* qt = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(qt, nullptr);
            // As a user chooses it, in the dialog's list of kinds.
            auto* kinds = qt->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(kinds, nullptr);
            const int index = kinds->findText(QString::fromLatin1(filter));
            if (index != kinds->currentIndex())
                QTest::keyClick(kinds, index > kinds->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_EQ(index, kinds->currentIndex());
            // The name has no extension, so the saved name must take the extension of whichever
            // filter the user chose.
            qt->selectFile(dir.filePath("copie"));
            static_cast<QDialog*>(qt)->accept();
        });
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.FileName, dir.filePath(QString::fromLatin1(filter).contains("jpg") ? "copie.jpg" : "copie.bmp"))
            << filter;
    }
}
