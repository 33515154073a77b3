#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "peerprocess.h"

// An SMTP server on 127.0.0.1 with AUTH (PLAIN and LOGIN), STARTTLS when asked, that keeps every
// accepted message for the test.
class SmtpPeer
{
public:
    struct Message
    {
        QString from;
        QStringList recipients;
        // The user the session logged in as; empty without a login.
        QString user;
        // Whether the session had switched to TLS.
        bool tls = false;
        QByteArray data;
    };

    void addUser(const QString &name, const QString &password) { m_users.insert(name, password); }
    // True by default: mail from a session without a login is refused.
    void setAuthRequired(bool required) { m_authRequired = required; }
    // STARTTLS, required before AUTH and MAIL. The certificate is made at start for these names
    // (IP addresses or host names) and signed by a CA of the peer's own, whose PEM file caFile()
    // names once started.
    void setTls(const QStringList &names = {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")});
    QString caFile() const { return m_process.workPath(QStringLiteral("ca.pem")); }
    // A CA of the same name as caFile()'s with another key: it signed nothing the peer serves.
    QString otherCaFile() const { return m_process.workPath(QStringLiteral("other-ca.pem")); }

    bool start();
    void stop() { m_process.stop(); }
    quint16 port() const { return m_process.port(); }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString errorText() const { return m_process.errorText(); }

    QList<Message> messages() const;
    bool waitForMessages(int count, int timeoutMs = 15000) const;

private:
    QMap<QString, QString> m_users;
    QStringList m_tlsNames;
    bool m_authRequired = true;
    PeerProcess m_process;
};
