#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>

namespace Gui {

class Container;
class Page;

// Draws a page with its boxes into a picture, outside the page canvas: thumbnails, layout
// previews (preview look) and the slide show and exports (output look).
class PageRenderer
{
public:
    static QPixmap render(Page *page, double sx, double sy, bool preview, bool reserved,
                          bool hideEmpty, bool fullResolution);

    // The grey that the next drawn box of the preview look fills an empty picture box with.
    static QColor nextEmptyFill(const QColor &fill);
    // The boxes by ascending z; boxes of equal z keep the page's order.
    static QList<Container *> drawingOrder(const QList<Container *> &boxes);
};

} // namespace Gui
