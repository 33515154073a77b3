/*
 * Places gallery items in a grid, keeps its own list of them and turns mouse, drop and selection
 * events into signals or calls on the main window. rebuildFromModel makes an item for each
 * complete model row; addItem puts it at the cursor and moves the cursor on. The model shown is
 * the gallery's own or one handed in, and only the own one is deleted here. A rebuild deletes the
 * old items, so item pointers must not be kept across it.
 */
#include "scene.h"

#include "sceneitem.h"
#include "thumbermodel.h"

#include <albumdata.h>
#include <mainwindowinterface.h>
#include <menu.h>
#include <page.h>
#include <pagesequence.h>
#include <platform.h>

#include <QCursor>
#include <QFile>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <cmath>

namespace Gui {

// count is stored less one, as the index of the last cell in a line: 4 becomes 3, and 0 becomes
// -1, which makes advanceCursor work out the line's end from the scene's size.
Scene::Scene(qreal x, qreal y, qreal width, qreal height, int itemWidth, int itemHeight, int margin,
             int orientation, int count, bool)
    : QGraphicsScene(x, y, width, height, nullptr)
    , m_ownModel(new ThumberModel(nullptr))
    , m_model(m_ownModel)
    , m_handedKind(m_ownModel->Kind)
    , m_ownMenu(new Menu())
    , m_menu(m_ownMenu)
    , m_itemWidth(itemWidth)
    , m_itemHeight(itemHeight)
    , m_margin(margin)
    , m_orientation(orientation)
    , m_count(count - 1)
    , m_cursorX(margin)
    , m_cursorY(margin)
{
    connect(this, &QGraphicsScene::selectionChanged, this, &Scene::slotChangedSelected);
}

Scene::~Scene()
{
    // The items go before the model they show.
    const QList<SceneItem *> items = m_items;
    // Emptied first: deleting a selected item raises selectionChanged, and slotChangedSelected
    // then walks m_items, which must not hold deleted items.
    m_items.clear();
    qDeleteAll(items);
    delete m_ownModel;
    delete m_ownMenu;
}

// Like setSelectionStyle, this reaches only items added later, since addItem copies the setting
// into the item.
void Scene::setItemsDraggable(bool draggable) { m_draggable = draggable; }

void Scene::setSelectionStyle(int width, const QColor &colour, int radius, int inset, int extra)
{
    m_frameWidth = width;
    m_frameColour = colour;
    m_frameRadius = radius;
    m_frameInset = inset;
    m_frameExtra = extra;
}

void Scene::setMenu(Menu *menu) { m_menu = menu; }
Menu *Scene::menu() const { return m_menu; }
ThumberModel *Scene::model() const { return m_model ? m_model.data() : m_ownModel; }
QList<SceneItem *> Scene::sceneItems() const { return m_items; }
QPointF Scene::contextPosition() const { return m_contextPosition; }
QPoint Scene::cursor() const { return QPoint(m_cursorX, m_cursorY); }

// Whole rows only: height 600, margin 10 and item height 100 give 590 / 120 = 4.
int Scene::visibleRows() const
{
    return int((sceneRect().height() - m_margin) / (m_itemHeight + 2 * m_margin));
}

// Orientation 0 fills a row and then goes down, orientation 1 fills a column and then goes right.
// When the new line would reach the scene's edge, the scene grows to hold it, with its origin set
// to 0, 0.
void Scene::advanceCursor()
{
    const QRectF r = sceneRect();
    const int W = m_itemWidth, H = m_itemHeight, M = m_margin, K = m_count;
    if (m_orientation == 0) {
        const int column = H + M != 0 ? m_cursorX / (H + M) : 0;
        bool newRow;
        // With 100 x 100 cells, margin 10 and count 3, x goes 10, 120, 230; there the column is
        // 230 / 110 = 2 = K, so the next cell is at x 10, y 120.
        if (K >= 0) {
            newRow = column == K;
        } else {
            const int fit = W + M != 0 ? int((r.width() - M) / (W + M)) : 0;
            newRow = !(column < fit);
        }
        if (!newRow) {
            m_cursorX += W + M;
            return;
        }
        m_cursorY += H + M;
        m_cursorX = M;
        if (m_cursorY + H + M >= r.height())
            setSceneRect(0, 0, r.width(), m_cursorY + H + M);
    } else if (m_orientation == 1) {
        const int row = W + 2 * M != 0 ? m_cursorY / (W + 2 * M) : 0;
        bool newColumn;
        if (K >= 0)
            newColumn = row == K;
        else
            newColumn = !(row < visibleRows());
        if (!newColumn) {
            m_cursorY += H + M;
            return;
        }
        m_cursorX += W + M;
        m_cursorY = M;
        if (m_cursorX + W + M >= r.width())
            setSceneRect(0, 0, m_cursorX + W + M, r.height());
    }
}

void Scene::addItem(SceneItem *item)
{
    if (!item)
        return;
    item->setRect(0, 0, m_itemWidth, m_itemHeight);
    item->setCellWidth(m_itemWidth);
    const QPixmap picture = item->pixmap();
    // A 400 x 300 picture in a 100 x 100 cell is shown at 100 x 75; smaller ones are not enlarged.
    // The item's original pixmap is left alone.
    if (picture.width() > m_itemWidth || picture.height() > m_itemHeight) {
        // The explorer gets one placeholder per file: it is fitted once and shared by the items.
        if (m_lastFittedKey != picture.cacheKey()) {
            m_lastFitted = picture.scaled(m_itemWidth, m_itemHeight, Qt::KeepAspectRatio,
                                          Qt::FastTransformation);
            m_lastFittedKey = picture.cacheKey();
        }
        item->setPixmap(m_lastFitted);
    }
    item->setDraggable(m_draggable);
    item->setFrameStyle(m_frameWidth, m_frameColour, m_frameRadius, m_frameInset, m_frameExtra);
    QGraphicsScene::addItem(item);
    item->setPos(m_cursorX, m_cursorY);
    advanceCursor();
    m_items.append(item);
    update();
}

// The list is emptied first for the same reason as in the destructor; clear() then removes
// whatever else was put in the scene. The cursor returns to the first cell, but a scene that has
// grown keeps its size.
void Scene::clearAll()
{
    const QList<SceneItem *> items = m_items;
    m_items.clear();
    qDeleteAll(items);
    clear();
    m_cursorX = m_margin;
    m_cursorY = m_margin;
}

// If another live model is in use, the one that died is an older one and nothing changes.
// Otherwise the own model steps in with the kind remembered by rebuildFromModel, since the dying
// object's members can no longer be read. The items stay until the next rebuild.
void Scene::handedModelDestroyed()
{
    if (m_model && m_model.data() != sender())
        return;
    m_ownModel->Kind = m_handedKind;
    m_model = m_ownModel;
}

// A null model means the one already in use, or the own model if that is gone.
void Scene::rebuildFromModel(ThumberModel *model, int)
{
    clearAll();
    if (model && model != m_model) {
        // The model left behind must no longer report its end here. The own model is not watched,
        // as the destructor deletes it.
        if (m_model && m_model != m_ownModel)
            disconnect(m_model, &QObject::destroyed, this, nullptr);
        m_model = model;
        if (model != m_ownModel)
            connect(model, &QObject::destroyed, this, &Scene::handedModelDestroyed);
    }
    if (!m_model)
        m_model = m_ownModel;
    const int kind = m_model->Kind;
    m_handedKind = kind;
    // The three lists can differ in length; the shortest decides, so at(i) stays in range in each.
    const int rows = std::min({m_model->urls().size(), m_model->names().size(), m_model->pixmaps().size()});
    for (int i = 0; i < rows; ++i) {
        // The defaults are no caption and selection by the item's own flag (mode 1); mode 0 uses
        // Qt's selection. A negative offset lifts the caption into the cell: -10 in a cell 100
        // high starts it at 90.
        int captionMode = 0, offset = 0, selectionMode = 1;
        QColor colour(QStringLiteral("#CCCCCC"));
        bool blackWhenSelected = true;
        switch (kind) {
        case ThumberModel::PageStrip:
            captionMode = 1, offset = -10;
            break;
        case ThumberModel::CoverStrip:
            captionMode = 1, offset = -5;
            break;
        case ThumberModel::Explorer:
            captionMode = 1, offset = -2, selectionMode = 0;
            colour = QColor(QStringLiteral("#A0CC3A"));
            blackWhenSelected = false;
            break;
        case ThumberModel::Borders:
            captionMode = 1, offset = -2;
            colour = QColor(QStringLiteral("#A0CC3A"));
            break;
        case ThumberModel::LayoutReferences:
            captionMode = 1, offset = -10, selectionMode = 0;
            break;
        default:
            break;
        }
        auto *item = new SceneItem(m_model->pixmaps().at(i), m_model->names().at(i),
                                   m_model->urls().at(i).toString(), captionMode, offset,
                                   selectionMode, this, false);
        item->captionColor = colour;
        item->blackCaptionWhenSelected = blackWhenSelected;
        addItem(item);
    }
}

SceneItem *Scene::firstSelectedItem() const
{
    for (SceneItem *item : m_items) {
        if (item->isItemSelected())
            return item;
    }
    return nullptr;
}

QList<SceneItem *> Scene::selectedSceneItems() const
{
    QList<SceneItem *> selected;
    for (SceneItem *item : m_items) {
        if (item->isItemSelected())
            selected.append(item);
    }
    return selected;
}

// The tolerance is relative to the smaller value, so 0 matches only 0.
static bool nearlyEqual(qreal a, qreal b)
{
    return std::abs(a - b) <= 1e-12 * std::min(std::abs(a), std::abs(b));
}

// The base scene finds the topmost item; the result is the first item in m_items at the same
// pos(), which is compared instead of the pointer. Empty space gives null.
SceneItem *Scene::sceneItemAt(const QPointF &position) const
{
    QGraphicsItem *top = itemAt(position, QTransform());
    if (!top)
        return nullptr;
    const QPointF at = top->pos();
    for (SceneItem *item : m_items) {
        if (nearlyEqual(item->pos().x(), at.x()) && nearlyEqual(item->pos().y(), at.y()))
            return item;
    }
    return nullptr;
}

SceneItem *Scene::itemAtContextPos() const
{
    return sceneItemAt(m_contextPosition);
}

// Number 3 matches the whole of "albumPage:3" or "specialReference:3", so 30 is not caught. Items
// selected before stay selected.
void Scene::selectByReference(int number)
{
    const QString page = QStringLiteral("albumPage:") + QString::number(number);
    const QString special = QStringLiteral("specialReference:") + QString::number(number);
    for (SceneItem *item : m_items) {
        const QString reference = item->reference();
        if (reference.compare(page, Qt::CaseInsensitive) == 0
            || reference.compare(special, Qt::CaseInsensitive) == 0)
            item->setItemSelected(true);
    }
    update();
}

void Scene::selectAllItems()
{
    for (SceneItem *item : m_items)
        item->setItemSelected(true);
    update();
}

// Gives the item itself, or null. Only the part after the last "/" is compared, with case, so of
// two equal names from different folders the first added wins.
SceneItem *Scene::indexOfFile(const QString &fileName) const
{
    for (SceneItem *item : m_items) {
        if (item->reference().section(QLatin1Char('/'), -1) == fileName)
            return item;
    }
    return nullptr;
}

// Listeners hear only of a selection of exactly one item; none or several cause just the repaint.
void Scene::slotChangedSelected()
{
    update();
    const QList<SceneItem *> selected = selectedSceneItems();
    if (selected.size() == 1)
        emit signalChangedSelected(selected.first());
}

// The position is stored before the menu opens, so that itemAtContextPos answers for this click.
void Scene::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    m_contextPosition = event->scenePos();
    event->accept();
    if (m_model->Kind == ThumberModel::Explorer && sceneItemAt(m_contextPosition) && m_menu)
        m_menu->slotSetupContextMenuExplorador(QCursor::pos());
}

// The base handler is not called, so the move is not offered to the items under the cursor.
void Scene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls() && m_model->Kind != ThumberModel::Layouts) {
        // The scene event's acceptProposedAction() only sets the action; the view reads the flag.
        event->acceptProposedAction();
        event->accept();
    } else
        event->ignore();
}

void Scene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    handleDrop(event->mimeData(), event->dropAction(), event->scenePos());
    event->accept();
}

// Tries three cases in order: a layout dropped on a page item is loaded into that page and ends
// the call; a drop on the trash gallery removes one photo row; anything else is imported into this
// gallery's model. The last two go on to refresh the window. The first two look only at the first
// URL.
void Scene::handleDrop(const QMimeData *data, Qt::DropAction action, const QPointF &position)
{
    MainWindowInterface *window = mainWindow();
    const QList<QUrl> urls = data && data->hasUrls() ? data->urls() : QList<QUrl>();
    const QString first = urls.isEmpty() ? QString() : urls.first().toString();

    if (!urls.isEmpty()) {
        SceneItem *target = sceneItemAt(position);
        static const QString pagePrefix = QStringLiteral("albumPage:");
        static const QString layoutPrefix = QStringLiteral("layout:");
        if (target && target->reference().startsWith(pagePrefix, Qt::CaseInsensitive)
            && first.startsWith(layoutPrefix, Qt::CaseInsensitive)) {
            // Page-strip references count the pages shown from 1; the window is handed the index
            // field of that page, as a drop on the page itself hands it.
            const int position = target->reference().mid(pagePrefix.size()).toInt() - 1;
            // "albumPage:3" gives position 2. Text that is no number gives -1, for which value()
            // returns null as it does past the last page, so nothing is loaded.
            const PageSequence *sequence = window ? window->pageSequence() : nullptr;
            const Page *page = sequence ? sequence->pages().value(position) : nullptr;
            if (page)
                window->slotLoadPageFromDisk(ThumberModel::localPathFromText(first), page->index());
            return;
        }
    }

    if (window && window->trashGallery() == this) {
        ThumberModel *photos = window->albumPhotoModel();
        const int row = photos && !urls.isEmpty() ? photos->urls().indexOf(urls.first()) : -1;
        if (row >= 0) {
            // Only the album's own copies are removed from disk; the row goes in every case.
            const QString path = ThumberModel::localPathFromText(photos->urls().at(row).toString());
            const PageSequence *sequence = window->pageSequence();
            if (sequence && sequence->album() && !sequence->album()->albumFolder.isEmpty()
                && Platform::isInsideFolder(sequence->album()->albumFolder + QStringLiteral("/galleries"),
                                            path))
                QFile::remove(path);
            // Comes after the path was read, since the row's URL is gone from here on.
            photos->removeRows(row, 1);
        }
    } else {
        // Sorting by name suits the photo galleries; the page strip keeps its page order.
        if (m_model->importUrls(data, action) > 0)
            m_model->sortByName();
        rebuildFromModel(m_model, 0);
    }

    if (!window)
        return;
    window->clearPhotoViewHint();
    if (Scene *photoGallery = window->albumPhotoGallery()) {
        photoGallery->rebuildFromModel(window->albumPhotoModel(), 0);
        photoGallery->clearSelection();
    }
    window->refreshUsedPhotos();
    window->slotRefreshInfo();
    window->showTip(2);
}

// Left unaccepted so that the view handles the key; the base handler would offer it to the focus
// item.
void Scene::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

// The base handler is not called, so the item's own double-click handler does not run from here;
// the signal takes its place.
void Scene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (SceneItem *item = sceneItemAt(event->scenePos()))
        emit signalItemDoubleClicked(item);
    event->accept();
}

} // namespace Gui
