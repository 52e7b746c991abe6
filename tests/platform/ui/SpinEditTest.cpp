#include "platform/ui/SpinEdit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// Handlers of a spin edit's text run once for each text the user sees, however it came.
TEST(SpinEdit, ReportsEveryChangeOfItsTextOnce)
{
    plat::SpinEdit edit;
    edit.setRange(-50, 50);
    edit.show();
    QStringList reported;
    QObject::connect(&edit, &plat::SpinEdit::TextChanged, [&](const QString& text) { reported << text; });

    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_Up);            // a step
    edit.setValue(7);                               // set by a program
    edit.setValue(7);                               // the same again: no change
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, "12");                  // typed
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);      // erased: a text no value has
    QTest::keyClick(&edit, Qt::Key_Minus);
    EXPECT_EQ((QStringList{"1", "7", "1", "12", "1", "", "-"}), reported);
}
