/*
 * Keeps one folder for the whole process and builds the paths of programs, tools and the update
 * script from it. The folder sits in a function's static variable, which a file-level constant
 * fills during start-up. setProgramsDir() can replace it, and paths built afterwards use the new
 * folder.
 */
#include "programfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Platform {

namespace {

QString &programsDirStore()
{
    static QString dir = QDir::currentPath();
    return dir;
}

// Takes the current folder while the process starts, before any code can change it.
const bool startFolderTaken = (programsDirStore(), true);

QString executableName(const QString &name)
{
#ifdef Q_OS_WIN
    if (!name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return name + QLatin1String(".exe");
#endif
    return name;
}

} // namespace

QString programsDir()
{
    Q_UNUSED(startFolderTaken);
    return programsDirStore();
}

void setProgramsDir(const QString &path)
{
    // A relative path is resolved against the folder current at this call, so later changes of the
    // current folder do not move it.
    programsDirStore() = QDir::cleanPath(QDir(QDir::fromNativeSeparators(path)).absolutePath());
}

QString programPath(const QString &name)
{
    return programsDir() + QLatin1Char('/') + executableName(name);
}

QString toolPath(const QString &name)
{
    const QString local = programPath(name);
    const QFileInfo info(local);
    if (info.isFile() && info.isExecutable())
        return local;
    const QString onPath = QStandardPaths::findExecutable(name);
    if (onPath.isEmpty())
        return QString();
    // Absolute, so that a later change of the current folder cannot alter which file is meant.
    return QDir::cleanPath(QFileInfo(onPath).absoluteFilePath());
}

QString updateScriptName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("rAll.bat");
#else
    return QStringLiteral("rAll.sh");
#endif
}

QString updateScriptPath()
{
    return programsDir() + QLatin1Char('/') + updateScriptName();
}

} // namespace Platform
