#include "container.h"

#include "boxdragdata.h"
#include "container_p.h"
#include "dragtext.h"
#include "mainwindowinterface.h"
#include "page.h"

#include <containerdata.h>

#include <QDrag>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

// Drag and drop on boxes: what a drop on a box means, and dragging a placed photo out of it
// onto another box (an exchange or a move).

namespace Gui {

using namespace ContainerDetail;

void Container::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    // Every drag is taken; the drop decides what it means.
    if (!isClipart() && event->mimeData() && event->mimeData()->hasImage())
        event->acceptProposedAction();
}

QString Container::dropText(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return QString();
    QString text = data->urls().first().toString();
    text.remove(QStringLiteral("file:///"));
    return text;
}

QMimeData *Container::createDragData()
{
    auto *data = new BoxDragData(this);
    const QUrl url(m_photoPath);
    data->setUrls({url, url});
    data->setText(m_photoPath);
    return data;
}

void Container::dropFromBox(Container *source)
{
    if (isClipart() || isText() || !source || source->isClipart() || source->isText() || source->isEmpty())
        return;
    const QString A = openAlbumFolder();
    MainWindowInterface *window = mainWindow();
    const QString dragged = source->placementSource(A);
    if (dragged.isEmpty()) {
        qWarning("Box photo not found in the album: %s", qPrintable(source->photoPath()));
        return;
    }

    auto placement = [window](const QString &fileName, const QString &photoPath) {
        Placement p;
        p.fileName = fileName;
        p.window = window;
        p.photoPath = photoPath;
        p.digest = true;
        return p;
    };

    if (source == this) {
        setImage(dragged, false, false, false, window, false, m_photoPath, true).tell(messageParent(window));
        return;
    }

    if (isEmpty()) {
        // Move: the source is emptied only once this box holds the photo.
        Placement here = placement(dragged, source->photoPath());
        const PlacementResult result = preparePlacement(here);
        if (!result) {
            result.tell(messageParent(window));
            return;
        }
        commitPlacement(here);
        source->clearPicture(window);
        return;
    }

    // Exchange: both pictures are read and stored before either box changes.
    const QString mine = placementSource(A);
    if (mine.isEmpty()) {
        qWarning("Box photo not found in the album: %s", qPrintable(m_photoPath));
        return;
    }
    Placement there = placement(mine, m_photoPath);
    Placement here = placement(dragged, source->photoPath());
    PlacementResult result = source->preparePlacement(there);
    if (result)
        result = preparePlacement(here);
    if (!result) {
        result.tell(messageParent(window));
        return;
    }
    source->commitPlacement(there);
    commitPlacement(here);
}

void Container::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    // A box on no page (the photo editor's crop box) belongs to no album: it takes no drop.
    const QMimeData *data = event->mimeData();
    if (!m_page || !data || !data->hasUrls() || data->urls().isEmpty())
        return;
    const QString raw = data->urls().first().toString();
    if (raw.isEmpty())
        return;

    if (DragText::hasPrefix(raw, DragText::Border)) {
        setBorder(DragText::pathOf(raw));
        return;
    }
    if (DragText::hasPrefix(raw, DragText::Layout) || DragText::hasPrefix(raw, DragText::Background)) {
        if (m_page)
            m_page->handleDrop(event);
        return;
    }
    if (raw.contains(DragText::Clipart, Qt::CaseInsensitive)) {
        const QString path = DragText::localPath(QString(raw).remove(DragText::Clipart, Qt::CaseInsensitive));
        const PlacementResult result = setImage(path, false, false, false, nullptr, true, QString(), true);
        if (result)
            m_record->isClipart = true;
        result.tell(messageParent(mainWindow()));
        return;
    }
    const QString T = DragText::localPath(raw);
    const QString gallery = QLatin1Char('/') + Galleries + QLatin1Char('/');
    if (!isClipart() && T.contains(gallery)) {
        const PlacementResult result = setImage(T, false, false, false, nullptr, false, QString(), true);
        if (!result) {
            result.tell(messageParent(mainWindow()));
            return;
        }
        m_record->isClipart = false;
        if (MainWindowInterface *window = mainWindow()) {
            window->slotRefreshInfo();
            window->slotRefreshList();
        }
        return;
    }
    if (T.isEmpty() || T.contains(EmptyImage))
        return;
    // Only a drag that names its box is a move or an exchange: outside files, one or many, are
    // files and are not in the album's gallery.
    Container *source = BoxDragData::sourceOf(data);
    if (!source || source->scene() != scene())
        return;
    dropFromBox(source);
}

void Container::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // The box never follows the mouse; a move after the press that selected it drags its photo.
    if (!m_page || m_page->selectedContainer() != this)
        return;
    QPointer<Container> self(this);
    if (!m_editing && !isClipart() && !isText() && !isEmpty() && event->widget()) {
        auto *drag = new QDrag(event->widget());
        drag->setMimeData(createDragData());
        drag->setPixmap(displayPicture().copy());
        drag->setHotSpot(QPoint(10, 10));
        drag->exec(Qt::CopyAction);
    }
    // The drop may have replaced this page's boxes (a layout laid onto it).
    if (self && m_page)
        m_page->update();
}

} // namespace Gui
