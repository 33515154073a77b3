/*
 * Checks a canvas box, its text variant and the page that holds them: geometry, painting,
 * stacking, key and mouse handling, saved records and deletion. Painting is judged from a log of
 * the rectangles and pictures a recording device received, so expected values are exact
 * coordinates, not pixels. Pictures come from temporary album folders with containers, borders and
 * borders/snapshoot below them. A fake main window, registered through a global setter, keeps a
 * photo list and a list of calls that show which refreshes a box asked for. Deletions and
 * refreshes may wait in the event queue, so several tests look at the state both before and after
 * sending posted events.
 */
#include "canvastestutil.h"
#include "container.h"
#include "fakemainwindow.h"
#include "page.h"
#include "recordingdevice.h"
#include "resizer.h"
#include "rotator.h"
#include "setsize.h"
#include "dialogs.h"
#include "textcontainer.h"
#include "inserttextdialog.h"

#include <containerdata.h>
#include <pelmoraresources.h>

#include <QCheckBox>
#include <QDir>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Opens the protected event handlers to the test.
class TestBox : public Gui::Container
{
public:
    using Gui::Container::keyPressEvent;
    using Gui::Container::mouseDoubleClickEvent;
    using Gui::Container::mousePressEvent;
};

// Not related to TestBox by inheritance, so a test must cast a box to the wrapper it was created
// as before it calls a handler.
class TestTextBox : public Gui::TextContainer
{
public:
    using Gui::TextContainer::keyPressEvent;
    using Gui::TextContainer::mouseDoubleClickEvent;
    using Gui::TextContainer::mousePressEvent;
};

// Loads box from the record of a 96 x 96 box that names image and border, in album.
void loadBox(Gui::Container &box, const QString &album, const QString &image, const QString &border)
{
    // The record lives on the stack and is gone when this function returns, so the box may take
    // values from it but must not keep its address.
    ContainerData record;
    record.width = 96;
    record.height = 96;
    record.image = image;
    record.border = border;
    // Set before loading, because the image and border names in the record are looked up below the
    // album folder.
    box.setAlbumFolder(album);
    box.loadContainerData(&record);
}

// Paints the box into a recording device and returns a copy of the log. A pixelsPerMm of 0 stands
// for scene scale, and the default emptyFill is an invalid colour, which means no fill was asked
// for.
PaintLog draw(Gui::Container &box, bool forOutput, bool fullResolution, int pixelsPerMm,
                     const QColor &emptyFill = QColor())
{
    RecordingDevice device;
    {
        // The inner block ends the painter before the log is read and before the device it paints
        // on goes away.
        QPainter painter(&device);
        box.drawContents(&painter, nullptr, nullptr, forOutput, true, fullResolution, pixelsPerMm, emptyFill);
    }
    return device.engine.log();
}

// Looks for one logged rectangle with exactly these bounds. An invalid fill matches on bounds
// alone; a valid one also requires the rectangle to have been filled with that colour.
bool hasRect(const PaintLog &engine, const QRectF &rect, const QColor &fill = QColor())
{
    for (const auto &r : engine.rects) {
        if (r.rect == rect && (!fill.isValid() || (r.filled && r.fill == fill)))
            return true;
    }
    return false;
}

} // namespace

// Qt Test finds the private slots by name and runs them in the order declared. A slot ending in
// _data supplies the rows for the test it is named after, and cleanup() runs after every row, not
// just once per test.
class TestContainer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void newBoxRectangles();
    void quality_data();
    void quality();
    void outputGeometryOfBoxAndBorder();
    void emptyBoxes();
    void fullResolutionDrawsWhatIsThere();
    void brokenBorderCopyIsMadeAgain();
    void stackingAtItsBounds();
    void quarterTurns();
    void deleteKey_data();
    void deleteKey();
    void mouseActsOnlyOnAPage();
    void recordPathsRelativeToAlbum();
    void recordNamesLeavingTheAlbumAreNotRead();
    void deleteFromOwnSlotIsDeferred();
    void massDeletionRefreshesOnce();
    void massDeletionAfterWindowGoneRefreshesNothing();
    void cloneDoesNotBorrowBorderPicture();
    void plainDeleteLeavesThePage_data();
    void plainDeleteLeavesThePage();
    void deletingAPageWithBoxesIsClean();
    void sizeDialogValuesAndMinimum();
    void sizeDialogUnchangedKeepsGeometry();

private:
    // Owned by the fixture and freed in cleanup(). It stays null in tests that need no window, and
    // creating it does not register it: a test must also pass it to setMainWindowForTesting().
    FakeMainWindow *m_window = nullptr;
};

// Resources linked in from a library need this explicit registration before a ":images" path can
// be opened. Checking the empty-box picture here stops the run early instead of letting later size
// comparisons work on null pixmaps.
void TestContainer::initTestCase()
{
    initPelmoraResources();
    QVERIFY(!QPixmap(Gui::Container::EmptyImage).isNull());
}

void TestContainer::cleanup()
{
    // Unregistered before it is deleted, so that nothing run by the deletion or by the events sent
    // below can reach a dead window.
    Gui::setMainWindowForTesting(nullptr);
    // The hooks installed by tests capture local variables by reference, which no longer exist
    // once the test function has returned.
    Gui::Dialogs::resetHooks();
    delete m_window;
    m_window = nullptr;
    // Flushes what this test left in the queue, with no window registered, so that it does not run
    // in the middle of the next test.
    QCoreApplication::sendPostedEvents(nullptr, 0);
}

void TestContainer::newBoxRectangles()
{
    Gui::Container box;
    QCOMPARE(box.rect(), QRectF(-48, -48, 96, 96));
    // The bounds exceed the 96 unit box by 4.32 on each side, giving 96 + 8.64 = 104.64 in height.
    // The width has 100 more on the right, up to x = 152.32, which takes in the rotator at x =
    // 100.
    const QRectF bounds = box.boundingRect();
    QVERIFY(qFuzzyCompare(bounds.left(), -52.32));
    QVERIFY(qFuzzyCompare(bounds.top(), -52.32));
    QVERIFY(qFuzzyCompare(bounds.width(), 204.64));
    QVERIFY(qFuzzyCompare(bounds.height(), 104.64));
    QVERIFY(box.isLocked());
    QVERIFY(!(box.flags() & QGraphicsItem::ItemIsMovable));
    QVERIFY(box.flags() & QGraphicsItem::ItemIsFocusable);
    QVERIFY(box.isEmpty());
    QCOMPARE(box.aspectRatio(), 1.0);
    // The same 200 x 150 area in two coordinate systems: the box centres it on the origin, while
    // the record counts from the top left corner, a shift of (100, 75).
    QCOMPARE(box.cropRect(), QRectF(-100, -75, 200, 150));
    QCOMPARE(box.record()->cropZone, QRectF(0, 0, 200, 150));
    for (int i = 0; i < Gui::Container::ResizerCount; ++i) {
        QCOMPARE(box.resizer(i)->index(), i);
        QVERIFY(!box.resizer(i)->isVisible());
    }
    QCOMPARE(box.rotator()->pos(), QPointF(100, -6));
    QCOMPARE(box.resizer(7)->pos(), QPointF(43, 43));
}

// The rows sit on both sides of each limit. The box in quality() is 450 units wide, which is 150
// mm at 3 units per mm, so 1200 px is 8 px per mm and 750 px is 5 px per mm. Text and clipart rate
// 2 whatever their pixels, and a photo whose file is absent rates 0.
void TestContainer::quality_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expected");
    QTest::newRow("1200 px good") << 1200 << "photo" << 2;
    QTest::newRow("1199 px medium") << 1199 << "photo" << 1;
    QTest::newRow("750 px medium") << 750 << "photo" << 1;
    QTest::newRow("749 px low") << 749 << "photo" << 0;
    QTest::newRow("text") << 10 << "text" << 2;
    QTest::newRow("clipart") << 10 << "clipart" << 2;
    QTest::newRow("missing file") << 0 << "photo" << 0;
}

void TestContainer::quality()
{
    QFETCH(int, width);
    QFETCH(QString, kind);
    QFETCH(int, expected);
    QTemporaryDir album;
    // A width of 0 writes no file, which is how the "missing file" row gets its situation.
    if (width > 0)
        QVERIFY(writePicture(album.filePath(QStringLiteral("containers/p.png")), Qt::darkGreen, width, width + 100));
    std::unique_ptr<Gui::Container> box(kind == QLatin1String("text") ? new Gui::TextContainer
                                                                      : new Gui::Container);
    box->record()->isClipart = kind == QLatin1String("clipart");
    box->setRect(-225, -225, 450, 450);
    box->setAlbumFolder(album.path());
    box->setImageFile(QStringLiteral("p.png"));
    // No row expects -1, so a rating that was not computed cannot pass as a result.
    box->setQuality(-1);
    box->computeQuality();
    QCOMPARE(box->quality(), expected);
}

void TestContainer::outputGeometryOfBoxAndBorder()
{
    QTemporaryDir album;
    QVERIFY(writePicture(album.filePath(QStringLiteral("containers/pic.png")), Qt::darkGreen, 300, 200));
    QVERIFY(writePicture(album.filePath(QStringLiteral("borders/b.png")), Qt::red, 400, 400));
    // The reduced copy of the border has another size than the full one, so the logged picture
    // size tells which file was painted.
    QVERIFY(writePicture(album.filePath(QStringLiteral("borders/snapshoot/b.png")), Qt::red, 120, 120));
    Gui::Container box;
    loadBox(box, album.path(), QStringLiteral("pic.png"), QStringLiteral("b.png"));
    QVERIFY(box.hasBorder());
    QCOMPARE(box.rect(), QRectF(-48, -48, 96, 96));

    // At 3 units per mm and 10 pixels per mm, the 96 unit box is 32 mm or 320 px wide. The border
    // reaches 45 units beyond each edge: 96 + 90 = 186 units, 62 mm, 620 px. The 400 x 400 size
    // shows that output takes the full border, not the 120 px copy.
    const PaintLog output = draw(box, true, true, 10);
    QCOMPARE(output.pictures.size(), 2);
    QCOMPARE(output.pictures.at(0).target, QRectF(-160, -160, 320, 320));
    QCOMPARE(output.pictures.at(1).target, QRectF(-310, -310, 620, 620));
    QCOMPARE(output.pictures.at(1).size, QSize(400, 400));

    // On screen: the display picture, the low-quality mark 30 units in from the corner, the border.
    box.setQuality(0);
    const QPixmap low(QStringLiteral(":images/qualityLow.png"));
    QVERIFY(!low.isNull());
    const PaintLog screen = draw(box, false, false, 0);
    QCOMPARE(screen.pictures.size(), 3);
    QCOMPARE(screen.pictures.at(0).target, QRectF(-48, -48, 96, 96));
    // The mark is centred on (18, 18), which is 48 - 30 on both axes. Its width and height are
    // halved as integers, so an odd size loses half a unit; the expected value has to round the
    // same way.
    QCOMPARE(screen.pictures.at(1).target.topLeft(),
             QPointF(int(48 - low.width() / 2 - 30), int(48 - low.height() / 2 - 30)));
    QCOMPARE(screen.pictures.at(2).target, QRectF(-93, -93, 186, 186));
    // The best rating draws no mark, which leaves the picture and the border both on screen and in
    // reduced output.
    box.setQuality(2);
    QCOMPARE(draw(box, false, false, 0).pictures.size(), 2);
    QCOMPARE(draw(box, true, false, 0).pictures.size(), 2);

    // Full resolution at scene scale keeps the border 45 units around the box too.
    const PaintLog sceneScale = draw(box, true, true, 0);
    QCOMPARE(sceneScale.pictures.last().target, QRectF(-93, -93, 186, 186));
}

// What an empty box paints depends on the fill colour and on the resolution: grey with the logo on
// screen, a plain rectangle when a fill is given, and nothing in full resolution without a fill.
void TestContainer::emptyBoxes()
{
    Gui::Container box;
    const QPixmap logo(QStringLiteral(":images/logoCont.png"));
    QVERIFY(!logo.isNull());

    const PaintLog screen = draw(box, false, false, 0);
    QVERIFY(hasRect(screen, QRectF(-48, -48, 96, 96), QColor(Qt::gray)));
    QCOMPARE(screen.pictures.size(), 1); // the logo only, no quality icon
    QCOMPARE(screen.pictures.at(0).target.topLeft(), QPointF(-(logo.width() / 2), -(logo.height() / 2)));

    const QColor fill(10, 20, 30);
    // A valid fill replaces both the grey and the logo, so no picture may be logged.
    const PaintLog filled = draw(box, false, false, 0, fill);
    QVERIFY(hasRect(filled, QRectF(-48, -48, 96, 96), fill));
    QVERIFY(filled.pictures.isEmpty());

    const PaintLog output = draw(box, true, true, 10, fill);
    QVERIFY(hasRect(output, QRectF(-160, -160, 320, 320), fill));

    // Full resolution without a fill: nothing at all for an empty box without border.
    const PaintLog bare = draw(box, true, true, 10);
    QVERIFY(bare.pictures.isEmpty());
    QVERIFY(bare.rects.isEmpty());
}

void TestContainer::fullResolutionDrawsWhatIsThere()
{
    // The album holds the border but not the photo the record names.
    QTemporaryDir album;
    QVERIFY(writePicture(album.filePath(QStringLiteral("borders/b.png")), Qt::red, 400, 400));
    Gui::Container lost;
    loadBox(lost, album.path(), QStringLiteral("missing.png"), QStringLiteral("b.png"));
    QVERIFY(lost.hasBorder());
    // The lost photo must not bring in the placeholder picture or a grey area. The border is still
    // painted at its usual place, 620 px wide for a 96 unit box.
    const PaintLog missing = draw(lost, true, true, 10);
    QCOMPARE(missing.pictures.size(), 1);
    QCOMPARE(missing.pictures.first().target, QRectF(-310, -310, 620, 620));
    QVERIFY(missing.rects.isEmpty());

    // An empty box with a border: only the border, no grey and no logo.
    Gui::Container empty;
    loadBox(empty, album.path(), QString(), QStringLiteral("b.png"));
    QVERIFY(empty.isEmpty());
    const PaintLog bare = draw(empty, true, true, 10);
    QCOMPARE(bare.pictures.size(), 1);
    QCOMPARE(bare.pictures.first().target, QRectF(-310, -310, 620, 620));
    QCOMPARE(bare.pictures.first().size, QSize(400, 400));
    QVERIFY(bare.rects.isEmpty());
}

void TestContainer::brokenBorderCopyIsMadeAgain()
{
    // A reduced copy that does not load (a write cut short) is made again from the border.
    QTemporaryDir album;
    QVERIFY(writePicture(album.filePath(QStringLiteral("borders/b.png")), Qt::red, 400, 400));
    const QString cached = album.filePath(QStringLiteral("borders/snapshoot/b.png"));
    // The snapshoot folder has to exist first, since opening a QFile for writing does not create
    // missing folders.
    QVERIFY(QDir().mkpath(QFileInfo(cached).absolutePath()));
    QFile broken(cached);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    QVERIFY(broken.write("\x89PNG truncated") > 0);
    // Closing flushes the bytes to disk, so the box finds the damaged file and not an empty one.
    broken.close();

    Gui::Container box;
    loadBox(box, album.path(), QString(), QStringLiteral("b.png"));
    QVERIFY(box.hasBorder());
    // The 400 px border is reduced to 120 px. The second check reads the file again from disk,
    // which shows that the repaired copy was written back and not just held in memory.
    QCOMPARE(box.borderPicture().size(), QSize(120, 120));
    QCOMPARE(QImage(cached).size(), QSize(120, 120));
}

void TestContainer::stackingAtItsBounds()
{
    Gui::Page page(0, 0, 600, 400);
    auto *a = new Gui::Container;
    auto *b = new Gui::Container;
    auto *c = new Gui::Container;
    page.addContainer(a);
    page.addContainer(b);
    page.addContainer(c);
    a->setZValue(1);
    b->setZValue(2);
    c->setZValue(4);
    // The page's bounds are set by hand to agree with the z values given above. Those leave 3
    // unused, which the step with a gap relies on.
    page.setLowestZ(1);
    page.setHighestZ(4);

    a->MoveToBack(); // already the lowest
    QCOMPARE(a->zValue(), 1.0);
    a->MoveToFront(); // exchanges with the box at 2
    QCOMPARE(a->zValue(), 2.0);
    QCOMPARE(b->zValue(), 1.0);
    a->MoveToFront(); // nothing at 3: a gap
    QCOMPARE(a->zValue(), 2.0);
    c->MoveToFront(); // already the highest
    QCOMPARE(c->zValue(), 4.0);

    // Going to the very back or front does not exchange places. It moves the page's bound by one
    // and takes the new value: lowest 1 becomes 0 for b, highest 4 becomes 5 for a. The box at 4
    // keeps its z although it is no longer on top.
    b->SendToBack();
    QCOMPARE(page.lowestZ(), 0);
    QCOMPARE(b->zValue(), 0.0);
    a->SendToFront();
    QCOMPARE(page.highestZ(), 5);
    QCOMPARE(a->zValue(), 5.0);
    QCOMPARE(page.containerAtZ(4), c);
}

// Each turn adds or subtracts 90 on the stored angle without wrapping, so four right turns give
// 360 and not 0. Code that reads the record must accept angles outside 0 to 359.
void TestContainer::quarterTurns()
{
    Gui::Container box;
    box.Rotate90Right();
    box.Rotate90Right();
    QCOMPARE(box.record()->rotation, 180.0);
    box.Rotate90Right();
    box.Rotate90Right();
    QCOMPARE(box.record()->rotation, 360.0); // not normalised

    Gui::Container other;
    other.Rotate90Left();
    QCOMPARE(other.record()->rotation, -90.0);
    // With y pointing down, a left turn takes (10, 0) to (0, -10). The tolerance absorbs rounding
    // in the matrix. The rectangle below stays unturned, because the rotation lives in the
    // transform.
    const QPointF turned = other.transform().map(QPointF(10, 0));
    QVERIFY(std::abs(turned.x()) < 1e-9);
    QVERIFY(std::abs(turned.y() + 10) < 1e-9);
    QCOMPARE(other.rect(), QRectF(-48, -48, 96, 96));
}

// The column "emptied" tells whether the key press clears the box. The keypad flag alone counts as
// no modifier, while Shift or Ctrl turns the key into something the box leaves alone; text and
// clipart boxes do not react either.
void TestContainer::deleteKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withWindow");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("Delete on a photo") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "photo" << true << true;
    QTest::newRow("keypad Delete") << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << "photo" << true << true;
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << "photo" << true << false;
    QTest::newRow("Ctrl+keypad Delete") << int(Qt::Key_Delete) << int(Qt::ControlModifier | Qt::KeypadModifier)
                                        << "photo" << true << false;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << "photo" << true << false;
    QTest::newRow("Delete on clipart") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "clipart" << true << false;
    QTest::newRow("Delete on text") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "text" << true << false;
    // an empty box stays empty, and the window still refreshes
    QTest::newRow("Delete on an empty box") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "empty" << true << true;
    // without the main window the box is emptied all the same
    QTest::newRow("Delete without a main window") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "photo" << false
                                                  << true;
}

void TestContainer::deleteKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, kind);
    QFETCH(bool, withWindow);
    QFETCH(bool, emptied);
    // Created in every row but registered only when asked for, so the row without a main window
    // can prove that its photo list and call list were left untouched.
    m_window = new FakeMainWindow;
    // The photo "a.jpg" is placed twice, so removing one placement can be told from removing the
    // name altogether.
    const QStringList placed = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("a.jpg")};
    m_window->photos = placed;
    if (withWindow)
        Gui::setMainWindowForTesting(m_window);

    // The cast gives both branches a common type, which two unrelated wrapper classes would not
    // have.
    std::unique_ptr<Gui::Container> box(kind == QLatin1String("text") ? static_cast<Gui::Container *>(new TestTextBox)
                                                                      : new TestBox);
    box->record()->isClipart = kind == QLatin1String("clipart");
    if (kind != QLatin1String("empty")) {
        box->setImageFile(QStringLiteral("0123.jpg"));
        box->setPhotoPath(QStringLiteral("a.jpg"));
        box->setDisplayPicture(QPixmap(20, 20));
    }

    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    if (kind == QLatin1String("text"))
        static_cast<TestTextBox *>(box.get())->keyPressEvent(&event);
    else
        static_cast<TestBox *>(box.get())->keyPressEvent(&event);

    if (emptied) {
        QCOMPARE(box->imageFile(), Gui::Container::EmptyImage);
        QVERIFY(box->photoPath().isEmpty());
        QCOMPARE(box->displayPicture().size(), QPixmap(Gui::Container::EmptyImage).size());
        if (!withWindow) {
            QCOMPARE(m_window->photos, placed);
            QVERIFY(m_window->calls.isEmpty());
            return;
        }
        // Just the first matching entry goes: a, b, a becomes b, a. An empty box has no photo
        // path, so the list stays as it was, yet the four refresh calls still follow in this fixed
        // order.
        if (kind == QLatin1String("photo"))
            QCOMPARE(m_window->photos, QStringList({QStringLiteral("b.jpg"), QStringLiteral("a.jpg")}));
        else
            QCOMPARE(m_window->photos, placed);
        QCOMPARE(m_window->calls, QStringList({QStringLiteral("rebuildAlbumPhotoGallery"),
                                               QStringLiteral("refreshUsedPhotos"), QStringLiteral("slotRefreshInfo"),
                                               QStringLiteral("slotRefreshList")}));
    } else {
        QCOMPARE(box->imageFile(), QStringLiteral("0123.jpg"));
        QCOMPARE(box->photoPath(), QStringLiteral("a.jpg"));
        QCOMPARE(m_window->photos.size(), 3);
        QVERIFY(m_window->calls.isEmpty());
    }
}

void TestContainer::mouseActsOnlyOnAPage()
{
    m_window = new FakeMainWindow;
    Gui::setMainWindowForTesting(m_window);
    // Sends a press straight to the handler, without a view. The screen position is set because a
    // right click may open a menu there. A box that is not a TestTextBox must be a TestBox, or the
    // static_cast is invalid.
    auto press = [](Gui::Container *box, Qt::MouseButton button) {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
        event.setButton(button);
        event.setButtons(button);
        event.setScreenPos(QPoint(120, 90));
        if (auto *text = dynamic_cast<TestTextBox *>(box))
            text->mousePressEvent(&event);
        else
            static_cast<TestBox *>(box)->mousePressEvent(&event);
    };
    // Valid for a TestBox only; the text box gets its double click separately at the end of the
    // test.
    auto doubleClick = [](Gui::Container *box) {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
        event.setButton(Qt::LeftButton);
        static_cast<TestBox *>(box)->mouseDoubleClickEvent(&event);
    };

    // off any page: no selection, no editor, no menu
    TestBox loose;
    press(&loose, Qt::LeftButton);
    press(&loose, Qt::RightButton);
    doubleClick(&loose);
    QVERIFY(m_window->editedBoxes.isEmpty());
    QVERIFY(!QApplication::activePopupWidget());

    Gui::Page page(0, 0, 600, 400);
    auto *photo = new TestBox;
    auto *text = new TestTextBox;
    page.addContainer(photo);
    page.addContainer(text);
    // Another box is selected first, so the press on the photo has to change the selection to
    // pass.
    page.setSelectedContainer(text);
    press(photo, Qt::LeftButton);
    QCOMPARE(page.selectedContainer(), photo);
    doubleClick(photo);
    QCOMPARE(m_window->editedBoxes.size(), 1);
    QCOMPARE(m_window->editedBoxes.first().first, photo);
    QVERIFY(m_window->editedBoxes.first().second); // position mode
    press(photo, Qt::MiddleButton);
    QCOMPARE(page.selectedContainer(), photo);

    // a right click shows a menu on a text box only
    press(photo, Qt::RightButton);
    QVERIFY(!QApplication::activePopupWidget());
    press(text, Qt::RightButton);
    // The guarded pointer is needed because the menu deletes itself after closing; it turns null
    // when that happens, where a plain pointer would dangle.
    QPointer<QWidget> menu = QApplication::activePopupWidget();
    QVERIFY(qobject_cast<QMenu *>(menu.data()));
    QCOMPARE(static_cast<QMenu *>(menu.data())->actions().first()->text(), QStringLiteral("Delete container"));
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!menu); // discarded once closed

    // a double click on a text box opens the text dialog, not the photo editor
    int dialogs = 0;
    // Rejecting at once keeps the modal dialog from blocking the test, while the count shows that
    // the right kind of dialog was opened.
    Gui::Dialogs::setExecHook([&](QDialog *dialog) {
        dialogs += qobject_cast<Gui::InsertTextDialog *>(dialog) ? 1 : 0;
        return int(QDialog::Rejected);
    });
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
    text->mouseDoubleClickEvent(&event);
    QCOMPARE(dialogs, 1);
    QCOMPARE(m_window->editedBoxes.size(), 1);
}

void TestContainer::recordPathsRelativeToAlbum()
{
    QTemporaryDir album;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(album.path()));
    // Read back instead of reusing album.path(), since the system may report the same folder under
    // another spelling, for example when the temporary folder is reached through a symbolic link.
    // Prefixes are compared as text, so they must match.
    const QString current = QDir::currentPath();
    Gui::Container box;
    box.setImageFile(current + QStringLiteral("/containers/a1b2.jpg"));
    box.setPhotoPath(current + QStringLiteral("/galleries/IMG_01.JPG"));
    // The caller owns the returned record. Making it also shortens the box's own image name when
    // the file lies below the working folder; the path of the photo it came from stays absolute.
    std::unique_ptr<ContainerData> data(box.toContainerData());
    QCOMPARE(data->image, QStringLiteral("containers/a1b2.jpg"));
    QCOMPARE(box.imageFile(), QStringLiteral("containers/a1b2.jpg"));
    QCOMPARE(data->imageOriginalName, current + QStringLiteral("/galleries/IMG_01.JPG"));

    Gui::Container outside;
    outside.setImageFile(QStringLiteral("/elsewhere/x.jpg"));
    std::unique_ptr<ContainerData> other(outside.toContainerData());
    QCOMPARE(other->image, QStringLiteral("/elsewhere/x.jpg"));
    // Restored before the temporary folder is removed, because some systems refuse to delete the
    // current folder and later tests would start in one that is gone.
    QVERIFY(QDir::setCurrent(previous));

    box.setPos(30, 40);
    box.setZValue(7);
    std::unique_ptr<ContainerData> placed(box.toContainerData());
    // Left and top hold the item's position, and the rectangle is centred on it, so they give the
    // middle of the box: its corner here is at (30 - 48, 40 - 48) = (-18, -8).
    QCOMPARE(placed->left, 30.0);
    QCOMPARE(placed->top, 40.0);
    QCOMPARE(placed->width, 96.0);
    QCOMPARE(placed->zIndex, 7.0);
    QCOMPARE(placed->cropZone, QRectF(-100, -75, 200, 150));
}

void TestContainer::recordNamesLeavingTheAlbumAreNotRead()
{
    // An album file naming pictures beside or above the album: printing and rating read none of them.
    QTemporaryDir root;
    const QString album = root.filePath(QStringLiteral("album"));
    QVERIFY(QDir().mkpath(album + QStringLiteral("/containers")));
    QVERIFY(QDir().mkpath(album + QStringLiteral("/borders")));
    // Both pictures really exist where the names lead: "../../outside.png" from containers is
    // beside the album, and "../b.png" from borders is in the album folder itself. An empty log
    // therefore means the names were refused, not that the files were absent.
    QVERIFY(writePicture(root.filePath(QStringLiteral("outside.png")), Qt::darkGreen, 400, 400));
    QVERIFY(writePicture(album + QStringLiteral("/b.png"), Qt::red, 200, 200));
    Gui::Container box;
    loadBox(box, album, QStringLiteral("../../outside.png"), QStringLiteral("../b.png"));
    QCOMPARE(box.imageFile(), QStringLiteral("../../outside.png")); // kept for the next save
    QVERIFY(draw(box, true, true, 10).pictures.isEmpty());
    box.setQuality(-1);
    box.computeQuality();
    // The same rating as for a photo whose file is missing.
    QCOMPARE(box.quality(), 0);
    std::unique_ptr<Gui::Container> copy(box.clone());
    QCOMPARE(copy->displayPicture().size(), box.displayPicture().size());
}

// Delete() can be called from a menu action or slot belonging to the box itself, so the object has
// to outlive that call. It leaves the page, the selection and the scene at once, and the object is
// destroyed when the deferred deletion is delivered.
void TestContainer::deleteFromOwnSlotIsDeferred()
{
    m_window = new FakeMainWindow;
    m_window->photos = {QStringLiteral("a.jpg"), QStringLiteral("a.jpg")};
    Gui::setMainWindowForTesting(m_window);
    QGraphicsScene scene;
    auto *page = new Gui::Page(0, 0, 600, 400);
    scene.addItem(page);
    auto *text = new Gui::TextContainer;
    auto *photo = new Gui::Container;
    page->addContainer(text);
    page->addContainer(photo);
    photo->setPhotoPath(QStringLiteral("a.jpg"));
    page->setSelectedContainer(photo);

    QPointer<Gui::Container> guardPhoto(photo);
    // Building the page may have logged calls of its own; the counts below are for the deletion
    // alone.
    m_window->calls.clear();
    photo->Delete();
    QVERIFY(guardPhoto); // not inside the call that asked for it
    QVERIFY(!page->containers().contains(photo));
    QVERIFY(!page->selectedContainer());
    QVERIFY(!photo->scene());
    QVERIFY(!photo->parentItem());
    QCOMPARE(m_window->count(QStringLiteral("updateCurrentPage")), 1);
    QCOMPARE(m_window->count(QStringLiteral("slotRefreshInfo")), 1);
    // Naming the event type delivers the pending deletion here, with no event loop running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guardPhoto);
    // One placement gone, not two.
    QCOMPARE(m_window->photos, QStringList({QStringLiteral("a.jpg")}));

    // From the text box's own menu entry.
    std::unique_ptr<QMenu> menu(text->createContextMenu());
    QPointer<Gui::Container> guardText(text);
    menu->actions().at(0)->trigger();
    QVERIFY(guardText);
    QVERIFY(page->containers().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guardText);
    delete page;
}

// Deleting a page takes each box's photo off the window's list immediately, while the costly
// gallery refresh is put in the event queue. Five boxes must share a single refresh instead of
// asking for five.
void TestContainer::massDeletionRefreshesOnce()
{
    m_window = new FakeMainWindow;
    Gui::setMainWindowForTesting(m_window);
    auto *page = new Gui::Page(0, 0, 600, 400);
    for (int i = 0; i < 5; ++i) {
        auto *box = new Gui::Container;
        page->addContainer(box);
        box->setPhotoPath(QStringLiteral("p%1.jpg").arg(i));
        m_window->photos << box->photoPath();
    }
    m_window->photos << QStringLiteral("other.jpg");
    m_window->calls.clear();
    delete page;
    QCOMPARE(m_window->photos, QStringList({QStringLiteral("other.jpg")}));
    QVERIFY(m_window->calls.isEmpty()); // nothing from inside the deletion
    QCoreApplication::sendPostedEvents(nullptr, 0);
    QCOMPARE(m_window->count(QStringLiteral("rebuildAlbumPhotoGallery")), 1);
    QCOMPARE(m_window->count(QStringLiteral("refreshUsedPhotos")), 1);
}

void TestContainer::massDeletionAfterWindowGoneRefreshesNothing()
{
    m_window = new FakeMainWindow;
    Gui::setMainWindowForTesting(m_window);
    auto *page = new Gui::Page(0, 0, 600, 400);
    for (int i = 0; i < 3; ++i)
        page->addContainer(new Gui::Container);
    m_window->calls.clear();
    delete page;
    // The window (and its galleries) goes before the loop runs again.
    Gui::setMainWindowForTesting(nullptr);
    QStringList calls = m_window->calls;
    QCoreApplication::sendPostedEvents(nullptr, 0);
    QCOMPARE(m_window->calls, calls);
    QVERIFY(calls.isEmpty());
}

void TestContainer::cloneDoesNotBorrowBorderPicture()
{
    QTemporaryDir album;
    // Only the reduced copy exists, with an unusual 190 px size, so a border picture of that size
    // must come from this file.
    QVERIFY(writePicture(album.filePath(QStringLiteral("borders/snapshoot/b.png")), Qt::red, 190, 190));
    ContainerData record;
    record.width = 100;
    record.height = 100;
    record.left = 50;
    record.top = 60;
    record.zIndex = 3;
    record.rotation = 90;
    record.border = QStringLiteral("b.png");
    record.image = QStringLiteral("missing.png");
    record.imageOriginalName = QStringLiteral("IMG.JPG");
    auto *source = new Gui::Container;
    source->setAlbumFolder(album.path());
    source->loadContainerData(&record);
    QVERIFY(!source->borderPicture().isNull());

    // clone() carries over the names, position, z value, rotation and size, but leaves the border
    // picture unloaded. The border name is set while hasBorder() is false, so a caller cannot take
    // the name as proof of a picture.
    std::unique_ptr<Gui::Container> copy(source->clone());
    QCOMPARE(copy->borderFile(), QStringLiteral("b.png"));
    QVERIFY(!copy->hasBorder());
    QVERIFY(copy->borderPicture().isNull());
    QCOMPARE(copy->imageFile(), QStringLiteral("missing.png"));
    QCOMPARE(copy->photoPath(), QStringLiteral("IMG.JPG"));
    QCOMPARE(copy->zValue(), 3.0);
    QCOMPARE(copy->record()->rotation, 90.0);
    QCOMPARE(copy->pos(), QPointF(50, 60));
    QCOMPARE(copy->rect(), QRectF(-50, -50, 100, 100));
    QVERIFY(!copy->page());
    QVERIFY(copy->isLocked());
    delete source;
    // Drawing the copy after its source is gone touches nothing of the source.
    const PaintLog engine = draw(*copy, false, false, 0);
    QVERIFY(engine.pictures.size() <= 2);

    // Page duplication copies the border picture and owns the copy.
    Gui::Container withBorder;
    withBorder.setAlbumFolder(album.path());
    withBorder.loadContainerData(&record);
    // This constructor does the reverse of clone(): the border picture comes along, but the photo
    // does not, and the crop rectangle is left at zero size.
    Gui::Container duplicate(&withBorder);
    QVERIFY(duplicate.hasBorder());
    QCOMPARE(duplicate.borderPicture().size(), QSize(190, 190));
    QVERIFY(duplicate.isEmpty());
    QCOMPARE(duplicate.cropRect(), QRectF(0, 0, 0, 0));
}

void TestContainer::plainDeleteLeavesThePage_data()
{
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("inScene");
    QTest::newRow("selected photo box") << false << true << false;
    QTest::newRow("unselected photo box") << false << false << false;
    QTest::newRow("selected text box in a scene") << true << true << true;
    QTest::newRow("unselected text box in a scene") << true << false << true;
}

// A box destroyed with plain delete, not through Delete(), has to take itself off the page's list
// and out of the selection. Otherwise the page would later follow a dangling pointer when it
// searches its boxes or frees them.
void TestContainer::plainDeleteLeavesThePage()
{
    QFETCH(bool, text);
    QFETCH(bool, selected);
    QFETCH(bool, inScene);
    QGraphicsScene scene;
    auto *page = new Gui::Page(0, 0, 600, 400);
    if (inScene)
        scene.addItem(page);
    auto *first = new Gui::Container;
    Gui::Container *doomed = text ? new Gui::TextContainer : new Gui::Container;
    auto *last = new Gui::Container;
    for (Gui::Container *box : {first, doomed, last})
        page->addContainer(box);
    // In the unselected rows the selection rests on another box, which must keep it when doomed
    // goes.
    page->setSelectedContainer(selected ? doomed : last);

    delete doomed;
    QCOMPARE(page->containers(), QList<Gui::Container *>({first, last}));
    QCOMPARE(page->selectedContainer(), selected ? nullptr : last);
    // The dead pointer is compared as an address and not followed.
    QVERIFY(!page->childItems().contains(doomed));
    // the page still walks its list (all at z 0: the last listed is found) and frees the rest once
    page->setSelectedContainer(first);
    QCOMPARE(page->containerAtZ(0), last);
    delete page;
    QVERIFY(scene.items().isEmpty());
}

void TestContainer::deletingAPageWithBoxesIsClean()
{
    m_window = new FakeMainWindow;
    Gui::setMainWindowForTesting(m_window);
    QGraphicsScene scene;
    auto *page = new Gui::Page(0, 0, 600, 400);
    auto *other = new Gui::Page(700, 0, 600, 400);
    scene.addItem(page);
    scene.addItem(other);
    page->InsertContainer();
    page->InsertContainer();
    page->addContainer(new Gui::TextContainer);
    QVERIFY(page->selectedContainer());
    // a child box linked to the page but not listed: it goes with the item base
    auto *loose = new Gui::Container;
    loose->setParentItem(page);
    // Base destructors run after derived ones, so by the time the item base deletes this child,
    // the Page part is already gone. The child's destructor must not use its page link then.
    loose->setPage(page);
    // a box moved to another page leaves this page's list and survives it
    auto *moved = new Gui::Container;
    page->addContainer(moved);
    other->addContainer(moved);
    // The two inserted boxes and the text box; the loose box was not listed and the moved one has
    // left.
    QCOMPARE(page->containers().size(), 3);
    QVERIFY(!page->containers().contains(moved));
    QCOMPARE(moved->page(), other);

    QPointer<Gui::Container> guardLoose(loose);
    delete page;
    QVERIFY(!guardLoose);
    QCOMPARE(other->containers(), QList<Gui::Container *>({moved}));
    QCOMPARE(moved->parentItem(), other);
    QVERIFY(scene.items().contains(moved));

    // emptying a page unlinks its boxes before deleting them
    other->setSelectedContainer(moved);
    other->deleteContainers();
    QVERIFY(other->containers().isEmpty());
    QVERIFY(!other->selectedContainer());
    delete other;
    QVERIFY(scene.items().isEmpty());
}

void TestContainer::sizeDialogValuesAndMinimum()
{
    Gui::Page page(0, 0, 1800, 1200);
    auto *box = new Gui::Container;
    page.addContainer(box);
    // At 3 units per mm, 600 x 450 units show as 200 x 150 mm. Position refers to the top left
    // corner: (400 - 300) / 3 = 33.3 shows as 33 and (300 - 225) / 3 = 25. The angle 12.7 is cut
    // to 12, not rounded to 13.
    box->setRect(-300, -225, 600, 450);
    box->setPos(400, 300);
    box->record()->rotation = 12.7;
    bool checked = false;
    Gui::Dialogs::setExecHook([&](QDialog *dialog) {
        auto *size = qobject_cast<Gui::SetSize *>(dialog);
        if (!size)
            return int(QDialog::Rejected);
        checked = true;
        // QCOMPARE leaves the enclosing function with a bare return on failure, which does not
        // compile in a lambda that returns int. The inner lambda returns nothing and so can hold
        // the checks.
        [&] {
            QCOMPARE(size->heightBox()->value(), 150);
            QCOMPARE(size->widthBox()->value(), 200);
            QCOMPARE(size->xBox()->value(), 33);
            QCOMPARE(size->yBox()->value(), 25);
            QVERIFY(size->lockBox()->isChecked());
            QCOMPARE(size->rotationBox()->value(), 12);
            QCOMPARE(size->widthBox()->minimum(), 1);
        }();
        // The spin box raises 0 to its minimum of 1, so the width becomes 3 units and not zero,
        // which could upset later divisions by it. Height 10 becomes 30 units.
        size->widthBox()->setValue(0); // refused below a millimetre
        size->heightBox()->setValue(10);
        size->lockBox()->setChecked(false);
        size->rotationBox()->setValue(0);
        dialog->accept();
        return int(QDialog::Accepted);
    });
    box->OpenSetSize();
    // Without this flag the test could pass its dialog checks simply because the hook was not
    // called.
    QVERIFY(checked);
    QCOMPARE(box->rect().width(), 3.0);
    QCOMPARE(box->rect().height(), 30.0);
    QVERIFY(std::isfinite(box->pos().x()));
    QVERIFY(!box->isLocked());
    QVERIFY(box->flags() & QGraphicsItem::ItemIsMovable);
}

void TestContainer::sizeDialogUnchangedKeepsGeometry()
{
    Gui::Page page(0, 0, 1800, 1200);
    auto *box = new Gui::Container;
    page.addContainer(box);
    box->setRect(-300, -225, 600, 450);
    // The corner lies at (402 - 300, 303 - 225) = (102, 78), exactly 34 and 26 mm, so accepting
    // the whole numbers shown must lead back to the same position without rounding.
    box->setPos(402, 303);
    Gui::Dialogs::setExecHook([](QDialog *dialog) {
        dialog->accept();
        return int(QDialog::Accepted);
    });
    box->OpenSetSize();
    QCOMPARE(box->rect(), QRectF(-300, -225, 600, 450));
    QCOMPARE(box->pos(), QPointF(402, 303));
    QVERIFY(box->isLocked());

    // Cancel changes nothing.
    Gui::Dialogs::setExecHook([](QDialog *) { return int(QDialog::Rejected); });
    box->OpenSetSize();
    QCOMPARE(box->pos(), QPointF(402, 303));
}

// Creates the QApplication that the pixmaps, menus and dialogs need. The moc include below it is
// required because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestContainer)
#include "tst_container.moc"
