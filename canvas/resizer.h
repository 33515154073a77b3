#pragma once

#include <QGraphicsRectItem>

class QGraphicsSceneMouseEvent;

namespace Gui {

class Container;

// A 10 x 10 handle on one corner or edge of a box; dragging it previews the new size in a rubber band.
class Resizer : public QGraphicsRectItem
{
public:
    explicit Resizer(Container *owner);
    ~Resizer() override;

    // The handle's place and cursor follow its index.
    void setIndex(int index);
    int index() const { return m_index; }
    Container *owner() const { return m_owner; }
    bool isResizing() const { return m_resizing; }

    void updatePosition();
    // forced false: only a left-button event on an unlocked box starts or ends a resize.
    void beginResize(QGraphicsSceneMouseEvent *event, bool forced);
    void endResize(QGraphicsSceneMouseEvent *event, bool forced);
    // Truncates the box's size to whole units and centres its rectangle on its origin.
    void simulateResize();

    // Applies a drag to the pointer at pos (box coordinates); the movement part of mouseMoveEvent.
    void dragTo(const QPointF &boxPosition);

    // The size label of a band: its size in whole millimetres, "(X 66,Y 50)" for 200 x 150.
    static QString sizeLabel(const QSizeF &bandSize);

    // The bottom-right handle also covers the size label it draws beside itself during a resize.
    QRectF boundingRect() const override;
    // Draws only: the cursor is set once with the index, the label is refreshed by the drag.
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    Qt::CursorShape cursorShape() const;

    double m_pressOffsetX = 0.0;
    double m_pressOffsetY = 0.0;
    bool m_resizing = false;
    int m_index = 0;
    Container *m_owner;
};

} // namespace Gui
