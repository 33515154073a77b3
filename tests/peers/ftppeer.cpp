#include "ftppeer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

void FtpPeer::addUser(const QString &name, const QString &password, const QString &home,
                      const QString &permissions)
{
    m_users.append({name, password, home, permissions});
}

void FtpPeer::setListing(const QString &ftpPath, const QStringList &listLines, const QStringList &mlsdLines,
                         const QString &encoding)
{
    m_listings.append({ftpPath, listLines, mlsdLines, encoding});
}

void FtpPeer::setTls(const QStringList &names)
{
    m_tlsNames = names;
}

QStringList FtpPeer::commandsReceived() const
{
    // Read anew on each call, so a later call can return more. A file that cannot be opened gives
    // the same empty list as a peer that got no command.
    QFile file(m_process.workPath(QStringLiteral("commands.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool FtpPeer::setModificationTime(const QString &localPath, const QDateTime &time)
{
    QFile file(localPath);
    // setFileTime() needs an open file. ReadWrite keeps the content, where WriteOnly alone would
    // truncate it.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return file.setFileTime(time, QFileDevice::FileModificationTime);
}

bool FtpPeer::start()
{
    QJsonObject config;
    QJsonArray users;
    for (const User &user : std::as_const(m_users)) {
        users.append(QJsonObject{{QStringLiteral("name"), user.name},
                                 {QStringLiteral("password"), user.password},
                                 {QStringLiteral("home"), user.home},
                                 {QStringLiteral("perm"), user.permissions}});
    }
    config.insert(QStringLiteral("users"), users);
    if (!m_anonymousHome.isEmpty())
        config.insert(QStringLiteral("anonymous_home"), m_anonymousHome);
    if (m_idleTimeout > 0)
        config.insert(QStringLiteral("idle_timeout"), m_idleTimeout);
    config.insert(QStringLiteral("auth_failed_delay"), m_authDelay);
    config.insert(QStringLiteral("mlsd"), m_mlsd);
    config.insert(QStringLiteral("max_cons_per_ip"), m_connectionsPerAddress);
    QJsonObject listings;
    for (const Listing &listing : std::as_const(m_listings)) {
        QJsonObject entry{{QStringLiteral("encoding"), listing.encoding}};
        if (!listing.list.isEmpty())
            entry.insert(QStringLiteral("list"), QJsonArray::fromStringList(listing.list));
        if (!listing.mlsd.isEmpty())
            entry.insert(QStringLiteral("mlsd"), QJsonArray::fromStringList(listing.mlsd));
        listings.insert(listing.path, entry);
    }
    config.insert(QStringLiteral("listings"), listings);
    static const char *const actionNames[] = {"drop", "refuse", "abort", "drop_midway"};
    QJsonArray faults;
    for (const Fault &fault : std::as_const(m_faults)) {
        faults.append(QJsonObject{{QStringLiteral("verb"), fault.verb},
                                  {QStringLiteral("action"), QLatin1String(actionNames[fault.action])},
                                  {QStringLiteral("first"), fault.first},
                                  {QStringLiteral("times"), fault.times},
                                  {QStringLiteral("path"), fault.path}});
    }
    config.insert(QStringLiteral("faults"), faults);
    if (!m_tlsNames.isEmpty()) {
        config.insert(QStringLiteral("tls"),
                      QJsonObject{{QStringLiteral("names"), QJsonArray::fromStringList(m_tlsNames)},
                                  {QStringLiteral("folder"), QFileInfo(caFile()).path()}});
    }
    QFile::remove(m_process.workPath(QStringLiteral("commands.txt")));
    config.insert(QStringLiteral("commands_file"), m_process.workPath(QStringLiteral("commands.txt")));

    const QString configPath = m_process.writeJson(QStringLiteral("ftp.json"), config);
    if (configPath.isEmpty())
        return false;
    return m_process.start(QStringLiteral("ftp_peer.py"), {configPath});
}
