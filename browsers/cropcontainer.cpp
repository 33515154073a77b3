/*
 * Draws the edited picture under a dark film and turns mouse drags into a selection band. A left
 * press outside the current band starts a new one, moves stretch it within the picture's
 * rectangle, and the release normalizes it and makes it movable. While a band is being stretched
 * its rectangle is copied to the source box's crop rectangle, if there is a source box. In
 * straighten mode painting also needs the view size and the record's angle, which the dialog sets
 * beforehand.
 */
#include "cropcontainer.h"

#include "picturefilters.h"

#include <containerdata.h>
#include <resizer.h>
#include <rotator.h>
#include <rubberband.h>
#include <straightening.h>

#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>

namespace Gui {

CropContainer::CropContainer()
{
    setBlocked(false);
    // Never moved, never selected and deaf to keys: its own mouse handlers replace the box's.
    setFlag(QGraphicsItem::ItemIsMovable, false);
    setFlag(QGraphicsItem::ItemIsSelectable, false);
    setFlag(QGraphicsItem::ItemIsFocusable, false);
    setAcceptDrops(false);
    updateHandles();
    for (int i = 0; i < ResizerCount; ++i) {
        if (Resizer *handle = resizer(i))
            handle->hide();
    }
    if (rotator())
        rotator()->hide();
}

void CropContainer::setBand(RubberBand *band)
{
    RubberBand *old = resizeBand();
    // Passing the band already held must end here, or the code below would delete the object just
    // stored.
    if (old == band)
        return;
    setResizeBand(band);
    if (old) {
        // A band made without a parent item may be in no scene, so the scene is checked before the
        // band is taken out of it.
        if (old->scene())
            old->scene()->removeItem(old);
        delete old;
    }
}

QRectF CropContainer::bandInScene() const
{
    const RubberBand *b = band();
    if (!b)
        return QRectF();
    // Dragging changes pos() and leaves rect() alone: a band of (10, 20, 100, 50) dragged by (5,
    // -5) gives (15, 15, 100, 50).
    return b->rect().translated(b->pos());
}

void CropContainer::setPicture(const QPixmap &picture)
{
    // setDisplayPicture replaces the source picture as well, so the undo copy is taken first and
    // put back afterwards.
    const QPixmap undo = sourcePicture();
    setDisplayPicture(picture);
    setSourcePicture(undo);
    update();
}

void CropContainer::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QTransform kept = painter->transform();

    const QPixmap shown = displayPicture();
    QRect source = shown.rect();
    if (m_straightenMode)
        source = Straightening::keptRect(shown.width(), shown.height(), m_record->internalRotation);
    painter->drawPixmap(rect(), shown, QRectF(source));
    painter->setTransform(kept);

    // Alpha 50 of 255 darkens by about a fifth. It is painted over the picture, so the pixmap
    // itself keeps its colours.
    painter->fillRect(rect(), QBrush(QColor(0, 0, 0, 50), Qt::SolidPattern));

    if (m_straightenMode) {
        painter->save();
        QPen pen(QColor(160, 204, 58, 100));
        pen.setStyle(Qt::DashLine);
        pen.setWidth(1);
        painter->setPen(pen);
        // The grid covers the view, so it is drawn in the view's device pixels.
        painter->resetTransform();
        for (int y = 0; y <= m_viewHeight; y += 50)
            painter->drawLine(0, y, m_viewWidth, y);
        for (int x = 0; x <= m_viewWidth; x += 50)
            painter->drawLine(x, 0, x, m_viewHeight);
        painter->restore();
    }
}

void CropContainer::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (!drawsBands())
        return;
    const QPointF p = event->pos();
    // m_drawing stays false here, which lets the following moves be forwarded to the band.
    if (band() && bandInScene().contains(p))
        return;
    m_drawing = true;
    if (event->button() != Qt::LeftButton)
        return;
    auto *fresh = new RubberBand(QRectF(p.x(), p.y(), 0, 0), this, rect());
    fresh->setFillColor(QColor(255, 255, 255, 30));
    fresh->setZValue(5);
    setBand(fresh);
}

void CropContainer::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    QPointF e = event->pos();
    RubberBand *b = band();
    if (!m_drawing && b) {
        const QRectF r = b->rect();
        if (r.x() < e.x() && e.x() < r.x() + r.width() && r.y() < e.y() && e.y() < r.y() + r.height()) {
            if (scene() && b->scene() == scene())
                scene()->sendEvent(b, event);
            return;
        }
    }
    if (!drawsBands() || !b)
        return;

    // Pulls the moving corner back into the picture: with a right edge at 400, a pointer at 450
    // counts as 400.
    const QRectF C = rect();
    if (C.x() > e.x())
        e.setX(C.x());
    if (C.x() + C.width() < e.x())
        e.setX(C.x() + C.width());
    if (C.y() > e.y())
        e.setY(C.y());
    if (C.y() + C.height() < e.y())
        e.setY(C.y() + C.height());

    const double bx = b->rect().x();
    const double by = b->rect().y();
    double w = e.x() - bx;
    double h = e.y() - by;
    // Shrinks the longer side to the wanted ratio. With R = 1.5, a drag of 300 x 100 becomes 150 x
    // 100 and one of 120 x 100 becomes 120 x 80. Before the first movement both sides are 0, q is
    // not a number and neither branch runs.
    if (m_cutMode) {
        const double R = aspectRatio();
        const double q = w / h;
        if (q > R)
            w = R * h;
        else if (q < R)
            h = w / R;
    }
    b->setRect(QRectF(bx, by, w, h));
    if (m_sourceBox)
        m_sourceBox->setCropRect(b->rect());
    if (scene())
        scene()->update();
}

void CropContainer::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_drawing = false;
    if (RubberBand *b = band()) {
        // A drag up or to the left leaves negative sizes: (100, 100, -30, -20) becomes (70, 80,
        // 30, 20).
        b->setRect(b->rect().normalized());
        b->setFlag(QGraphicsItem::ItemIsMovable, true);
    }
    // A band moved through this box keeps its start in the scene until a release ends the move;
    // without that, the band's next own drag would start from where the earlier one began.
    QGraphicsItem::mouseReleaseEvent(event);
}

void CropContainer::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
}

void CropContainer::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

void CropContainer::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    event->ignore();
}

void CropContainer::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    event->ignore();
}

} // namespace Gui
