/*
 * Exercises a page of the album editor without its real window: inserting and finding boxes,
 * drops, covers, records, page copies and background pictures. Tests drive a page by direct calls
 * or by events sent through a QGraphicsScene, then read its state back and, for backgrounds, the
 * files on disk. Dialogs are answered by hooks and the main window is replaced by a FakeMainWindow
 * that counts calls; both are process-wide, so cleanup() removes them after each test. Pages
 * filled by PageSequence::loadAlbum may still wait for pictures made on other threads, so those
 * tests poll copiesMade() before looking at the pictures.
 */
#include "albumdata.h"
#include "backgroundpictures.h"
#include "canvastestutil.h"
#include "container.h"
#include "containerdata.h"
#include "copymaker.h"
#include "dialogs.h"
#include "dragtext.h"
#include "duplicatepagedialog.h"
#include "fakemainwindow.h"
#include "page.h"
#include "pagedata.h"
#include "pagemask.h"
#include "pagesequence.h"
#include "pelmoraresources.h"
#include "resizer.h"
#include "textcontainer.h"

#include <QComboBox>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Stops at the first hidden handle, so a false result means that at least one of these four is
// hidden, not that they all are. Handles with other indices are not looked at.
bool cornersVisible(Gui::Container *box)
{
    for (int index : {0, 2, 5, 7}) {
        if (!box->resizer(index)->isVisible())
            return false;
    }
    return true;
}

// Delivers the drop straight to the item, skipping the scene's search for what lies under the
// cursor. The item must already be in this scene, or sendEvent refuses it. The mime data lives on
// the stack, which is enough because the event is handled before this function returns.
void drop(QGraphicsScene &scene, QGraphicsItem *item, const QString &urlText)
{
    QMimeData data;
    data.setUrls({QUrl(urlText)});
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
    event.setMimeData(&data);
    event.setProposedAction(Qt::CopyAction);
    scene.sendEvent(item, &event);
}

// Fills in both the scene position and the item's own position, as a real press would, because a
// handler may read either. The two agree in these tests while the page sits at the scene's origin.
void press(QGraphicsScene &scene, QGraphicsItem *item, Qt::MouseButton button, const QPointF &scenePos)
{
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    // button() is what caused the event and buttons() is what is held down, so a press needs both
    // set for handlers that read one or the other.
    event.setButton(button);
    event.setButtons(button);
    event.setScenePos(scenePos);
    event.setPos(item->mapFromScene(scenePos));
    scene.sendEvent(item, &event);
}

// Mode 2 and gray differ from a new page's mode 0 and white, so a test can tell that the values
// came from the record. The caller owns the result: tests either wrap it in a unique_ptr or append
// it to an AlbumData.
PageData *recordWithBackground(const QString &name)
{
    auto *record = new PageData();
    record->backgroundImageFileName = name;
    record->backgroundMode = 2;
    record->backgroundColor = QColor(Qt::gray);
    return record;
}

// Whether the sequence's pages have every cached copy they wait for (made on decoding threads).
bool copiesMade(const PageSequence &sequence)
{
    // Covers ordinary and special pages alike, and is true for a sequence with no pages. Taking
    // the lists' addresses works because both getters return references, and it avoids copying
    // them on each poll.
    for (const QList<Gui::Page *> *pages : {&sequence.pages(), &sequence.specialPages()})
        for (const Gui::Page *page : *pages)
            if (page->hasPendingCopies())
                return false;
    return true;
}

// Kind 1 is what makes setCoverSheets() resize a page; the kind 0 row of coverSheets shows it
// leaving the page alone. The caller owns the page, which belongs to no scene or sequence.
Gui::Page *makeCover(qreal w = 1320, qreal h = 930)
{
    auto *cover = new Gui::Page(0, 0, w, h);
    cover->setKind(1);
    return cover;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot whose name ends in _data
// supplies the rows for the slot without that ending. A failed QCOMPARE or QVERIFY returns from
// its function at once, so anything that must be undone has to happen before the checks or in
// cleanup().
class TstPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void startsBlank();
    void insertsBoxesAboveEachOther();
    void findsBoxesByZ();
    void rightClickSetsTheInsertPoint();
    void keyIInsertsABox();
    void cancelledFileDialogsInsertNothing();
    void chosenFilesInsertPlacedBoxes();
    void insertsTextBoxesOnlyWhenAccepted();
    void reportsChangesToTheMainWindow();
    void takesDrops_data();
    void takesDrops();
    void ignoresDropsWithoutUrls();
    void coverSheets_data();
    void coverSheets();
    void coverSheetsOnAPageWithoutSize();
    void writesItsRecord();
    void readsARecord();
    void swapsTheHalves();
    void copiesOntoAnotherPage();
    void refusesCopiesOntoItselfOrNowhere_data();
    void refusesCopiesOntoItselfOrNowhere();
    void copiesThroughTheDialog();

    void backgroundComesFromTheOwnAlbum();
    void backgroundWithoutAlbumFolderCreatesNothing();
    void albumBackgroundCache();
    void pagesWithOneBackgroundShareOnePicture_data();
    void pagesWithOneBackgroundShareOnePicture();
    void missingBackgroundCopiesAreMadeOnTheDecodingThreads();
    void changedBackgroundCacheIsReadAgain();
    void backgroundFromOutsideIsCopiedIntoTheAlbum();
    void backgroundWithATakenNameGetsItsOwn();
    void backgroundThatCannotBeCopiedKeepsTheOldOne_data();
    void backgroundThatCannotBeCopiedKeepsTheOldOne();
    void droppedOutsideBackgroundIsCopiedToo();
    void cacheFilesOnlyInsideTheAlbum();
    void cachedBackgroundWithoutNameIsReleased();
    void backgroundImageTurnsTheColour();
    void backgroundImageUsesTheCacheFile();
    void cancelledBackgroundSwitchesToTiles();
    void backgroundColour();

private:
    // Stands in for the user's profile folder. As a member it outlives the test functions, so the
    // path put into USERPROFILE stays valid for the whole run, and the folder is deleted with the
    // test object.
    QTemporaryDir m_profile;
};

// Must run before any page asks for its default folder. cancelledFileDialogsInsertNothing relies
// on it: the folder offered there has to be this temporary path followed by "/Pelmora".
void TstPage::initTestCase()
{
    initPelmoraResources();
    qputenv("USERPROFILE", m_profile.path().toUtf8());
}

// Runs after each test function and after each data row, also when one fails. Hooks capture locals
// by reference and the main window is a local of the test, so leaving either set would hand the
// next test a dangling reference.
void TstPage::cleanup()
{
    Gui::Dialogs::resetHooks();
    Gui::setMainWindowForTesting(nullptr);
}

// Pins the starting values other tests build on: the insert point (50, 100), white, and both z
// counters at 0.
void TstPage::startsBlank()
{
    Gui::Page page(0, 0, 1320, 930);
    QCOMPARE(page.insertPoint(), QPointF(50, 100));
    QCOMPARE(page.index(), -1);
    QCOMPARE(page.kind(), 0);
    QCOMPARE(page.highestZ(), 0);
    QCOMPARE(page.lowestZ(), 0);
    QCOMPARE(page.backgroundColor(), QColor(Qt::white));
    QVERIFY(page.backgroundName().isEmpty());
    QVERIFY(!page.hasCachedBackground());
    QCOMPARE(page.backgroundScale(), 1.0);
    QCOMPARE(page.owner(), nullptr);
    QVERIFY(page.acceptDrops());
    QVERIFY(page.flags() & QGraphicsItem::ItemIsSelectable);
    QVERIFY(page.flags() & QGraphicsItem::ItemClipsChildrenToShape);
    QVERIFY(!(page.flags() & QGraphicsItem::ItemIsFocusable));
    QCOMPARE(page.boundingRect(), QRectF(0, 0, 1320, 930));
    QVERIFY(page.pageMask());
    QCOMPARE(page.pageMask()->parentItem(), &page);
    // The mask has to stay above the boxes. Their z values count up from 1, so 2000 leaves plenty
    // of room.
    QCOMPARE(page.pageMask()->zValue(), 2000.0);
    QCOMPARE(page.pageMask()->rect(), QRectF(0, 0, 1320, 930));
    QVERIFY(!page.pageMask()->cover());
    QVERIFY(page.pageMask()->fold());
    QVERIFY(!page.pageMask()->grid());
    QVERIFY(!page.pageMask()->bleed());
}

// Each insertion takes the next z value from the page's counter, so four boxes get 1 to 4 and the
// newest lies on top. All land on the same insert point, and the selection moves to the new box
// each time.
void TstPage::insertsBoxesAboveEachOther()
{
    FakeMainWindow window;
    Gui::setMainWindowForTesting(&window);
    Gui::Page page(0, 0, 1320, 930);
    QList<Gui::Container *> boxes;
    for (int i = 1; i <= 4; ++i) {
        page.InsertContainer();
        QCOMPARE(page.containers().size(), i);
        Gui::Container *box = page.containers().last();
        boxes << box;
        QCOMPARE(box->zValue(), double(i));
        QCOMPARE(box->pos(), QPointF(50, 100));
        QCOMPARE(page.selectedContainer(), box);
        QVERIFY(box->isBoxSelected());
        // A new box starts locked, and locked here means that the movable flag is off, so the
        // scene cannot drag it.
        QVERIFY(box->isLocked());
        QVERIFY(!(box->flags() & QGraphicsItem::ItemIsMovable));
        QCOMPARE(box->page(), &page);
        QCOMPARE(box->parentItem(), &page);
    }
    QCOMPARE(page.highestZ(), 4);
    // Selecting the newest box has to deselect the one before it, including its visible handles.
    // The first three boxes were each selected in turn, so any leftover would show here.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!boxes.at(i)->isBoxSelected());
        QVERIFY(!cornersVisible(boxes.at(i)));
    }
    QVERIFY(cornersVisible(boxes.last()));
    // One notice to the window per insertion. Selecting and deselecting along the way must not add
    // to the count.
    QCOMPARE(window.count(QStringLiteral("updateCurrentPage")), 4);

    page.clearSelectedContainer();
    QCOMPARE(page.selectedContainer(), nullptr);
    QVERIFY(!cornersVisible(boxes.last()));
    QVERIFY(!boxes.last()->isBoxSelected());
}

// Two boxes share z 2 on purpose. The tie goes to the one added later, at(2), and a z that no box
// has gives a null pointer rather than the nearest box.
void TstPage::findsBoxesByZ()
{
    Gui::Page page(0, 0, 1320, 930);
    QList<Gui::Container *> boxes;
    for (int z : {2, 5, 2}) {
        auto *box = new Gui::Container();
        page.addContainer(box);
        box->setZValue(z);
        boxes << box;
    }
    page.addContainer(boxes.first()); // listed once only
    QCOMPARE(page.containers().size(), 3);
    QCOMPARE(page.containerAtZ(2), boxes.at(2));
    QCOMPARE(page.containerAtZ(5), boxes.at(1));
    QCOMPARE(page.containerAtZ(7), nullptr);
}

// A right press moves the insert point and a left press on the page clears the selection; neither
// does the other's work. The page sits at the scene's origin, so (300, 40) is the same point in
// both coordinate systems.
void TstPage::rightClickSetsTheInsertPoint()
{
    QGraphicsScene scene;
    auto *page = new Gui::Page(0, 0, 1320, 930);
    scene.addItem(page);
    press(scene, page, Qt::RightButton, QPointF(300, 40));
    QCOMPARE(page->insertPoint(), QPointF(300, 40));
    page->InsertContainer();
    QCOMPARE(page->containers().last()->pos(), QPointF(300, 40));
    QVERIFY(page->selectedContainer());
    // Sent to the page itself, so this counts as a press on empty paper wherever the box happens
    // to lie.
    press(scene, page, Qt::LeftButton, QPointF(500, 500));
    QCOMPARE(page->selectedContainer(), nullptr);
    QCOMPARE(page->insertPoint(), QPointF(300, 40));
}

// The page is not focusable, so a key typed into the scene would not reach it by focus; sendEvent
// hands it over directly. J goes first to show that not just any key inserts a box.
void TstPage::keyIInsertsABox()
{
    QGraphicsScene scene;
    auto *page = new Gui::Page(0, 0, 1320, 930);
    scene.addItem(page);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_J, Qt::NoModifier);
    scene.sendEvent(page, &other);
    QVERIFY(page->containers().isEmpty());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_I, Qt::NoModifier, QStringLiteral("i"));
    scene.sendEvent(page, &key);
    QCOMPARE(page->containers().size(), 1);
}

// An empty file name is how a cancelled dialog reports back. Neither method may then add a box or
// use up a z value, which would leave a gap in the stacking numbers.
void TstPage::cancelledFileDialogsInsertNothing()
{
    QStringList asked;
    Gui::Dialogs::setOpenFileHook([&](QWidget *, const QString &title, const QString &folder, const QString &filter) {
        asked << title << folder << filter;
        return QString();
    });
    Gui::Page page(0, 0, 1320, 930);
    page.InsertContainerFromDisk();
    page.InsertContainerWidthMask();
    QVERIFY(page.containers().isEmpty());
    QCOMPARE(page.highestZ(), 0);
    // The hook stores three strings per dialog, so two dialogs give six: 0 to 2 are the title,
    // folder and filter of the first, 3 to 5 those of the second.
    QCOMPARE(asked.size(), 6);
    QCOMPARE(asked.at(0), QStringLiteral("Open image for container"));
    QCOMPARE(asked.at(1), m_profile.path() + QStringLiteral("/Pelmora"));
    QCOMPARE(asked.at(2), QStringLiteral("Images (*.bmp *.jpg *.png *.gif)"));
    QCOMPARE(asked.at(3), QStringLiteral("Open border image"));
    QCOMPARE(asked.at(5), QStringLiteral("Image Files with alpha channel (*.png)"));
}

// A chosen file inserts one box placed like every inserted box, whether or not the picture
// could be taken into an album (here none is open).
void TstPage::chosenFilesInsertPlacedBoxes()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    QVERIFY(writePicture(picture, Qt::red));
    Gui::Dialogs::setOpenFileHook([&](QWidget *, const QString &, const QString &, const QString &) { return picture; });
    Gui::Page page(0, 0, 1320, 930);
    // Starting from 6 shows that the boxes continue the page's counter instead of counting boxes:
    // the first gets 7, the second 8, and the counter ends at 8.
    page.setHighestZ(6);
    page.setInsertPoint(QPointF(120, 80));
    page.InsertContainerFromDisk();
    page.InsertContainerWidthMask();
    QCOMPARE(page.containers().size(), 2);
    for (int i = 0; i < 2; ++i) {
        Gui::Container *box = page.containers().at(i);
        QCOMPARE(box->zValue(), 7.0 + i);
        QCOMPARE(box->pos(), QPointF(120, 80));
        QVERIFY(box->isLocked());
        QCOMPARE(box->page(), &page);
    }
    QCOMPARE(page.highestZ(), 8);
    QCOMPARE(page.selectedContainer(), page.containers().last());
    QVERIFY(!page.containers().first()->isBoxSelected());
}

// The exec hook takes the place of showing the dialog, and its return value is what the caller
// sees as the user's answer. A rejected dialog must leave the page without a box.
void TstPage::insertsTextBoxesOnlyWhenAccepted()
{
    Gui::Page page(0, 0, 1320, 930);
    page.setInsertPoint(QPointF(200, 300));
    Gui::Dialogs::setExecHook([](QDialog *) { return int(QDialog::Rejected); });
    page.InsertTextContainer();
    QVERIFY(page.containers().isEmpty());

    Gui::Dialogs::setExecHook([](QDialog *dialog) {
        // accept() is called as well as returning Accepted, so that whatever the dialog does on
        // acceptance takes place; the return value alone would skip it.
        dialog->accept();
        return int(QDialog::Accepted);
    });
    page.InsertTextContainer();
    QCOMPARE(page.containers().size(), 1);
    auto *text = dynamic_cast<Gui::TextContainer *>(page.containers().first());
    QVERIFY(text);
    QCOMPARE(text->pos(), QPointF(200, 300));
    QCOMPARE(page.selectedContainer(), text);
    QCOMPARE(page.highestZ(), 0); // text boxes do not take the counter
}

// A page links itself to the main window when it is constructed. The first page is built before
// any window is registered and so reports nothing to it, even though one is registered by the time
// the box is added.
void TstPage::reportsChangesToTheMainWindow()
{
    {
        Gui::Page unconnected(0, 0, 100, 100);
        FakeMainWindow window;
        Gui::setMainWindowForTesting(&window);
        unconnected.addContainer(new Gui::Container());
        QCOMPARE(window.count(QStringLiteral("slotRefreshInfo")), 0);
    }
    FakeMainWindow window;
    Gui::setMainWindowForTesting(&window);
    // Built after the window was registered, so one added box gives one signal and one
    // slotRefreshInfo call. Swapping these two steps would make the count 0.
    Gui::Page page(0, 0, 100, 100);
    QSignalSpy spy(&page, &Gui::Page::signalChangeInfo);
    page.addContainer(new Gui::Container());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(window.count(QStringLiteral("slotRefreshInfo")), 1);
}

// The layout and background columns hold the expected result, and an empty string means that the
// drop must not cause one. A plain file URL without a prefix changes neither.
void TstPage::takesDrops_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withWindow");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("background");
    QTest::newRow("layout") << "layout:file:///C:/a/b.pmp" << true << "C:/a/b.pmp" << "";
    // A drive path loses the slash before the drive letter ("/C:/a/b.pmp" becomes "C:/a/b.pmp"),
    // while a Unix path has to keep its leading slash.
    QTest::newRow("layout unix path") << "layout:file:///home/u/l.pmp" << true << "/home/u/l.pmp" << "";
    QTest::newRow("layout without main window") << "layout:file:///C:/a/b.pmp" << false << "" << "";
    QTest::newRow("photo") << "file:///C:/a/photo.jpg" << true << "" << "";
    QTest::newRow("background") << "background:file:///C:/a/bg.jpg" << true << "" << "bg.jpg";
    // Loading a layout is the main window's work and is dropped without one. A background is
    // handled by the page itself, so the result is the same with or without a window.
    QTest::newRow("background without main window") << "background:file:///C:/a/bg.jpg" << false << "" << "bg.jpg";
}

void TstPage::takesDrops()
{
    QFETCH(QString, text);
    QFETCH(bool, withWindow);
    QFETCH(QString, layout);
    QFETCH(QString, background);
    // Exists in every row, but is registered only when the row asks for it. Without registration
    // its list of loaded layouts must stay empty.
    FakeMainWindow window;
    if (withWindow)
        Gui::setMainWindowForTesting(&window);
    QGraphicsScene scene;
    auto *page = new Gui::Page(0, 0, 1320, 930);
    scene.addItem(page);
    // Index and number get different values so that a mix-up shows: the window must be told 5, the
    // index, and not 3.
    page->setIndex(5);
    page->setNumber(3);
    drop(scene, page, text);
    if (layout.isEmpty()) {
        QVERIFY(window.loadedLayouts.isEmpty());
    } else {
        QCOMPARE(window.loadedLayouts.size(), 1);
        QCOMPARE(window.loadedLayouts.first(), qMakePair(layout, 5));
    }
    QCOMPARE(page->backgroundName(), background);
    // a background picture turns the initial white into black; nothing else touches the colour
    QCOMPARE(page->backgroundColor(), background.isEmpty() ? QColor(Qt::white) : QColor(Qt::black));
    QCOMPARE(page->backgroundMode(), 0);
    QCOMPARE(page->number(), 3);
    QCOMPARE(page->kind(), 0);
}

// Only the drop's URL list counts: a bare text, even one that names a layout, is ignored.
void TstPage::ignoresDropsWithoutUrls()
{
    FakeMainWindow window;
    Gui::setMainWindowForTesting(&window);
    QGraphicsScene scene;
    auto *page = new Gui::Page(0, 0, 1320, 930);
    scene.addItem(page);
    for (const QString &text : {QStringLiteral("layout:file:///C:/a/b.pmp"), QStringLiteral("background:file:///C:/a/bg.jpg"),
                                QString()}) {
        // In the last round the text is empty and nothing is set, so the event carries a mime
        // object with no formats at all. The page has to cope with that as well as with plain
        // text.
        QMimeData data;
        if (!text.isEmpty())
            data.setText(text);
        QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
        event.setMimeData(&data);
        scene.sendEvent(page, &event);
    }
    QVERIFY(window.loadedLayouts.isEmpty());
    QVERIFY(page->backgroundName().isEmpty());
    QCOMPARE(page->backgroundColor(), QColor(Qt::white));
}

// The first ten album pages add no width, and each one after that adds 3: 11 pages give 1320 + 3 =
// 1323, and 40 give 1320 + 30 * 3 = 1410. Box positions are stretched by the same ratio, so 660
// becomes 660 * 1323 / 1320 = 661.5, or 705 for 40 pages.
void TstPage::coverSheets_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("albumPages");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("boxX");
    QTest::newRow("0") << 1 << 0 << qreal(1320) << qreal(660);
    QTest::newRow("10") << 1 << 10 << qreal(1320) << qreal(660);
    QTest::newRow("11") << 1 << 11 << qreal(1323) << qreal(661.5);
    QTest::newRow("40") << 1 << 40 << qreal(1410) << qreal(705);
    QTest::newRow("page of kind 0") << 0 << 40 << qreal(1320) << qreal(660);
}

// The box is placed at the middle of the page, so it has to stay in the middle of the wider cover.
// Only its position is scaled: its own rectangle is compared before and after and must not grow
// with the page.
void TstPage::coverSheets()
{
    QFETCH(int, kind);
    QFETCH(int, albumPages);
    QFETCH(qreal, width);
    QFETCH(qreal, boxX);
    std::unique_ptr<Gui::Page> cover(makeCover());
    cover->setKind(kind);
    auto *box = new Gui::Container();
    cover->addContainer(box);
    box->setPos(660, 465);
    const QRectF boxRect = box->rect();
    Gui::PageMask *oldMask = cover->pageMask();

    cover->setCoverSheets(albumPages);
    QCOMPARE(cover->rect(), QRectF(0, 0, width, 930));
    QCOMPARE(box->pos(), QPointF(boxX, 465));
    QCOMPARE(box->rect(), boxRect);
    // For kind 1 the mask is fetched again, since it has to match the new width and still lie at z
    // 2000 above the boxes. For kind 0 the very same mask object must remain.
    if (kind == 1) {
        QVERIFY(cover->pageMask()->cover());
        QCOMPARE(cover->pageMask()->rect(), cover->rect());
        QCOMPARE(cover->pageMask()->zValue(), 2000.0);
    } else {
        QCOMPARE(cover->pageMask(), oldMask);
    }
    // again with the same count: nothing moves
    cover->setCoverSheets(albumPages);
    QCOMPARE(cover->rect(), QRectF(0, 0, width, 930));
    QCOMPARE(box->pos(), QPointF(boxX, 465));
    // coverWidthFor() takes just the page count and knows nothing of the kind. In the kind 0 row
    // it would give 1410 while the page stays at 1320, so there the value is compared with itself.
    QCOMPARE(Gui::Page::coverWidthFor(albumPages), kind == 1 ? width : Gui::Page::coverWidthFor(albumPages));
}

// A cover built with no size has nothing to scale its boxes by.
void TstPage::coverSheetsOnAPageWithoutSize()
{
    // Either side being 0 is enough to switch the scaling off. With width 1320 and height 0, the
    // width ratio alone would move the box from 10 to about 10.02, yet it has to stay at exactly
    // (10, 20).
    for (const QSizeF size : {QSizeF(0, 0), QSizeF(1320, 0), QSizeF(0, 930)}) {
        std::unique_ptr<Gui::Page> cover(makeCover(size.width(), size.height()));
        auto *box = new Gui::Container();
        cover->addContainer(box);
        box->setPos(10, 20);
        cover->setCoverSheets(11);
        // The page still gets its full cover size, including the height of 930, whatever it was
        // built with.
        QCOMPARE(cover->rect(), QRectF(0, 0, 1323, 930));
        QCOMPARE(box->pos(), QPointF(10, 20));
    }
}

// Gives each property its own value, so a field written from the wrong source shows up. Index ends
// up in referenceNumber and kind in pageMode.
void TstPage::writesItsRecord()
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    Gui::Page page(0, 0, 1320, 930);
    // Built from currentPath() and not from dir.path(), because the two can differ when the
    // temporary folder is reached through a link.
    page.setBackgroundName(QDir::currentPath() + QStringLiteral("/x.jpg"));
    page.setBackgroundColor(QColor(1, 2, 3));
    page.setBackgroundMode(2);
    page.setBackgroundScale(0.5);
    page.setHighestZ(7);
    page.setLowestZ(-3);
    page.setIndex(9);
    page.setKind(1);
    page.setNumber(4);
    page.InsertContainer();
    std::unique_ptr<PageData> record(page.toPageData());
    // Put back before the comparisons, since a failing one returns at once and would leave later
    // tests in a folder that is about to be deleted.
    QDir::setCurrent(before);

    QCOMPARE(record->backgroundImageFileName, QStringLiteral("x.jpg"));
    // Writing the record also shortens the page's own background name, so toPageData() is not a
    // pure read.
    QCOMPARE(page.backgroundName(), QStringLiteral("x.jpg"));
    QCOMPARE(record->backgroundColor, QColor(1, 2, 3));
    QCOMPARE(record->backgroundMode, 2);
    QCOMPARE(record->backgroundScaleFactor, 0.5);
    QCOMPARE(record->maxZIndex, 8.0); // the inserted box took one more
    QCOMPARE(record->minZIndex, -3.0);
    QCOMPARE(record->referenceNumber, 9);
    QCOMPARE(record->pageMode, 1);
    QCOMPARE(record->containers.size(), 1);
    QCOMPARE(record->containers.first()->left, 50.0);
    QCOMPARE(record->containers.first()->top, 100.0);

    Gui::Page plain(0, 0, 10, 10);
    std::unique_ptr<PageData> plainRecord(plain.toPageData());
    // An empty name has to stay empty and must not turn into a folder path or a dot.
    QVERIFY(plainRecord->backgroundImageFileName.isEmpty());
}

// The record mixes values that need converting with three sorts of box. An invalid colour must
// become white, and the z limits lose their fractions towards zero: 3.7 gives 3, and -2.5 gives
// -2, not -3.
void TstPage::readsARecord()
{
    PageData record;
    record.backgroundColor = QColor();
    record.backgroundScaleFactor = 1.5;
    record.maxZIndex = 3.7;
    record.minZIndex = -2.5;
    record.referenceNumber = 6;
    record.pageMode = 1;
    record.backgroundMode = 1;
    auto *picture = new ContainerData();
    picture->left = 100;
    picture->top = 120;
    picture->width = 90;
    picture->height = 60;
    picture->zIndex = 2;
    record.appendContainer(picture);
    auto *clipart = new ContainerData();
    clipart->isClipart = true;
    clipart->width = 30;
    clipart->height = 30;
    // A picture that cannot be found still yields its box, so an album with missing files keeps
    // its layout.
    clipart->image = QStringLiteral("missing.png");
    record.appendContainer(clipart);
    auto *text = new ContainerData();
    text->isText = true;
    text->textstring = QStringLiteral("Hola");
    text->width = 200;
    text->height = 50;
    record.appendContainer(text);

    Gui::Page page(0, 0, 1320, 930);
    // Set before loading, because the boxes receive the folder as they are created; the loop below
    // checks each of them for it.
    page.setBoxFolder(QStringLiteral("/nowhere/album"));
    QSignalSpy spy(&page, &Gui::Page::signalChangeInfo);
    page.loadPageData(&record, nullptr);
    QCOMPARE(page.backgroundColor(), QColor(Qt::white));
    QCOMPARE(page.backgroundScale(), 1.5);
    QCOMPARE(page.highestZ(), 3);
    QCOMPARE(page.lowestZ(), -2);
    QCOMPARE(page.index(), 6);
    QCOMPARE(page.kind(), 1);
    QCOMPARE(page.backgroundMode(), 1);
    QVERIFY(page.backgroundName().isEmpty());
    QCOMPARE(page.containers().size(), 3);
    // One change signal per box added, and none extra for the page's own values.
    QCOMPARE(spy.count(), 3);
    QVERIFY(!dynamic_cast<Gui::TextContainer *>(page.containers().at(0)));
    QVERIFY(page.containers().at(1)->isClipart());
    QVERIFY(dynamic_cast<Gui::TextContainer *>(page.containers().at(2)));
    for (Gui::Container *box : page.containers()) {
        QCOMPARE(box->page(), &page);
        QCOMPARE(box->parentItem(), &page);
        QCOMPARE(box->albumFolder(), QStringLiteral("/nowhere/album"));
    }
    QCOMPARE(page.containers().at(0)->pos(), QPointF(100, 120));
    QCOMPARE(record.containers.size(), 3); // the record stays whole and the caller's
}

// Half the width is 660. A box left of it moves right by 660, and one at or beyond it moves left
// by 660. The edge belongs to the right half: 660 goes to 0, while 659.5 goes to 1319.5. Heights
// are untouched, and doing it twice restores every place.
void TstPage::swapsTheHalves()
{
    Gui::Page page(0, 0, 1320, 930);
    QList<QPointF> places = {QPointF(100, 50), QPointF(660, 70), QPointF(700, 90), QPointF(659.5, 10)};
    for (const QPointF &place : places) {
        auto *box = new Gui::Container();
        page.addContainer(box);
        box->setPos(place);
    }
    page.slotInvertirPagina();
    QCOMPARE(page.containers().at(0)->pos(), QPointF(760, 50));
    QCOMPARE(page.containers().at(1)->pos(), QPointF(0, 70));
    QCOMPARE(page.containers().at(2)->pos(), QPointF(40, 90));
    QCOMPARE(page.containers().at(3)->pos(), QPointF(1319.5, 10));
    page.slotInvertirPagina();
    for (int i = 0; i < places.size(); ++i)
        QCOMPARE(page.containers().at(i)->pos(), places.at(i));
}

// The number given to copyPageTo() is a position in the sequence's list of pages. Boxes, colour,
// background name and cached picture are copied; the target's mode and highest z are its own and
// stay.
void TstPage::copiesOntoAnotherPage()
{
    PageSequence sequence(1320, 930);
    sequence.addPages(3);
    Gui::Page *source = sequence.pages().at(0);
    Gui::Page *target = sequence.pages().at(2);
    source->setBackgroundColor(QColor(Qt::red));
    source->setBackgroundName(QStringLiteral("bg.jpg"));
    QImage cached(20, 10, QImage::Format_RGB32);
    cached.fill(Qt::yellow);
    source->setCachedBackground(cached);
    for (int x : {100, 800}) {
        auto *box = new Gui::Container();
        source->addContainer(box);
        box->setPos(x, 300);
    }
    // A box that must vanish: the target ends with the source's two boxes, not three.
    target->InsertContainer();
    target->setBackgroundMode(2);
    target->setHighestZ(9);
    // Created after the target's own insertion, so it counts only the signals of the copying: one
    // for each of the two boxes.
    QSignalSpy spy(target, &Gui::Page::signalChangeInfo);

    QVERIFY(source->copyPageTo(2));
    QCOMPARE(target->backgroundColor(), QColor(Qt::red));
    QCOMPARE(target->backgroundName(), QStringLiteral("bg.jpg"));
    QCOMPARE(target->cachedBackground(), cached);
    QCOMPARE(target->containers().size(), 2);
    QCOMPARE(target->containers().at(0)->pos(), QPointF(100, 300));
    QCOMPARE(target->containers().at(1)->pos(), QPointF(800, 300));
    // The copies have to point at their new page. Were they still tied to the source, the two
    // pages would share boxes.
    QCOMPARE(target->containers().at(1)->page(), target);
    QCOMPARE(target->selectedContainer(), nullptr);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(target->backgroundMode(), 2);
    QCOMPARE(target->highestZ(), 9);
    QCOMPARE(source->containers().size(), 2);

    // a source without cached background leaves none on the target
    Gui::Page *other = sequence.pages().at(1);
    QVERIFY(other->copyPageTo(2));
    QVERIFY(!target->hasCachedBackground());
    QVERIFY(target->containers().isEmpty());
    QCOMPARE(spy.count(), 3); // emptied: the information is refreshed all the same
}

// The source is at position 1 of three pages, so 1 means itself, and -1 and 3 are the nearest
// positions outside the list on either side.
void TstPage::refusesCopiesOntoItselfOrNowhere_data()
{
    QTest::addColumn<int>("destination");
    QTest::newRow("itself") << 1;
    QTest::newRow("before the list") << -1;
    QTest::newRow("after the list") << 3;
}

void TstPage::refusesCopiesOntoItselfOrNowhere()
{
    QFETCH(int, destination);
    PageSequence sequence(1320, 930);
    sequence.addPages(3);
    Gui::Page *source = sequence.pages().at(1);
    // A copy empties its target first, so copying a page onto itself without the refusal would
    // wipe out its boxes. These two make such a loss visible.
    source->InsertContainer();
    source->InsertContainer();
    QVERIFY(!source->copyPageTo(destination));
    QCOMPARE(source->containers().size(), 2);
    for (Gui::Container *box : source->containers())
        QCOMPARE(box->page(), source);
    QVERIFY(sequence.pages().at(0)->containers().isEmpty());
    QVERIFY(sequence.pages().at(2)->containers().isEmpty());

    // A page outside any sequence has no list to look up a position in, so even 0 is refused.
    Gui::Page loose(0, 0, 1320, 930);
    QVERIFY(!loose.copyPageTo(0));
}

// The list shows page numbers from 1 while the copy works with positions from 0, so choosing entry
// 1, shown as "2", must fill pages().at(1).
void TstPage::copiesThroughTheDialog()
{
    PageSequence sequence(1320, 930);
    sequence.addPages(3);
    Gui::Page *source = sequence.pages().at(0);
    source->InsertContainer();
    QStringList items;
    Gui::Dialogs::setExecHook([&](QDialog *dialog) {
        // The hook receives a plain QDialog. The cast holds because the only dialog run in this
        // test is the one for duplicating a page.
        QComboBox *combo = static_cast<Gui::DuplicatePageDialog *>(dialog)->comboBox();
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        combo->setCurrentIndex(1);
        dialog->accept();
        return int(QDialog::Accepted);
    });
    QCOMPARE(source->ShowDuplicatePageDialog(), int(QDialog::Accepted));
    // The extra parentheses are needed: without them the preprocessor would split the braced list
    // at its commas and see too many macro arguments.
    QCOMPARE(items, (QStringList{"1", "2", "3"}));
    QCOMPARE(sequence.pages().at(1)->containers().size(), 1);

    // the same page chosen: refused, the page keeps its boxes
    Gui::Dialogs::setExecHook([](QDialog *dialog) {
        static_cast<Gui::DuplicatePageDialog *>(dialog)->comboBox()->setCurrentIndex(0);
        dialog->accept();
        return int(QDialog::Accepted);
    });
    source->ShowDuplicatePageDialog();
    QCOMPARE(source->containers().size(), 1);
}

// Fault: the page looked its background up in whatever album the main window held open.
void TstPage::backgroundComesFromTheOwnAlbum()
{
    // Both albums hold a picture of the same name in different colours, so the colour tells which
    // folder it was read from. The window keeps the blue album open while the red one is being
    // loaded.
    QTemporaryDir own;
    QTemporaryDir other;
    QVERIFY(writePicture(own.filePath(QStringLiteral("backgrounds/bg.png")), Qt::red));
    QVERIFY(writePicture(other.filePath(QStringLiteral("backgrounds/bg.png")), Qt::blue));

    FakeMainWindow window;
    PageSequence previous(1320, 930);
    previous.album()->albumFolder = other.path();
    window.sequence = &previous;
    Gui::setMainWindowForTesting(&window);

    auto *album = new AlbumData();
    album->albumFolder = own.path();
    album->pages.append(recordWithBackground(QStringLiteral("bg.png")));
    // A special page goes through the same lookup as an ordinary one, and the loop below checks
    // both.
    album->specialPages.append(recordWithBackground(QStringLiteral("bg.png")));
    album->specialPages.last()->pageMode = 1;
    PageSequence sequence(1320, 930);
    sequence.loadAlbum(album, &window);
    QTRY_VERIFY_WITH_TIMEOUT(copiesMade(sequence), 10000);

    for (Gui::Page *page : {sequence.pages().first(), sequence.specialPages().first()}) {
        QCOMPARE(page->backgroundName(), QStringLiteral("bg.png"));
        QVERIFY(page->hasCachedBackground());
        QCOMPARE(centreColour(page->cachedBackground()), QColor(Qt::red));
        QCOMPARE(page->backgroundMode(), 2);
    }
    QVERIFY(QFileInfo::exists(own.filePath(QStringLiteral("backgrounds/snapshoot/bg.png"))));
    // Has to be checked before the loose page below is loaded, because that page does turn to this
    // other album's folder.
    QVERIFY(!QFileInfo::exists(other.filePath(QStringLiteral("backgrounds/snapshoot"))));

    // a loose page (a layout laid onto the open album) takes the open album's folder
    Gui::Page loose(0, 0, 1320, 930);
    std::unique_ptr<PageData> record(recordWithBackground(QStringLiteral("bg.png")));
    // Loaded directly and not through a sequence, so the picture is there as soon as the call
    // returns and no waiting is needed.
    loose.loadPageData(record.get(), nullptr);
    QCOMPARE(centreColour(loose.cachedBackground()), QColor(Qt::blue));
}

// Fault: with no album folder the cache went to "/backgrounds/snapshoot" or the current folder.
void TstPage::backgroundWithoutAlbumFolderCreatesNothing()
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // Makes an empty folder the current one, so a cache path that had become relative would leave
    // something behind here for the listing below to find.
    QVERIFY(QDir::setCurrent(dir.path()));
    auto *album = new AlbumData();
    album->pages.append(recordWithBackground(QStringLiteral("bg.png")));
    PageSequence sequence(1320, 930);
    sequence.loadAlbum(album, nullptr);
    Gui::Page loose(0, 0, 1320, 930);
    std::unique_ptr<PageData> record(recordWithBackground(QStringLiteral("bg.png")));
    loose.loadPageData(record.get(), nullptr);
    // Restored before the checks so that a failure cannot leave the process in the temporary
    // folder. The listing below uses the full path and does not depend on it.
    QDir::setCurrent(before);

    QCOMPARE(sequence.pages().first()->backgroundName(), QStringLiteral("bg.png"));
    QVERIFY(!sequence.pages().first()->hasCachedBackground());
    QVERIFY(!loose.hasCachedBackground());
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/backgrounds")));
}

// The album's cache: an existing cache file wins over the full-size picture; a missing or
// unreadable picture leaves no cache, and no broken cache file that a later opening would take.
void TstPage::albumBackgroundCache()
{
    QTemporaryDir albumDir;
    QVERIFY(writePicture(albumDir.filePath(QStringLiteral("backgrounds/cached.png")), Qt::red));
    // Differs from the original in colour and size. Getting back 12 by 8 shows that the cache file
    // is used as it stands and is not scaled up to the page.
    QVERIFY(writePicture(albumDir.filePath(QStringLiteral("backgrounds/snapshoot/cached.png")), Qt::yellow, 12, 8));
    QFile broken(albumDir.filePath(QStringLiteral("backgrounds/broken.png")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    // Closing writes out the buffered bytes, so the page finds a file that exists and opens but
    // cannot be decoded.
    broken.close();

    const auto load = [&](const QString &name) {
        auto page = std::make_unique<Gui::Page>(0, 0, 300, 200);
        // The folder has to be known before loading, since the record holds just the bare file
        // name.
        page->setBoxFolder(albumDir.path());
        // The record is gone when the lambda returns, so whatever the page shows afterwards it
        // must hold itself.
        std::unique_ptr<PageData> record(recordWithBackground(name));
        page->loadPageData(record.get(), nullptr);
        return page;
    };

    const auto cached = load(QStringLiteral("cached.png"));
    QCOMPARE(cached->cachedBackground().size(), QSize(12, 8));
    QCOMPARE(centreColour(cached->cachedBackground()), QColor(Qt::yellow));

    for (const QString &name : {QStringLiteral("missing.png"), QStringLiteral("broken.png")}) {
        const auto page = load(name);
        QCOMPARE(page->backgroundName(), name);
        QCOMPARE(page->backgroundMode(), 2);
        QCOMPARE(page->backgroundColor(), QColor(Qt::gray));
        QVERIFY(!page->hasCachedBackground());
        QVERIFY(!QFileInfo::exists(albumDir.filePath(QStringLiteral("backgrounds/snapshoot/") + name)));
    }

    // the picture arrives later: the next opening scales and caches it
    QVERIFY(writePicture(albumDir.filePath(QStringLiteral("backgrounds/missing.png")), Qt::blue, 30, 20));
    const auto found = load(QStringLiteral("missing.png"));
    // 30 by 20 has the same proportions as the page, so scaling by 10 fits exactly with nothing
    // left over.
    QCOMPARE(found->cachedBackground().size(), QSize(300, 200));
    QCOMPARE(centreColour(found->cachedBackground()), QColor(Qt::blue));
    QVERIFY(QFileInfo::exists(albumDir.filePath(QStringLiteral("backgrounds/snapshoot/missing.png"))));
}

// A background picture with something to compare in every pixel.
static bool writeGradient(const QString &path, int w, int h)
{
    // QImage::save() does not create folders, so without this the picture would silently fail to
    // appear in a fresh album.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Each channel stays within 0 to 255: in a picture 64 wide the last column gives 63 * 255
        // / 64 = 251, and the blue sum wraps at 256. A value out of range would make the colour
        // invalid.
        for (int x = 0; x < w; ++x)
            picture.setPixelColor(x, y, QColor(x * 255 / w, y * 255 / h, (x + y) % 256));
    }
    return picture.save(path);
}

// Renders a page without a scene or view, so that two pages can be compared pixel by pixel.
static QImage drawnPage(Gui::Page *page)
{
    QImage canvas(int(page->rect().width()), int(page->rect().height()), QImage::Format_ARGB32);
    // A new QImage has undefined contents. Without the fill, places the page does not paint could
    // differ at random between two drawings.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    page->paintPage(&painter, nullptr, nullptr, false, true, 0);
    return canvas;
}

void TstPage::pagesWithOneBackgroundShareOnePicture_data()
{
    QTest::addColumn<bool>("cacheFilesPresent");
    QTest::newRow("cache files made on opening") << false;
    QTest::newRow("cache files already there") << true;
}

// An album whose pages use a few background files decodes each once: the pages hold one shared
// picture per file, and draw what a page of their own would draw.
void TstPage::pagesWithOneBackgroundShareOnePicture()
{
    QFETCH(bool, cacheFilesPresent);
    QTemporaryDir albumDir;
    QVERIFY(writeGradient(albumDir.filePath(QStringLiteral("backgrounds/a.png")), 64, 48));
    QVERIFY(writeGradient(albumDir.filePath(QStringLiteral("backgrounds/b.png")), 48, 64));
    // Three of the four pages name a.png and one names b.png, so pages 0, 1 and 3 should share a
    // picture and page 2 should have another. Mode is set to 0 to match the page built by hand
    // further down.
    const auto openAlbum = [&](PageSequence &sequence) {
        auto *album = new AlbumData();
        album->albumFolder = albumDir.path();
        album->pageWidth = 300;
        album->pageHeight = 200;
        for (const char *name : {"a.png", "a.png", "b.png", "a.png"}) {
            PageData *record = recordWithBackground(QString::fromLatin1(name));
            record->backgroundMode = 0;
            album->pages.append(record);
        }
        sequence.loadAlbum(album, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(copiesMade(sequence), 10000);
    };
    if (cacheFilesPresent) {
        // Opened just to leave its cache files on disk; this sequence and its pages are gone again
        // before the one under test opens.
        PageSequence first(300, 200);
        openAlbum(first);
    }
    // Confirms the starting point of each row. The check stands before the second opening because
    // that one writes the files in either case.
    QCOMPARE(QFileInfo::exists(albumDir.filePath(QStringLiteral("backgrounds/snapshoot/a.png"))), cacheFilesPresent);

    PageSequence sequence(300, 200);
    openAlbum(sequence);
    const QList<Gui::Page *> &pages = sequence.pages();
    QImage a = pages.at(0)->cachedBackground();
    QVERIFY(!a.isNull());
    for (int i : {1, 3}) {
        // Equal pixels would not prove sharing, so the cache key and the address of the pixel data
        // are compared. constBits() is used because bits() would make a private copy and spoil the
        // result.
        QCOMPARE(pages.at(i)->cachedBackground().cacheKey(), a.cacheKey());
        QCOMPARE(pages.at(i)->cachedBackground().constBits(), a.constBits());
    }
    QVERIFY(pages.at(2)->cachedBackground().constBits() != a.constBits());

    // what is shown is what a page that decoded its own copy shows
    for (int i : {1, 2}) {
        Gui::Page own(0, 0, 300, 200);
        own.setBackgroundMode(0);
        own.setBackgroundName(pages.at(i)->backgroundName());
        // Decodes the original afresh, so this page holds pixels of its own and the comparison
        // covers the look rather than the sharing.
        own.setCachedBackground(Gui::Page::scaledBackground(
            albumDir.filePath(QStringLiteral("backgrounds/") + pages.at(i)->backgroundName()), 300, 200));
        QCOMPARE(drawnPage(pages.at(i)), drawnPage(&own));
    }

    // a page copied onto another shares it too
    QVERIFY(pages.at(0)->copyPageTo(2));
    QCOMPARE(pages.at(2)->cachedBackground().constBits(), a.constBits());

    // nothing is kept once the pages that used the pictures are gone
    const int held = Gui::BackgroundPictures::count();
    QVERIFY(held >= 1);
    // A QImage copy shares the pixel data, so the test's own handle has to go first or it could
    // keep the picture in use. Comparing with the earlier count, not with zero, keeps pictures
    // held elsewhere from mattering.
    a = QImage();
    sequence.loadAlbum(new AlbumData(), nullptr);
    QCOMPARE(Gui::BackgroundPictures::count(), held - 2);
}

// An opened album's backgrounds whose cache files are missing are made with its other missing
// copies on the decoding threads, at the page's size: opening waits for none of them, the page
// shows each once it is there, and the strips hear of it.
void TstPage::missingBackgroundCopiesAreMadeOnTheDecodingThreads()
{
    QTemporaryDir albumDir;
    const QString original = albumDir.filePath(QStringLiteral("backgrounds/bg.png"));
    QVERIFY(writeGradient(original, 640, 480));
    auto *album = new AlbumData();
    album->albumFolder = albumDir.path();
    album->pageWidth = 300;
    album->pageHeight = 200;
    for (int i = 0; i < 3; ++i)
        album->pages.append(recordWithBackground(QStringLiteral("bg.png")));
    PageSequence sequence(300, 200);
    // Attached before loading, so that no notice can be missed.
    QSignalSpy ready(sequence.copyMaker(), &Gui::CopyMaker::pageReady);
    sequence.loadAlbum(album, nullptr);
    // Looked at straight after loading, with no turn of the event loop in between: the pages must
    // already exist, without a picture and marked as waiting.
    for (Gui::Page *page : sequence.pages()) {
        QVERIFY(!page->hasCachedBackground());
        QVERIFY(page->hasPendingCopies());
    }
    // Counted per page and not per file, so three pages of one picture make three, and pageReady
    // is sent three times too.
    QCOMPARE(sequence.copyMaker()->total(), 3);

    QTRY_VERIFY_WITH_TIMEOUT(copiesMade(sequence), 10000);
    QCOMPARE(ready.count(), 3);
    // one decode at the page's size, shared by the pages of the same file
    const QImage expected = Gui::Page::scaledBackground(original, 300, 200);
    // The picture has to cover the page, so the larger ratio wins: 300 / 640 is above 200 / 480,
    // which gives 300 by 480 * 300 / 640 = 225. The height beyond 200 is kept in the picture.
    QCOMPARE(expected.size(), QSize(300, 225));
    for (Gui::Page *page : sequence.pages()) {
        QCOMPARE(page->cachedBackground(), expected);
        QCOMPARE(page->cachedBackground().constBits(), sequence.pages().first()->cachedBackground().constBits());
    }
    QVERIFY(QFileInfo(albumDir.filePath(QStringLiteral("backgrounds/snapshoot/bg.png"))).isFile());

    // another background given meanwhile wins over the copy still to come
    QVERIFY(QFile::remove(albumDir.filePath(QStringLiteral("backgrounds/snapshoot/bg.png"))));
    auto *again = new AlbumData();
    again->albumFolder = albumDir.path();
    again->pages.append(recordWithBackground(QStringLiteral("bg.png")));
    sequence.loadAlbum(again, nullptr);
    Gui::Page *page = sequence.pages().first();
    QImage own(10, 10, QImage::Format_RGB32);
    own.fill(Qt::magenta);
    // Setting a picture by hand ends the waiting at once.
    page->setCachedBackground(own);
    QVERIFY(!page->hasPendingCopies());
    // qWait() runs the event loop, which gives a late copy the chance to arrive. A plain sleep
    // would prove nothing, because results from other threads could not be delivered.
    QTest::qWait(200);
    QCOMPARE(page->cachedBackground(), own);
}

// A cache file replaced on disk (another picture under the same name) is read again.
void TstPage::changedBackgroundCacheIsReadAgain()
{
    QTemporaryDir albumDir;
    const QString cacheFile = albumDir.filePath(QStringLiteral("backgrounds/snapshoot/bg.png"));
    // There is no full-size original here, so whatever the page shows must come from the cache
    // file.
    QVERIFY(writePicture(cacheFile, Qt::red, 30, 20));
    const auto load = [&] {
        auto page = std::make_unique<Gui::Page>(0, 0, 300, 200);
        page->setBoxFolder(albumDir.path());
        std::unique_ptr<PageData> record(recordWithBackground(QStringLiteral("bg.png")));
        page->loadPageData(record.get(), nullptr);
        return page;
    };
    const auto before = load();
    QCOMPARE(centreColour(before->cachedBackground()), QColor(Qt::red));
    QVERIFY(writePicture(cacheFile, Qt::blue, 32, 20));
    // The first page is still alive and holds the red picture, so a lookup by name alone would
    // hand that one out again. The first page in turn must keep its red and not change under its
    // owner.
    const auto after = load();
    QCOMPARE(centreColour(after->cachedBackground()), QColor(Qt::blue));
    QCOMPARE(centreColour(before->cachedBackground()), QColor(Qt::red));
}

// Fault: a background from outside was known by its bare name only, so a reopened or printed
// album could not find it, and its cache went into the outside folder.
void TstPage::backgroundFromOutsideIsCopiedIntoTheAlbum()
{
    QTemporaryDir albumDir;
    QTemporaryDir outside;
    // Both snapshoot folders exist beforehand, so a cache file written to the wrong one would
    // succeed and be noticed, not fail quietly.
    QDir().mkpath(albumDir.filePath(QStringLiteral("backgrounds/snapshoot")));
    QDir().mkpath(outside.filePath(QStringLiteral("snapshoot")));
    const QString chosen = outside.filePath(QStringLiteral("beach.png"));
    QVERIFY(writePicture(chosen, Qt::green, 60, 40));

    PageSequence sequence(1320, 930);
    sequence.album()->albumFolder = albumDir.path();
    sequence.addPages(1);
    Gui::Page *page = sequence.pages().first();
    Gui::Dialogs::setOpenFileHook([&](QWidget *, const QString &, const QString &, const QString &) { return chosen; });
    page->SelectBackground();

    QCOMPARE(page->backgroundName(), QStringLiteral("beach.png"));
    QCOMPARE(page->backgroundMode(), 1);
    QVERIFY(page->hasCachedBackground());
    // Covering 1320 by 930 from 60 by 40 takes the larger ratio, 930 / 40 = 23.25, so the width
    // becomes 60 * 23.25 = 1395.
    QCOMPARE(page->cachedBackground().size(), QSize(1395, 930)); // covers the page
    QVERIFY(QFileInfo::exists(albumDir.filePath(QStringLiteral("backgrounds/beach.png"))));
    QVERIFY(QFileInfo::exists(albumDir.filePath(QStringLiteral("backgrounds/snapshoot/beach.png"))));
    QVERIFY(QDir(outside.filePath(QStringLiteral("snapshoot"))).isEmpty());

    // reopened: the record's name is found in the album
    std::unique_ptr<PageData> record(page->toPageData());
    auto *album = new AlbumData();
    album->albumFolder = albumDir.path();
    // Ownership moves from the unique_ptr to the album; keeping both would delete the record
    // twice.
    album->pages.append(record.release());
    PageSequence reopened(1320, 930);
    // Without the cache file, the reopened page has to find the copied original in the album's
    // backgrounds folder.
    QVERIFY(QFile::remove(albumDir.filePath(QStringLiteral("backgrounds/snapshoot/beach.png"))));
    reopened.loadAlbum(album, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(copiesMade(reopened), 10000);
    QCOMPARE(centreColour(reopened.pages().first()->cachedBackground()), QColor(Qt::green));
}

// Two ways for the copy to fail: a plain file makes it impossible to create the folder, and a link
// makes the folder exist but lie outside the album.
void TstPage::backgroundThatCannotBeCopiedKeepsTheOldOne_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("a file where the folder should be") << "file";
    QTest::newRow("the folder is a link leading out") << "link";
}

// Fault: a background whose copy failed was applied by its bare name and was gone on reopening.
void TstPage::backgroundThatCannotBeCopiedKeepsTheOldOne()
{
    QFETCH(QString, obstacle);
    QTemporaryDir albumDir;
    QTemporaryDir outside;
    QTemporaryDir elsewhere;
    const QString chosen = outside.filePath(QStringLiteral("beach.png"));
    QVERIFY(writePicture(chosen, Qt::green, 60, 40));
    const QString backgrounds = albumDir.filePath(QStringLiteral("backgrounds"));
    if (obstacle == QLatin1String("file")) {
        // The file closes at the end of this block, before the page tries to use the folder.
        QFile file(backgrounds);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("in the way");
    } else {
        QVERIFY(QFile::link(elsewhere.path(), backgrounds));
    }

    PageSequence sequence(1320, 930);
    sequence.album()->albumFolder = albumDir.path();
    sequence.addPages(1);
    Gui::Page *page = sequence.pages().first();
    QStringList messages;
    Gui::Dialogs::setMessageHook([&](QWidget *, QMessageBox::Icon, const QString &, const QString &text,
                                     QMessageBox::StandardButtons) {
        messages << text;
        return QMessageBox::Ok;
    });
    Gui::Dialogs::setOpenFileHook([&](QWidget *, const QString &, const QString &, const QString &) { return chosen; });
    const QString nameBefore = page->backgroundName();
    const int modeBefore = page->backgroundMode();
    page->SelectBackground();
    // The hooks refer to locals of this test and are not needed any more, so they are removed
    // before the results are checked.
    Gui::Dialogs::resetHooks();

    // One message that names the file, and the page stays as it was. Even the mode is untouched
    // here, unlike after a cancelled dialog, which switches it to 1.
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().contains(QStringLiteral("beach.png")));
    QCOMPARE(page->backgroundName(), nameBefore);
    QCOMPARE(page->backgroundMode(), modeBefore);
    QVERIFY(!page->hasCachedBackground());
    // For the link row: nothing may be written through the link into the folder it leads to. In
    // the other row this folder was never involved.
    QVERIFY(QDir(elsewhere.path()).isEmpty());
}

// The outside picture has the same name as one the album already holds, but other contents. It
// gets a number added, and the red original must survive because other pages may use it.
void TstPage::backgroundWithATakenNameGetsItsOwn()
{
    QTemporaryDir albumDir;
    QTemporaryDir outside;
    QVERIFY(writePicture(albumDir.filePath(QStringLiteral("backgrounds/bg.png")), Qt::red));
    const QString chosen = outside.filePath(QStringLiteral("bg.png"));
    QVERIFY(writePicture(chosen, Qt::blue));

    PageSequence sequence(1320, 930);
    sequence.album()->albumFolder = albumDir.path();
    sequence.addPages(2);
    Gui::Dialogs::setOpenFileHook([&](QWidget *, const QString &, const QString &, const QString &) { return chosen; });
    sequence.pages().at(0)->SelectBackground();
    QCOMPARE(sequence.pages().at(0)->backgroundName(), QStringLiteral("bg_1.png"));
    QCOMPARE(centreColour(QImage(albumDir.filePath(QStringLiteral("backgrounds/bg.png")))), QColor(Qt::red));
    QCOMPARE(centreColour(sequence.pages().at(0)->cachedBackground()), QColor(Qt::blue));
    // the same picture again is not copied a second time
    sequence.pages().at(1)->SelectBackground();
    QCOMPARE(sequence.pages().at(1)->backgroundName(), QStringLiteral("bg_1.png"));
    // bg.png and bg_1.png. The filter counts plain files alone, so the snapshoot folder does not
    // add to the number.
    QCOMPARE(QDir(albumDir.filePath(QStringLiteral("backgrounds"))).entryList(QDir::Files).size(), 2);
}

// A drop takes the same way into the album as a picture chosen in the dialog, but it leaves the
// mode alone: 2 stays 2, where SelectBackground() would set 1.
void TstPage::droppedOutsideBackgroundIsCopiedToo()
{
    QTemporaryDir albumDir;
    QTemporaryDir outside;
    const QString picture = outside.filePath(QStringLiteral("sky.png"));
    QVERIFY(writePicture(picture, Qt::cyan));
    QGraphicsScene scene;
    PageSequence sequence(1320, 930);
    sequence.setScene(&scene);
    sequence.album()->albumFolder = albumDir.path();
    sequence.addPages(1);
    Gui::Page *page = sequence.pages().first();
    page->show();
    page->setBackgroundMode(2);
    drop(scene, page, Gui::DragText::prefixed(Gui::DragText::Background, picture));
    QCOMPARE(page->backgroundName(), QStringLiteral("sky.png"));
    QCOMPARE(page->backgroundMode(), 2);
    QCOMPARE(centreColour(page->cachedBackground()), QColor(Qt::cyan));
    QVERIFY(QFileInfo::exists(albumDir.filePath(QStringLiteral("backgrounds/sky.png"))));

    // a picture of the album's own backgrounds is taken where it is
    drop(scene, page, Gui::DragText::prefixed(Gui::DragText::Background,
                                              albumDir.filePath(QStringLiteral("backgrounds/sky.png"))));
    // Still a single file: a picture that already lies in the backgrounds folder is neither copied
    // nor given a numbered name.
    QCOMPARE(QDir(albumDir.filePath(QStringLiteral("backgrounds"))).entryList(QDir::Files).size(), 1);
}

// A page with no album folder may show a picture from anywhere, but must not write a cache file
// beside it. The snapshoot folder is there and writable, so its being empty shows that nothing was
// tried successfully.
void TstPage::cacheFilesOnlyInsideTheAlbum()
{
    QTemporaryDir outside;
    QDir().mkpath(outside.filePath(QStringLiteral("snapshoot")));
    const QString picture = outside.filePath(QStringLiteral("a.png"));
    QVERIFY(writePicture(picture, Qt::magenta));
    Gui::Page page(0, 0, 300, 200);
    page.setBackgroundImage(picture);
    QVERIFY(page.hasCachedBackground());
    QCOMPARE(page.backgroundName(), QStringLiteral("a.png"));
    QVERIFY(QDir(outside.filePath(QStringLiteral("snapshoot"))).isEmpty());

    // inside the album the cache file is written
    QTemporaryDir albumDir;
    QDir().mkpath(albumDir.filePath(QStringLiteral("backgrounds/snapshoot")));
    QVERIFY(writePicture(albumDir.filePath(QStringLiteral("backgrounds/b.png")), Qt::magenta));
    Gui::Page inside(0, 0, 300, 200);
    // This is the one difference that matters to the page: the picture now lies inside its album
    // folder, so the scaled copy is saved.
    inside.setBoxFolder(albumDir.path());
    inside.setBackgroundImage(albumDir.filePath(QStringLiteral("backgrounds/b.png")));
    QVERIFY(QFileInfo::exists(albumDir.filePath(QStringLiteral("backgrounds/snapshoot/b.png"))));
}

// The page holds a picture but no name for it. Setting a file that cannot be read must still drop
// the old picture, or the page would show one image under another's name. The new name is taken
// even though nothing could be loaded.
void TstPage::cachedBackgroundWithoutNameIsReleased()
{
    Gui::Page page(0, 0, 300, 200);
    QImage stale(10, 10, QImage::Format_RGB32);
    stale.fill(Qt::red);
    page.setCachedBackground(stale);
    QVERIFY(page.backgroundName().isEmpty());
    page.setBackgroundImage(QStringLiteral("/nonexistent/folder/none.png"));
    QVERIFY(!page.hasCachedBackground());
    QCOMPARE(page.backgroundName(), QStringLiteral("none.png"));
}

// Setting a picture also recalculates the colour, here from white to black.
void TstPage::backgroundImageTurnsTheColour()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("a.png"));
    QVERIFY(writePicture(picture, Qt::red));
    Gui::Page page(0, 0, 300, 200);
    page.setBackgroundImage(picture);
    QCOMPARE(page.backgroundColor(), QColor(0, 0, 0));
    // The black component of 100 comes back as blue 100, with red and green at 0. White has a
    // black component of 0, which fits the plain black of the first step.
    page.setBackgroundColor(QColor::fromCmyk(10, 20, 30, 100));
    page.setBackgroundImage(picture);
    QCOMPARE(page.backgroundColor(), QColor(0, 0, 100));
    QCOMPARE(page.backgroundMode(), 0);
}

// No album folder is set, yet the cache file beside the picture is read. The limit that
// cacheFilesOnlyInsideTheAlbum checks concerns writing, not reading.
void TstPage::backgroundImageUsesTheCacheFile()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("a.png"));
    QVERIFY(writePicture(picture, Qt::red));
    QVERIFY(writePicture(dir.filePath(QStringLiteral("snapshoot/a.png")), Qt::yellow, 12, 8));
    Gui::Page page(0, 0, 300, 200);
    page.setBackgroundImage(picture);
    QCOMPARE(page.cachedBackground().size(), QSize(12, 8));
    QCOMPARE(centreColour(page.cachedBackground()), QColor(Qt::yellow));
}

// Cancelling is not without effect: the mode goes from 0 to 1, while the name and the picture
// stay. Callers that rely on the mode have to expect this.
void TstPage::cancelledBackgroundSwitchesToTiles()
{
    Gui::Page page(0, 0, 300, 200);
    QImage cached(10, 10, QImage::Format_RGB32);
    cached.fill(Qt::red);
    page.setBackgroundName(QStringLiteral("a.png"));
    page.setCachedBackground(cached);
    page.setBackgroundMode(0);
    QString title;
    QString filter;
    Gui::Dialogs::setOpenFileHook([&](QWidget *, const QString &t, const QString &, const QString &f) {
        title = t;
        filter = f;
        return QString();
    });
    page.SelectBackground();
    QCOMPARE(title, QStringLiteral("Open background image"));
    QCOMPARE(filter, QStringLiteral("Image Files (*.png *.jpg *.jpeg *.bmp *.gif)"));
    QCOMPARE(page.backgroundMode(), 1);
    QCOMPARE(page.backgroundName(), QStringLiteral("a.png"));
    QCOMPARE(page.cachedBackground(), cached);
}

// An invalid colour stands for a cancelled dialog and changes nothing. A chosen colour also clears
// the background name, so the page shows the colour in place of the picture, while the mode stays
// as it was.
void TstPage::backgroundColour()
{
    Gui::Page page(0, 0, 300, 200);
    page.setBackgroundName(QStringLiteral("a.png"));
    page.setBackgroundMode(2);
    QColor offered;
    Gui::Dialogs::setColorHook([&](const QColor &initial, QWidget *) {
        offered = initial;
        return QColor();
    });
    page.SelectBackgroundColor();
    // The dialog opens with the page's present colour, so the user starts from what is on the
    // page.
    QCOMPARE(offered, QColor(Qt::white));
    QCOMPARE(page.backgroundName(), QStringLiteral("a.png"));
    QCOMPARE(page.backgroundColor(), QColor(Qt::white));

    Gui::Dialogs::setColorHook([](const QColor &, QWidget *) { return QColor(Qt::darkGreen); });
    page.SelectBackgroundColor();
    QVERIFY(page.backgroundName().isEmpty());
    QCOMPARE(page.backgroundColor(), QColor(Qt::darkGreen));
    QCOMPARE(page.backgroundMode(), 2);
}

// Supplies main() and the application object that widgets and dialogs need. The moc include has to
// come after the class, because a Q_OBJECT class declared in a source file gets its generated code
// compiled in here.
QTEST_MAIN(TstPage)
#include "tst_page.moc"
