#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmap>
#include <QString>

#include <type_traits>

namespace Gui {

// Pictures read from files once and held while anyone else holds them: every holder of the
// same file (same path, size and modification time) shares one picture, implicitly shared.
// A picture only this cache holds is dropped at the next lookup or dropUnused(). Each Kind
// (the class deriving from it) has a cache of its own for the whole program.
template <typename Picture, typename Kind>
class SharedPictures
{
public:
    // The picture of the file at path, read when no one holds it yet; null when the file is
    // not there or cannot be read. A file changed on disk since is read again.
    static Picture load(const QString &path)
    {
        const QFileInfo info(path);
        if (!info.isFile())
            return Picture();
        const QString key = info.absoluteFilePath();
        Store &held = store();
        QMutexLocker locker(&held.mutex);
        prune(held);
        const auto found = held.pictures.constFind(key);
        if (found != held.pictures.cend() && found->modified == info.lastModified() && found->size == info.size())
            return found->picture;
        const Picture picture = read(key);
        if (picture.isNull())
            held.pictures.remove(key);
        else
            held.pictures.insert(key, {info.lastModified(), info.size(), picture});
        return picture;
    }

    // A picture just written as the file at path: later loads of that file share it.
    static void keep(const QString &path, const Picture &picture)
    {
        const QFileInfo info(path);
        if (picture.isNull() || !info.isFile())
            return;
        Store &held = store();
        QMutexLocker locker(&held.mutex);
        prune(held);
        held.pictures.insert(info.absoluteFilePath(), {info.lastModified(), info.size(), picture});
    }

    // Lets go of the pictures no one else holds any more (a holder that goes calls it).
    static void dropUnused()
    {
        Store &held = store();
        QMutexLocker locker(&held.mutex);
        prune(held);
    }

    // Pictures held, others' or not (for tests and measurements).
    static int count()
    {
        Store &held = store();
        QMutexLocker locker(&held.mutex);
        return int(held.pictures.size());
    }

private:
    struct Entry
    {
        QDateTime modified;
        qint64 size = 0;
        Picture picture;
    };
    struct Store
    {
        QMutex mutex;
        QHash<QString, Entry> pictures;
    };

    static Store &store()
    {
        static Store held;
        return held;
    }

    static Picture read(const QString &file)
    {
        // not QPixmap(file): the toolkit's own pixmap cache would hold every picture for good
        if constexpr (std::is_same_v<Picture, QPixmap>)
            return QPixmap::fromImage(QImage(file));
        else
            return QImage(file);
    }

    static void prune(Store &held)
    {
        for (auto it = held.pictures.begin(); it != held.pictures.end();) {
            if (it->picture.isDetached())
                it = held.pictures.erase(it);
            else
                ++it;
        }
    }
};

} // namespace Gui
