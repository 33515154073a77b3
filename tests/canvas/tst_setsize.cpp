/*
 * Builds the size dialog and the page duplication dialog without showing them and checks the
 * limits, texts and start values of their forms.
 */
#include "duplicatepagedialog.h"
#include "setsize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QtTest>

// The size dialog's and the page duplication dialog's forms.
class TestSetSize : public QObject
{
    Q_OBJECT

private slots:
    void sizeForm();
    void duplicationForm();
};

void TestSetSize::sizeForm()
{
    Gui::SetSize dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.heightBox()->maximum(), 500);
    QCOMPARE(dialog.heightBox()->singleStep(), 2);
    QCOMPARE(dialog.widthBox()->singleStep(), 2);
    QCOMPARE(dialog.xBox()->maximum(), 500);
    // A full turn either way is allowed, so negative angles can be entered.
    QCOMPARE(dialog.rotationBox()->minimum(), -360);
    QCOMPARE(dialog.rotationBox()->maximum(), 360);
    QCOMPARE(dialog.rotationBox()->suffix(), QStringLiteral("º"));
    QCOMPARE(dialog.lockBox()->text(), QStringLiteral("Locked container"));
    // Only the start of the style sheet is fixed here; what follows may change freely.
    QVERIFY(dialog.styleSheet().startsWith(QStringLiteral("background-color: #646464;")));
    // A spin box pulls a value outside its range to the nearest limit, so this also pins the
    // minimum at 0.
    dialog.xBox()->setValue(-5); // left of the page shows 0
    QCOMPARE(dialog.xBox()->value(), 0);
}

void TestSetSize::duplicationForm()
{
    Gui::DuplicatePageDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QVERIFY(dialog.comboBox());
    // The dialog brings no entries of its own.
    QCOMPARE(dialog.comboBox()->count(), 0);
}

QTEST_MAIN(TestSetSize)
#include "tst_setsize.moc"
