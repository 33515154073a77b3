#pragma once

#include <QColor>
#include <QGraphicsRectItem>
#include <QRectF>

namespace Gui {

// A translucent rectangle with a green frame: the resize preview and the photo editor's selection.
class RubberBand : public QGraphicsRectItem
{
public:
    RubberBand(const QRectF &rect, QGraphicsItem *parent, QRectF limit);
    ~RubberBand() override;

    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &colour) { m_fillColor = colour; }
    QRectF limit() const { return m_limit; }
    void setLimit(const QRectF &limit) { m_limit = limit; }

    // Moves the band back inside its limit, edge by edge (left, top, right, bottom).
    void keepInsideLimit();

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QColor m_fillColor = QColor(130, 130, 130, 60);
    QRectF m_limit;
};

} // namespace Gui
