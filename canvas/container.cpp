#include "container.h"

#include "boxdragdata.h"
#include "cachedcopy.h"
#include "dialogs.h"
#include "dragtext.h"
#include "mainwindowinterface.h"
#include "page.h"
#include "pagemask.h"
#include "pagesequence.h"
#include "resizer.h"
#include "rotator.h"
#include "rubberband.h"
#include "setsize.h"
#include "straightening.h"

#include <albumdata.h>
#include <filewriter.h>
#include <containerdata.h>
#include <pathnames.h>

#include <QApplication>
#include <QUrl>
#include <QFile>
#include <QCryptographicHash>
#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QPointer>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPen>
#include <QSpinBox>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QTransform>

#include <cmath>

namespace Gui {

namespace {

// The album's subfolders.
const QString Containers = QStringLiteral("containers");
const QString Galleries = QStringLiteral("galleries");
const QString Cliparts = QStringLiteral("cliparts");
const QString Borders = QStringLiteral("borders");
const QString Snapshoot = QStringLiteral("snapshoot");

// Closing an album or quitting deletes every box at once: the gallery and its marks are
// refreshed once afterwards, from the event loop, and only if a main window is still there.
bool refreshPending = false;

void requestGalleryRefresh()
{
    if (refreshPending || !QCoreApplication::instance())
        return;
    refreshPending = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            refreshPending = false;
            if (MainWindowInterface *window = mainWindow()) {
                window->rebuildAlbumPhotoGallery();
                window->refreshUsedPhotos();
            }
        },
        Qt::QueuedConnection);
}

QString windowAlbumFolder(MainWindowInterface *window)
{
    if (!window || !window->pageSequence() || !window->pageSequence()->album())
        return QString();
    return window->pageSequence()->album()->albumFolder;
}

// folder/sub/name, or empty when there is no folder or the name is not one plain component:
// names read from an album are never joined to a folder otherwise.
QString inAlbum(const QString &folder, const QString &sub, const QString &name)
{
    if (folder.isEmpty() || !Platform::isPlainPathComponent(name))
        return QString();
    return Container::albumPath(folder, sub, name);
}

QPixmap emptyPicture()
{
    return QPixmap(Container::EmptyImage);
}

int truncated(double value)
{
    return int(std::trunc(value));
}

// The top-left part of a picture of size pw x ph that has the ratio a.
QRect topLeftPart(int pw, int ph, double a)
{
    if (pw <= 0 || ph <= 0 || !(a > 0.0))
        return QRect(0, 0, pw, ph);
    if (double(pw) / double(ph) > a)
        return QRect(0, 0, truncated(ph * a), ph);
    return QRect(0, 0, pw, truncated(pw / a));
}

} // namespace

void Container::initItem()
{
    setFlag(QGraphicsItem::ItemIsMovable, false);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    m_locked = true;
    // The view shows an item's cursor while the pointer is over it, the arrow elsewhere.
    setCursor(Qt::OpenHandCursor);
    m_displayPicture = emptyPicture();
    m_sourcePicture = m_displayPicture;
    m_record = new ContainerData;
}

Container::Container()
    : QObject()
    , QGraphicsRectItem()
{
    initItem();

    const int pw = m_displayPicture.width();
    const int ph = m_displayPicture.height();
    const int w = pw - pw % 6;
    const int h = ph - ph % 6;
    setRect(-w / 2, -h / 2, w, h);
    m_aspectRatio = ph > 0 ? double(pw / ph) : 1.0;
    if (!(m_aspectRatio > 0.0))
        m_aspectRatio = 1.0;

    m_record->rotation = 0;
    m_record->internalRotation = 0;
    m_record->cropZone = QRectF(0, 0, 200, 150);

    createHandles();
    updateHandles();
    setAcceptDrops(true);
}

Container::Container(Container *source)
    : QObject()
    , QGraphicsRectItem()
{
    initItem();
    setRect(source->rect());
    setPos(source->pos());
    m_record->rotation = source->m_record->rotation;
    applyRotation();
    if (source->m_hasBorder) {
        m_borderFile = source->m_borderFile;
        setBorderPicture(source->m_borderPicture.copy(), true);
    }
    m_aspectRatio = 1.0;
    m_cropRect = QRectF(0, 0, 0, 0);
    createHandles();
    updateHandles();
    setAcceptDrops(true);
}

Container::~Container()
{
    // A box deleted directly must not stay in its page's list or selection. The page unlinks
    // its boxes before deleting them itself, so this never reaches a page being destroyed.
    if (Page *page = m_page) {
        m_page = nullptr;
        page->removeContainer(this);
    }
    if (m_countsInUsedPhotos) {
        if (MainWindowInterface *window = mainWindow()) {
            if (!m_usedPhotoRemoved)
                window->photoReleased(m_photoPath);
            requestGalleryRefresh();
        }
    }
    for (Resizer *&handle : m_resizers) {
        delete handle;
        handle = nullptr;
    }
    delete m_resizeBand;
    m_resizeBand = nullptr;
    delete m_record;
    m_record = nullptr;
    delete m_rotator;
    m_rotator = nullptr;
}

void Container::createHandles()
{
    for (int i = 0; i < ResizerCount; ++i) {
        m_resizers[i] = new Resizer(this);
        m_resizers[i]->setIndex(i);
        // A locked box shows no resize handles; the page shows the corners of its selected box.
        m_resizers[i]->setVisible(!m_locked);
    }
    m_rotator = new Rotator(this);
}

void Container::replaceResizer(int index)
{
    if (index < 0 || index >= ResizerCount)
        return;
    const bool visible = m_resizers[index] && m_resizers[index]->isVisible();
    delete m_resizers[index];
    m_resizers[index] = new Resizer(this);
    m_resizers[index]->setIndex(index);
    m_resizers[index]->setVisible(visible);
    m_resizers[index]->updatePosition();
}

Resizer *Container::resizer(int index) const
{
    if (index < 0 || index >= ResizerCount)
        return nullptr;
    return m_resizers[index];
}

void Container::setPage(Page *page)
{
    m_page = page;
    if (page)
        m_countsInUsedPhotos = true;
}

// --- lock, geometry, record ---

void Container::setBlocked(bool locked)
{
    setFlag(QGraphicsItem::ItemIsMovable, !locked);
    m_locked = locked;
    if (m_resizeBand) {
        if (m_resizeBand->scene())
            m_resizeBand->scene()->removeItem(m_resizeBand);
        delete m_resizeBand;
    }
    m_resizeBand = nullptr;
}

void Container::applyRotation()
{
    QTransform transform;
    transform.rotate(m_record->rotation);
    setTransform(transform);
}

void Container::updateHandles()
{
    for (Resizer *handle : m_resizers) {
        if (handle)
            handle->updatePosition();
    }
    if (m_rotator)
        m_rotator->updatePosition();
}

void Container::copyCommonInto(Container *copy) const
{
    // The copy names the border file but draws no border: the picture stays this box's.
    copy->m_borderFile = m_borderFile;
    copy->applyRotation();
    copy->setRect(rect());
    copy->setPos(pos());
    copy->updateHandles();
    copy->setAcceptDrops(true);
    copy->setZValue(zValue());
}

Container *Container::clone()
{
    auto *copy = new Container;
    // A stored name is a name in the album folder, never in the working folder; other paths
    // stay unread.
    QPixmap picture;
    const QString folder = openAlbumFolder();
    if (isEmpty())
        picture.load(m_imageFile);
    else if (!folder.isEmpty() && Platform::isPlainPathComponent(m_imageFile))
        picture.load(folder + QLatin1Char('/') + m_imageFile);
    copy->m_displayPicture = picture.isNull() ? m_displayPicture : picture;
    ContainerData *record = copy->m_record;
    record->paintZone = m_record->paintZone;
    record->rotation = m_record->rotation;
    record->internalRotation = m_record->internalRotation;
    record->zIndex = m_record->zIndex;
    record->isClipart = m_record->isClipart;
    copyCommonInto(copy);
    copy->m_imageFile = m_imageFile;
    copy->m_photoPath = m_photoPath;
    copy->m_aspectRatio = 1.0;
    return copy;
}

ContainerData *Container::toContainerData()
{
    auto *data = new ContainerData;
    data->top = pos().y();
    data->left = pos().x();
    data->width = rect().width();
    data->height = rect().height();
    data->rotation = m_record->rotation;
    data->internalRotation = m_record->internalRotation;
    data->paintZone = m_record->paintZone;
    data->used = m_record->used;
    data->textstring = m_record->textstring;
    data->bold = m_record->bold;
    data->underline = m_record->underline;
    data->italic = m_record->italic;
    data->fixedwidth = m_record->fixedwidth;
    data->overline = m_record->overline;
    data->forecolor = m_record->forecolor;
    data->backgroundcolor = m_record->backgroundcolor;
    data->size = m_record->size;
    data->font = m_record->font;
    data->isClipart = m_record->isClipart;
    data->isText = m_record->isText;
    data->zIndex = zValue();
    data->cropZone = m_cropRect;

    // Pictures inside the album folder (the current folder while an album is open) are saved
    // relative to it.
    const QString current = QDir::currentPath() + QLatin1Char('/');
    m_imageFile.remove(current, Qt::CaseSensitive);
    m_borderFile.remove(current, Qt::CaseSensitive);
    data->image = m_imageFile;
    data->border = m_borderFile;
    data->imageOriginalName = m_photoPath;
    return data;
}

bool Container::isClipart() const
{
    return m_record && m_record->isClipart;
}

bool Container::isText() const
{
    return m_record && m_record->isText;
}

QString Container::albumPath(const QString &folder, const QString &sub, const QString &file)
{
    return folder + QLatin1Char('/') + sub + QLatin1Char('/') + file;
}

QRect Container::centralCrop(int pw, int ph, double bw, double bh)
{
    if (pw <= 0 || ph <= 0 || !(bw > 0.0) || !(bh > 0.0))
        return QRect(0, 0, qMax(pw, 0), qMax(ph, 0));
    if (bw / bh > double(pw) / double(ph)) {
        const int cut = truncated(pw * bh / bw);
        return QRect(0, truncated((ph - cut) * 0.5), pw, cut);
    }
    const int cut = truncated(ph * bw / bh);
    return QRect(truncated((pw - cut) * 0.5), 0, cut, ph);
}

int Container::qualityFor(double px, double bw)
{
    const double m = bw / 3.0;
    if (px >= 8.0 * m)
        return 2;
    if (px >= 5.0 * m)
        return 1;
    return 0;
}

void Container::computeQuality()
{
    if (isText() || isClipart()) {
        m_quality = 2;
        return;
    }
    int px = 0;
    const QString folder = openAlbumFolder();
    if (!folder.isEmpty() && !isEmpty()) {
        QImageReader reader(inAlbum(folder, Containers, m_imageFile));
        QSize size = reader.canRead() ? reader.size() : QSize();
        if (!size.isValid() && reader.canRead())
            size = reader.read().size();
        if (size.isValid())
            px = centralCrop(size.width(), size.height(), rect().width(), rect().height()).width();
    }
    m_quality = qualityFor(px, rect().width());
}

QRectF Container::boundingRect() const
{
    const double w = rect().width();
    const double h = rect().height();
    const double s = m_boundingScale;
    return QRectF(-w * s / 2, -h * s / 2, w * s + 100, h * s);
}

QString Container::openAlbumFolder(MainWindowInterface *window) const
{
    if (!window)
        window = mainWindow();
    QString folder = m_page ? m_page->pageAlbumFolder(window) : QString();
    if (folder.isEmpty())
        folder = windowAlbumFolder(window);
    if (folder.isEmpty())
        folder = m_albumFolder;
    return folder;
}

// --- drawing ---

void Container::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    drawContents(painter, option, widget, false, true, false, 0, QColor());
}

QRectF Container::targetRect(int pixelsPerMm) const
{
    QRectF r = rect();
    if (pixelsPerMm > 0) {
        const double k = pixelsPerMm / 3.0;
        r = QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k);
    }
    return r;
}

void Container::drawBorder(QPainter *painter, const QRectF &target, bool fullResolution, int pixelsPerMm)
{
    if (!m_hasBorder)
        return;
    const double W = target.width();
    const double H = target.height();
    if (fullResolution) {
        const QString folder = openAlbumFolder();
        if (folder.isEmpty())
            return;
        QImage border(inAlbum(folder, Borders, m_borderFile));
        if (border.isNull())
            return;
        // 45 scene units around the box at any scale; scene scale is 3 pixels per millimetre.
        const double n = pixelsPerMm > 0 ? pixelsPerMm : 3;
        painter->drawImage(QRectF(target.x() - 15 * n, target.y() - 15 * n, W + 30 * n, H + 30 * n), border);
        return;
    }
    if (!m_borderPicture.isNull())
        painter->drawPixmap(QRectF(-W / 2 - 45, -H / 2 - 45, W + 90, H + 90), m_borderPicture,
                            QRectF(m_borderPicture.rect()));
}

void Container::drawSelectionFrame(QPainter *painter, const QRectF &target, bool rotationGuide)
{
    QPen pen(QColor(QStringLiteral("#a0cc3a")));
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(3);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(target);
    if (rotationGuide) {
        painter->drawLine(QPointF(0, 0), QPointF(100, 0));
        painter->drawEllipse(QRectF(QPointF(-6, -6), QPointF(5, 5)));
    }
}

void Container::drawContents(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *,
                             bool forOutput, bool drawAny, bool fullResolution, int pixelsPerMm,
                             QColor emptyFill)
{
    painter->save();
    const QRectF R = targetRect(pixelsPerMm);
    const double W = R.width();
    const double H = R.height();
    const double a = m_aspectRatio;

    if (!drawAny) {
        painter->fillRect(R, QBrush(Qt::gray, Qt::SolidPattern));
    } else {
        if (emptyFill.isValid() && isEmpty()) {
            painter->fillRect(R, QBrush(emptyFill, Qt::SolidPattern));
        } else if (fullResolution) {
            const QString folder = openAlbumFolder();
            QImage picture;
            if (!folder.isEmpty() && !isEmpty()) {
                const QString inContainers = inAlbum(folder, Containers, m_imageFile);
                const QString inCliparts = inAlbum(folder, Cliparts, m_imageFile);
                if (!inContainers.isEmpty() && QFileInfo::exists(inContainers))
                    picture.load(inContainers);
                else if (!inCliparts.isEmpty() && QFileInfo::exists(inCliparts))
                    picture.load(inCliparts);
            }
            const double angle = m_record->internalRotation;
            if (!picture.isNull() && angle != 0.0) {
                // The stored photo is unturned: its part is straightened once, as on the canvas.
                const QRect zone = m_record->paintZone;
                const QRect part = zone.isNull() ? centralCrop(picture.width(), picture.height(), rect().width(),
                                                               rect().height())
                                                 : zone;
                const QImage shown = Straightening::shown(picture.copy(part), angle);
                if (zone.isNull()) {
                    const QImage scaled = shown.scaled(truncated(W), truncated(H), Qt::KeepAspectRatioByExpanding,
                                                       Qt::SmoothTransformation);
                    painter->drawImage(R, scaled, QRectF(topLeftPart(scaled.width(), scaled.height(), a)));
                } else {
                    painter->drawImage(R, shown, QRectF(shown.rect()));
                }
            } else if (!picture.isNull()) {
                const QRect zone = m_record->paintZone;
                if (!zone.isNull()) {
                    painter->drawImage(R, picture, QRectF(zone.x(), zone.y(), zone.width(), zone.height()));
                } else {
                    const QRect crop = centralCrop(picture.width(), picture.height(), rect().width(),
                                                   rect().height());
                    const QImage scaled = picture.copy(crop).scaled(truncated(W), truncated(H),
                                                                    Qt::KeepAspectRatioByExpanding,
                                                                    Qt::SmoothTransformation);
                    painter->drawImage(R, scaled, QRectF(topLeftPart(scaled.width(), scaled.height(), a)));
                }
            }
        } else if (!isEmpty()) {
            painter->drawPixmap(R, m_displayPicture,
                                QRectF(topLeftPart(m_displayPicture.width(), m_displayPicture.height(), a)));
            if (!forOutput && !isClipart()) {
                QPixmap icon;
                if (m_quality == 0)
                    icon.load(QStringLiteral(":images/qualityLow.png"));
                else if (m_quality == 1)
                    icon.load(QStringLiteral(":images/qualityMedium.png"));
                if (!icon.isNull()) {
                    const double w = rect().width();
                    const double h = rect().height();
                    painter->drawPixmap(QPointF(truncated(w / 2 - icon.width() / 2 - 30),
                                                truncated(h / 2 - icon.height() / 2 - 30)),
                                        icon);
                }
            }
        } else {
            painter->fillRect(R, QBrush(Qt::gray, Qt::SolidPattern));
            const QPixmap logo(QStringLiteral(":images/logoCont.png"));
            if (!logo.isNull())
                painter->drawPixmap(QPointF(-(logo.width() / 2), -(logo.height() / 2)), logo);
        }
        drawBorder(painter, R, fullResolution, pixelsPerMm);
        if (m_selected && !forOutput)
            drawSelectionFrame(painter, R, !m_locked);
    }
    painter->restore();
}

void Container::showContextMenu(const QPoint &)
{
    // A picture box has no menu.
}

// --- contents ---

void Container::setDisplayPicture(const QPixmap &picture)
{
    m_displayPicture = picture;
    m_sourcePicture = picture;
}

void Container::setStraightenedPicture(const QPixmap &unturned, double angle)
{
    m_record->internalRotation = angle;
    m_sourcePicture = unturned;
    showStraightened();
}

void Container::showStraightened()
{
    const double angle = m_record->internalRotation;
    if (angle == 0.0 || m_sourcePicture.isNull())
        m_displayPicture = m_sourcePicture;
    else
        m_displayPicture = QPixmap::fromImage(Straightening::shown(m_sourcePicture.toImage(), angle));
}

void Container::setBorderPicture(const QPixmap &picture, bool owned)
{
    m_borderPicture = owned ? picture : QPixmap();
    m_hasBorder = owned && !picture.isNull();
}

// setImage, setBorder, loadContainerData: see the contents section at the end.

void Container::emptyBox()
{
    MainWindowInterface *window = mainWindow();
    if (window)
        window->photoReleased(m_photoPath);
    m_photoPath.clear();
    m_displayPicture = emptyPicture();
    m_sourcePicture = m_displayPicture;
    m_imageFile = EmptyImage;
    if (window) {
        window->rebuildAlbumPhotoGallery();
        window->refreshUsedPhotos();
        window->slotRefreshInfo();
        window->slotRefreshList();
    }
    update();
}

// --- slots ---

void Container::detachAndDeleteLater()
{
    // Called from the box's own menu or key handling: the event that got here is still being
    // delivered to this item, so it leaves the page and the scene now and is deleted later.
    if (m_page) {
        m_page->clearSelectedContainer();
        m_page->removeContainer(this);
    }
    m_page = nullptr;
    setParentItem(nullptr);
    if (scene())
        scene()->removeItem(this);
    setAcceptDrops(false);
    deleteLater();
}

void Container::Delete()
{
    if (m_deleting)
        return;
    m_deleting = true;
    MainWindowInterface *window = mainWindow();
    if (window && m_countsInUsedPhotos) {
        window->photoReleased(m_photoPath);
        m_usedPhotoRemoved = true;
    }
    detachAndDeleteLater();
    if (window) {
        window->updateCurrentPage(0);
        window->slotRefreshInfo();
    }
}

void Container::Duplicate() {}
void Container::EditImage() {}
void Container::SelectMark() {}
void Container::SelectImageFromDisk() {}

bool Container::OpenCropDialog(bool position)
{
    if (MainWindowInterface *window = mainWindow())
        return window->openCropDialog(this, position);
    return false;
}

void Container::OpenCropFromDisk(bool position)
{
    if (MainWindowInterface *window = mainWindow())
        window->openCropFromDisk(this, position);
}

void Container::SendToBack()
{
    if (!m_page)
        return;
    m_page->setLowestZ(m_page->lowestZ() - 1);
    setZValue(m_page->lowestZ());
    update();
}

void Container::SendToFront()
{
    if (!m_page)
        return;
    m_page->setHighestZ(m_page->highestZ() + 1);
    setZValue(m_page->highestZ());
    update();
}

void Container::MoveToBack()
{
    if (!m_page)
        return;
    const double z = zValue();
    if (z == m_page->lowestZ())
        return;
    Container *other = m_page->containerAtZ( truncated(z - 1));
    if (!other || other == this)
        return;
    other->setZValue(z);
    setZValue(z - 1);
    update();
    other->update();
}

void Container::MoveToFront()
{
    if (!m_page)
        return;
    const double z = zValue();
    if (z == m_page->highestZ())
        return;
    Container *other = m_page->containerAtZ( truncated(z + 1));
    if (!other || other == this)
        return;
    other->setZValue(z);
    setZValue(z + 1);
    update();
    other->update();
}

void Container::Rotate90Right()
{
    m_record->rotation += 90;
    applyRotation();
    update();
}

void Container::Rotate90Left()
{
    m_record->rotation -= 90;
    applyRotation();
    update();
}

void Container::OpenSetSize()
{
    auto *dialog = new SetSize(QApplication::activeWindow());
    m_sizeDialog = dialog;
    const double w = rect().width();
    const double h = rect().height();
    // A box is at least one millimetre each way: a zero size would later divide by zero.
    dialog->heightBox()->setRange(SetSize::MinimumSize, 500);
    dialog->widthBox()->setRange(SetSize::MinimumSize, 500);
    dialog->heightBox()->setValue(truncated(h / 3));
    dialog->widthBox()->setValue(truncated(w / 3));
    dialog->xBox()->setMaximum(500);
    dialog->yBox()->setMaximum(500);
    dialog->xBox()->setValue(truncated((pos().x() - w / 2) / 3));
    dialog->yBox()->setValue(truncated((pos().y() - h / 2) / 3));
    dialog->lockBox()->setChecked(m_locked);
    dialog->rotationBox()->setValue(truncated(m_record->rotation));
    QObject::connect(dialog, &QDialog::accepted, this, &Container::FixSetSize);
    Dialogs::exec(dialog);
    m_sizeDialog = nullptr;
    delete dialog;
}

void Container::FixSetSize()
{
    if (!m_sizeDialog)
        return;
    const double H = qMax(m_sizeDialog->heightBox()->value(), int(SetSize::MinimumSize));
    const double W = qMax(m_sizeDialog->widthBox()->value(), int(SetSize::MinimumSize));
    const double X = m_sizeDialog->xBox()->value();
    const double Y = m_sizeDialog->yBox()->value();
    // Centred at once, so the result does not depend on the box lying on a page; the resize below
    // then truncates the size to whole units keeping the top-left corner in place.
    setRect(QRectF(-3 * W / 2, -3 * H / 2, 3 * W, 3 * H));
    setPos(3 * X + 3 * W / 2, 3 * Y + 3 * H / 2);
    m_record->rotation = m_sizeDialog->rotationBox()->value();
    if (m_sizeDialog->lockBox()->isChecked()) {
        setFlag(QGraphicsItem::ItemIsMovable, false);
        setFlag(QGraphicsItem::ItemIsSelectable, true);
        setFlag(QGraphicsItem::ItemIsFocusable, false);
        m_locked = true;
    } else {
        setFlag(QGraphicsItem::ItemIsMovable, true);
        setFlag(QGraphicsItem::ItemIsSelectable, true);
        setFlag(QGraphicsItem::ItemIsFocusable, true);
        m_locked = false;
    }
    m_resizers[0]->simulateResize();
    updateHandles();
    update();
}

// --- events ---

void Container::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    // Every drag is taken; the drop decides what it means.
    if (!isClipart() && event->mimeData() && event->mimeData()->hasImage())
        event->acceptProposedAction();
}


bool Container::isDeleteKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's Delete carries the keypad modifier; it is the same key.
    return key == Qt::Key_Delete && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void Container::keyPressEvent(QKeyEvent *event)
{
    if (isDeleteKey(event->key(), event->modifiers()) && !isClipart() && !isText()) {
        emptyBox();
        return;
    }
    event->ignore();
}

void Container::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_page)
        return;
    if (event->button() == Qt::LeftButton) {
        QGraphicsRectItem::mousePressEvent(event);
        m_page->setSelectedContainer(this);
        update();
    } else if (event->button() == Qt::RightButton) {
        showContextMenu(event->screenPos());
    }
}


void Container::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsRectItem::mouseReleaseEvent(event);
    if (!m_page || !m_page->pageMask() || !m_page->pageMask()->grid())
        return;
    const QPointF p = pos();
    int x = truncated(p.x());
    int y = truncated(p.y());
    while (x % 3 != 0)
        --x;
    setPos(x, y);
    while (y % 3 != 0)
        --y;
    setPos(x, y);
}

void Container::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *)
{
    if (m_page)
        OpenCropFromDisk(true);
}

// --- contents: pictures, borders, records, drops ---

namespace {

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QImage reducedToThreeTenths(const QImage &picture)
{
    const int height = (picture.height() / 10) * 3;
    if (height <= 0)
        return QImage();
    return picture.scaledToHeight(height, Qt::SmoothTransformation);
}

// The reduced copy cached, read when it loads, else made from source and cached (inside folder).
QImage reducedCopy(const QString &cached, const QString &source, const QString &folder)
{
    QImage picture;
    if (isFile(cached))
        picture.load(cached);
    if (picture.isNull() && !source.isEmpty()) {
        picture = reducedToThreeTenths(QImage(source));
        CachedCopy::write(picture, cached, folder);
    }
    return picture;
}

bool samePath(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

QByteArray readAll(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return QByteArray();
    const QByteArray bytes = file.readAll();
    *ok = file.error() == QFileDevice::NoError;
    return bytes;
}

void warnUser(MainWindowInterface *window, const QString &text)
{
    QWidget *parent = window ? window->widget() : QApplication::activeWindow();
    Dialogs::message(parent, QMessageBox::Warning, QObject::tr("Imagen"), text, QMessageBox::Ok);
}

} // namespace

// Everything a placement changes, worked out before the box is touched.
struct Container::Placement
{
    // what the caller asked
    QString fileName;
    bool forEditor = false;
    bool noGalleryRefresh = false;
    bool keepName = false;
    MainWindowInterface *window = nullptr;
    bool clipart = false;
    QString photoPath;
    bool digest = false;
    bool keepPaintZone = false;
    // the result
    QString imageFile;
    QPixmap display;
    QRect part;
    int quality = 0;
    QRectF boxRect;
    QRectF cropRect;
    double aspectRatio = 1.0;
};

QString Container::storedSuffix(const QString &fileName)
{
    // Only the file name counts, and only letters and digits of it: the suffix is joined to the
    // "containers" folder and must not carry a path or separator of any kind.
    QString name = fileName.section(QLatin1Char('/'), -1, -1);
    name = name.section(QLatin1Char('\\'), -1, -1);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString tail = dot >= 0 ? name.mid(dot + 1) : name;
    QString clean;
    for (const QChar c : tail) {
        if (c.isLetterOrNumber())
            clean.append(c.toLower());
    }
    return dot >= 0 ? QLatin1Char('.') + clean : clean;
}

QString Container::digestName(const QImage &picture, const QByteArray &sourceBytes, const QString &fileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(bytes);
    hash.addData(sourceBytes);
    return QString::fromLatin1(hash.result().toHex()) + storedSuffix(fileName);
}

bool Container::preparePlacement(Placement &p) const
{
    MainWindowInterface *window = p.window;
    // A box on no page has no album to look in.
    const QString A = m_page ? m_page->pageAlbumFolder(window) : QString();
    const QString N = p.fileName.section(QLatin1Char('/'), -1, -1);
    // Only an absolute path a caller gives is read where it is; any other name, a record's above
    // all, names a file of the album and is never looked up in the working folder.
    const bool givenIsPath = QDir::isAbsolutePath(p.fileName);

    // The first existing file among the places the picture may be; a path the caller gave
    // names the picture meant and is tried first.
    QStringList places;
    if (givenIsPath)
        places << p.fileName;
    if (p.forEditor)
        places << inAlbum(A, Containers, N);
    else if (p.clipart)
        places << inAlbum(A, Cliparts, N);
    else
        places << inAlbum(A, Containers, N) << inAlbum(A, Galleries, N);
    QString from;
    for (const QString &place : std::as_const(places)) {
        if (isFile(place)) {
            from = place;
            break;
        }
    }

    // The file is read once: its bytes are stored in the album and named by the digest. They are
    // decoded only where the full picture is needed (a clipart's reduced copy may do instead).
    QByteArray fileBytes;
    bool readable = false;
    if (!from.isEmpty())
        fileBytes = readAll(from, &readable);
    const auto decoded = [&] {
        if (!readable)
            return QImage();
        QBuffer buffer(&fileBytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, QFileInfo(from).suffix().toLatin1());
        reader.setDecideFormatFromContent(true);
        return reader.read();
    };
    const QImage picture = p.clipart ? QImage() : decoded();

    const double bw = rect().width();
    const double bh = rect().height();

    if (p.forEditor) {
        if (from.isEmpty()) {
            qWarning("Picture not found: %s", qPrintable(p.fileName));
            return false;
        }
        if (picture.isNull() || picture.height() <= 0) {
            warnUser(window, tr("No se ha podido leer la imagen:\n") + from);
            return false;
        }
        p.imageFile = p.fileName;
        p.display = QPixmap::fromImage(picture);
        const double R = double(picture.width()) / double(picture.height());
        p.cropRect = QRectF(-300 * R, -300, 600 * R, 600);
        p.boxRect = QRectF(rect().left(), -bw / (2 * R), bw, bw / R);
        p.aspectRatio = R;
        return true;
    }

    QImage display;
    if (p.clipart) {
        // The reduced copy of a style's clipart is kept beside it.
        const QString albumClipart = inAlbum(A, Cliparts, N);
        const QString cached = inAlbum(A, Cliparts + QLatin1Char('/') + Snapshoot, N);
        const bool fromStyle = from.isEmpty() || samePath(from, albumClipart);
        if (fromStyle && isFile(cached))
            display.load(cached);
        if (display.isNull()) {
            if (from.isEmpty()) {
                qWarning("Clipart not found: %s", qPrintable(p.fileName));
                return false;
            }
            const QImage clipart = decoded();
            if (clipart.isNull()) {
                warnUser(window, tr("No se ha podido leer la imagen:\n") + from);
                return false;
            }
            display = reducedToThreeTenths(clipart);
            if (display.isNull()) {
                warnUser(window, tr("No se ha podido leer la imagen:\n") + from);
                return false;
            }
            if (fromStyle)
                CachedCopy::write(display, cached, A);
        }
        p.boxRect = QRectF(rect().left(), rect().top(), display.width(), display.height());
        p.part = m_record->paintZone;
        p.quality = m_quality;
    } else {
        if (from.isEmpty()) {
            qWarning("Picture not found: %s", qPrintable(p.fileName));
            return false;
        }
        if (picture.isNull() || !(bw >= 1.0) || !(bh >= 1.0)) {
            warnUser(window, tr("No se ha podido leer la imagen:\n") + from);
            return false;
        }
        QRect part;
        if (p.keepPaintZone)
            part = m_record->paintZone.intersected(picture.rect());
        // A kept part that does not lie on this picture shows the centred part instead.
        if (part.isEmpty())
            part = centralCrop(picture.width(), picture.height(), bw, bh);
        p.part = part;
        p.quality = qualityFor(part.width(), bw);
        display = picture.copy(part).scaled(qMax(1, qRound(bw)), qMax(1, qRound(bh)),
                                            Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.boxRect = rect();
    }
    p.aspectRatio = p.boxRect.height() > 0 ? p.boxRect.width() / p.boxRect.height() : 1.0;

    // The stored name: the digest name, or the caller's when it can be one file of the album.
    const QString digest = digestName(display, fileBytes, p.fileName);
    p.imageFile = (p.digest || !Platform::isPlainPathComponent(p.fileName)) ? digest : p.fileName;
    p.display = QPixmap::fromImage(display);

    if (!A.isEmpty() && !from.isEmpty()) {
        // The album keeps its own copy of every placed picture: printing reads it.
        const QString stored = albumPath(A, Containers, p.imageFile);
        if (!samePath(from, stored)) {
            bool sameBytes = false;
            // Only a copy of the same size can hold the same bytes.
            if (isFile(stored) && QFileInfo(stored).size() == fileBytes.size()) {
                bool ok = false;
                sameBytes = readAll(stored, &ok) == fileBytes && ok;
            }
            if (!sameBytes && !FileWriter::writeBytes(fileBytes, {stored, A, false})) {
                warnUser(window, tr("No se ha podido copiar la imagen en el álbum:\n") + stored);
                return false;
            }
        }
        CachedCopy::write(display, albumPath(A, Containers + QLatin1Char('/') + Snapshoot, p.imageFile), A);
    }
    return true;
}

void Container::commitPlacement(const Placement &p)
{
    MainWindowInterface *window = p.window;
    if (!p.forEditor && !p.keepName) {
        if (window)
            window->photoReleased(m_photoPath);
        m_photoPath = p.photoPath.isEmpty() ? p.fileName.section(QLatin1Char('/'), -1, -1) : p.photoPath;
        if (window)
            window->photoPlaced(m_photoPath);
    }
    m_imageFile = p.imageFile;
    m_aspectRatio = p.aspectRatio;
    if (p.forEditor) {
        m_cropRect = p.cropRect;
        setRect(p.boxRect);
    } else if (p.clipart) {
        setRect(p.boxRect);
        m_resizers[0]->simulateResize();
    } else {
        m_record->paintZone = p.part;
        m_quality = p.quality;
    }

    applyRotation();
    updateHandles();
    // The editor turns its full-size picture itself; the box shows its part straightened once.
    m_sourcePicture = p.display;
    if (p.forEditor)
        m_displayPicture = p.display;
    else
        showStraightened();
    update();
    if (p.forEditor)
        return;
    if (m_page)
        m_page->update();
    if (!p.noGalleryRefresh && window) {
        window->rebuildAlbumPhotoGallery();
        window->refreshUsedPhotos();
    }
}

bool Container::setImage(QString fileName, bool forEditor, bool noGalleryRefresh, bool keepName,
                         MainWindowInterface *window, bool clipart, QString photoPath, bool digest,
                         bool keepPaintZone)
{
    Placement p;
    p.fileName = fileName;
    p.forEditor = forEditor;
    p.noGalleryRefresh = noGalleryRefresh;
    p.keepName = keepName;
    p.window = window ? window : mainWindow();
    p.clipart = clipart;
    p.photoPath = photoPath;
    p.digest = digest;
    p.keepPaintZone = keepPaintZone;
    if (fileName.isEmpty() || !preparePlacement(p))
        return false;
    commitPlacement(p);
    return true;
}

void Container::setBorder(QString fileName)
{
    const QString borderFile = fileName.section(QLatin1Char('.'), 0, -2).section(QLatin1Char('/'), -1, -1)
                               + QStringLiteral(".png");
    if (!Platform::isPlainPathComponent(borderFile)) {
        qWarning("Border name skipped: %s", qPrintable(borderFile));
        return;
    }
    const QString cachedSub = Borders + QLatin1Char('/') + Snapshoot;

    QImage picture;
    if (!m_albumFolder.isEmpty()) {
        const QString cached = albumPath(m_albumFolder, cachedSub, borderFile);
        if (isFile(cached))
            picture.load(cached);
    }
    if (picture.isNull()) {
        const QString A = windowAlbumFolder(mainWindow());
        if (!A.isEmpty())
            picture = reducedCopy(albumPath(A, cachedSub, borderFile), albumPath(A, Borders, borderFile), A);
    }
    if (picture.isNull()) {
        // No usable border: the box stays as it was.
        qWarning("Border not found or unreadable: %s", qPrintable(borderFile));
        return;
    }
    m_borderFile = borderFile;
    m_borderPicture = QPixmap::fromImage(picture);
    const QRectF old = rect();
    setRect(QRectF(old.left(), old.top(), qMax(6, picture.width() - 90), qMax(6, picture.height() - 90)));
    m_resizers[0]->simulateResize();
    updateHandles();
    update();
    if (m_page)
        m_page->update();
    m_hasBorder = true;
}

QFont Container::recordFont(int size, const QString &family, bool bold, bool italic, bool underline,
                            bool overline)
{
    QFont font(family);
    // A size of 0 (never chosen) draws at the reader's default of 12 points; the stored size stays.
    font.setPointSize(size > 0 ? size : 12);
    font.setItalic(italic);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
    font.setStrikeOut(overline);
    font.setUnderline(underline);
    return font;
}

QFont Container::recordFont(const ContainerData *data)
{
    return recordFont(data->size, data->font.family(), data->bold, data->italic, data->underline,
                      data->overline);
}

void Container::loadContainerData(ContainerData *data, MainWindowInterface *window)
{
    if (!data)
        return;
    if (!window)
        window = mainWindow();
    ContainerData *own = m_record;
    own->isClipart = data->isClipart;
    own->paintZone = data->paintZone;
    own->used = data->used;

    setPos(data->left, data->top);
    own->rotation = data->rotation;
    applyRotation();
    const double w = data->width;
    const double h = data->height;
    setRect(QRectF(-w / 2, -h / 2, w, h));
    m_displayPicture = QPixmap();
    m_aspectRatio = h > 0 ? w / h : 1.0;

    const QString F = m_albumFolder.isEmpty() ? windowAlbumFolder(window) : m_albumFolder;
    if (!data->image.isEmpty() && data->image != EmptyImage) {
        m_imageFile = data->image;
        m_photoPath = data->imageOriginalName;
        // Names from a file are only joined to a folder when they are one plain component.
        if (!F.isEmpty() && Platform::isPlainPathComponent(m_imageFile)) {
            const QSize size(truncated(w), truncated(h));
            auto scaledCopy = [&](const QString &from, const QString &to, bool photo) {
                QImage picture(from);
                if (picture.isNull())
                    return QImage();
                if (photo) {
                    // The copy shows what the box showed when the photo was placed: its part.
                    QRect part = own->paintZone.intersected(picture.rect());
                    if (own->paintZone.isNull() || part.isEmpty())
                        part = centralCrop(picture.width(), picture.height(), w, h);
                    picture = picture.copy(part);
                }
                picture = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                CachedCopy::write(picture, to, F);
                return picture;
            };
            const QString containersCopy = albumPath(F, Containers + QLatin1Char('/') + Snapshoot, m_imageFile);
            const QString clipartsCopy = albumPath(F, Cliparts + QLatin1Char('/') + Snapshoot, m_imageFile);
            QImage picture(containersCopy);
            if (picture.isNull())
                picture = scaledCopy(albumPath(F, Containers, m_imageFile), containersCopy,
                                     !own->isClipart);
            if (picture.isNull()) {
                picture.load(clipartsCopy);
                if (!picture.isNull())
                    own->isClipart = true;
            }
            if (picture.isNull()) {
                picture = scaledCopy(albumPath(F, Cliparts, m_imageFile), clipartsCopy, false);
                if (!picture.isNull())
                    own->isClipart = true;
            }
            if (!picture.isNull())
                m_sourcePicture = QPixmap::fromImage(picture);
        } else if (!Platform::isPlainPathComponent(m_imageFile)) {
            qWarning("Box picture name skipped: %s", qPrintable(m_imageFile));
        }
        // The copy is unturned; the record's angle turns and cuts it once, as on placing.
        own->internalRotation = data->internalRotation;
        showStraightened();
    } else {
        m_displayPicture = emptyPicture();
        m_sourcePicture = emptyPicture();
        m_imageFile = EmptyImage;
        m_photoPath.clear();
    }

    m_borderPicture = QPixmap();
    m_hasBorder = false;
    if (!data->border.isEmpty()) {
        m_borderFile = data->border;
        m_hasBorder = true;
        if (Platform::isPlainPathComponent(m_borderFile)) {
            // Without a main window the box's own album folder is the album.
            QString A = windowAlbumFolder(window);
            if (A.isEmpty())
                A = F;
            if (!F.isEmpty())
                m_borderPicture = QPixmap::fromImage(
                    reducedCopy(albumPath(F, Borders + QLatin1Char('/') + Snapshoot, m_borderFile),
                                albumPath(A, Borders, m_borderFile), F));
        } else {
            qWarning("Box border name skipped: %s", qPrintable(m_borderFile));
        }
    } else {
        m_borderFile.clear();
    }

    own->rotation = data->rotation;
    own->internalRotation = data->internalRotation;
    own->zIndex = data->zIndex;
    setZValue(data->zIndex);
    m_cropRect = data->cropZone;
    updateHandles();

    own->textstring = data->textstring;
    own->bold = data->bold;
    own->underline = data->underline;
    own->fixedwidth = data->fixedwidth;
    own->italic = data->italic;
    own->overline = data->overline;
    own->forecolor = data->forecolor;
    own->backgroundcolor = data->backgroundcolor;
    own->size = data->size;
    own->font = recordFont(data);

    if (m_resizeBand) {
        delete m_resizeBand;
        m_resizeBand = nullptr;
    }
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

QString Container::placementSource(const QString &albumFolder) const
{
    const QString gallery = inAlbum(albumFolder, Galleries, m_photoPath);
    if (isFile(gallery))
        return gallery;
    // A photo that is not (or no longer) in the album's gallery still has its stored copy.
    const QString stored = inAlbum(albumFolder, Containers, m_imageFile);
    if (isFile(stored))
        return stored;
    return QString();
}

void Container::clearPicture(MainWindowInterface *window)
{
    m_displayPicture = emptyPicture();
    m_sourcePicture = m_displayPicture;
    m_imageFile = EmptyImage;
    if (window)
        window->photoReleased(m_photoPath);
    m_photoPath.clear();
    update();
    if (m_page)
        m_page->update();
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
        setImage(dragged, false, false, false, window, false, m_photoPath, true);
        return;
    }

    if (isEmpty()) {
        // Move: the source is emptied only once this box holds the photo.
        Placement here = placement(dragged, source->photoPath());
        if (!preparePlacement(here))
            return;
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
    if (!source->preparePlacement(there) || !preparePlacement(here))
        return;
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
        if (setImage(path, false, false, false, nullptr, true, QString(), true))
            m_record->isClipart = true;
        return;
    }
    const QString T = DragText::localPath(raw);
    const QString gallery = QLatin1Char('/') + Galleries + QLatin1Char('/');
    if (!isClipart() && T.contains(gallery)) {
        if (setImage(T, false, false, false, nullptr, false, QString(), true)) {
            m_record->isClipart = false;
            if (MainWindowInterface *window = mainWindow()) {
                window->slotRefreshInfo();
                window->slotRefreshList();
            }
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
        drag->setPixmap(m_displayPicture.copy());
        drag->setHotSpot(QPoint(10, 10));
        drag->exec(Qt::CopyAction);
    }
    // The drop may have replaced this page's boxes (a layout laid onto it).
    if (self && m_page)
        m_page->update();
}

} // namespace Gui
