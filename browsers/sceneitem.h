/*
 * Joins what a thumbnail shows with what it stands for. The gallery sets cell width, frame style
 * and drag setting when it adds the item, and paint reads them later, so they must be set before
 * the item is first shown. The public drawing queries give the same values that paint uses.
 */
#pragma once

#include <QColor>
#include <QGraphicsRectItem>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QUrl>

namespace Gui {

class Scene;
class SceneTextItem;

// One thumbnail of a gallery: its picture, caption and reference (what a drag carries).
class SceneItem : public QGraphicsRectItem
{
public:
    // gallery is not stored; the item finds its gallery through scene().
    SceneItem(const QPixmap &picture, const QString &caption, const QString &reference,
              int captionMode, int captionOffset, int selectionMode, Scene *gallery, bool leftAligned);
    ~SceneItem() override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    QString reference() const;
    QPixmap pixmap() const;
    QPixmap originalPixmap() const;
    QString caption() const;
    void setCaption(const QString &caption);
    // Changes the shown picture only; originalPixmap keeps its own.
    void setPixmap(const QPixmap &pixmap);
    void setOriginalPixmap(const QPixmap &pixmap);
    void setCellWidth(int width);
    void setFrameStyle(int width, const QColor &colour, int radius, int inset, int extra);
    void setDraggable(bool draggable);
    bool isDraggable() const;
    bool isItemSelected() const;
    void setItemSelected(bool selected);
    void setUsed(bool used);
    bool isUsed() const;
    int selectionMode() const;
    int captionMode() const;
    int captionOffset() const;
    SceneTextItem *captionItem() const;

    // What paint draws, for the gallery and its tests.
    int pictureX() const;
    QString shownCaption() const;
    static QString shortenedCaption(const QString &caption);
    QColor captionPenColor() const;
    bool drawsFrame() const;
    QRectF frameRect() const;
    QRectF captionRect() const;
    // The URLs a drag of this item carries.
    QList<QUrl> dragUrls() const;

    QColor captionColor = QColor(QStringLiteral("#CCCCCC"));
    // Takes effect only while a frame is drawn, that is, when selected with a frame width other
    // than 0.
    bool blackCaptionWhenSelected = true;

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QString m_reference;
    QString m_caption;
    bool m_used = false;
    QPixmap m_pixmap;
    QPixmap m_originalPixmap;
    SceneTextItem *m_captionItem = nullptr;
    // 1 shows the caption; other values hide it.
    int m_captionMode;
    // Added to the cell height to get the caption's top; negative values move it up into the cell.
    int m_captionOffset;
    // 0 means not set, and pictureX then reckons with 100.
    int m_cellWidth = 0;
    // Used only in selection mode 1.
    bool m_ownSelected = false;
    bool m_draggable = false;
    int m_selectionMode;
    bool m_leftAligned;
    // 0 means no frame, even when selected.
    int m_frameWidth = 0;
    int m_frameInset = 0;
    int m_frameRadius = 0;
    int m_frameExtra = 0;
    QColor m_frameColour = Qt::black;
};

} // namespace Gui
