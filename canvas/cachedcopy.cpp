#include "cachedcopy.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>

namespace Gui {

bool CachedCopy::write(const QImage &picture, const QString &path)
{
    if (picture.isNull() || path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, info.suffix().toLatin1());
    // An older copy stays whole when the new one cannot be written completely.
    if (!writer.write(picture) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace Gui
