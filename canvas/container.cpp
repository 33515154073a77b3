/*
 * Runs one box of an album page as a graphics item, from its handles to its removal. Position,
 * size and stacking live in the item, in scene units of 3 to the millimetre with the origin at the
 * box's centre; rotation, zones and text style live in m_record, and toContainerData() joins the
 * two for saving. Screen and output share drawContents(): the screen uses the picture held in
 * memory, full resolution decodes the stored file through printPicture() and printBorder(). Box
 * and page point at each other, so removal has to undo both links.
 */
#include "container.h"

#include "container_p.h"
#include "copymaker.h"
#include "dialogs.h"
#include "mainwindowinterface.h"
#include "page.h"
#include "pagemask.h"
#include "pagesequence.h"
#include "printpictures.h"
#include "resizer.h"
#include "rotator.h"
#include "rubberband.h"
#include "setsize.h"
#include "straightening.h"

#include <containerdata.h>
#include <pathnames.h>

#include <QApplication>
#include <QCheckBox>
#include <QtMath>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QSpinBox>
#include <QStyleOptionGraphicsItem>
#include <QTransform>

#include <cmath>

// The box as an item: construction, geometry, record, stacking, drawing, slots and events.
// What it shows is container_contents.cpp, drops and drags are container_dragdrop.cpp.

namespace Gui {

using namespace ContainerDetail;

namespace {

// Closing an album or quitting deletes every box at once: the gallery and its marks are
// refreshed once afterwards, from the event loop, and only if a main window is still there.
bool refreshPending = false;

// The flag folds many requests into one queued call: when forty boxes go, the first queues the
// refresh and the others return at once. It is lowered before the refresh runs, so a request made
// during the refresh is queued again and not lost. It has no lock, so calls belong on the GUI
// thread.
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

// The path when a file is there, else empty.
QString existingFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

} // namespace

// Has to run first in a constructor, because the code after it reads m_displayPicture and writes
// to m_record. The record belongs to the box and is deleted in the destructor.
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
    // Cutting to a multiple of 6 makes each half a whole multiple of 3 units: a width of 200
    // becomes 198 and runs from -99 to 99.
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

// Makes a box with the place, size, rotation and border of source, but without its picture or
// photo path. The rotation goes into the new record before applyRotation(), which reads it from
// there. The border pixmap is copied deeply, so the two boxes do not share its pixels. source must
// not be null.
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
    // the copy being made for the box is no longer wanted, and must not reach it
    if (m_copyPending && m_copyMaker)
        m_copyMaker->forget(this);
    // A box deleted directly must not stay in its page's list or selection. The page unlinks
    // its boxes before deleting them itself, so this never reaches a page being destroyed.
    if (Page *page = m_page) {
        // Cleared before the call, so that anything reached from it finds the box already without
        // a page.
        m_page = nullptr;
        page->removeContainer(this);
    }
    if (m_countsInUsedPhotos) {
        if (MainWindowInterface *window = mainWindow()) {
            // Delete() reports the release itself and sets this flag, so it is not reported a
            // second time here. The gallery refresh is requested in both cases.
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
    // Visibility is read before the old handle goes, so the new one appears just as the old one
    // did; an empty slot gets a hidden handle. A pointer obtained earlier from resizer() for this
    // index is dangling afterwards.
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
    // Taking the page away leaves the flag set, so a box that has once lain on a page still
    // releases its photo in the destructor.
    if (page)
        m_countsInUsedPhotos = true;
}

// --- lock, geometry, record ---

void Container::setBlocked(bool locked)
{
    setFlag(QGraphicsItem::ItemIsMovable, !locked);
    m_locked = locked;
    // A band from an unfinished resize goes whichever way the lock is turned. It leaves its scene
    // before it is deleted.
    if (m_resizeBand) {
        if (m_resizeBand->scene())
            m_resizeBand->scene()->removeItem(m_resizeBand);
        delete m_resizeBand;
    }
    m_resizeBand = nullptr;
}

void Container::applyRotation()
{
    // setTransform() replaces the old transform and does not add to it. The angle in the record is
    // therefore absolute, and repeated calls do no harm. The box turns about its origin, which is
    // its centre.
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
    // Reads the angle from the copy's own record, so a caller must have stored it there before, as
    // clone() does.
    copy->applyRotation();
    copy->setRect(rect());
    copy->setPos(pos());
    copy->updateHandles();
    copy->setAcceptDrops(true);
    copy->setZValue(zValue());
}

// Returns a new box that has no page and belongs to the caller. Only the record fields listed
// below are carried over; the text and its style keep the new box's defaults. If the file cannot
// be read, the copy shows the picture this box has in memory.
Container *Container::clone()
{
    restorePictures();
    auto *copy = new Container;
    // A stored name is a name in the album folder, never in the working folder; other paths
    // stay unread.
    QPixmap picture;
    const QString folder = openAlbumFolder();
    if (isEmpty())
        picture.load(m_imageFile);
    else if (!folder.isEmpty() && Platform::isPlainPathComponent(m_imageFile))
        picture = QPixmap::fromImage(readPicture(folder + QLatin1Char('/') + m_imageFile));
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

// The caller owns the returned record. left and top hold the item's position, which is the centre
// of the box and not its corner. Stacking and crop are taken from zValue() and m_cropRect and not
// from m_record, because the stacking slots change only the item.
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
    // This also shortens the box's own paths, which is why the method is not const. With /a/album
    // as current folder, /a/album/x.png becomes x.png; the closing slash in current keeps
    // /a/album2/x.png untouched.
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

// Gives the largest centred part of a pw x ph picture that has the box's proportions. A 4000 x
// 3000 photo in a 300 x 300 box keeps its full height: cut is 3000, and the part starts at x =
// 500. In a 300 x 200 box it keeps its full width: cut is 2666, starting at y = 167.
QRect Container::centralCrop(int pw, int ph, double bw, double bh)
{
    // Written as negated tests so that a NaN size is caught too; such input gives the whole
    // picture, and negative picture sizes become 0.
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
    // m is the box width in millimetres, so the limits are 8 and 5 picture pixels per millimetre.
    // A box 300 units wide is 100 mm: from 800 pixels it rates 2, from 500 it rates 1, below that
    // 0.
    const double m = bw / 3.0;
    if (px >= 8.0 * m)
        return 2;
    if (px >= 5.0 * m)
        return 1;
    return 0;
}

void Container::computeQuality()
{
    // Text and cliparts take the top rating outright, so no file is opened for them.
    if (isText() || isClipart()) {
        m_quality = 2;
        return;
    }
    int px = 0;
    const QString folder = openAlbumFolder();
    if (!folder.isEmpty() && !isEmpty()) {
        const QString stored = inAlbum(folder, Containers, m_imageFile);
        QImageReader reader(isFile(stored) ? stored : QString());
        QSize size = reader.canRead() ? reader.size() : QSize();
        // The header normally tells the size; only when it does not is the picture decoded whole
        // to measure it.
        if (!size.isValid() && reader.canRead())
            size = reader.read().size();
        if (size.isValid())
            px = centralCrop(size.width(), size.height(), rect().width(), rect().height()).width();
    }
    m_quality = qualityFor(px, rect().width());
}

// Built from the size alone, so it holds only while rect() is centred on the origin.
QRectF Container::boundingRect() const
{
    const double w = rect().width();
    const double h = rect().height();
    const double s = m_boundingScale;
    return QRectF(-w * s / 2, -h * s / 2, w * s + 100, h * s);
}

// The first folder that is not empty wins: the page's, then the window's, then the one noted in
// the box. The result is empty when none is known, which computeQuality() and printPicture() treat
// as having no picture.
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

// Zero or less means scene units. Otherwise the box is scaled from 3 units per millimetre: at 12
// pixels per millimetre a 300-unit width becomes 1200.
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
        const PrintPicture request = printBorder(pixelsPerMm);
        const QImage border = request.isNull() ? QImage() : PrintPictures::picture(request);
        if (border.isNull())
            return;
        // 45 scene units around the box at any scale; scene scale is 3 pixels per millimetre.
        const double n = pixelsPerMm > 0 ? pixelsPerMm : 3;
        // At 12 pixels per millimetre the border reaches 180 pixels beyond each side.
        // printBorder() computes its size from the same margin, so the two must change together.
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
    const double a = m_aspectRatio;

    // The cases exclude one another and their order matters. Without drawAny there is just a grey
    // area, with neither border nor frame. A valid emptyFill wins for an empty box even at full
    // resolution. At full resolution a picture that cannot be found leaves the area unpainted,
    // while the border is still drawn.
    if (!drawAny) {
        painter->fillRect(R, QBrush(Qt::gray, Qt::SolidPattern));
    } else {
        if (emptyFill.isValid() && isEmpty()) {
            painter->fillRect(R, QBrush(emptyFill, Qt::SolidPattern));
        } else if (fullResolution) {
            // Only the part that shows, decoded at the size it prints at.
            const PrintPicture request = printPicture(pixelsPerMm);
            const QImage picture = request.isNull() ? QImage() : PrintPictures::picture(request);
            const double angle = m_record->internalRotation;
            if (!picture.isNull() && angle != 0.0) {
                // The stored photo is unturned: its part is straightened once, as on the canvas.
                const QRect zone = m_record->paintZone;
                // A null clip means the request was for the whole picture, so the zone still has
                // to be cut out here. With a clip the decoded picture already is the zone, and
                // cutting again would take the wrong part.
                const QImage part = (!zone.isNull() && request.clip.isNull()) ? picture.copy(zone) : picture;
                const QImage shown = Straightening::shown(part, angle);
                if (zone.isNull())
                    painter->drawImage(R, shown, QRectF(topLeftPart(shown.width(), shown.height(), a)));
                else
                    painter->drawImage(R, shown, QRectF(shown.rect()));
            } else if (!picture.isNull()) {
                const QRect zone = m_record->paintZone;
                if (!zone.isNull() && request.clip.isNull())
                    painter->drawImage(R, picture, QRectF(zone.x(), zone.y(), zone.width(), zone.height()));
                else if (!zone.isNull())
                    painter->drawImage(R, picture);
                else
                    painter->drawImage(R, picture, QRectF(topLeftPart(picture.width(), picture.height(), a)));
            }
        } else if (!isEmpty()) {
            // the screen shows a pending box as it stands until its copy arrives, made first
            if (forOutput || !m_copyPending)
                restorePictures();
            else if (m_copyMaker)
                m_copyMaker->moveToFront({this});
            painter->drawPixmap(R, m_displayPicture,
                                QRectF(topLeftPart(m_displayPicture.width(), m_displayPicture.height(), a)));
            // Marks only ratings 0 and 1; for 2 the icon stays null and nothing is drawn. As the
            // origin is the centre, w / 2 and h / 2 name the bottom right corner, from which the
            // mark is set back.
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

// Chooses the stored file, the part of it and the size to decode for drawContents(). The
// containers folder is tried before the cliparts folder. An empty request means there is nothing
// to draw; a request with a path alone leaves the cutting of the zone to drawContents().
PrintPicture Container::printPicture(int pixelsPerMm) const
{
    const QString folder = openAlbumFolder();
    if (folder.isEmpty() || isEmpty())
        return {};
    QString path = existingFile(inAlbum(folder, Containers, m_imageFile));
    if (path.isEmpty())
        path = existingFile(inAlbum(folder, Cliparts, m_imageFile));
    if (path.isEmpty())
        return {};
    const QSize natural = PrintPictures::naturalSize(path);
    if (!natural.isValid())
        return {path, QRect(), QSize()};
    const QRectF R = targetRect(pixelsPerMm);
    // For a 300 x 200 box at 12 pixels per millimetre this is 1200 x 800.
    QSize target(truncated(R.width()), truncated(R.height()));
    // A straightened part is turned at its own size, as on the canvas, and scaled when drawn.
    if (m_record->internalRotation != 0.0)
        target = QSize();
    const QRect zone = m_record->paintZone;
    if (!zone.isNull()) {
        // a zone reaching out of the picture is drawn from the whole picture, as it always was
        if (!QRect(QPoint(0, 0), natural).contains(zone))
            return {path, QRect(), QSize()};
        return {path, zone, PrintPictures::printSize(zone.size(), target, true)};
    }
    // Without a zone the box shows the centre of the photo, by the same rule that computeQuality()
    // rates it by.
    const QRect crop = centralCrop(natural.width(), natural.height(), rect().width(), rect().height());
    return {path, crop, PrintPictures::printSize(crop.size(), target, false)};
}

PrintPicture Container::printBorder(int pixelsPerMm) const
{
    const QString path = m_hasBorder ? existingFile(inAlbum(openAlbumFolder(), Borders, m_borderFile)) : QString();
    if (path.isEmpty())
        return {};
    const QRectF R = targetRect(pixelsPerMm);
    const double n = pixelsPerMm > 0 ? pixelsPerMm : 3;
    // The size is the box plus 15 mm on each side, rounded up so that the picture is not a
    // fraction short of the area it fills: a 300-unit width at 12 pixels per millimetre asks for
    // 1200 + 360 = 1560.
    return PrintPictures::stretched(path, QSize(qCeil(R.width() + 30 * n), qCeil(R.height() + 30 * n)));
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
    // With the page forgotten here, the destructor that runs later does not remove the box from it
    // a second time.
    m_page = nullptr;
    setParentItem(nullptr);
    if (scene())
        scene()->removeItem(this);
    setAcceptDrops(false);
    deleteLater();
}

void Container::Delete()
{
    // The box lives on until the event loop deletes it, so a second call can still arrive; without
    // this guard it would release the photo again.
    if (m_deleting)
        return;
    m_deleting = true;
    MainWindowInterface *window = mainWindow();
    if (window && m_countsInUsedPhotos) {
        window->photoReleased(m_photoPath);
        m_usedPhotoRemoved = true;
    }
    detachAndDeleteLater();
    // Comes after the box has left its page, so the window's updates no longer find it there.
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
    // The page's lower bound moves down by one and the box takes it: with a lowest z of -3 the box
    // goes to -4. No other box changes its z.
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
    // Neighbours are expected one whole step apart: a box at 5 trades places with the one at 4.
    // When there is no box at that z, nothing changes.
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
    // The same exchange upwards: a box at 5 trades with the one at 6.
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
    // The angle is not wrapped: four turns from 0 store 360, which draws like 0.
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
    // Set only while the dialog runs. FixSetSize() is called from the accepted signal inside
    // exec() and reads the fields through this pointer, so the dialog must outlive that call.
    m_sizeDialog = dialog;
    const double w = rect().width();
    const double h = rect().height();
    // A box is at least one millimetre each way: a zero size would later divide by zero.
    dialog->heightBox()->setRange(SetSize::MinimumSize, 500);
    dialog->widthBox()->setRange(SetSize::MinimumSize, 500);
    dialog->heightBox()->setValue(truncated(h / 3));
    dialog->widthBox()->setValue(truncated(w / 3));
    // The maximum is raised before the value is set, since a spin box clamps a value to its
    // current range.
    dialog->xBox()->setMaximum(500);
    dialog->yBox()->setMaximum(500);
    // The dialog shows millimetres and the top left corner, while pos() is the centre: a centre at
    // 450 with a width of 300 gives (450 - 150) / 3 = 100.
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
    // Reverses the conversion in OpenSetSize(): x 100 and width 100 give 300 + 150 = 450 as the
    // centre.
    setPos(3 * X + 3 * W / 2, 3 * Y + 3 * H / 2);
    m_record->rotation = m_sizeDialog->rotationBox()->value();
    // Locking here also takes away the focus, so key presses no longer reach keyPressEvent() and
    // the Delete key cannot empty the box.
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

bool Container::isDeleteKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's Delete carries the keypad modifier; it is the same key.
    return key == Qt::Key_Delete && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void Container::keyPressEvent(QKeyEvent *event)
{
    // Delete takes the picture out and keeps the box. For cliparts, text and other keys the event
    // is ignored, which lets it travel on to whoever handles it next.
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
        // The base class goes first, so the scene's own selection is settled before the page is
        // told which box is selected.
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
    // Snaps to whole millimetres, 3 units each, once the drag is over. Counting down rounds
    // towards lower values on both sides of zero: 10 goes to 9 and -10 to -12, since the remainder
    // of a negative number is negative and never 0 before -12.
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

} // namespace Gui
