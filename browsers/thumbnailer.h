#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace Gui {

// Reading pictures at thumbnail size and keeping thumbnails on disk. Shared by the explorer's
// worker thread and the folder loaders, so everything here is safe off the GUI thread (QImage only).
class Thumbnailer
{
public:
    // Name filters of the picture files the galleries list (SVG included).
    static QStringList pictureNameFilters();

    // The largest size of the given aspect that fits within bounds, never smaller than 1 x 1.
    static QSize fittedSize(const QSize &size, const QSize &bounds);

    // Decodes the picture at reduced size so that it fits within bounds. Large JPEGs are scaled
    // by the decoder itself, which is far cheaper than a whole decode. Null when unreadable.
    static QImage decodeFitted(const QString &path, const QSize &bounds);

    // A cached thumbnail of picture, or null when the cache file is missing, unreadable or older
    // than the picture (edited since, or written while the picture was being replaced).
    static QImage readCached(const QString &cacheFile, const QString &picture);

    // Writes the thumbnail through a save file, so a failure never leaves half a file. The format
    // follows the file name's suffix; suffixes without a writer (gif, svg) are stored as PNG data.
    static bool writeCached(const QString &cacheFile, const QImage &image);

    // Marks a cache folder as made by this program; only such folders are ever pruned.
    static bool makeOwnedCacheFolder(const QString &path);
    static bool isOwnedCacheFolder(const QString &path);
    static QString ownerMarkerName();
};

} // namespace Gui
