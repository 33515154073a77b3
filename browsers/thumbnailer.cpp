/*
 * Turns picture files into small images and keeps those images on disk for reuse. Decoding works
 * out a fitted size first and hands it to the reader before the read, with a plain decode and
 * scale as the fallback. A null image from the cache lookup means the thumbnail has to be decoded
 * and written again. No state is held in memory: freshness rests on file times, and ownership of a
 * cache folder on a marker file inside it.
 */
#include "thumbnailer.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <filewriter.h>

namespace Gui {

QStringList Thumbnailer::pictureNameFilters()
{
    return {QStringLiteral("*.[jJ][pP][gG]"),       QStringLiteral("*.[jJ][pP][eE][gG]"),
            QStringLiteral("*.[gG][iI][fF]"),       QStringLiteral("*.[pP][nN][gG]"),
            QStringLiteral("*.[tT][iI][fF]"),       QStringLiteral("*.[tT][iI][fF][fF]"),
            QStringLiteral("*.[bB][mM][pP]"),       QStringLiteral("*.[sS][vV][gG]")};
}

// Scales up as well as down: 4000 x 3000 in 200 x 200 gives 200 x 150, and 50 x 50 gives 200 x
// 200.
QSize Thumbnailer::fittedSize(const QSize &size, const QSize &bounds)
{
    if (size.isEmpty() || bounds.isEmpty())
        return {};
    QSize fitted = size.scaled(bounds, Qt::KeepAspectRatio);
    // A very long picture can lose a side to integer rounding: 5000 x 10 in 100 x 100 scales to
    // 100 x 0, raised here to 100 x 1.
    return fitted.expandedTo(QSize(1, 1));
}

QImage Thumbnailer::decodeFitted(const QString &path, const QSize &bounds)
{
    // A named pipe or a device (a link may lead to one) would block the reader for good.
    if (!QFileInfo(path).isFile())
        return QImage();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize original = reader.size();
    // Empty bounds mean no limit: the picture is then returned at its own size.
    if (original.isValid() && !bounds.isEmpty()) {
        reader.setScaledSize(fittedSize(original, bounds));
        QImage image = reader.read();
        if (!image.isNull())
            return image;
        // Some handlers report a size but cannot scale while decoding: read the whole picture.
        reader.setFileName(QString());
        reader.setFileName(path);
    }
    QImage image = reader.read();
    if (image.isNull() || bounds.isEmpty())
        return image;
    return image.scaled(fittedSize(image.size(), bounds), Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

QImage Thumbnailer::readCached(const QString &cacheFile, const QString &picture)
{
    const QFileInfo cacheInfo(cacheFile);
    if (!cacheInfo.isFile())
        return {};
    const QFileInfo pictureInfo(picture);
    // Equal times count as fresh. When the picture itself is gone, its age is not compared and the
    // cached thumbnail is still returned.
    if (pictureInfo.exists() && cacheInfo.lastModified() < pictureInfo.lastModified())
        return {};
    QImageReader reader(cacheFile);
    // The suffix may not match the data: writeCached stores PNG data under a .gif name.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

bool Thumbnailer::writeCached(const QString &cacheFile, const QImage &image)
{
    if (image.isNull())
        return false;
    QByteArray format = QFileInfo(cacheFile).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "png";
    // A link put at the cache file's place is replaced, never written through.
    return FileWriter::writeImage(image, {cacheFile, QFileInfo(cacheFile).absolutePath(), true}, format);
}

QString Thumbnailer::ownerMarkerName()
{
    return QStringLiteral(".pelmora-thumbs");
}

bool Thumbnailer::makeOwnedCacheFolder(const QString &path)
{
    // An existing folder without the marker is refused rather than marked, so a folder made by
    // something else is not taken over.
    QFileInfo info(path);
    if (info.exists())
        return info.isDir() && isOwnedCacheFolder(path);
    if (!QDir().mkpath(path))
        return false;
    return FileWriter::writeBytes("Thumbnails written by Pelmora.\n",
                                  {path + QLatin1Char('/') + ownerMarkerName(), path, true});
}

bool Thumbnailer::isOwnedCacheFolder(const QString &path)
{
    return QFileInfo(path + QLatin1Char('/') + ownerMarkerName()).isFile();
}

} // namespace Gui
