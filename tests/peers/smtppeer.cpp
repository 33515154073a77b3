/*
 * Writes users and TLS names to smtp.json and has PeerProcess run smtp_peer.py with that file and
 * a folder for messages. Each message comes back as two files with the same base name, a .json
 * with the envelope and session and a .eml with the data, which messages() joins into one Message.
 * Setters only change members, so they take effect at the next start().
 */
#include "smtppeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void SmtpPeer::setTls(const QStringList &names)
{
    m_tlsNames = names;
}

bool SmtpPeer::start()
{
    QJsonObject users;
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it)
        users.insert(it.key(), it.value());
    QJsonObject config{{QStringLiteral("users"), users},
                       {QStringLiteral("auth_required"), m_authRequired}};
    if (!m_tlsNames.isEmpty()) {
        // The folder is derived from caFile(), so the script and the accessor mean the same place.
        config.insert(QStringLiteral("tls"),
                      QJsonObject{{QStringLiteral("names"), QJsonArray::fromStringList(m_tlsNames)},
                                  {QStringLiteral("folder"), QFileInfo(caFile()).path()}});
    }
    const QString configPath = m_process.writeJson(QStringLiteral("smtp.json"), config);
    if (configPath.isEmpty())
        return false;
    const QString outdir = m_process.workPath(QStringLiteral("messages"));
    // mkpath() also succeeds when the folder is already there, so a second start() passes here.
    if (!QDir().mkpath(outdir))
        return false;
    return m_process.start(QStringLiteral("smtp_peer.py"), {configPath, outdir});
}

QList<SmtpPeer::Message> SmtpPeer::messages() const
{
    QList<Message> result;
    const QDir dir(m_process.workPath(QStringLiteral("messages")));
    // The .json is written last, so a message is listed only when it is whole.
    const QStringList metas = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // The order of the result is that of the file names.
    for (const QString &meta : metas) {
        QFile metaFile(dir.filePath(meta));
        if (!metaFile.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject object = QJsonDocument::fromJson(metaFile.readAll()).object();
        // Dropping the five characters of ".json" leaves the shared base name: "1.json" leads to
        // "1.eml".
        QFile dataFile(dir.filePath(meta.chopped(5) + QStringLiteral(".eml")));
        // Without its data the message is left out, not returned half filled.
        if (!dataFile.open(QIODevice::ReadOnly))
            continue;
        Message message;
        message.from = object.value(QStringLiteral("from")).toString();
        for (const QJsonValue &to : object.value(QStringLiteral("to")).toArray())
            message.recipients.append(to.toString());
        message.user = object.value(QStringLiteral("user")).toString();
        message.tls = object.value(QStringLiteral("tls")).toBool();
        message.data = dataFile.readAll();
        result.append(message);
    }
    return result;
}

bool SmtpPeer::waitForMessages(int count, int timeoutMs) const
{
    // Every poll reads the folder again, and the count is of all messages in it, not of new ones.
    return PeerProcess::waitUntil([&] { return messages().size() >= count; }, timeoutMs);
}
