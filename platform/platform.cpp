/*
 * Asks the environment, the file attributes, the desktop and the C runtime for small services,
 * with the Windows branches chosen when compiling. The functions share no state and none calls
 * another; ignoreSigPipe() covers only writes made after it.
 */
#include "platform.h"

#include <QDesktopServices>
#include <QDir>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#endif

#include <cstdio>
#include <cstdlib>

namespace Platform {

QString userProfileDir()
{
    const QString profile = qEnvironmentVariable("USERPROFILE");
    if (!profile.isEmpty())
        return QDir::cleanPath(QDir::fromNativeSeparators(profile));
    return QDir::homePath();
}

bool hideFolder(const QString &path)
{
#ifdef Q_OS_WIN
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (attributes & FILE_ATTRIBUTE_HIDDEN)
        return true;
    // The call replaces the whole attribute set, so the bits read above are kept with OR; a
    // read-only folder stays read-only.
    return SetFileAttributesW(native.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN) != 0;
#else
    Q_UNUSED(path);
    return true;
#endif
}

bool openUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return QDesktopServices::openUrl(url);
}

void ignoreSigPipe()
{
#ifndef Q_OS_WIN
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void exitNow(int exitCode)
{
    // _Exit() does not promise to flush the stdio buffers, so text still held there could be lost.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace Platform
