/*
 * Draws the overlay of a page in its own coordinates, from 0,0 to the width and height of its
 * rectangle. The constructor fixes its z at 2000, so siblings with a lower z lie beneath it. Each
 * paint checks three independent flags for fold, grid and bleed; with the values they start with,
 * only the fold picture is drawn.
 */
#include "pagemask.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QPixmap>

namespace Gui {

PageMask::PageMask(QGraphicsItem *parent, const QPointF &position, const QRectF &rect, bool cover)
    : QGraphicsRectItem(rect, parent)
    , m_cover(cover)
{
    setPos(position);
    setZValue(MaskZ);
}

PageMask::~PageMask() = default;

void PageMask::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    const qreal w = rect().width();
    const qreal h = rect().height();

    if (m_fold) {
        const QPixmap fold(m_cover ? QStringLiteral(":/images/portadaCenter.png")
                                   : QStringLiteral(":/images/pageBorderCenter.png"));
        const int pw = fold.width();
        // The picture keeps its own width, is stretched to the full height and sits centred: one
        // 40 wide on a width of 1000 starts at 480.
        painter->drawPixmap(QRectF(w * 0.5 - pw / 2, 0, pw, h), fold, QRectF(fold.rect()));
    }
    if (m_grid) {
        painter->setBrush(QBrush(QPixmap(QStringLiteral(":/images/point.png"))));
        painter->drawRect(QRect(0, 0, int(w), int(h)));
    }
    if (m_bleed) {
        painter->fillRect(QRectF(0, 0, w, 30), QBrush(QPixmap(QStringLiteral(":/images/sangradoT.png"))));
        painter->fillRect(QRectF(0, h - 30, w, 30), QBrush(QPixmap(QStringLiteral(":/images/sangradoD.png"))));
        painter->fillRect(QRectF(0, 0, 30, h), QBrush(QPixmap(QStringLiteral(":/images/sangradoL.png"))));
        painter->fillRect(QRectF(w - 30, 0, 30, h), QBrush(QPixmap(QStringLiteral(":/images/sangradoR.png"))));
        painter->fillRect(QRectF(w * 0.5 - 1, 0, 2, h), QBrush(QPixmap(QStringLiteral(":/images/sangradoC.png"))));
    }
}

} // namespace Gui
