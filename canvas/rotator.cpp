/*
 * Turns a box by dragging a handle attached to it. A left press on an unlocked box starts the
 * turn, moves convert the pointer's direction from the box's centre into an angle, and the release
 * ends it. The angle goes into the box's record and is absolute, so no error builds up over many
 * moves.
 */
#include "rotator.h"

#include "container.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include <containerdata.h>

namespace Gui {

Rotator::Rotator(Container *owner)
    : QGraphicsRectItem(0, 0, 10, 10, owner)
    , m_owner(owner)
{
}

Rotator::~Rotator() = default;

void Rotator::updatePosition()
{
    // The place is fixed in box coordinates, whatever the box's size, and as a child item the
    // handle turns along with the box.
    setPos(100, -6);
}

double Rotator::angleTowards(double dx, double dy)
{
    const double length = std::sqrt(dx * dx + dy * dy);
    // The pointer on the centre has no direction; keep the angle finite.
    if (!(length > 0.0) || !std::isfinite(length))
        return 0.0;
    double ratio = dx / length;
    // Rounding can push the quotient just past 1, where acos would give NaN.
    ratio = std::clamp(ratio, -1.0, 1.0);
    // acos covers only 0 to 180, so the sign of dy picks the half: (0, 10) gives 90 and (0, -10)
    // gives -90.
    double angle = std::acos(ratio) * 180.0 / 3.141592653589793;
    if (dy < 0)
        angle = -angle;
    return angle;
}

void Rotator::rotateTowards(const QPointF &scenePosition)
{
    // Adding the parent's position gives scene coordinates only while the parent lies directly in
    // the scene with no transform of its own.
    QPointF centre = m_owner->pos();
    if (QGraphicsItem *parent = m_owner->parentItem())
        centre += parent->pos();
    const double angle = angleTowards(scenePosition.x() - centre.x(), scenePosition.y() - centre.y());
    m_owner->record()->rotation = angle;
    m_owner->applyRotation();
}

void Rotator::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_owner->isLocked())
        m_rotating = true;
    // Taken in every case: a press on the handle never reaches the box or the page below.
    event->accept();
}

void Rotator::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_rotating)
        return;
    setCursor(Qt::ClosedHandCursor);
    rotateTowards(event->scenePos());
}

void Rotator::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // No lock test here, unlike in the press: a turn begun before the box was locked must still
    // end.
    if (event->button() == Qt::LeftButton)
        m_rotating = false;
}

void Rotator::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_owner->isBoxSelected() || m_owner->isLocked())
        return;
    const QColor blue(QStringLiteral("#2B88FF"));
    painter->fillRect(rect(), blue);
    QPen pen(blue);
    pen.setWidth(1);
    painter->setPen(pen);
    painter->drawRect(rect());
}

} // namespace Gui
