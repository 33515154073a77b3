#include "backgroundpictures.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace Gui {

namespace {

struct Entry
{
    QDateTime modified;
    qint64 size = 0;
    QImage picture;
};

QMutex &lock()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, Entry> &entries()
{
    static QHash<QString, Entry> held;
    return held;
}

// Pictures that only this cache still holds are released.
void prune(QHash<QString, Entry> &held)
{
    for (auto it = held.begin(); it != held.end();) {
        if (it->picture.isDetached())
            it = held.erase(it);
        else
            ++it;
    }
}

} // namespace

QImage BackgroundPictures::load(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QImage();
    const QString key = info.absoluteFilePath();
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    QMutexLocker locker(&lock());
    QHash<QString, Entry> &held = entries();
    prune(held);
    const auto found = held.constFind(key);
    if (found != held.cend() && found->modified == modified && found->size == size)
        return found->picture;
    const QImage picture(key);
    if (picture.isNull())
        held.remove(key);
    else
        held.insert(key, {modified, size, picture});
    return picture;
}

void BackgroundPictures::keep(const QString &path, const QImage &picture)
{
    const QFileInfo info(path);
    if (picture.isNull() || !info.isFile())
        return;
    QMutexLocker locker(&lock());
    QHash<QString, Entry> &held = entries();
    prune(held);
    held.insert(info.absoluteFilePath(), {info.lastModified(), info.size(), picture});
}

void BackgroundPictures::dropUnused()
{
    QMutexLocker locker(&lock());
    prune(entries());
}

int BackgroundPictures::count()
{
    QMutexLocker locker(&lock());
    return int(entries().size());
}

} // namespace Gui
