/*
 * Drives the box handles by calling them directly or through a bare scene, with no view or real
 * mouse. A resize goes through begin(), which plays the press, then dragTo() with a scene point;
 * the outcome is read from the box's band, which exists only once a resize has started.
 * simulateResize() runs a whole resize in one call, so its results are read from the box itself.
 * Rotation is checked through the angle stored in the record.
 */
#include "container.h"
#include "page.h"
#include "resizer.h"
#include "rotator.h"
#include "rubberband.h"

#include <containerdata.h>
#include <pelmoraresources.h>

#include <QGraphicsScene>
#include <QPainter>
#include <QGraphicsSceneMouseEvent>
#include <QApplication>
#include <QtTest>

#include <cmath>

namespace {

// The press sits at the handle's own scene position. The event is a local that dies on return, so
// a handle must take what it needs from it during beginResize.
void begin(Gui::Resizer *handle)
{
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(handle->scenePos());
    press.setButton(Qt::LeftButton);
    handle->beginResize(&press, false);
}

} // namespace

// The resize and rotate handles and the rubber band.
class TestResizer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPelmoraResources(); }
    void cornerKeepsRatioEdgeChangesIt();
    void minimumBandSize();
    void lockedBoxStartsNoResize();
    void simulatedResizeTruncates();
    void endWithoutPageDoesNothing();
    void rotationAngles_data();
    void rotationAngles();
    void rotationOnCentreIsFinite();
    void pressOnLockedRotatorStopsThere();
    void bandStaysInsideLimit();
    void sizeLabel();
    void cursorsAreSetOnceAndPaintingChangesNothing();
};

// The box stays at scene position (0, 0), so drag points and the band's rect can be read in the
// same coordinates. Handle 7 is the bottom right corner, 6 the bottom edge.
void TestResizer::cornerKeepsRatioEdgeChangesIt()
{
    Gui::Container box;
    box.setBlocked(false);
    box.setRect(-100, -75, 200, 150);
    box.setAspectRatio(4.0 / 3.0);
    box.updateHandles();
    Gui::Resizer *corner = box.resizer(7);
    begin(corner);
    QVERIFY(box.resizeBand());
    // The point is off the 4:3 diagonal on purpose. A band that simply followed it would be 260 by
    // 75 and fail the ratio check.
    corner->dragTo(QPointF(160, 0));
    const QRectF band = box.resizeBand()->rect();
    QVERIFY(qFuzzyCompare(band.width() / band.height(), 4.0 / 3.0));
    QCOMPARE(band.topLeft(), QPointF(-100, -75));

    Gui::Resizer *bottom = box.resizer(6);
    begin(bottom);
    bottom->dragTo(QPointF(0, 120));
    const QRectF edge = box.resizeBand()->rect();
    // The edge drag changes only the height; the width is the box's own 200, whatever the corner
    // drag did before.
    QCOMPARE(edge.width(), 200.0);
    QVERIFY(edge.height() != 150.0);
    // The box's ratio already follows the band while the drag is still open; no release has been
    // sent.
    QVERIFY(qFuzzyCompare(box.aspectRatio(), 200.0 / edge.height()));
}

// A band never gets narrower or lower than 6 in these drags, however far the pointer goes past the
// opposite side.
void TestResizer::minimumBandSize()
{
    Gui::Container box;
    box.setBlocked(false);
    box.setRect(-100, -75, 200, 150);
    box.updateHandles();
    Gui::Resizer *right = box.resizer(3);
    begin(right);
    right->dragTo(QPointF(-99, 0)); // width 1
    QCOMPARE(box.resizeBand()->rect().width(), 6.0);
    Gui::Resizer *bottom = box.resizer(6);
    begin(bottom);
    // The top edge is at -75, so this point would give a height of -125. The band must stop at 6
    // and not turn over.
    bottom->dragTo(QPointF(0, -200));
    QCOMPARE(box.resizeBand()->rect().height(), 6.0);

    // A zero ratio does not make a corner divide by zero.
    box.setAspectRatio(0);
    Gui::Resizer *corner = box.resizer(7);
    begin(corner);
    corner->dragTo(QPointF(100, 0));
    // isfinite rejects both infinity and NaN, the two results a division by the zero ratio could
    // leave.
    QVERIFY(std::isfinite(box.resizeBand()->rect().height()));
}

// A new box is locked, which is why other tests call setBlocked(false) first. The press must then
// leave neither a band nor the resizing flag behind.
void TestResizer::lockedBoxStartsNoResize()
{
    Gui::Container box;
    begin(box.resizer(7));
    QVERIFY(!box.resizeBand());
    QVERIFY(!box.resizer(7)->isResizing());
}

// Ending a resize cuts the size to whole units and keeps the left edge where it was in the page:
// 100 - 50.35 = 49.65 before, 99.65 - 50 = 49.65 after.
void TestResizer::simulatedResizeTruncates()
{
    Gui::Page page(0, 0, 600, 400);
    auto *box = new Gui::Container;
    page.addContainer(box);
    box->setRect(-50.35, -40, 100.7, 80);
    box->setPos(100, 100);
    box->resizer(0)->simulateResize();
    QCOMPARE(box->rect().left(), -50.0);
    QCOMPARE(box->rect().width(), 100.0);
    // 99.65 has no exact binary form, so a small tolerance is used.
    QVERIFY(std::abs(box->pos().x() - 99.65) < 1e-9);
    QVERIFY(!box->resizeBand());
    // The new corner is (50, 40) and the handle sits 5 in from it both ways. With the old width it
    // would be at 45.35, so this shows the handles were laid out again.
    QCOMPARE(box->resizer(7)->pos(), QPointF(45, 35));
}

// Same numbers as the truncating test, but without a page the rect keeps its fractions and the
// position stays. The band and the flag must still be cleared.
void TestResizer::endWithoutPageDoesNothing()
{
    Gui::Container box;
    box.setBlocked(false);
    box.setRect(-50.35, -40, 100.7, 80);
    box.setPos(100, 100);
    box.resizer(0)->simulateResize();
    QCOMPARE(box.rect(), QRectF(-50.35, -40, 100.7, 80));
    QCOMPARE(box.pos(), QPointF(100, 100));
    QVERIFY(!box.resizeBand());
    QVERIFY(!box.resizer(0)->isResizing());
}

// Scene y grows downwards, so a point below the centre is at +90. Straight left must be +180, not
// -180, and the centre, which has no direction, counts as 0.
void TestResizer::rotationAngles_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("angle");
    QTest::newRow("below") << 0.0 << 50.0 << 90.0;
    QTest::newRow("above") << 0.0 << -50.0 << -90.0;
    QTest::newRow("left") << -50.0 << 0.0 << 180.0;
    QTest::newRow("right") << 50.0 << 0.0 << 0.0;
    QTest::newRow("centre") << 0.0 << 0.0 << 0.0;
}

void TestResizer::rotationAngles()
{
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(double, angle);
    QCOMPARE(Gui::Rotator::angleTowards(dx, dy), angle);
}

// The page's offset puts the box centre at scene (110, 120), so the first call has distance zero
// both ways. The second point is 50 straight below it; measured without the page offset it would
// be (10, 70) away and not give 90.
void TestResizer::rotationOnCentreIsFinite()
{
    Gui::Page page(0, 0, 600, 400);
    page.setPos(10, 20);
    auto *box = new Gui::Container;
    page.addContainer(box);
    box->setPos(100, 100);
    box->record()->rotation = 30;
    box->rotator()->rotateTowards(QPointF(110, 120));
    QVERIFY(std::isfinite(box->record()->rotation));
    box->rotator()->rotateTowards(QPointF(110, 170));
    QCOMPARE(box->record()->rotation, 90.0);
}

// The press goes through the scene so that delivery is tested too. A locked rotator must accept it
// without turning, or the scene would offer it to the items underneath.
void TestResizer::pressOnLockedRotatorStopsThere()
{
    QGraphicsScene scene(0, 0, 600, 400);
    auto *page = new Gui::Page(0, 0, 600, 400);
    scene.addItem(page);
    auto *box = new Gui::Container;
    page->addContainer(box);
    box->setPos(200, 200);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(QPointF(305, -1 + 200));
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    QApplication::sendEvent(&scene, &press);
    // The scene makes the item that accepts a press its mouse grabber.
    QCOMPARE(scene.mouseGrabberItem(), box->rotator());
    QVERIFY(!box->rotator()->isRotating());
    QVERIFY(!page->selectedContainer());
    QCOMPARE(box->record()->rotation, 0.0);
}

// The band is moved, axis by axis, only as far as needed. With a limit of 100 and a size of 20 the
// largest position is 80.
void TestResizer::bandStaysInsideLimit()
{
    Gui::RubberBand band(QRectF(0, 0, 20, 20), nullptr, QRectF(0, 0, 100, 100));
    QCOMPARE(band.fillColor(), QColor(130, 130, 130, 60));
    band.setPos(-10, 5);
    band.keepInsideLimit();
    QCOMPARE(band.pos(), QPointF(0, 5));
    band.setPos(90, 95);
    band.keepInsideLimit();
    QCOMPARE(band.pos(), QPointF(80, 80));
}

void TestResizer::sizeLabel()
{
    // Three scene units make one unit in the label, and fractions are cut: 200 / 3 = 66.67 shows
    // as 66.
    QCOMPARE(Gui::Resizer::sizeLabel(QSizeF(200, 150)), QStringLiteral("(X 66,Y 50)"));
}

// Fault: the box's open hand never showed (boxes get no hover events and the cursor was set while
// painting), and the resize handle repainted the whole scene from its own painting while a band
// existed, so the scene never stopped repainting.
void TestResizer::cursorsAreSetOnceAndPaintingChangesNothing()
{
    QGraphicsScene scene(-500, -500, 1000, 1000);
    auto *box = new Gui::Container;
    scene.addItem(box);
    // Checked before anything is painted, so the cursors must come from construction.
    QVERIFY(box->hasCursor());
    QCOMPARE(box->cursor().shape(), Qt::OpenHandCursor);
    QCOMPARE(box->resizer(7)->cursor().shape(), Qt::SizeFDiagCursor);
    QCOMPARE(box->resizer(1)->cursor().shape(), Qt::SizeVerCursor);
    QCOMPARE(box->resizer(3)->cursor().shape(), Qt::SizeHorCursor);

    box->setBlocked(false);
    box->setBoxSelected(true);
    for (int i = 0; i < Gui::Container::ResizerCount; ++i)
        box->resizer(i)->setVisible(true);
    begin(box->resizer(7));
    QVERIFY(box->resizeBand());
    box->resizer(7)->dragTo(QPointF(80, 60));
    // The scene reports changes later, from the event loop. Those caused by the setup must be
    // delivered before the counter is connected, or they would be counted as well.
    QCoreApplication::processEvents();

    int changes = 0;
    connect(&scene, &QGraphicsScene::changed, this, [&changes] { ++changes; });
    QImage target(200, 200, QImage::Format_ARGB32);
    for (int round = 0; round < 3; ++round) {
        QPainter painter(&target);
        scene.render(&painter);
        painter.end();
        // Without this a change caused by the painting would stay queued and the count would be 0
        // for the wrong reason.
        QCoreApplication::processEvents();
    }
    QCOMPARE(changes, 0);
    // The size label lies inside what the handle says it covers, so it is repainted with it.
    const QRectF handle = box->resizer(7)->boundingRect();
    QVERIFY(handle.contains(QPointF(box->resizer(7)->rect().width() + 100, box->resizer(7)->rect().height() + 10)));
}

QTEST_MAIN(TestResizer)
#include "tst_resizer.moc"
