#include "cachedcopy.h"

#include <filewriter.h>

#include <QImage>
#include <QString>

namespace Gui {

bool CachedCopy::write(const QImage &picture, const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    return FileWriter::writeImage(picture, {path, folder, true});
}

} // namespace Gui
