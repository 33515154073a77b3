/*
 * Builds and compares listing entries; constructor and setter share one path for the time, so what
 * they store is either UTC or a null time.
 */
#include "ftpurlinfo.h"

FtpUrlInfo::FtpUrlInfo(const QString &name, Kind kind, qint64 size, const QDateTime &lastModified)
    : m_name(name), m_kind(kind), m_size(size)
{
    setLastModified(lastModified);
}

void FtpUrlInfo::setLastModified(const QDateTime &time)
{
    m_lastModified = time.isValid() ? time.toUTC() : QDateTime();
}

bool FtpUrlInfo::operator==(const FtpUrlInfo &other) const
{
    return m_name == other.m_name && m_kind == other.m_kind && m_size == other.m_size
        && m_lastModified == other.m_lastModified;
}
