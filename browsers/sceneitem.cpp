/*
 * Draws a gallery thumbnail in layers and starts the drag that carries its reference. The small
 * geometry and colour methods work out what paint then draws: frame, picture, used mark and
 * caption, in that order. Selection lives either in the item's own flag or in Qt's, and
 * isItemSelected and setItemSelected hide which. A drag asks the gallery for its selection, so one
 * item can carry the URLs of several.
 */
#include "sceneitem.h"

#include "scene.h"
#include "scenetextitem.h"
#include "thumbermodel.h"

#include <mainwindowinterface.h>

#include <QDrag>
#include <QFont>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QWidget>

namespace Gui {

// Both pixmaps start as the same picture; setPixmap later changes only the shown one. The caption
// child is created with empty text, because paint draws the caption itself. The item joins no
// scene here.
SceneItem::SceneItem(const QPixmap &picture, const QString &caption, const QString &reference,
                     int captionMode, int captionOffset, int selectionMode, Scene *,
                     bool leftAligned)
    : QGraphicsRectItem(nullptr)
    , m_reference(reference)
    , m_pixmap(picture)
    , m_originalPixmap(picture)
    , m_captionMode(captionMode)
    , m_captionOffset(captionOffset)
    , m_selectionMode(selectionMode)
    , m_leftAligned(leftAligned)
{
    setCaption(caption);
    m_captionItem = new SceneTextItem(QString(), this);
    setFlags(ItemIsSelectable | ItemIsFocusable | ItemIsMovable);
    setAcceptDrops(true);
}

SceneItem::~SceneItem()
{
    // Deleting the child takes it out of the item's children, so the base class does not delete it
    // again.
    delete m_captionItem;
}

QString SceneItem::reference() const { return m_reference; }
QPixmap SceneItem::pixmap() const { return m_pixmap; }
QPixmap SceneItem::originalPixmap() const { return m_originalPixmap; }
QString SceneItem::caption() const { return m_caption; }
void SceneItem::setCaption(const QString &caption) { m_caption = caption; }
void SceneItem::setPixmap(const QPixmap &pixmap) { m_pixmap = pixmap; update(); }
void SceneItem::setOriginalPixmap(const QPixmap &pixmap) { m_originalPixmap = pixmap; }
void SceneItem::setCellWidth(int width) { m_cellWidth = width; }
void SceneItem::setDraggable(bool draggable) { m_draggable = draggable; }
bool SceneItem::isDraggable() const { return m_draggable; }
void SceneItem::setUsed(bool used) { m_used = used; }
bool SceneItem::isUsed() const { return m_used; }
int SceneItem::selectionMode() const { return m_selectionMode; }
int SceneItem::captionMode() const { return m_captionMode; }
int SceneItem::captionOffset() const { return m_captionOffset; }
SceneTextItem *SceneItem::captionItem() const { return m_captionItem; }

void SceneItem::setFrameStyle(int width, const QColor &colour, int radius, int inset, int extra)
{
    m_frameWidth = width;
    m_frameColour = colour;
    m_frameRadius = radius;
    m_frameInset = inset;
    m_frameExtra = extra;
}

bool SceneItem::isItemSelected() const
{
    // Mode 1 ignores Qt's selection: a click that selects the item there does not change this
    // answer.
    return m_selectionMode == 1 ? m_ownSelected : isSelected();
}

void SceneItem::setItemSelected(bool selected)
{
    // The own flag needs a repaint request; setSelected makes its own and lets the scene raise
    // selectionChanged, which mode 1 does not.
    if (m_selectionMode == 1) {
        m_ownSelected = selected;
        update();
    } else {
        setSelected(selected);
    }
}

// Centres the picture in the cell, taken as 100 wide while no width is set: an 80 wide picture in
// a 120 cell starts at 20. A picture wider than the cell gives a negative x.
int SceneItem::pictureX() const
{
    if (m_leftAligned)
        return 0;
    const int cell = m_cellWidth == 0 ? 100 : m_cellWidth;
    return (cell - m_pixmap.width()) / 2;
}

QString SceneItem::shortenedCaption(const QString &caption)
{
    // The result has at most 22 characters: 22 stay whole, while 23 become the first 19 and three
    // dots.
    if (caption.size() > 22)
        return caption.left(19) + QStringLiteral("...");
    return caption;
}

QString SceneItem::shownCaption() const
{
    return m_captionMode == 1 ? shortenedCaption(m_caption) : QString();
}

QColor SceneItem::captionPenColor() const
{
    if (isItemSelected() && m_frameWidth != 0 && blackCaptionWhenSelected)
        return QColor(QStringLiteral("#000000"));
    return captionColor;
}

bool SceneItem::drawsFrame() const
{
    return isItemSelected() && m_frameWidth != 0;
}

// Grows the cell on every side by inset plus pen width: inset 2 and width 3 turn 100 x 80 into -5,
// -5, 110 x 90.
QRectF SceneItem::frameRect() const
{
    const qreal out = m_frameInset + m_frameWidth;
    return QRectF(-out, -out, rect().width() + 2 * out, rect().height() + 2 * out);
}

QRectF SceneItem::captionRect() const
{
    const qreal top = rect().height() + m_captionOffset;
    return QRectF(0, top, rect().width(), top + 5);
}

void SceneItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(QPen(QBrush(QColor(QStringLiteral("#4D4D4F"))), 1, Qt::SolidLine));
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);

    // Drawn before the picture, which therefore covers the middle of a filled frame. Inset 0 fills
    // the frame; any other inset draws only its outline.
    if (drawsFrame()) {
        const QPen previous = painter->pen();
        QPen pen = previous;
        pen.setWidth(m_frameWidth);
        pen.setBrush(QBrush(m_frameColour, Qt::SolidPattern));
        painter->setPen(pen);
        painter->setBrush(m_frameInset == 0 ? QBrush(m_frameColour) : QBrush(Qt::NoBrush));
        // With RelativeSize the radius is a percentage, not pixels.
        if (m_frameRadius != 0)
            painter->drawRoundedRect(frameRect(), m_frameRadius, m_frameRadius, Qt::RelativeSize);
        else
            painter->drawRect(frameRect());
        painter->setBrush(Qt::NoBrush);
        painter->setPen(previous);
    }

    const int x = pictureX();
    painter->drawPixmap(x, 0, m_pixmap);

    if (m_used) {
        const QPixmap band(QStringLiteral(":images/visto.png"));
        if (!band.isNull()) {
            const QRect target(x, m_pixmap.height() - band.height(), m_pixmap.width(), band.height());
            // Takes the right end of the band: for a band 100 wide and a picture 80 wide, the
            // source starts at 20.
            const QRect source(band.width() - m_pixmap.width(), 0, m_pixmap.width(), band.height());
            painter->drawPixmap(target, band, source);
        }
    }

    if (m_captionMode == 1) {
        painter->setPen(captionPenColor());
        QFont font(QStringLiteral("Verdana"), 8, QFont::Normal, false);
        painter->setFont(font);
        painter->drawText(captionRect(), Qt::AlignHCenter | Qt::AlignTop, shownCaption());
    }
}

// Only an explorer gallery with two or more selected items gives several URLs, in the order the
// items were added. In other cases, or outside a Scene, the item's own reference goes alone.
QList<QUrl> SceneItem::dragUrls() const
{
    auto *gallery = qobject_cast<Scene *>(scene());
    if (gallery && gallery->model() && gallery->model()->Kind == ThumberModel::Explorer) {
        const QList<SceneItem *> selected = gallery->selectedSceneItems();
        if (selected.size() >= 2) {
            QList<QUrl> urls;
            for (const SceneItem *item : selected)
                urls.append(QUrl(item->reference()));
            return urls;
        }
    }
    return {QUrl(m_reference)};
}

// The base handler is not called, so the item stays in its cell although it is movable.
void SceneItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_draggable || !event->widget())
        return;
    auto *drag = new QDrag(event->widget());
    auto *data = new QMimeData;
    data->setUrls(dragUrls());
    drag->setMimeData(data);
    drag->setPixmap(m_pixmap);
    drag->setHotSpot(QPoint(15, 30));
    // Must stay the last step: exec returns after the drop, and a drop on a gallery can rebuild it
    // and delete this item. Only copying is offered, the one action importUrls takes.
    drag->exec(Qt::CopyAction);
}

void SceneItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *)
{
    if (MainWindowInterface *window = mainWindow())
        window->slotEditImage(false);
}

} // namespace Gui
