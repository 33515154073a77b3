/*
 * Finds files whose names may differ in case from what was asked, and reads their creation time. A
 * relative path is walked one component at a time, each lookup starting in the folder the previous
 * one found.
 */
#include "filelookup.h"

#include "pathnames.h"

#include <QDir>

namespace Platform {

QString findFileCaseInsensitive(const QString &folder, const QString &name)
{
    if (!isPlainPathComponent(name))
        return QString();
    const QString exact = QDir::cleanPath(folder) + QLatin1Char('/') + name;
    const QFileInfo exactInfo(exact);
    // exists follows links, so a dangling link needs the second test to count as found.
    if (exactInfo.exists() || exactInfo.isSymLink())
        return exact;
    const QDir dir(folder);
    // Sorting makes the pick repeatable when several entries differ only in case.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir::cleanPath(folder) + QLatin1Char('/') + entry;
    }
    return QString();
}

QString resolveCaseInsensitive(const QString &folder, const QString &relativePath)
{
    QString normalized = relativePath;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A leading, doubled or trailing slash yields an empty part, which the lookup refuses, so the
    // whole path fails.
    const QStringList parts = normalized.split(QLatin1Char('/'));
    QString current = folder;
    for (const QString &part : parts) {
        current = findFileCaseInsensitive(current, part);
        if (current.isEmpty())
            return QString();
    }
    return current;
}

QDateTime creationTime(const QFileInfo &info)
{
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.lastModified();
}

} // namespace Platform
