#include "menu.h"

#include <pelmoraresources.h>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QtTest>

class TestMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPelmoraResources(); }
    void actionTexts();
    void contextMenus_data();
    void contextMenus();
    void secondMenuReplacesFirst();
};

void TestMenu::actionTexts()
{
    Gui::Menu menu;
    QVERIFY(!menu.parent());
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
    QVERIFY(menu.actionDeleteLayout != menu.actionDeletePageLayout);
}

void TestMenu::contextMenus_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("backgrounds") << "slotSetupContextMenuBackgrounds"
                                 << QStringList({"Import background", "Refresh backgrounds gallery"});
    QTest::newRow("cliparts") << "slotSetupContextMenuCliparts"
                              << QStringList({"Import clipart", "Refresh cliparts gallery"});
    QTest::newRow("borders") << "slotSetupContextMenuBorders"
                             << QStringList({"Import border", "Refresh borders gallery"});
    QTest::newRow("layouts") << "slotSetupContextMenuTemplateLayouts" << QStringList({"Delete layout"});
    QTest::newRow("page strip") << "slotSetupContextMenuLayoutSequence" << QStringList({"Delete layout"});
    QTest::newRow("photos") << "slotSetupContextMenuFotos" << QStringList({"Delete image"});
    QTest::newRow("explorer") << "slotSetupContextMenuExplorador" << QStringList({"Edit"});
}

void TestMenu::contextMenus()
{
    QFETCH(QString, slot);
    QFETCH(QStringList, entries);
    Gui::Menu menu;
    QVERIFY(QMetaObject::invokeMethod(&menu, slot.toLatin1().constData(), Q_ARG(QPoint, QPoint(40, 50))));
    QVERIFY(menu.contextMenu());
    QStringList texts;
    for (QAction *action : menu.contextMenu()->actions())
        texts << action->text();
    QCOMPARE(texts, entries);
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
    if (first)
        first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(second);
    QCOMPARE(second->actions().first(), menu.actionEdit);
}

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
