/*
 * Draws a translucent framed rectangle and pulls it back inside a limit after each mouse move it
 * receives. Its place is the sum of rect() and pos(), and corrections change only pos(). Code that
 * calls setPos itself, as Resizer does, is not held to the limit.
 */
#include "rubberband.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

namespace Gui {

RubberBand::RubberBand(const QRectF &rect, QGraphicsItem *parent, QRectF limit)
    : QGraphicsRectItem(rect, parent)
    , m_limit(limit)
{
    setPos(0, 0);
}

RubberBand::~RubberBand() = default;

void RubberBand::keepInsideLimit()
{
    const QRectF r = rect();
    // Evaluated afresh at each test, so later edges see earlier corrections. For a band larger
    // than the limit the right and bottom edges win: 0..120 in a limit of 0..100 ends at x = -20.
    auto edges = [&]() { return r.translated(pos()); };
    if (edges().left() < m_limit.left())
        setPos(m_limit.left() - r.left(), pos().y());
    if (edges().top() < m_limit.top())
        setPos(pos().x(), m_limit.top() - r.top());
    if (edges().right() > m_limit.right())
        setPos(m_limit.right() - r.right(), pos().y());
    if (edges().bottom() > m_limit.bottom())
        setPos(pos().x(), m_limit.bottom() - r.bottom());
}

void RubberBand::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // The base class moves the band only if its creator made it movable; no flag is set here.
    QGraphicsRectItem::mouseMoveEvent(event);
    keepInsideLimit();
}

void RubberBand::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The frame is drawn with the brush still set, so the interior gets the fill twice.
    painter->setBrush(QBrush(m_fillColor, Qt::SolidPattern));
    painter->fillRect(rect(), painter->brush());
    QPen pen(QColor(QStringLiteral("#a0cd32")));
    pen.setWidth(0);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawRect(rect());
}

} // namespace Gui
