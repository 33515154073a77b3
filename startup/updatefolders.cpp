#include "updatefolders.h"

#include "storage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

QStringList UpdateFolders::entries(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return QStringList();
    return dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

QStringList UpdateFolders::removeEmptyFolders(const QString &folder)
{
    const QFileInfoList children =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &child : children) {
        const QString path = child.absoluteFilePath();
        removeEmptyFolders(path);
        // rmdir removes only a folder that holds nothing at all, hidden files included.
        QDir().rmdir(path);
    }
    return entries(folder);
}

bool UpdateFolders::moveInto(const QString &staging, const QString &target, QString *error)
{
    const QDir from(staging);
    // An empty target (the usual case) takes the whole set at once.
    if (QFileInfo(target).isDir() && QDir().rmdir(target) && QDir().rename(staging, target))
        return true;
    if (!QDir().mkpath(target)) {
        *error = QStringLiteral("cannot create %1").arg(target);
        return false;
    }
    QDirIterator it(staging, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString destination = target + QLatin1Char('/') + from.relativeFilePath(source);
        const QString parent = QFileInfo(destination).absolutePath();
        if (!QDir().mkpath(parent) || (QFileInfo::exists(destination) && !QFile::remove(destination))
            || !QFile::rename(source, destination)) {
            *error = QStringLiteral("cannot move %1 to %2").arg(source, destination);
            return false;
        }
    }
    QDir(staging).removeRecursively();
    return true;
}

bool UpdateFolders::setAside(const QString &folder, const QString &aside)
{
    Storage::removeFolder(QDir(aside));
    if (!QDir().rename(folder, aside)) {
        const QFileInfoList children = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                  | QDir::NoDotAndDotDot);
        for (const QFileInfo &child : children) {
            if (child.isDir() && !child.isSymLink())
                Storage::removeFolder(QDir(child.absoluteFilePath()));
            else
                QFile::remove(child.absoluteFilePath());
        }
    }
    QDir().mkpath(folder);
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}
