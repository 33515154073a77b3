#pragma once

#include <QImage>
#include <QString>

namespace Gui {

// The background cache files read into memory once: every page whose background comes from the
// same cache file holds the same picture (implicitly shared), not a decode of its own. A picture
// no page holds any more is dropped at the next lookup.
class BackgroundPictures
{
public:
    // The picture of the cache file at path, read when no page holds it yet; null when the file
    // cannot be read. A file changed on disk since it was read is read again.
    static QImage load(const QString &path);
    // A picture just written as the cache file at path: later loads of that file share it.
    static void keep(const QString &path, const QImage &picture);
    // Lets go of the pictures no page holds any more (a page that goes calls it).
    static void dropUnused();
    // Pictures held, pages' or not (for tests and measurements).
    static int count();
};

} // namespace Gui
