#include "storage.h"

#include "filewriter.h"

#include "platform.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

bool isLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

// Removes the link itself, never what it points at.
bool removeLink(const QString &path)
{
    if (QFile::remove(path))
        return true;
    // A Windows directory link goes with rmdir, which does not descend into its target.
    return QDir().rmdir(path);
}

// Paths that name no definite folder, or one whose loss would be a disaster.
bool isRefused(const QDir &folder)
{
    const QString path = folder.path();
    if (path.isEmpty())
        return true;
    const QString clean = QDir::cleanPath(path);
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return true;
    if (QDir(QDir(clean).absolutePath()).isRoot())
        return true;
    return false;
}

bool removeTree(const QString &path)
{
    bool error = false;
    const QDir dir(path);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString entryPath = entry.absoluteFilePath();
        if (isLink(entry)) {
            if (!removeLink(entryPath))
                error = true;
        } else if (entry.isDir()) {
            if (removeTree(entryPath))
                error = true;
        } else if (!QFile::remove(entryPath)) {
            error = true;
        }
    }
    if (!QDir().rmdir(path))
        error = true;
    return error;
}

// Copies into to, which lies inside (or is) root; nothing is written through a link of the
// destination.
bool copyTree(const QString &from, const QString &to, const QString &root)
{
    const QString target = QFileInfo(to).canonicalFilePath();
    if (target.isEmpty())
        return false;
    bool ok = true;
    const QDir source(from);
    // Links are left out: copying one would copy what it points at, possibly far outside.
    const QFileInfoList entries = source.entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot,
        QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        if (isLink(entry))
            continue;
        const QString name = entry.fileName();
        if (entry.isDir()) {
            const QString sub = to + QLatin1Char('/') + name;
            std::fputs(qPrintable(QStringLiteral("Cream el directori:\n\t") + sub + QLatin1Char('\n')), stdout);
            std::fflush(stdout);
            const QString created = target + QLatin1Char('/') + name;
            const QFileInfo createdInfo(created);
            if (isLink(createdInfo)) {
                // It may lead anywhere: skipped, and the copy counts as incomplete.
                qWarning("Folder copy skipped a link in its destination: %s", qUtf8Printable(created));
                ok = false;
                continue;
            }
            if (!createdInfo.isDir() && !QDir().mkdir(created)) {
                ok = false;
                continue;
            }
            if (!copyTree(entry.absoluteFilePath(), sub, root))
                ok = false;
        } else {
            const QString copy = target + QLatin1Char('/') + name;
            const QFileInfo copyInfo(copy);
            if (copyInfo.exists() || copyInfo.isSymLink())
                continue; // an existing file is kept, and that is not a failure
            if (!FileWriter::copyFile(entry.absoluteFilePath(), {copy, root, false}))
                ok = false;
        }
    }
    return ok;
}

} // namespace

namespace Storage {

QString userDataFolder()
{
    const QString folder = QDir::cleanPath(Platform::userProfileDir() + QStringLiteral("/Pelmora"));
    if (!QFileInfo::exists(folder)) {
        // Not recursive: without the profile folder both creations fail.
        if (QDir().mkdir(folder))
            QDir().mkdir(folder + QStringLiteral("/albums"));
    }
    return folder;
}

QString userDataPath(const QString &name)
{
    return userDataFolder() + QLatin1Char('/') + name;
}

bool removeFolder(const QDir &folder)
{
    if (isRefused(folder))
        return true;
    const QString path = QDir::cleanPath(folder.absolutePath());
    const QFileInfo info(path);
    if (isLink(info))
        return !removeLink(path);
    if (!info.exists())
        return false;
    if (!info.isDir())
        return true;
    return removeTree(path);
}

bool copyFolder(const QString &from, const QString &to)
{
    const QFileInfo destination(to);
    if (to.isEmpty() || !destination.isDir())
        return false;
    const QString source = QFileInfo(from).canonicalFilePath();
    if (from.isEmpty() || source.isEmpty() || !QFileInfo(source).isDir())
        return false;
    // A copy into its own source would keep finding what it has just made.
    if (QFileInfo(source) == destination || Platform::isInsideFolder(source, to))
        return false;
    return copyTree(source, to, to);
}

} // namespace Storage
