#pragma once

#include <QGraphicsRectItem>

namespace Gui {

class Container;

// The handle 100 units right of a box's centre; dragging it turns the box towards the pointer.
class Rotator : public QGraphicsRectItem
{
public:
    explicit Rotator(Container *owner);
    ~Rotator() override;

    void updatePosition();
    bool isRotating() const { return m_rotating; }
    Container *owner() const { return m_owner; }

    // The direction of (dx, dy) in degrees, -180..180, clockwise on screen; 0 for the centre itself.
    static double angleTowards(double dx, double dy);
    // Turns the box so that its x axis points at scenePosition.
    void rotateTowards(const QPointF &scenePosition);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    Container *m_owner;
    bool m_rotating = false;
};

} // namespace Gui
