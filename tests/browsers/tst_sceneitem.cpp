/*
 * Checks the single gallery item: its shown caption, where its picture sits, how it looks when
 * selected, what it puts into a drag and how it answers the mouse. Simple cases use an item alone
 * or in a plain QGraphicsScene, where the test sets rectangle and frame style by hand. Where the
 * gallery matters, as for drags, the item is added to a Gui::Scene, which gives it a place and
 * whose model kind affects the drag. Mouse events are built by hand and sent straight to a scene
 * or an item.
 */
#include <scene.h>
#include <sceneitem.h>
#include <scenetextitem.h>
#include <thumbermodel.h>

#include "testsupport.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QtTest>

using Gui::Scene;
using Gui::SceneItem;
using Gui::ThumberModel;

class TestSceneItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { BrowsersTest::initResources(); }

    void caption_data();
    void caption();
    void pictureX_data();
    void pictureX();
    void selectionLooks();
    void frameWidthZeroNeverDrawsFrame();
    void dragCarriesSelectedExplorerItemsOnly();
    void captionClickSelectsItem();
    void usedMarkOnWidePicture();
    void doubleClickAsksForTheEditor();
    void mouseMovesNeverMoveTheItem();
};

// Captions of up to 22 characters are shown whole. Longer ones keep their first 19 characters plus
// three dots, which makes 22 again. The stored caption stays complete in both cases.
void TestSceneItem::caption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shown");
    QTest::newRow("22 characters whole") << QString(22, 'a') << 1 << QString(22, 'a');
    QTest::newRow("23 characters cut") << QStringLiteral("abcdefghijklmnopqrstuvw") << 1
                                       << QStringLiteral("abcdefghijklmnopqrs...");
    QTest::newRow("short") << QStringLiteral("a.jpg") << 1 << QStringLiteral("a.jpg");
    // Mode 0 hides the caption but does not drop it: caption() still returns a.jpg.
    QTest::newRow("no caption mode") << QStringLiteral("a.jpg") << 0 << QString();
}

void TestSceneItem::caption()
{
    QFETCH(QString, caption);
    QFETCH(int, mode);
    QFETCH(QString, shown);
    SceneItem item(QPixmap(10, 10), caption, QStringLiteral("file:///a.jpg"), mode, 0, 1, nullptr, false);
    QCOMPARE(item.caption(), caption);
    QCOMPARE(item.shownCaption(), shown);
}

// The picture is centred in its cell: (100 - 60) / 2 = 20. Left-aligned items start at 0 whatever
// the cell width.
void TestSceneItem::pictureX_data()
{
    QTest::addColumn<int>("cellWidth");
    QTest::addColumn<bool>("leftAligned");
    QTest::addColumn<int>("x");
    QTest::newRow("60 in 100") << 100 << false << 20;
    // Width 0 stands for "not set" and falls back to 100, so the result is 20 and not a negative
    // offset.
    QTest::newRow("cell 0 counts as 100") << 0 << false << 20;
    QTest::newRow("left-aligned") << 100 << true << 0;
    // (133 - 60) / 2 = 36.5, which is cut to 36 because the position is a whole number.
    QTest::newRow("odd gap truncated") << 133 << false << 36;
}

void TestSceneItem::pictureX()
{
    QFETCH(int, cellWidth);
    QFETCH(bool, leftAligned);
    QFETCH(int, x);
    SceneItem item(QPixmap(60, 40), QString(), QString(), 1, 0, 1, nullptr, leftAligned);
    item.setCellWidth(cellWidth);
    QCOMPARE(item.pictureX(), x);
}

// Compares the two ways of selecting. Mode 1 keeps a flag of its own, and mode 0 relies on Qt's
// selection, which isItemSelected and drawsFrame then follow.
void TestSceneItem::selectionLooks()
{
    QGraphicsScene scene;
    // Page-strip item: own selection flag, green plate.
    auto *page = new SceneItem(QPixmap(60, 40), QStringLiteral("1"), QStringLiteral("albumPage:1"), 1,
                               -10, 1, nullptr, false);
    page->setRect(0, 0, 100, 80);
    page->setFrameStyle(10, QColor(QStringLiteral("#A0CC3A")), 0, 0, 0);
    scene.addItem(page);
    // Sets only Qt's selection. An item in mode 1 must ignore it, otherwise every click on a page
    // would change the marked page.
    page->setSelected(true); // what a click does
    QVERIFY(!page->isItemSelected());
    QVERIFY(!page->drawsFrame());
    QCOMPARE(page->captionPenColor(), QColor(QStringLiteral("#CCCCCC")));
    page->setItemSelected(true);
    QVERIFY(page->drawsFrame());
    // The frame of width 10 lies outside the 100 x 80 cell on all sides: 100 + 20 by 80 + 20,
    // starting at -10, -10.
    QCOMPARE(page->frameRect(), QRectF(-10, -10, 120, 100));
    QCOMPARE(page->captionPenColor(), QColor(QStringLiteral("#000000")));

    // Explorer item: toolkit selection, thin outline 4 units out, caption stays green.
    auto *picture = new SceneItem(QPixmap(60, 40), QStringLiteral("a.jpg"), QStringLiteral("/f/a.jpg"),
                                  1, 4, 0, nullptr, false);
    picture->setRect(0, 0, 133, 100);
    picture->setFrameStyle(1, QColor(QStringLiteral("#A0CC3A")), 5, 3, 0);
    picture->blackCaptionWhenSelected = false;
    picture->captionColor = QColor(QStringLiteral("#A0CC3A"));
    scene.addItem(picture);
    picture->setItemSelected(true);
    QVERIFY(picture->isSelected());
    QVERIFY(picture->drawsFrame());
    // Four units out on each side: 133 + 8 = 141 and 100 + 8 = 108.
    QCOMPARE(picture->frameRect(), QRectF(-4, -4, 141, 108));
    QCOMPARE(picture->captionPenColor(), QColor(QStringLiteral("#A0CC3A")));
    // The caption starts below the cell, at its height plus the caption offset: 100 + 4 = 104.
    QCOMPARE(picture->captionRect(), QRectF(0, 104, 133, 109));
}

// No frame style is set here, so the width is 0. The caption also keeps its grey: it turns black
// together with the plate, since black text without the plate would be hard to read on a dark
// ground.
void TestSceneItem::frameWidthZeroNeverDrawsFrame()
{
    SceneItem item(QPixmap(60, 40), QString(), QString(), 1, 0, 1, nullptr, false);
    item.setItemSelected(true);
    QVERIFY(item.isItemSelected());
    QVERIFY(!item.drawsFrame());
    QCOMPARE(item.captionPenColor(), QColor(QStringLiteral("#CCCCCC")));
}

// A drag takes several pictures only from an explorer gallery with more than one selected. In the
// other cases tested, the dragged item travels alone.
void TestSceneItem::dragCarriesSelectedExplorerItemsOnly()
{
    ThumberModel explorerModel;
    explorerModel.Kind = ThumberModel::Explorer;
    ThumberModel photosModel;
    photosModel.Kind = ThumberModel::AlbumPhotos;
    Scene explorer(0, 0, 880, 600, 133, 100, 30, 0, 0, false);
    Scene photos(0, 0, 120, 600, 100, 80, 10, 1, 1, false);
    explorer.rebuildFromModel(&explorerModel, 0);
    photos.rebuildFromModel(&photosModel, 0);

    auto *e1 = new SceneItem(QPixmap(10, 10), "a", QStringLiteral("/f/a.jpg"), 1, 4, 0, nullptr, false);
    auto *e2 = new SceneItem(QPixmap(10, 10), "b", QStringLiteral("/f/b.jpg"), 1, 4, 0, nullptr, false);
    auto *e3 = new SceneItem(QPixmap(10, 10), "c", QStringLiteral("/f/c.jpg"), 1, 4, 0, nullptr, false);
    explorer.addItem(e1);
    explorer.addItem(e2);
    explorer.addItem(e3);
    auto *p1 = new SceneItem(QPixmap(10, 10), "x", QStringLiteral("file:///g/x.jpg"), 0, 0, 1, nullptr, false);
    auto *p2 = new SceneItem(QPixmap(10, 10), "y", QStringLiteral("file:///g/y.jpg"), 0, 0, 1, nullptr, false);
    photos.addItem(p1);
    photos.addItem(p2);

    // Selected in reverse order on purpose, so that the expected order a, c can only come from the
    // gallery.
    e3->setItemSelected(true);
    e1->setItemSelected(true);
    // Two explorer pictures selected: both travel, in gallery order.
    QCOMPARE(e3->dragUrls(), (QList<QUrl>{QUrl("/f/a.jpg"), QUrl("/f/c.jpg")}));
    // An album photo carries itself alone, even with two of its gallery selected.
    p1->setItemSelected(true);
    p2->setItemSelected(true);
    QCOMPARE(p1->dragUrls(), QList<QUrl>{QUrl("file:///g/x.jpg")});
    // One explorer picture selected: only the dragged one.
    e3->setItemSelected(false);
    // e1 is still selected, but a single selected picture is not enough for a group, so e2 carries
    // only itself.
    QCOMPARE(e2->dragUrls(), QList<QUrl>{QUrl("/f/b.jpg")});
}

// The caption is an item of its own, so a press on it must be passed on as a click on the picture:
// the old selection is cleared, the new one set and the press accepted.
void TestSceneItem::captionClickSelectsItem()
{
    QGraphicsScene scene;
    auto *a = new SceneItem(QPixmap(10, 10), "a", "a", 1, 0, 0, nullptr, false);
    auto *b = new SceneItem(QPixmap(10, 10), "b", "b", 1, 0, 0, nullptr, false);
    scene.addItem(a);
    scene.addItem(b);
    a->setSelected(true);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    // Delivers the press directly to the caption, so the test does not depend on where the text is
    // drawn.
    scene.sendEvent(b->captionItem(), &press);
    QVERIFY(!a->isSelected());
    QVERIFY(b->isSelected());
    QVERIFY(press.isAccepted());
}

void TestSceneItem::usedMarkOnWidePicture()
{
    // The used mark reads the band from its right end; a picture wider than the band still draws.
    QPixmap target(200, 200);
    target.fill(Qt::black);
    QPainter painter(&target);
    QPixmap wide(300, 40);
    wide.fill(Qt::red);
    // No gallery scales this picture, so it stays 300 wide in a cell of 100, the case in which the
    // band is narrower than the picture.
    SceneItem item(wide, QString(40, 'x'), QStringLiteral("file:///a.jpg"), 1, -2, 1,
                   nullptr, false);
    item.setRect(0, 0, 100, 80);
    item.setUsed(true);
    item.setFrameStyle(10, Qt::green, 0, 0, 0);
    item.setItemSelected(true);
    // Option and widget are null here, so paint has to work without using either.
    item.paint(&painter, nullptr, nullptr);
    painter.end();
    // Row 60 is below the 40-high picture but inside the 80-high cell, so the green plate shows.
    // Row 10 lies on the picture, which must cover the plate.
    QCOMPARE(target.toImage().pixelColor(5, 60), QColor(Qt::green));
    QCOMPARE(target.toImage().pixelColor(5, 10), QColor(Qt::red));
}

void TestSceneItem::doubleClickAsksForTheEditor()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    QGraphicsScene scene; // not a gallery: galleries keep double clicks to themselves
    auto *item = new SceneItem(QPixmap(10, 10), "a", "a", 1, 0, 0, nullptr, false);
    item->setRect(0, 0, 100, 80);
    scene.addItem(item);
    QGraphicsSceneMouseEvent click(QEvent::GraphicsSceneMouseDoubleClick);
    click.setButton(Qt::LeftButton);
    scene.sendEvent(item, &click);
    // One double click must ask for the editor exactly once.
    QCOMPARE(window.fake.count("slotEditImage"), 1);
}

void TestSceneItem::mouseMovesNeverMoveTheItem()
{
    // The items carry the movable flag, yet a held-button move on a page-strip item (not
    // draggable) neither moves it nor starts anything.
    Scene strip(0, 0, 400, 100, 100, 80, 10, 1, 1, false);
    auto *item = new SceneItem(QPixmap(60, 40), "1", QStringLiteral("albumPage:1"), 1, -10, 1, nullptr, false);
    strip.addItem(item);
    QVERIFY(item->flags() & QGraphicsItem::ItemIsMovable);
    QVERIFY(!item->isDraggable());
    const QPointF before = item->pos();
    // The press comes first so that the item becomes the mouse grabber; the scene delivers the
    // following move to it.
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    press.setScenePos(QPointF(30, 30));
    press.setButtonDownScenePos(Qt::LeftButton, QPointF(30, 30));
    QApplication::sendEvent(&strip, &press);
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setButtons(Qt::LeftButton);
    move.setButtonDownScenePos(Qt::LeftButton, QPointF(30, 30));
    move.setButtonDownPos(Qt::LeftButton, QPointF(20, 20));
    move.setLastScenePos(QPointF(30, 30));
    // A move of 100 by 30 is well beyond Qt's usual drag distance. Qt's default handling would
    // shift a movable item by that amount, so an unchanged position shows that the item does not
    // use it.
    move.setScenePos(QPointF(130, 60));
    // Item coordinates are scene coordinates minus the item's place at 10, 10: 130, 60 becomes
    // 120, 50.
    move.setPos(QPointF(120, 50));
    QApplication::sendEvent(&strip, &move);
    QCOMPARE(item->pos(), before);
}

QTEST_MAIN(TestSceneItem)
#include "tst_sceneitem.moc"
