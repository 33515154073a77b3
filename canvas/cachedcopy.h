#pragma once

class QImage;
class QString;

namespace Gui {

// The scaled copies the canvas keeps in the album's "snapshoot" folders. A copy is written
// whole or not at all, in the format its file name's suffix names; a failure only means it is
// made again next time.
class CachedCopy
{
public:
    // Creates the folder when needed. False when nothing was written, also when the copy would
    // land outside folder (a link on the way); a link at the copy's own path is replaced.
    static bool write(const QImage &picture, const QString &path, const QString &folder);
};

} // namespace Gui
