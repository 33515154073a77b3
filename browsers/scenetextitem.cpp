/*
 * Passes a press on the caption to its parent item: the scene's selection is cleared first, so the
 * parent ends up as the only selected item.
 */
#include "scenetextitem.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

namespace Gui {

SceneTextItem::SceneTextItem(const QString &text, QGraphicsItem *parent)
    : QGraphicsTextItem(text, parent)
    , m_item(parent)
{
}

SceneTextItem::~SceneTextItem() = default;

void SceneTextItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (scene())
        scene()->clearSelection();
    if (m_item)
        m_item->setSelected(true);
    event->accept();
}

} // namespace Gui
