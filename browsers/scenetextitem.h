#pragma once

#include <QGraphicsTextItem>

namespace Gui {

// The caption child of a gallery item: a click on it selects its item.
class SceneTextItem : public QGraphicsTextItem
{
public:
    SceneTextItem(const QString &text, QGraphicsItem *parent);
    ~SceneTextItem() override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QGraphicsItem *m_item;
};

} // namespace Gui
