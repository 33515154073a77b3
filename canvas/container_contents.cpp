#include "container.h"

#include "borderpictures.h"
#include "cachedcopy.h"
#include "copymaker.h"
#include "container_p.h"
#include "mainwindowinterface.h"
#include "page.h"
#include "resizer.h"
#include "rubberband.h"
#include "straightening.h"

#include <containerdata.h>
#include <filewriter.h>
#include <pathnames.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTransform>

// What a box shows and how it gets there: placing a photo or clipart (the part, the digest name,
// the album's copies and reduced copies), its border, and loading it from its record.

namespace Gui {

using namespace ContainerDetail;

namespace {

// The reduced border copy cached, read when it loads, else made from source and cached (inside
// folder); boxes with the same border share one picture.
QPixmap reducedBorder(const QString &cached, const QString &source, const QString &folder)
{
    QPixmap picture;
    if (isFile(cached))
        picture = BorderPictures::load(cached);
    if (picture.isNull() && !source.isEmpty()) {
        const QImage made = CachedCopy::reduced(source);
        if (made.isNull())
            return QPixmap();
        picture = QPixmap::fromImage(made);
        if (CachedCopy::write(made, cached, folder))
            BorderPictures::keep(cached, picture);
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

} // namespace

// --- contents ---

QPixmap Container::displayPicture() const
{
    // reading the copy again does not change what the box is
    const_cast<Container *>(this)->restorePictures();
    return m_displayPicture;
}

QPixmap Container::sourcePicture() const
{
    const_cast<Container *>(this)->restorePictures();
    return m_sourcePicture;
}

void Container::setSourcePicture(const QPixmap &picture)
{
    ownPictures();
    m_sourcePicture = picture;
}

void Container::ownPictures()
{
    // pictures about to be replaced need no copy made for them
    if (m_copyPending) {
        m_copyPending = false;
        if (m_copyMaker)
            m_copyMaker->forget(this);
    }
    restorePictures();
    m_pictureCopy.clear();
}

void Container::releasePictures()
{
    if (m_picturesReleased || m_pictureCopy.isEmpty() || m_editing || !isFile(m_pictureCopy))
        return;
    m_sourcePicture = QPixmap();
    m_displayPicture = QPixmap();
    m_picturesReleased = true;
}

void Container::restorePictures()
{
    if (m_copyPending) {
        // the page strips show a pending box as it stands; anything else needs the picture
        if (CopyMaker::showingPending())
            return;
        if (m_copyMaker)
            m_copyMaker->takeNow(this);
        m_copyPending = false;
    }
    if (!m_picturesReleased)
        return;
    m_picturesReleased = false;
    QImage picture = readPicture(m_pictureCopy);
    // a copy that cannot be read is made again, as on opening
    if (picture.isNull() && !m_pictureFolder.isEmpty())
        picture = recordPicture(m_pictureFolder, &m_pictureCopy);
    // as on opening, a picture found nowhere leaves the box's own
    if (!picture.isNull())
        m_sourcePicture = QPixmap::fromImage(picture);
    showStraightened();
}

void Container::setDisplayPicture(const QPixmap &picture)
{
    ownPictures();
    m_displayPicture = picture;
    m_sourcePicture = picture;
}

void Container::setStraightenedPicture(const QPixmap &unturned, double angle)
{
    ownPictures();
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
    ownPictures();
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

PlacementResult Container::preparePlacement(Placement &p) const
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
    // only the editor takes the whole picture; a box's copy is decoded at its own size
    const QImage picture = p.forEditor ? decoded() : QImage();

    const double bw = rect().width();
    const double bh = rect().height();

    if (p.forEditor) {
        if (from.isEmpty()) {
            qWarning("Picture not found: %s", qPrintable(p.fileName));
            return PlacementResult::failed(PlacementResult::NotFound, p.fileName);
        }
        if (picture.isNull() || picture.height() <= 0) {
            return PlacementResult::failed(PlacementResult::Unreadable, from);
        }
        p.imageFile = p.fileName;
        p.display = QPixmap::fromImage(picture);
        const double R = double(picture.width()) / double(picture.height());
        p.cropRect = QRectF(-300 * R, -300, 600 * R, 600);
        p.boxRect = QRectF(rect().left(), -bw / (2 * R), bw, bw / R);
        p.aspectRatio = R;
        return PlacementResult();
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
                return PlacementResult::failed(PlacementResult::NotFound, p.fileName);
            }
            // decoded at the reduced copy's own size, never whole
            display = readable ? CachedCopy::reduced(fileBytes, QFileInfo(from).suffix().toLatin1()) : QImage();
            if (display.isNull()) {
                return PlacementResult::failed(PlacementResult::Unreadable, from);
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
            return PlacementResult::failed(PlacementResult::NotFound, p.fileName);
        }
        if (!readable || !(bw >= 1.0) || !(bh >= 1.0)) {
            return PlacementResult::failed(PlacementResult::Unreadable, from);
        }
        const QRect kept = p.keepPaintZone ? m_record->paintZone : QRect();
        const auto partOf = [kept, bw, bh](const QSize &natural) {
            QRect part = kept.intersected(QRect(QPoint(0, 0), natural));
            // A kept part that does not lie on this picture shows the centred part instead.
            if (part.isEmpty())
                part = centralCrop(natural.width(), natural.height(), bw, bh);
            return part;
        };
        QRect part;
        display = CachedCopy::scaled(fileBytes, QFileInfo(from).suffix().toLatin1(),
                                     QSize(qMax(1, qRound(bw)), qMax(1, qRound(bh))), partOf, &part);
        if (display.isNull()) {
            return PlacementResult::failed(PlacementResult::Unreadable, from);
        }
        p.part = part;
        p.quality = qualityFor(part.width(), bw);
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
                return PlacementResult::failed(PlacementResult::NotStored, stored);
            }
        }
        CachedCopy::write(display, albumPath(A, Containers + QLatin1Char('/') + Snapshoot, p.imageFile), A);
    }
    return PlacementResult();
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
    ownPictures();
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

PlacementResult Container::setImage(QString fileName, bool forEditor, bool noGalleryRefresh, bool keepName,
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
    if (fileName.isEmpty())
        return PlacementResult::failed(PlacementResult::NotFound, fileName);
    const PlacementResult result = preparePlacement(p);
    if (result)
        commitPlacement(p);
    return result;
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

    QPixmap picture;
    if (!m_albumFolder.isEmpty()) {
        const QString cached = albumPath(m_albumFolder, cachedSub, borderFile);
        if (isFile(cached))
            picture = BorderPictures::load(cached);
    }
    if (picture.isNull()) {
        const QString A = windowAlbumFolder(mainWindow());
        if (!A.isEmpty())
            picture = reducedBorder(albumPath(A, cachedSub, borderFile), albumPath(A, Borders, borderFile), A);
    }
    if (picture.isNull()) {
        // No usable border: the box stays as it was.
        qWarning("Border not found or unreadable: %s", qPrintable(borderFile));
        return;
    }
    m_borderFile = borderFile;
    m_borderPicture = picture;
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

std::function<MadeCopy()> Container::recordCopyWork(const QString &F) const
{
    // copies of what the box knows now: the work runs on another thread
    const QString imageFile = m_imageFile;
    const QRect zone = m_record->paintZone;
    const bool clipart = m_record->isClipart;
    const double w = rect().width();
    const double h = rect().height();
    return [F, imageFile, zone, clipart, w, h] {
        MadeCopy made;
        const QSize size(truncated(w), truncated(h));
        auto scaledCopy = [&](const QString &from, const QString &to, bool photo) {
            CachedCopy::PartOf partOf;
            if (photo) {
                // The copy shows what the box showed when the photo was placed: its part.
                partOf = [&](const QSize &natural) {
                    QRect part = zone.intersected(QRect(QPoint(0, 0), natural));
                    if (zone.isNull() || part.isEmpty())
                        part = centralCrop(natural.width(), natural.height(), w, h);
                    return part;
                };
            }
            const QImage picture = CachedCopy::scaled(from, size, partOf);
            if (!picture.isNull() && CachedCopy::write(picture, to, F))
                made.written = to;
            return picture;
        };
        const QString containersCopy = albumPath(F, Containers + QLatin1Char('/') + Snapshoot, imageFile);
        const QString clipartsCopy = albumPath(F, Cliparts + QLatin1Char('/') + Snapshoot, imageFile);
        made.picture = readPicture(containersCopy);
        // only a picture read from a copy is read the same again
        if (!made.picture.isNull())
            made.readFrom = containersCopy;
        if (made.picture.isNull())
            made.picture = scaledCopy(albumPath(F, Containers, imageFile), containersCopy, !clipart);
        if (made.picture.isNull()) {
            made.picture = readPicture(clipartsCopy);
            if (!made.picture.isNull()) {
                made.clipart = true;
                made.readFrom = clipartsCopy;
            }
        }
        if (made.picture.isNull()) {
            made.picture = scaledCopy(albumPath(F, Cliparts, imageFile), clipartsCopy, false);
            made.clipart = !made.picture.isNull();
        }
        return made;
    };
}

QImage Container::recordPicture(const QString &F, QString *readFrom)
{
    const MadeCopy made = recordCopyWork(F)();
    if (made.clipart)
        m_record->isClipart = true;
    *readFrom = made.readFrom;
    return made.picture;
}

void Container::setCopyMaker(CopyMaker *maker)
{
    m_copyMaker = maker;
}

void Container::copyArrived(const MadeCopy &made, bool needed)
{
    m_copyPending = false;
    if (made.clipart)
        m_record->isClipart = true;
    m_pictureCopy = made.readFrom;
    // as on opening, a picture found nowhere leaves the box's own
    if (made.picture.isNull())
        return;
    // a page not shown keeps the copy on disk only, as if it had been there on opening
    const QString copy = made.readFrom.isEmpty() ? made.written : made.readFrom;
    if (!needed && m_page && m_page->picturesReleased() && !m_page->isVisible() && !copy.isEmpty()
        && !m_editing) {
        m_pictureCopy = copy;
        m_sourcePicture = QPixmap();
        m_displayPicture = QPixmap();
        m_picturesReleased = true;
        return;
    }
    m_sourcePicture = QPixmap::fromImage(made.picture);
    showStraightened();
    update();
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
    // what the box showed is replaced: a released or pending picture need not be made first
    if (m_copyPending) {
        m_copyPending = false;
        if (m_copyMaker)
            m_copyMaker->forget(this);
    }
    m_picturesReleased = false;
    m_pictureCopy.clear();
    m_displayPicture = QPixmap();
    m_aspectRatio = h > 0 ? w / h : 1.0;

    const QString F = m_albumFolder.isEmpty() ? windowAlbumFolder(window) : m_albumFolder;
    if (!data->image.isEmpty() && data->image != EmptyImage) {
        m_imageFile = data->image;
        m_photoPath = data->imageOriginalName;
        // Names from a file are only joined to a folder when they are one plain component.
        if (!F.isEmpty() && Platform::isPlainPathComponent(m_imageFile)) {
            const QString containersCopy = albumPath(F, Containers + QLatin1Char('/') + Snapshoot, m_imageFile);
            m_pictureFolder = F;
            const bool copyThere = isFile(containersCopy);
            const bool photoThere = !copyThere && isFile(albumPath(F, Containers, m_imageFile));
            const bool clipartOnly = !copyThere && !photoThere
                                     && !isFile(albumPath(F, Cliparts + QLatin1Char('/') + Snapshoot, m_imageFile))
                                     && isFile(albumPath(F, Cliparts, m_imageFile));
            if (m_deferPictures && copyThere) {
                // a page that is not shown reads its copies when it is
                m_pictureCopy = containersCopy;
                m_picturesReleased = true;
            } else if (m_copyMaker && (photoThere || clipartOnly)) {
                // the record says what it is at once; the copy follows
                if (clipartOnly)
                    own->isClipart = true;
                m_copyPending = true;
                m_copyMaker->add(this, recordCopyWork(F));
            } else {
                const QImage picture = recordPicture(F, &m_pictureCopy);
                if (!picture.isNull())
                    m_sourcePicture = QPixmap::fromImage(picture);
            }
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
            // The box's own album holds the border, also while another album is still open.
            if (!F.isEmpty())
                m_borderPicture = reducedBorder(albumPath(F, Borders + QLatin1Char('/') + Snapshoot, m_borderFile),
                                                albumPath(F, Borders, m_borderFile), F);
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
    ownPictures();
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

} // namespace Gui
