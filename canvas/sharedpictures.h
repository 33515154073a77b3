#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <functional>

namespace Gui {

// Pictures read from files once and held while anyone else holds them: every holder of the
// same file (same path, size and modification time) shares one picture, implicitly shared.
// A picture only this cache holds is dropped at the next lookup or dropUnused().
template <typename Picture>
class SharedPictures
{
public:
    using Reader = std::function<Picture(const QString &path)>;

    // The picture of the file at path, read by read when no one holds it yet; null when the
    // file is not there or cannot be read. A file changed on disk since is read again.
    Picture load(const QString &path, const Reader &read)
    {
        const QFileInfo info(path);
        if (!info.isFile())
            return Picture();
        const QString key = info.absoluteFilePath();
        QMutexLocker locker(&m_mutex);
        prune();
        const auto found = m_held.constFind(key);
        if (found != m_held.cend() && found->modified == info.lastModified() && found->size == info.size())
            return found->picture;
        const Picture picture = read(key);
        if (picture.isNull())
            m_held.remove(key);
        else
            m_held.insert(key, {info.lastModified(), info.size(), picture});
        return picture;
    }

    // A picture just written as the file at path: later loads of that file share it.
    void keep(const QString &path, const Picture &picture)
    {
        const QFileInfo info(path);
        if (picture.isNull() || !info.isFile())
            return;
        QMutexLocker locker(&m_mutex);
        prune();
        m_held.insert(info.absoluteFilePath(), {info.lastModified(), info.size(), picture});
    }

    void dropUnused()
    {
        QMutexLocker locker(&m_mutex);
        prune();
    }

    int count()
    {
        QMutexLocker locker(&m_mutex);
        return int(m_held.size());
    }

private:
    struct Entry
    {
        QDateTime modified;
        qint64 size = 0;
        Picture picture;
    };

    void prune()
    {
        for (auto it = m_held.begin(); it != m_held.end();) {
            if (it->picture.isDetached())
                it = m_held.erase(it);
            else
                ++it;
        }
    }

    QMutex m_mutex;
    QHash<QString, Entry> m_held;
};

} // namespace Gui
