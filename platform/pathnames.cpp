/*
 * Checks names and paths so that a file named by outside data stays within its folder, and
 * converts separators in package paths. Containment is decided on resolved paths: both sides go
 * through resolvedPath, which also copes with paths that do not exist yet, and are then compared
 * by prefix.
 */
#include "pathnames.h"

#include <QDir>
#include <QFileInfo>

namespace Platform {

namespace {

Qt::CaseSensitivity fileNameCase()
{
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || c.category() == QChar::Other_Control;
}

// Absolute, clean, with the longest existing part resolved through its symbolic links. A
// dangling link is followed to where it points, since creating the path would land there.
QString resolvedPath(const QString &path, int depth = 0)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    QString current = absolute;
    QStringList rest;
    // Climbs until a part exists, keeping the names passed. If "/a/link" points to "/b", then
    // "/a/link/new/x.txt" drops "x.txt" and "new", resolves to "/b" and returns "/b/new/x.txt".
    for (;;) {
        const QFileInfo info(current);
        QString resolved;
        if (info.exists())
            resolved = info.canonicalFilePath();
        else if (info.isSymLink() && depth < 16)
            resolved = resolvedPath(info.symLinkTarget(), depth + 1);
        if (!resolved.isEmpty()) {
            if (rest.isEmpty())
                return resolved;
            return QDir::cleanPath(resolved + QLatin1Char('/') + rest.join(QLatin1Char('/')));
        }
        const QString parent = info.path();
        // At the root there is nothing left to climb.
        if (parent == current || info.fileName().isEmpty())
            return absolute;
        rest.prepend(info.fileName());
        current = parent;
    }
}

} // namespace

bool isPlainPathComponent(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || isControl(c))
            return false;
    }
    return true;
}

bool isInsideFolder(const QString &folder, const QString &path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QString base = resolvedPath(folder);
    const QString target = resolvedPath(path);
    // The closing slash keeps "/a/bc" from passing as inside "/a/b".
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    // The longer length rules out the folder itself.
    return target.length() > prefix.length() && target.startsWith(prefix, fileNameCase());
}

QString childPath(const QString &folder, const QString &name)
{
    if (!isPlainPathComponent(name))
        return QString();
    const QString path = QDir::cleanPath(folder) + QLatin1Char('/') + name;
    // Even a plain name can be a link that leads out of the folder, hence this check. The path
    // returned is the unresolved one.
    return isInsideFolder(folder, path) ? path : QString();
}

QString nativePackagePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString packagePathFromArgument(const QString &argument)
{
    // Outside Windows a backslash can be part of a file name, so an existing path is kept as
    // given.
    if (argument.isEmpty() || QFileInfo::exists(argument))
        return argument;
    QString path = argument;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString packageFileName(const QString &argument)
{
    // Without a separator both searches give -1, and mid(0) returns the whole argument.
    const int slash = qMax(argument.lastIndexOf(QLatin1Char('/')), argument.lastIndexOf(QLatin1Char('\\')));
    return argument.mid(slash + 1);
}

} // namespace Platform
