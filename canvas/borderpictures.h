#pragma once

#include <QPixmap>
#include <QString>

namespace Gui {

// The boxes' reduced border pictures read into memory once: every box whose border comes from
// the same reduced copy holds the same picture, not a decode of its own. A picture no box holds
// any more is dropped at the next lookup. GUI thread only (pixmaps).
class BorderPictures
{
public:
    // The picture of the reduced copy at path, read when no box holds it yet; null when the file
    // cannot be read. A file changed on disk since it was read is read again.
    static QPixmap load(const QString &path);
    // A picture just written as the reduced copy at path: later loads of that file share it.
    static void keep(const QString &path, const QPixmap &picture);
    static void dropUnused();
    // Pictures held, boxes' or not (for tests and measurements).
    static int count();
};

} // namespace Gui
