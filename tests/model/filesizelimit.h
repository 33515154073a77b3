#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>

// Runs this test program again with the arguments, under a limit on the size of the files it
// writes: the way to make a write fail at a given byte, even as root. The result is the child's
// exit code, or -1 when it did not end normally.
inline int runWithFileSizeLimit(const QStringList &arguments, int limit)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.setChildProcessModifier([limit] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{rlim_t(limit), rlim_t(limit)};
        ::setrlimit(RLIMIT_FSIZE, &rl);
    });
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        return -1;
    return child.exitCode();
}
