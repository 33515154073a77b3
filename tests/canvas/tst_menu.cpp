/*
 * Checks the application's menu object: the actions it creates, the context menus its slots open,
 * and the language of its texts. An action belongs to the menu object and is shown in whichever
 * context menu a slot builds, so some checks compare action pointers and not just texts. One
 * context menu is kept at a time, reached through contextMenu(), and opening another replaces it.
 */
#include "menu.h"

#include <pelmoraresources.h>

#include <QAction>
#include <QCursor>
#include <QTranslator>
#include <QMenu>
#include <QPointer>
#include <QtTest>

class TestMenu : public QObject
{
    Q_OBJECT

private slots:
    // The action icons and the Spanish catalogue are read from the application's resources, which
    // must be set up before the first test.
    void initTestCase() { initPelmoraResources(); }
    void actionTexts();
    void contextMenus_data();
    void contextMenus();
    void secondMenuReplacesFirst();
    void textsShowAsWrittenInSpanish();
};

void TestMenu::actionTexts()
{
    Gui::Menu menu;
    QVERIFY(!menu.parent());
    // Takes direct children alone, in the order they were created. The text list below depends on
    // that order, so an action added in the middle of the menu's construction shifts it.
    const QList<QAction *> actions = menu.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(actions.size(), 26);
    QStringList texts;
    for (QAction *action : actions) {
        texts << action->text();
        QVERIFY(action->isEnabled());
        QVERIFY(!action->isCheckable());
        QVERIFY(action->shortcut().isEmpty());
        QVERIFY(!action->icon().isNull());
    }
    QCOMPARE(texts, QStringList({"New", "Edit", "Export to PDF", "Open", "Save", "Preview Album", "New Page",
                                 "Previous Page", "Next Page", "Zoom In", "Zoom Out", "Insert Container",
                                 "Insert Text", "Insert Background Image", "Insert Background Color",
                                 "Rotate 90º Left", "Rotate 90º Right", "Import background",
                                 "Refresh backgrounds gallery", "Import clipart", "Refresh cliparts gallery",
                                 "Import border", "Refresh borders gallery", "Delete layout", "Delete layout",
                                 "Delete image"}));
    QCOMPARE(menu.actionDeleteImage->text(), QStringLiteral("Delete image"));
    QCOMPARE(menu.actionEdit->text(), QStringLiteral("Edit"));
    // Two actions share the text "Delete layout", so they can be told apart by pointer only.
    QVERIFY(menu.actionDeleteLayout != menu.actionDeletePageLayout);
}

void TestMenu::contextMenus_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QStringList>("entries");
    // The three gallery menus ignore the point they are given and open at the mouse pointer; the
    // other four open at the given point.
    QTest::addColumn<bool>("atPointer");
    QTest::newRow("backgrounds") << "slotSetupContextMenuBackgrounds"
                                 << QStringList({"Import background", "Refresh backgrounds gallery"}) << true;
    QTest::newRow("cliparts") << "slotSetupContextMenuCliparts"
                              << QStringList({"Import clipart", "Refresh cliparts gallery"}) << true;
    QTest::newRow("borders") << "slotSetupContextMenuBorders"
                             << QStringList({"Import border", "Refresh borders gallery"}) << true;
    QTest::newRow("layouts") << "slotSetupContextMenuTemplateLayouts" << QStringList({"Delete layout"}) << false;
    QTest::newRow("page strip") << "slotSetupContextMenuLayoutSequence" << QStringList({"Delete layout"}) << false;
    QTest::newRow("photos") << "slotSetupContextMenuFotos" << QStringList({"Delete image"}) << false;
    QTest::newRow("explorer") << "slotSetupContextMenuExplorador" << QStringList({"Edit"}) << false;
}

void TestMenu::contextMenus()
{
    QFETCH(QString, slot);
    QFETCH(QStringList, entries);
    QFETCH(bool, atPointer);
    // Must differ from the point passed to the slot, 40, 50, or the two ways of placing a menu
    // would look the same.
    const QPoint pointer(300, 200);
    QCursor::setPos(pointer);
    if (QCursor::pos() != pointer)
        QSKIP("this platform cannot place the pointer");
    Gui::Menu menu;
    // Calls the slot by its name from the data row; the call returns false if no slot has that
    // name and signature. The menu is examined right afterwards, so the slot must return while its
    // menu is still open.
    QVERIFY(QMetaObject::invokeMethod(&menu, slot.toLatin1().constData(), Q_ARG(QPoint, QPoint(40, 50))));
    QVERIFY(menu.contextMenu());
    QCOMPARE(menu.contextMenu()->pos(), atPointer ? pointer : QPoint(40, 50));
    QStringList texts;
    for (QAction *action : menu.contextMenu()->actions())
        texts << action->text();
    QCOMPARE(texts, entries);
    // The text would match for either "Delete layout" action, so these two checks make sure each
    // menu holds its own.
    if (slot == QLatin1String("slotSetupContextMenuTemplateLayouts"))
        QCOMPARE(menu.contextMenu()->actions().first(), menu.actionDeleteLayout);
    if (slot == QLatin1String("slotSetupContextMenuLayoutSequence"))
        QCOMPARE(menu.contextMenu()->actions().first(), menu.actionDeletePageLayout);
    menu.contextMenu()->close();
}

void TestMenu::secondMenuReplacesFirst()
{
    Gui::Menu menu;
    menu.slotSetupContextMenuExplorador(QPoint(10, 10));
    QPointer<QMenu> first = menu.contextMenu();
    menu.slotSetupContextMenuExplorador(QPoint(20, 20));
    QPointer<QMenu> second = menu.contextMenu();
    QVERIFY(first != second);
    // The first menu may already be gone by now, hence the guarded pointer is tested before use.
    if (first)
        first->close();
    // No event loop runs in this test, and deleteLater takes effect only when its event is
    // delivered, so those events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(second);
    QCOMPARE(second->actions().first(), menu.actionEdit);
}

void TestMenu::textsShowAsWrittenInSpanish()
{
    // the Spanish catalogue has these texts under the form's name; the menu's own are not served
    QTranslator spanish;
    QVERIFY(spanish.load(QStringLiteral(":/translations/lang_es")));
    // Proves that the catalogue has a translation of "Edit" under "Menu"; without it the English
    // text below would be no evidence.
    QVERIFY(!spanish.translate("Menu", "Edit").isEmpty());
    QVERIFY(QCoreApplication::installTranslator(&spanish));
    Gui::Menu menu;
    // The translator is in place just while the menu is built, so the texts checked below are
    // those set at construction.
    QCoreApplication::removeTranslator(&spanish);
    QCOMPARE(menu.actionEdit->text(), QStringLiteral("Edit"));
    QCOMPARE(menu.actionDeleteImage->text(), QStringLiteral("Delete image"));
    QCOMPARE(menu.actionNew->text(), QStringLiteral("New"));
}

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
