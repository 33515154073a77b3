/*
 * Lets the user resize a box by dragging one of its handles. A press lays a RubberBand over the
 * box, moves give the band a new size and position worked out from the pointer, and the release
 * copies the band's size into the box, shifts the box to match and deletes the band. The band is
 * held by the owner, and dragTo and endResize do nothing without it.
 */
#include "resizer.h"

#include "container.h"
#include "rubberband.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

#include <cmath>
#include <cstdio>

namespace Gui {

Resizer::Resizer(Container *owner)
    : QGraphicsRectItem(0, 0, 10, 10, owner)
    , m_owner(owner)
{
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsFocusable);
    setAcceptHoverEvents(true);
}

Resizer::~Resizer() = default;

// Only the cursor changes here; the handle moves to its new place when updatePosition runs.
void Resizer::setIndex(int index)
{
    m_index = index;
    setCursor(cursorShape());
}

// With a 10 x 10 handle the label area runs from (5, -5) to (265, 35), around the baseline at (10,
// 20) where paint puts the text.
QRectF Resizer::boundingRect() const
{
    const QRectF own = QGraphicsRectItem::boundingRect();
    if (m_index != 7)
        return own;
    // "(X 500,Y 500)" in a 15-point pen below and right of the handle.
    return own.united(QRectF(rect().width() - 5, rect().height() - 15, 260, 40));
}

void Resizer::updatePosition()
{
    const QRectF r = m_owner->rect();
    const double w = r.width() / 2.0;
    const double h = r.height() / 2.0;
    QPointF point;
    switch (m_index) {
    case 0: point = QPointF(-w, -h); break;
    case 1: point = QPointF(0, -h); break;
    case 2: point = QPointF(w, -h); break;
    case 3: point = QPointF(w, 0); break;
    case 4: point = QPointF(-w, 0); break;
    case 5: point = QPointF(-w, h); break;
    case 6: point = QPointF(0, h); break;
    default: point = QPointF(w, h); break;
    }
    // The handle's own origin is its top-left corner, so half its size is taken off to centre it
    // on the point: on a 200 x 100 box, index 7 gives (100, 50) and the position (95, 45).
    const double half = rect().width() * 0.5;
    setPos(point - QPointF(half, half));
}

Qt::CursorShape Resizer::cursorShape() const
{
    switch (m_index) {
    case 0: case 7: return Qt::SizeFDiagCursor;
    case 1: case 6: return Qt::SizeVerCursor;
    case 2: case 5: return Qt::SizeBDiagCursor;
    default: return Qt::SizeHorCursor;
    }
}

void Resizer::beginResize(QGraphicsSceneMouseEvent *event, bool forced)
{
    if (!forced && (event->button() != Qt::LeftButton || m_owner->isLocked()))
        return;
    m_resizing = true;
    // A band left from an earlier press goes first; the owner's pointer to it is stale until
    // setResizeBand below replaces it.
    if (RubberBand *old = m_owner->resizeBand())
        delete old;
    auto *band = new RubberBand(m_owner->rect(), m_owner, QRectF(0, 0, 0, 0));
    m_owner->setResizeBand(band);
    const QPointF origin = scenePos();
    m_pressOffsetX = event->scenePos().x() - origin.x();
    m_pressOffsetY = event->scenePos().y() - origin.y();
}

void Resizer::dragTo(const QPointF &boxPosition)
{
    RubberBand *band = m_owner->resizeBand();
    if (m_owner->isLocked() || !band)
        return;
    const double mx = boxPosition.x();
    const double my = boxPosition.y();
    const double W = m_owner->rect().width();
    const double H = m_owner->rect().height();
    double r = m_owner->aspectRatio();
    // A zero or broken ratio would make the corner handles divide by zero.
    if (!(r > 0.0) || !std::isfinite(r))
        r = H > 0.0 ? W / H : 1.0;
    const double ox = m_pressOffsetX;
    const double oy = m_pressOffsetY;
    double w = W;
    double h = H;
    // Corner handles take the width from the pointer and derive the height from the ratio; edge
    // handles change one side and the ratio. Handles on the left or top also move the band so that
    // the opposite edge stays put: a 200 wide box with w = 220 puts the band at x = -20, and its
    // right edge remains at -100 - 20 + 220 = 100.
    switch (m_index) {
    case 7:
        w = mx - ox + W / 2; h = w / r;
        break;
    case 6:
        h = my - oy + H / 2; m_owner->setAspectRatio(W / h);
        break;
    case 5:
        w = W / 2 - mx - ox; h = w / r; band->setPos(W - w, 0);
        break;
    case 4:
        w = W / 2 - mx - ox; band->setPos(W - w, 0); m_owner->setAspectRatio(w / H);
        break;
    case 0:
        w = W / 2 - mx - ox; h = w / r; band->setPos(W - w, H - h);
        break;
    case 1:
        h = H / 2 - my - oy; band->setPos(0, H - h); m_owner->setAspectRatio(W / h);
        break;
    case 2:
        w = mx - ox + W / 2; h = w / r; band->setPos(0, H - h);
        break;
    default:
        w = mx + W / 2; m_owner->setAspectRatio(w / H);
        break;
    }
    if (m_index != 0)
        setCursor(cursorShape());
    // A side under 3, even a negative one from a pointer beyond the opposite edge, becomes 6, so
    // the ratio below never divides by zero.
    if (w < 3)
        w = 6;
    if (h < 3)
        h = 6;
    m_owner->setAspectRatio(w / h);
    band->setRect(QRectF(band->rect().topLeft(), QSizeF(w, h)));
    // The size label of the bottom-right handle shows the band's new size.
    if (Resizer *labelled = m_owner->resizer(7))
        labelled->update();
}

void Resizer::endResize(QGraphicsSceneMouseEvent *event, bool forced)
{
    if (!forced && (event->button() != Qt::LeftButton || m_owner->isLocked()))
        return;
    RubberBand *band = m_owner->resizeBand();
    if (!band)
        return;
    if (!m_owner->page()) {
        // Without a page there is no frame to place the box in: drop the preview, keep the box.
        m_owner->setResizeBand(nullptr);
        delete band;
        m_resizing = false;
        return;
    }
    // Taken before the box changes, because the mapping depends on the box's current position and
    // transform.
    const QPointF P = m_owner->mapToParent(band->pos());
    const double w = band->rect().width();
    const double h = band->rect().height();
    const double W = m_owner->rect().width();
    const double H = m_owner->rect().height();
    const int tw = int(std::trunc(w));
    const int th = int(std::trunc(h));
    const QRectF newRect(int(std::trunc(-w / 2)), int(std::trunc(-h / 2)), tw, th);
    // Half the new size less half the old is how far the centre lies from where the band's
    // position alone would put it. From 200 to 220 wide dx is 10: with the band at 0 the left edge
    // stays at 10 - 110 = -100, and with the band at -20 the centre moves by -10 and the right
    // edge stays at 100.
    const double dx = (tw / 2) - W / 2;
    const double dy = (th / 2) - H / 2;

    m_owner->setRect(newRect);
    m_owner->applyRotation();
    m_owner->setPos(P);
    // The shift goes through the box's transform, read after applyRotation, so that on a turned
    // box it follows the box's own axes.
    m_owner->setPos(P + m_owner->transform().map(QPointF(dx, dy)));
    m_owner->updateHandles();

    // The owner lets go of the band before it is deleted, so its pointer does not dangle. An item
    // removed from a scene belongs to the caller, hence the delete.
    m_owner->setResizeBand(nullptr);
    if (band->scene())
        band->scene()->removeItem(band);
    delete band;
    m_resizing = false;
    m_owner->update();

    const QPointF here = scenePos();
    std::printf("%f, %f \n", here.x(), here.y());
}

// With no dragTo in between, the band still has the box's own size, and endResize merely truncates
// it: 200.6 wide becomes 200. The blank event has no button, so both calls must be forced. Without
// a page the box stays as it was.
void Resizer::simulateResize()
{
    QGraphicsSceneMouseEvent blank(QEvent::GraphicsSceneMouseMove);
    blank.setScenePos(QPointF(0, 0));
    blank.setButton(Qt::NoButton);
    beginResize(&blank, true);
    endResize(&blank, true);
}

void Resizer::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsRectItem::mousePressEvent(event);
    beginResize(event, false);
}

void Resizer::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_owner->isLocked())
        return;
    // The base class moves the handle itself, which is movable; dragTo then sizes the band from
    // the pointer in box coordinates.
    QGraphicsRectItem::mouseMoveEvent(event);
    dragTo(m_owner->mapFromScene(event->scenePos()));
}

void Resizer::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsRectItem::mouseReleaseEvent(event);
    endResize(event, false);
}

QString Resizer::sizeLabel(const QSizeF &bandSize)
{
    const int widthMm = int(std::trunc(bandSize.width())) / 3;
    const int heightMm = int(std::trunc(bandSize.height())) / 3;
    return QStringLiteral("(X %1,Y %2)").arg(widthMm).arg(heightMm);
}

void Resizer::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_owner->isLocked())
        return;
    if (!m_owner->isBoxSelected())
        return;
    QPen pen(QColor(QStringLiteral("#2B88FF")));
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect());
    if (m_index == 7 && m_owner->resizeBand()) {
        const QRectF band = m_owner->resizeBand()->rect();
        QPen label(Qt::black, 15, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setPen(label);
        painter->drawText(QPointF(int(rect().width()), int(rect().height() + 10)), sizeLabel(band.size()));
    }
}

} // namespace Gui
