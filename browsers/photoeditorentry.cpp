#include "photoeditorentry.h"

#include "cropdialog.h"

#include <container.h>
#include <dialogs.h>
#include <logline.h>
#include <mainwindowinterface.h>
#include <page.h>
#include <pagesequence.h>

#include <albumdata.h>
#include <filewriter.h>
#include <containerdata.h>
#include <pathnames.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>

namespace Gui {

namespace {

PageSequence *sequenceOf(Container *box, MainWindowInterface *window)
{
    if (box->page() && box->page()->owner())
        return box->page()->owner();
    return window ? window->pageSequence() : nullptr;
}

QString albumFolderOf(Container *box, MainWindowInterface *window)
{
    if (box->page())
        return box->page()->pageAlbumFolder(window);
    PageSequence *sequence = window ? window->pageSequence() : nullptr;
    return sequence && sequence->album() ? sequence->album()->albumFolder : QString();
}

// Another box of the album shows the same stored file (one digest name for equal placements).
bool fileSharedWithOtherBoxes(Container *box, const QString &imageFile, PageSequence *sequence)
{
    if (!sequence)
        return false;
    for (const QList<Page *> *pages : {&sequence->specialPages(), &sequence->pages()}) {
        for (Page *page : *pages) {
            if (!page)
                continue;
            for (Container *other : page->containers()) {
                if (other && other != box && other->imageFile() == imageFile)
                    return true;
            }
        }
    }
    return false;
}

bool samePicture(const QPixmap &a, const QPixmap &b)
{
    if (a.cacheKey() == b.cacheKey())
        return true;
    if (a.size() != b.size())
        return false;
    return a.toImage().convertToFormat(QImage::Format_ARGB32)
           == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The picture encoded in the format its name's suffix names, at the writer's default quality.
QByteArray encoded(const QImage &picture, const QString &name)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QByteArray format = QFileInfo(name).suffix().toLower().toLatin1();
    if (format.isEmpty() || !picture.save(&buffer, format.constData()))
        return QByteArray();
    return bytes;
}

} // namespace

bool PhotoEditorEntry::openCropDialog(Container *box, bool position, QWidget *parent)
{
    if (!box)
        return false;
    qCInfo(pmxLogger).noquote() << QStringLiteral("Editar Foto");
    CropDialog dialog(parent, position);
    dialog.setSourceBox(box);
    dialog.setBoxRatio(box->aspectRatio());
    // The picture before the box's straightening: the editor turns it by the box's angle once.
    dialog.setContainer(box->sourcePicture());
    dialog.showMaximized();
    return Dialogs::exec(&dialog) == QDialog::Accepted;
}

void PhotoEditorEntry::openCropFromDisk(Container *box, bool position, MainWindowInterface *window)
{
    if (!box)
        return;
    const QString imageFile = box->imageFile();
    if (imageFile.isEmpty() || imageFile == Container::EmptyImage || box->isText() || box->isClipart())
        return;
    // The name comes from the album file: it is joined to a folder only as one plain component.
    if (!Platform::isPlainPathComponent(imageFile))
        return;
    if (!window)
        window = mainWindow();

    const QString albumFolder = albumFolderOf(box, window);
    // A name from the album's record names a file of the album, never one of the working folder.
    QString stored;
    if (!albumFolder.isEmpty())
        stored = Platform::childPath(albumFolder + QStringLiteral("/containers"), imageFile);
    // Nothing to edit: the box stays as it is.
    if (stored.isEmpty() || !QFileInfo(stored).isFile())
        return;

    // The copy never counts as a placement: deleting it leaves the list of placed photos as it is.
    const auto deleteCopy = [](Container *copy) {
        copy->setCountsInUsedPhotos(false);
        delete copy;
    };

    box->setEditing(true);
    Container *copy = box->clone();
    copy->setPage(box->page());
    // Without the full-size photo the editor would work on the box-size picture, and accepting
    // would write that over the stored photo.
    if (!copy->setImage(imageFile, true, false, false, window, false, QString(), true, false)) {
        deleteCopy(copy);
        box->setEditing(false);
        return;
    }
    // The full-size photo as the copy read it: the stored photo is decoded only once.
    const QPixmap original = copy->displayPicture();
    const QRectF shape = box->rect();
    copy->setAspectRatio(shape.height() > 0 ? shape.width() / shape.height() : 1.0);

    const bool accepted = openCropDialog(copy, position, window ? window->widget() : nullptr);

    QString shownFile = imageFile;
    bool keepPaintZone = accepted && position;
    if (accepted) {
        const QRect previousZone = box->record()->paintZone;
        const double previousAngle = box->record()->internalRotation;
        box->record()->paintZone = copy->record()->paintZone;
        // The stored photo stays unturned: the angle lives in the record (0 once an edit made
        // after the straightening holds the turn in the picture itself).
        box->record()->internalRotation = copy->record()->internalRotation;
        // A change of the shown part or of the angle only leaves the stored photo as it is.
        if (!samePicture(copy->sourcePicture(), original)) {
            QString target = stored;
            QString targetName = imageFile;
            const QByteArray bytes = encoded(copy->sourcePicture().toImage(), imageFile);
            // Equal placements share one stored file: the edit gets a file of its own, so that
            // the other boxes keep their photo.
            if (!bytes.isEmpty() && fileSharedWithOtherBoxes(box, imageFile, sequenceOf(box, window))
                && !albumFolder.isEmpty()) {
                const int dot = imageFile.lastIndexOf(QLatin1Char('.'));
                targetName = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())
                             + imageFile.mid(dot).toLower();
                target = albumFolder + QStringLiteral("/containers/") + targetName;
            }
            if (!bytes.isEmpty() && FileWriter::writeBytes(bytes, {target, albumFolder, false})) {
                shownFile = targetName;
            } else {
                // Not written: the box shows the stored photo as it was, its old part included,
                // and the user learns that the accepted edit was not kept.
                box->record()->paintZone = previousZone;
                box->record()->internalRotation = previousAngle;
                Dialogs::message(window ? window->widget() : nullptr, QMessageBox::Warning, QObject::tr("Imagen"),
                                 QObject::tr("No se ha podido guardar la imagen editada:") + QLatin1Char('\n')
                                     + QDir::toNativeSeparators(target),
                                 QMessageBox::Ok);
            }
        }
    }

    deleteCopy(copy);

    box->setImage(shownFile, false, false, false, window, false, box->photoPath(), false, keepPaintZone);
    box->setEditing(false);
}

} // namespace Gui
