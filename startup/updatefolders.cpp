#include "updatefolders.h"

#include "storage.h"

#include <QDir>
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
        // With a/b both empty, b goes inside this call, so the rmdir of a then succeeds.
        removeEmptyFolders(path);
        // rmdir removes only a folder that holds nothing at all, hidden files included.
        QDir().rmdir(path);
    }
    // Hidden entries stay unlisted, so an empty result does not prove the folder empty.
    return entries(folder);
}

bool UpdateFolders::moveInto(const QString &staging, const QString &target, QString *error)
{
    const auto rename = [error](const QString &from, const QString &to) {
        if (QDir().rename(from, to))
            return true;
        *error = QStringLiteral("cannot rename %1 to %2").arg(from, to);
        return false;
    };
    // An empty target (the usual case) takes the whole set at once.
    if (!QFileInfo::exists(target) || QDir().rmdir(target))
        return rename(staging, target);
    // Whatever target holds goes aside whole first, so it never holds part of both.
    const QString aside = target + QStringLiteral(".replaced");
    Storage::removeFolder(QDir(aside));
    if (!rename(target, aside))
        return false;
    if (!rename(staging, target)) {
        QDir().rename(aside, target);
        return false;
    }
    Storage::removeFolder(QDir(aside));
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
