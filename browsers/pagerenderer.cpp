/*
 * Paints a page in layers onto a white pixmap: the background first, then the boxes from lowest to
 * highest z, and in the output look, when empty boxes are hidden, the page mask on top. The
 * painter's first transform is saved and put back after the background and after each box, so no
 * box inherits the placement of the one before.
 */
#include "pagerenderer.h"

#include <container.h>
#include <containerdata.h>
#include <page.h>
#include <pagemask.h>

#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace Gui {

// Only red is read, as the colour is a grey. Values step by 25, drop by 180 once above 180, and
// jump over 71 to 79: starting from 1 they run 26, 51, 101, 126, 151, 176, 201, 21.
QColor PageRenderer::nextEmptyFill(const QColor &fill)
{
    int value = fill.red();
    if (value > 180) {
        value -= 180;
    } else {
        value += 25;
        if (value > 70 && value < 80)
            value += 25;
    }
    return QColor(value, value, value, 255);
}

QList<Container *> PageRenderer::drawingOrder(const QList<Container *> &boxes)
{
    QList<Container *> order = boxes;
    const int n = int(order.size());
    for (int pass = 0; pass < n - 1; ++pass) {
        for (int j = 0; j < n - 1 - pass; ++j) {
            // Strictly less, so equal boxes are not swapped: z values 2, 1, 1 become 1, 1, 2 with
            // the two ones in their old order. The sort works on a copy of the page's list.
            if (order.at(j + 1)->zValue() < order.at(j)->zValue())
                order.swapItemsAt(j, j + 1);
        }
    }
    return order;
}

QPixmap PageRenderer::render(Page *page, double sx, double sy, bool preview, bool, bool hideEmpty,
                             bool fullResolution)
{
    if (!page)
        return QPixmap();
    const qreal w = page->rect().width();
    const qreal h = page->rect().height();
    // Truncated: a page 805 wide at 0.1 gives 80 pixels. A side under one pixel yields a null
    // pixmap.
    const int pw = int(w * sx);
    const int ph = int(h * sy);
    if (pw < 1 || ph < 1)
        return QPixmap();

    // Drawing reads a page's released pictures again; a page that is not shown lets them go after.
    const bool released = page->picturesReleased();
    QPixmap picture(pw, ph);
    // Whatever neither the background nor a box covers stays plain white, not stale memory.
    picture.fill(Qt::white);

    QPainter painter(&picture);
    const QTransform saved = painter.transform();
    QStyleOptionGraphicsItem option;
    painter.scale(sx, sy);
    if (preview) {
        page->paintPage(&painter, &option, nullptr, true, true, 0, nullptr);
    } else {
        painter.fillRect(QRectF(0, 0, w, h), QBrush(Qt::black, Qt::SolidPattern));
        page->paintPage(&painter, &option, nullptr, false, true, 0, nullptr);
    }
    painter.setTransform(saved, false);

    QColor fill(1, 1, 1, 255);
    const QList<Container *> order = drawingOrder(page->containers());
    for (Container *box : order) {
        const bool text = box->isText();
        if (hideEmpty) {
            if (!text && box->imageFile() == Container::EmptyImage)
                continue;
            if (!preview && text && box->record() && !box->record()->used)
                continue;
        }
        if (preview) {
            // Advances for each box drawn, also one with a photo or text, so an empty box's grey
            // depends on its place in the z order.
            fill = nextEmptyFill(fill);
            // The painter is back in pixels here, so the position is scaled by hand: x 300 at 0.1
            // lands on pixel 30. The scale itself comes last and so applies to the box's own
            // coordinates before its transform.
            painter.translate(box->pos().x() * sx, box->pos().y() * sy);
            painter.setTransform(box->transform(), true);
            painter.scale(sx, sy);
        } else {
            painter.translate(box->pos().x(), box->pos().y());
            painter.setTransform(box->transform(), true);
        }
        box->drawContents(&painter, &option, nullptr, true, true, fullResolution, 0,
                          preview ? fill : QColor());
        painter.setTransform(saved, false);
    }

    if (!preview && hideEmpty && page->pageMask())
        page->pageMask()->paint(&painter, &option, nullptr);
    painter.end();
    if (released)
        page->releasePictures();
    return picture;
}

} // namespace Gui
