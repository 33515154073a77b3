/*
 * Checks the gallery scene through its public calls and hand-built Qt events: where items land,
 * how they look for each model kind, how selection and lookup work, and what drops do. Most tests
 * build a scene with makeScene, fill it through place, addItem or rebuildFromModel, and compare
 * positions, items or models. Drop tests also need a BrowsersTest::Window, whose fake main window
 * records loaded layouts, tips and refresh calls. That fake is reached through a global pointer,
 * so it must be set before the drop is sent and cleared after the test.
 */
#include <scene.h>
#include <sceneitem.h>
#include <thumbermodel.h>

#include "testsupport.h"

#include <menu.h>
#include <albumdata.h>
#include <page.h>
#include <pagedata.h>
#include <pagesequence.h>

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

using Gui::Scene;
using Gui::SceneItem;
using Gui::ThumberModel;

using Points = QList<QPoint>;

// The tests build their own scenes, so no gallery state passes from one to the next. What they do
// share is the global main window pointer, which is why cleanup resets it.
class TestScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        BrowsersTest::initResources();
        // Lets QSignalSpy record the item pointer that signalItemDoubleClicked carries, so that
        // doubleClickReportsItem can read it back with value<SceneItem *>().
        qRegisterMetaType<Gui::SceneItem *>();
    }
    // Runs after every test row. The windows are locals of the tests and are gone by then, so a
    // pointer left set would dangle. handedModelDeletedKeepsKind also counts on finding no main
    // window.
    void cleanup() { Gui::setMainWindowForTesting(nullptr); }

    void grid_data();
    void grid();
    void pageStripGrowsWide();
    void explorerGrowsHigh();
    void clearAllKeepsRectangle();
    void rebuildLooksByKind_data();
    void rebuildLooksByKind();
    void addItemFitsPicture();
    void selectionQueries();
    void indexOfFile();
    void doubleClickReportsItem();
    void contextPositionStored();
    void contextMenuOnExplorerItemsOnly_data();
    void contextMenuOnExplorerItemsOnly();
    void dragAcceptance_data();
    void dragAcceptance();
    void layoutDropOnPageItem();
    void layoutDropsOnAReopenedAlbumNameOnePage();
    void layoutDropOnCoverItemGoesToImport();
    void trashDropDeletesAlbumPhotoOnly();
    void handedModelDeletedKeepsKind_data();
    void handedModelDeletedKeepsKind();
    void pageStripOrderSurvivesDrop();
    void picturesDroppedOnAlbumPhotosAreSorted();
};

// Fixes the origin at 0, 0 and the last constructor argument at false. Here w and h are the cell
// size and m is the gap around cells. The caller owns the result, and most callers wrap it in a
// unique_ptr at once.
static Scene *makeScene(int sceneWidth, int sceneHeight, int w, int h, int m, int orientation, int count)
{
    return new Scene(0, 0, sceneWidth, sceneHeight, w, h, m, orientation, count, false);
}

// A page strip of the given number of pages ("albumPage:1", ...) in a one-row gallery.
static std::unique_ptr<Scene> pageStrip(ThumberModel &strip, int pages)
{
    // The kind has to be set before rebuildFromModel, because the looks of the items are chosen
    // from it.
    strip.Kind = ThumberModel::PageStrip;
    for (int n = 1; n <= pages; ++n) {
        strip.appendRow(QPixmap(10, 10), QString::number(n), QUrl(QStringLiteral("albumPage:%1").arg(n)));
    }
    // Cells are 100 wide with a gap of 10, so page n starts at x = 10 + (n - 1) * 110: page 2 at
    // 120, page 3 at 230. The drop tests pick their points from these numbers.
    std::unique_ptr<Scene> scene(makeScene(400, 100, 100, 80, 10, 1, 1));
    scene->rebuildFromModel(&strip, 0);
    return scene;
}

// Adds plain items one by one and returns where the scene put each of them. The scene owns the
// items afterwards. Captions and references are just the running number.
static Points place(Scene &scene, int items)
{
    Points points;
    for (int i = 0; i < items; ++i) {
        auto *item = new SceneItem(QPixmap(10, 10), QString::number(i), QString::number(i), 0, 0, 1,
                                   nullptr, false);
        scene.addItem(item);
        // The position is read right after addItem, since it is the scene that assigns it; the
        // item itself was created without one.
        points.append(item->pos().toPoint());
    }
    return points;
}

// Each row gives the scene's geometry and the exact positions expected for the items in the order
// they are added. The length of the list also sets how many items grid places.
void TestScene::grid_data()
{
    QTest::addColumn<int>("sceneWidth");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("count");
    QTest::addColumn<Points>("expected");

    // With orientation 1 and count 1 the items stay in one row: the fourth starts at 340 although
    // the scene began only 300 wide.
    QTest::newRow("page strip") << 300 << 100 << 80 << 10 << 1 << 1
                                << Points{{10, 10}, {120, 10}, {230, 10}, {340, 10}};
    // The column step is 133 + 30 = 163 and the row step 100 + 30 = 130. Five items fit; a sixth
    // would start at 845 and end at 978, past 880, so it opens the row at y = 160.
    QTest::newRow("explorer 880 wide")
        << 880 << 133 << 100 << 30 << 0 << 0
        << Points{{30, 30}, {193, 30}, {356, 30}, {519, 30}, {682, 30}, {30, 160}, {193, 160},
                  {356, 160}, {519, 160}, {682, 160}, {30, 290}};
    // The second item is still placed at x = 193 although it ends at 326, beyond the width of 200.
    // The wrap comes after it, so this row pins down two columns, not one.
    QTest::newRow("explorer 200 wide") << 200 << 133 << 100 << 30 << 0 << 0
                                       << Points{{30, 30}, {193, 30}, {30, 160}, {193, 160}};
    // Without a gap the cells touch. Items run down the column first, and a third one still goes
    // to y = 160 before the next column starts at x = 100.
    QTest::newRow("trash") << 300 << 100 << 80 << 0 << 1 << 2
                           << Points{{0, 0}, {0, 80}, {0, 160}, {100, 0}};
    // Even when a cell is wider than the scene, each row takes one item, so the items stack
    // downwards instead of being lost.
    QTest::newRow("too narrow for one cell") << 100 << 133 << 100 << 30 << 0 << 0
                                             << Points{{30, 30}, {30, 160}, {30, 290}};
    // A count of 3 with orientation 0 ends the row after three items, although a width of 2000 has
    // room for many more.
    QTest::newRow("fixed row count") << 2000 << 100 << 80 << 10 << 0 << 3
                                     << Points{{10, 10}, {120, 10}, {230, 10}, {10, 100}};
    // An orientation other than 0 or 1 leaves the cursor alone, so both items land on the same
    // spot.
    QTest::newRow("other orientation stays") << 300 << 100 << 80 << 10 << 2 << 1
                                             << Points{{10, 10}, {10, 10}};
}

void TestScene::grid()
{
    QFETCH(int, sceneWidth);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, m);
    QFETCH(int, orientation);
    QFETCH(int, count);
    QFETCH(Points, expected);
    std::unique_ptr<Scene> scene(makeScene(sceneWidth, 600, w, h, m, orientation, count));
    QCOMPARE(place(*scene, int(expected.size())), expected);
}

// Four items move the cursor to 10 + 4 * 110 = 450. The width then becomes 450 + 100 + 10 = 560,
// which leaves room for one more cell, while the height stays at 100.
void TestScene::pageStripGrowsWide()
{
    std::unique_ptr<Scene> scene(makeScene(300, 100, 100, 80, 10, 1, 1));
    place(*scene, 4);
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 560, 100));
}

// The width has to stay at 880, because an explorer gallery wraps its rows and gets longer instead
// of wider.
void TestScene::explorerGrowsHigh()
{
    std::unique_ptr<Scene> scene(makeScene(880, 200, 133, 100, 30, 0, 0));
    place(*scene, 6);
    // The fifth item ends the first row: the second starts at y = 160 and reaches 290.
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 880, 290));
}

// Clearing removes the items and puts the cursor back at the first cell, but the widened rectangle
// stays at 560. The last check proves that the next item starts again at 10, 10.
void TestScene::clearAllKeepsRectangle()
{
    std::unique_ptr<Scene> scene(makeScene(300, 100, 100, 80, 10, 1, 1));
    place(*scene, 4);
    scene->clearAll();
    QVERIFY(scene->sceneItems().isEmpty());
    QVERIFY(scene->items().isEmpty());
    QCOMPARE(scene->cursor(), QPoint(10, 10));
    QCOMPARE(scene->sceneRect().width(), 560.0);
    QCOMPARE(place(*scene, 1), Points{QPoint(10, 10)});
}

// Lists, for each kind number, the caption mode, caption offset, selection mode and caption colour
// that a rebuilt item must get. Selection mode 0 uses Qt's own selection and 1 uses the item's
// separate flag. Caption mode 0 shows no caption.
void TestScene::rebuildLooksByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("captionMode");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("selectionMode");
    QTest::addColumn<QString>("colour");
    QTest::newRow("page strip") << 3 << 1 << -10 << 1 << "#cccccc";
    QTest::newRow("cover strip") << 7 << 1 << -5 << 1 << "#cccccc";
    QTest::newRow("explorer") << 9 << 1 << -2 << 0 << "#a0cc3a";
    QTest::newRow("borders") << 1 << 1 << -2 << 1 << "#a0cc3a";
    QTest::newRow("layout references") << 6 << 1 << -10 << 0 << "#cccccc";
    QTest::newRow("album photos") << 8 << 0 << 0 << 1 << "#cccccc";
    QTest::newRow("no kind") << -1 << 0 << 0 << 1 << "#cccccc";
}

void TestScene::rebuildLooksByKind()
{
    QFETCH(int, kind);
    QFETCH(int, captionMode);
    QFETCH(int, offset);
    QFETCH(int, selectionMode);
    QFETCH(QString, colour);
    ThumberModel model;
    model.Kind = kind;
    // The names are given out of alphabetical order on purpose: a rebuild that sorted its rows
    // would put a.jpg first and fail the check below.
    for (const char *name : {"b.jpg", "a.jpg"}) {
        model.appendRow(QPixmap(20, 20), QString::fromLatin1(name), QUrl(QStringLiteral("file:///g/") + QString::fromLatin1(name)));
    }
    std::unique_ptr<Scene> scene(makeScene(300, 600, 100, 80, 10, 1, 1));
    // Set before the rebuild, so the test shows that items created by the rebuild take over the
    // scene's setting.
    scene->setItemsDraggable(true);
    scene->rebuildFromModel(&model, 0);
    QCOMPARE(scene->model(), &model);
    const QList<SceneItem *> items = scene->sceneItems();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0)->caption(), QStringLiteral("b.jpg")); // model order
    QCOMPARE(items.at(1)->reference(), QStringLiteral("file:///g/a.jpg"));
    QCOMPARE(items.at(0)->captionMode(), captionMode);
    QCOMPARE(items.at(0)->captionOffset(), offset);
    QCOMPARE(items.at(0)->selectionMode(), selectionMode);
    QCOMPARE(items.at(0)->captionColor.name(), colour);
    QVERIFY(items.at(0)->isDraggable());
}

// Pictures that are too big are scaled down to the cell with their proportions kept, while the
// item still holds the full-size original. Small pictures are not enlarged.
void TestScene::addItemFitsPicture()
{
    std::unique_ptr<Scene> scene(makeScene(300, 600, 100, 80, 10, 1, 1));
    // The frame style is given to the scene, not to the items. The later drawsFrame check passes
    // only if addItem hands the width of 10 on to the item.
    scene->setSelectionStyle(10, QColor(QStringLiteral("#A0CC3A")), 0, 0, 0);
    auto *item = new SceneItem(QPixmap(400, 100), "x", "x", 1, 0, 1, nullptr, false);
    auto *small = new SceneItem(QPixmap(30, 20), "y", "y", 1, 0, 1, nullptr, false);
    scene->addItem(item);
    scene->addItem(small);
    // 400 x 100 in a cell of 100 x 80 is limited by its width: a factor of 0.25 gives 100 x 25.
    // The item's rectangle is still the whole cell.
    QCOMPARE(item->pixmap().size(), QSize(100, 25));
    QCOMPARE(item->originalPixmap().size(), QSize(400, 100));
    QCOMPARE(item->rect(), QRectF(0, 0, 100, 80));
    QCOMPARE(small->pixmap().size(), QSize(30, 20));
    QVERIFY(!item->isDraggable());
    item->setItemSelected(true);
    QVERIFY(item->drawsFrame());

    // One picture handed to many items (the explorer's placeholder) is fitted once and shared;
    // another picture of the same size gets a fitted copy of its own.
    QPixmap placeholder(128, 128);
    placeholder.fill(Qt::red);
    QPixmap other(128, 128);
    other.fill(Qt::blue);
    QList<SceneItem *> items;
    // Copies of a QPixmap share their data and cache key, so the three placeholders count as the
    // same picture. The other one sits between them to check that the fitted copy is not mixed up
    // when the picture changes and changes back.
    for (const QPixmap &picture : {placeholder, placeholder, other, placeholder}) {
        items << new SceneItem(picture, "p", "p", 1, 0, 1, nullptr, false);
        scene->addItem(items.last());
    }
    // 128 x 128 is limited by the cell height of 80, hence 80 x 80.
    QCOMPARE(items.at(0)->pixmap().size(), QSize(80, 80));
    // Equal cache keys mean that both items hold the same fitted pixmap, not two equal ones. An
    // explorer full of placeholders relies on this to save memory and scaling work.
    QCOMPARE(items.at(1)->pixmap().cacheKey(), items.at(0)->pixmap().cacheKey());
    QCOMPARE(items.at(2)->pixmap().size(), QSize(80, 80));
    QCOMPARE(items.at(2)->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(items.at(3)->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(items.at(3)->originalPixmap().size(), QSize(128, 128));
}

// Selecting by reference matches the number after the colon, whatever the word before it: 3 finds
// "albumPage:3" and -1 finds "specialReference:-1".
void TestScene::selectionQueries()
{
    std::unique_ptr<Scene> scene(makeScene(300, 600, 100, 80, 10, 1, 1));
    QStringList refs{"albumPage:1", "albumPage:2", "albumPage:3", "specialReference:-1"};
    for (const QString &ref : refs)
        scene->addItem(new SceneItem(QPixmap(10, 10), ref, ref, 1, -10, 1, nullptr, false));
    const QList<SceneItem *> items = scene->sceneItems();
    QCOMPARE(scene->firstSelectedItem(), nullptr);
    items.at(0)->setItemSelected(true);
    // Adds to the selection: the first item, selected just before, must stay selected. The query
    // then returns both in gallery order.
    scene->selectByReference(3);
    QCOMPARE(scene->selectedSceneItems(), (QList<SceneItem *>{items.at(0), items.at(2)}));
    QCOMPARE(scene->firstSelectedItem(), items.at(0));
    scene->selectByReference(-1);
    QVERIFY(items.at(3)->isItemSelected());
    scene->selectAllItems();
    QCOMPARE(scene->selectedSceneItems().size(), 4);
}

// The search compares only the last part of the reference, so a plain path, a file URL and a bare
// name are all found. It returns the item itself, or null when nothing matches.
void TestScene::indexOfFile()
{
    std::unique_ptr<Scene> scene(makeScene(300, 600, 100, 80, 10, 1, 1));
    for (const char *ref : {"/f/a.jpg", "file:///g/b.jpg", "c.jpg", "file:///h/b.jpg"})
        scene->addItem(new SceneItem(QPixmap(10, 10), "", QString::fromLatin1(ref), 0, 0, 1, nullptr, false));
    const QList<SceneItem *> items = scene->sceneItems();
    QCOMPARE(scene->indexOfFile("a.jpg"), items.at(0));
    // Two references end in b.jpg; the one added first wins.
    QCOMPARE(scene->indexOfFile("b.jpg"), items.at(1));
    QCOMPARE(scene->indexOfFile("c.jpg"), items.at(2));
    // The comparison is case-sensitive.
    QCOMPARE(scene->indexOfFile("A.jpg"), nullptr);
}

void TestScene::doubleClickReportsItem()
{
    std::unique_ptr<Scene> scene(makeScene(300, 600, 100, 80, 10, 1, 1));
    place(*scene, 2);
    QSignalSpy spy(scene.get(), &Scene::signalItemDoubleClicked);
    QGraphicsSceneMouseEvent click(QEvent::GraphicsSceneMouseDoubleClick);
    // The second cell starts at 120, 10, so this point lies inside it. The signal must carry that
    // item and not the first one.
    click.setScenePos(QPointF(130, 20));
    click.setButton(Qt::LeftButton);
    QApplication::sendEvent(scene.get(), &click);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<SceneItem *>(), scene->sceneItems().at(1));
    // 5, 5 lies in the gap of 10 before the first cell. The spy's count must stay at 1, so a
    // double click beside the items sends no signal.
    click.setScenePos(QPointF(5, 5));
    QApplication::sendEvent(scene.get(), &click);
    QCOMPARE(spy.size(), 1);
}

void TestScene::contextPositionStored()
{
    // An empty spot of a kind-less gallery: the position is kept, no menu is shown.
    std::unique_ptr<Scene> scene(makeScene(300, 600, 100, 80, 10, 1, 1));
    place(*scene, 1);
    QGraphicsSceneContextMenuEvent request(QEvent::GraphicsSceneContextMenu);
    // The first cell starts at 10, 10, so the stored point falls inside the item and
    // itemAtContextPos can find it again after the event is over.
    request.setScenePos(QPointF(20, 20));
    QApplication::sendEvent(scene.get(), &request);
    QCOMPARE(scene->contextPosition(), QPointF(20, 20));
    QCOMPARE(scene->itemAtContextPos(), scene->sceneItems().first());
}

void TestScene::contextMenuOnExplorerItemsOnly_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<bool>("shown");
    QTest::newRow("explorer item") << int(ThumberModel::Explorer) << QPointF(20, 20) << true;
    QTest::newRow("explorer empty spot") << int(ThumberModel::Explorer) << QPointF(250, 250) << false;
    QTest::newRow("album photo item") << int(ThumberModel::AlbumPhotos) << QPointF(20, 20) << false;
    QTest::newRow("page strip item") << int(ThumberModel::PageStrip) << QPointF(20, 20) << false;
    QTest::newRow("trash keeps no kind") << int(ThumberModel::NoKind) << QPointF(20, 20) << false;
}

// The menu appears only when the kind is Explorer and the point is on an item. The position is
// stored in every case, also when no menu follows.
void TestScene::contextMenuOnExplorerItemsOnly()
{
    QFETCH(int, kind);
    QFETCH(QPointF, at);
    QFETCH(bool, shown);
    ThumberModel model;
    model.Kind = kind;
    std::unique_ptr<Scene> scene(makeScene(300, 600, 100, 80, 10, 1, 1));
    // The model has no rows; it only gives the scene its kind. The item to click on comes from
    // place.
    scene->rebuildFromModel(&model, 0);
    place(*scene, 1);
    Gui::Menu menu;
    scene->setMenu(&menu);
    QGraphicsSceneContextMenuEvent request(QEvent::GraphicsSceneContextMenu);
    request.setScenePos(at);
    QApplication::sendEvent(scene.get(), &request);
    QCOMPARE(scene->contextPosition(), at);
    // contextMenu() stays null until a popup has been made, so it tells whether the request showed
    // one.
    QCOMPARE(menu.contextMenu() != nullptr, shown);
    if (QMenu *popup = menu.contextMenu()) {
        QVERIFY(popup->actions().contains(menu.actionEdit));
        // Closes the popup so that it does not stay open into the next row.
        popup->close();
    }
}

// Two conditions must hold: the data has URLs and the kind takes drops. A gallery without a kind
// accepts them too, because the trash is one.
void TestScene::dragAcceptance_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withUrls");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("photos") << 8 << true << true;
    QTest::newRow("trash keeps no kind") << -1 << true << true;
    QTest::newRow("layouts refuse") << 2 << true << false;
    QTest::newRow("no urls") << 8 << false << false;
}

void TestScene::dragAcceptance()
{
    QFETCH(int, kind);
    QFETCH(bool, withUrls);
    QFETCH(bool, accepted);
    ThumberModel model;
    model.Kind = kind;
    // Makes the protected dragMoveEvent callable, so the handler is tested directly without a view
    // or a real drag.
    struct ProbeScene : Scene
    {
        using Scene::Scene;
        using Scene::dragMoveEvent;
    } scene(0, 0, 300, 600, 100, 80, 10, 1, 1, false);
    scene.rebuildFromModel(&model, 0);
    QMimeData data;
    if (withUrls)
        data.setUrls({QUrl("file:///a.jpg")});
    else
        data.setText("x");
    QGraphicsSceneDragDropEvent move(QEvent::GraphicsSceneDragMove);
    move.setMimeData(&data);
    move.setProposedAction(Qt::CopyAction);
    move.setPossibleActions(Qt::CopyAction);
    // Qt events start out accepted. Without this reset, a handler that simply ignored the move
    // would look as if it had accepted it.
    move.setAccepted(false);
    scene.dragMoveEvent(&move);
    QCOMPARE(move.isAccepted(), accepted);
}

// Sends a copy drop at a scene position. The mime data can live on the stack, because sendEvent
// returns only after the drop has been handled.
static void drop(Scene &scene, const QList<QUrl> &urls, const QPointF &at)
{
    QMimeData data;
    data.setUrls(urls);
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
    event.setMimeData(&data);
    event.setScenePos(at);
    event.setDropAction(Qt::CopyAction);
    event.setProposedAction(Qt::CopyAction);
    QApplication::sendEvent(&scene, &event);
}

// The third item carries "albumPage:3", but the main window is given the page's index field. In a
// new album the third page has index 2, so 2 is expected.
void TestScene::layoutDropOnPageItem()
{
    BrowsersTest::Window window;
    window.sequence->addPages(3); // a new album's pages: index fields 0, 1, 2
    Gui::setMainWindowForTesting(&window.fake);
    ThumberModel strip;
    std::unique_ptr<Scene> scene = pageStrip(strip, 3);
    const QString layout = window.dir.path() + QStringLiteral("/l.pmp");
    // x = 250 lies in the third cell, which spans 230 to 330.
    drop(*scene, {QUrl(QStringLiteral("layout:") + ThumberModel::fileUrlText(layout))}, QPointF(250, 20));
    QCOMPARE(window.fake.loadedLayouts, (QList<QPair<QString, int>>{{layout, 2}}));
    QCOMPARE(window.fake.tips, QList<int>{}); // a layout drop ends there
}

// Fault: the strip passed a list position and the page its index field, and an album from a file
// numbers its pages from 1, so one of the two drops laid the layout on the wrong page.
void TestScene::layoutDropsOnAReopenedAlbumNameOnePage()
{
    BrowsersTest::Window window;
    auto *album = new AlbumData(0, 578, 805);
    album->albumFolder = window.albumFolder();
    // Pages numbered 1, 2 and 3, so here the index field is one higher than the list position,
    // unlike in a new album.
    for (int n = 1; n <= 3; ++n) {
        auto *record = new PageData;
        record->referenceNumber = n;
        album->pages.append(record);
    }
    window.sequence->loadAlbum(album, &window.fake);
    // Confirms the setup: the second page, at position 1, has index 2. If both numbers were equal,
    // the test could not tell them apart.
    QCOMPARE(window.sequence->pages().at(1)->index(), 2);
    Gui::setMainWindowForTesting(&window.fake);
    const QString layout = window.dir.path() + QStringLiteral("/l.pmp");
    const QString text = QStringLiteral("layout:") + ThumberModel::fileUrlText(layout);

    // the second item of the strip
    ThumberModel strip;
    std::unique_ptr<Scene> scene = pageStrip(strip, 3);
    // x = 130 lies in the second cell, which starts at 120.
    drop(*scene, {QUrl(text)}, QPointF(130, 20));
    // the second page itself
    QMimeData data;
    data.setUrls({QUrl(text)});
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
    event.setMimeData(&data);
    // Goes straight to the page without the strip. Both routes must report the same number, 2, for
    // the same page.
    window.sequence->pages().at(1)->handleDrop(&event);

    QCOMPARE(window.fake.loadedLayouts, (QList<QPair<QString, int>>{{layout, 2}, {layout, 2}}));
    // Closes the circle: the reported number, given to pageAt, must lead back to the page that was
    // dropped on.
    QCOMPARE(window.sequence->pageAt(window.fake.loadedLayouts.first().second), window.sequence->pages().at(1));
}

// The cover item refers to -1 and not to an album page, so no layout is loaded. The drop is
// treated like dropped files instead: the strip gains no row, and one tip is recorded, which a
// layout drop on a page does not do.
void TestScene::layoutDropOnCoverItemGoesToImport()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    ThumberModel cover;
    cover.Kind = ThumberModel::CoverStrip;
    cover.appendRow(QPixmap(10, 10), QStringLiteral("Portada"), QUrl(QStringLiteral("specialReference:-1")));
    std::unique_ptr<Scene> scene(makeScene(400, 100, 100, 80, 10, 1, 1));
    scene->rebuildFromModel(&cover, 0);
    drop(*scene, {QUrl(QStringLiteral("layout:file:///x/l.pmp"))}, QPointF(20, 20));
    QVERIFY(window.fake.loadedLayouts.isEmpty());
    QCOMPARE(cover.urls().size(), 1);
    QCOMPARE(window.fake.tips, QList<int>{2});
}

// Three drops on the trash: a file that is no album photo, an album photo inside "galleries", and
// a row whose file lies elsewhere. Only the second may delete a file.
void TestScene::trashDropDeletesAlbumPhotoOnly()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    const QString galleries = window.albumFolder() + QStringLiteral("/galleries");
    QDir().mkpath(galleries);
    const QString kept = BrowsersTest::writePicture(galleries + "/a.png", QSize(40, 30));
    const QString gone = BrowsersTest::writePicture(galleries + "/b.png", QSize(40, 30));
    const QString outside = BrowsersTest::writePicture(window.dir.path() + "/c.png", QSize(40, 30));
    window.photosModel->loadImageFolder(galleries, 100, 80);
    QCOMPARE(window.photosModel->urls().size(), 2);

    std::unique_ptr<Scene> trash(makeScene(100, 300, 100, 80, 0, 1, 2));
    // The fake main window has to know which scene is the trash before anything is dropped on it.
    window.fake.trash = trash.get();

    drop(*trash, {QUrl(ThumberModel::fileUrlText(outside))}, QPointF(10, 10));
    QVERIFY(QFileInfo::exists(outside));
    QCOMPARE(window.photosModel->urls().size(), 2);
    QCOMPARE(window.fake.count("slotRefreshInfo"), 1); // the refreshes run all the same

    // Uses the model's own URL for b.png, the second row, so the drop names exactly the entry that
    // the model holds.
    drop(*trash, {window.photosModel->urls().at(1)}, QPointF(10, 10));
    QVERIFY(!QFileInfo::exists(gone));
    QVERIFY(QFileInfo::exists(kept));
    QCOMPARE(window.photosModel->names(), QStringList{"a.png"});
    // Names, URLs and pixmaps are parallel lists, and the gallery shows one item per row. All must
    // shrink together, or later rows would be paired with the wrong picture.
    QCOMPARE(window.photosModel->pixmaps().size(), 1);
    QCOMPARE(window.photosGallery->sceneItems().size(), 1);
    QCOMPARE(window.fake.count("slotRefreshInfo"), 2);
    QVERIFY(trash->sceneItems().isEmpty());

    // A row that names a file outside the album's "galleries" folder loses its row, not its file.
    window.photosModel->appendRow(QPixmap(10, 10), QStringLiteral("c.png"), QUrl(ThumberModel::fileUrlText(outside)));
    drop(*trash, {QUrl(ThumberModel::fileUrlText(outside))}, QPointF(10, 10));
    QVERIFY(QFileInfo::exists(outside));
    QCOMPARE(window.photosModel->names(), QStringList{"a.png"});
}

void TestScene::handedModelDeletedKeepsKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("explorer") << int(ThumberModel::Explorer) << true;
    QTest::newRow("layouts") << int(ThumberModel::Layouts) << false;
}

void TestScene::handedModelDeletedKeepsKind()
{
    // The main window deletes the explorer's model on every folder change while the gallery lives.
    QFETCH(int, kind);
    QFETCH(bool, accepted);
    struct ProbeScene : Scene
    {
        using Scene::Scene;
        using Scene::dragMoveEvent;
    } scene(0, 0, 300, 600, 100, 80, 10, 1, 1, false);
    // Created on the heap because the test has to delete it while the scene is still using it.
    auto *model = new ThumberModel;
    model->Kind = kind;
    scene.rebuildFromModel(model, 0);
    QCOMPARE(scene.model(), model);
    delete model;
    // The scene must not keep the dead pointer. It still offers a model of the same kind, and the
    // drag check below depends on that kind: Explorer accepts, Layouts refuses.
    QVERIFY(scene.model() != nullptr);
    QCOMPARE(scene.model()->Kind, kind);
    QMimeData data;
    data.setUrls({QUrl("file:///a.jpg")});
    QGraphicsSceneDragDropEvent move(QEvent::GraphicsSceneDragMove);
    move.setMimeData(&data);
    move.setProposedAction(Qt::CopyAction);
    move.setPossibleActions(Qt::CopyAction);
    move.setAccepted(false);
    scene.dragMoveEvent(&move);
    QCOMPARE(move.isAccepted(), accepted);
    drop(scene, {QUrl("file:///a.jpg")}, QPointF(20, 20)); // no main window: nothing to import into
    QVERIFY(scene.sceneItems().isEmpty());
}

void TestScene::pageStripOrderSurvivesDrop()
{
    // Names "1".."10" sort as text ("10" before "2"); a drop that adds no row must not sort them.
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    ThumberModel strip;
    std::unique_ptr<Scene> scene = pageStrip(strip, 10);
    const QString picture = BrowsersTest::writePicture(window.dir.path() + "/p.png", QSize(20, 20));
    // The tenth item starts at 10 + 9 * 110 = 1000 and ends at 1100, so x = 2000 is an empty spot
    // behind the last page and the drop hits no item.
    drop(*scene, {QUrl(ThumberModel::fileUrlText(picture))}, QPointF(2000, 20));
    QCOMPARE(strip.names().first(), QStringLiteral("1"));
    QCOMPARE(strip.names().at(1), QStringLiteral("2"));
    QCOMPARE(scene->sceneItems().at(9)->caption(), QStringLiteral("10"));
}

void TestScene::picturesDroppedOnAlbumPhotosAreSorted()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    // Hands the gallery its model first, since the model's kind decides how the drop is treated.
    window.photosGallery->rebuildFromModel(window.photosModel, 0);
    const QString d = window.dir.path();
    // b.png is listed before a.png, so the order checked below can only come from sorting after
    // the import.
    drop(*window.photosGallery,
         {QUrl(ThumberModel::fileUrlText(BrowsersTest::writePicture(d + "/b.png", QSize(20, 20)))),
          QUrl(ThumberModel::fileUrlText(BrowsersTest::writePicture(d + "/a.png", QSize(20, 20))))},
         QPointF(10, 10));
    QCOMPARE(window.photosModel->names(), (QStringList{"a.png", "b.png"}));
    const QList<SceneItem *> items = window.photosGallery->sceneItems();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0)->reference(), window.photosModel->urls().at(0).toString());
    // The row keeps the plain name a.png, but its reference points into the album's "galleries"
    // folder, to a file whose name begins with "a.-". The album therefore no longer refers to the
    // dropped original.
    QVERIFY(items.at(0)->reference().contains("/galleries/a.-"));
    // The list is compared as a whole: two pictures in one drop cause one round of refreshes, in
    // this order, and not one round per picture.
    QCOMPARE(window.fake.calls,
             (QStringList{"clearPhotoViewHint", "refreshUsedPhotos", "slotRefreshInfo"}));
    QCOMPARE(window.fake.tips, QList<int>{2});
}

// Creates the application object before the tests run, which QPixmap needs. The .moc include below
// is required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestScene)
#include "tst_scene.moc"
