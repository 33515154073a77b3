#pragma once

#include <QGraphicsRectItem>

namespace Gui {

// The overlay above a page's boxes: the fold line down the middle, and the dot grid and bleed
// strips, which stay switched off.
class PageMask : public QGraphicsRectItem
{
public:
    static constexpr qreal MaskZ = 2000;

    PageMask(QGraphicsItem *parent, const QPointF &position, const QRectF &rect, bool cover);
    ~PageMask() override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    bool bleed() const { return m_bleed; }
    bool fold() const { return m_fold; }
    bool grid() const { return m_grid; }
    bool cover() const { return m_cover; }

private:
    bool m_bleed = false;
    bool m_fold = true;
    bool m_grid = false;
    bool m_cover = false;
};

} // namespace Gui
