#include "packagelock.h"

#include <QList>

#include "platform.h"

namespace {

QList<PackageLock *> &taken()
{
    static QList<PackageLock *> locks;
    return locks;
}

} // namespace

PackageLock::PackageLock(const QString &packageName)
    : m_path(lockPath(packageName)),
      m_file(m_path)
{
    // Only a live holder counts, however old its lock.
    m_file.setStaleLockTime(0);
    if (m_file.tryLock(0)) {
        m_outcome = Taken;
        taken().append(this);
    } else {
        m_outcome = m_file.error() == QLockFile::LockFailedError ? HeldElsewhere : NotMade;
    }
}

PackageLock::~PackageLock()
{
    taken().removeAll(this);
}

void PackageLock::releaseAll()
{
    for (PackageLock *lock : std::as_const(taken()))
        lock->m_file.unlock();
}

QString PackageLock::lockPath(const QString &packageName)
{
    return Platform::programsDir() + QStringLiteral("/Dokari-") + packageName + QStringLiteral(".lock");
}

bool PackageLock::isHeldByUpload(const QString &packageName)
{
    QLockFile probe(lockPath(packageName));
    probe.setStaleLockTime(0);
    if (!probe.tryLock(0))
        return probe.error() == QLockFile::LockFailedError;
    probe.unlock();
    return false;
}
