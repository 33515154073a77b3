#pragma once

#include "container.h"

class QMenu;

namespace Gui {

// A box that shows a text from its record (font, size, colours, style flags) instead of a picture.
class TextContainer : public Container
{
    Q_OBJECT

public:
    TextContainer();
    ~TextContainer() override;

    void updateHandles() override;
    Container *clone() override;
    void drawContents(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget,
                      bool forOutput, bool drawAny, bool fullResolution, int pixelsPerMm,
                      QColor emptyFill) override;
    void showContextMenu(const QPoint &screenPosition) override;

    // The box's menu, its entries connected to the box's slots. The caller owns it.
    QMenu *createContextMenu();
    // The font a record's text is drawn with; for output (n > 0) 12 points become 14.
    static QFont drawingFont(const ContainerData *data, int pixelsPerMm);

public slots:
    void ModifyText();

protected:
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
};

} // namespace Gui
