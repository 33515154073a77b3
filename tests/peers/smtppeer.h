#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "peerprocess.h"

// An SMTP server on 127.0.0.1 with AUTH (PLAIN and LOGIN, no TLS) that keeps every accepted
// message for the test.
class SmtpPeer
{
public:
    struct Message
    {
        QString from;
        QStringList recipients;
        // The user the session logged in as; empty without a login.
        QString user;
        QByteArray data;
    };

    void addUser(const QString &name, const QString &password) { m_users.insert(name, password); }
    // True by default: mail from a session without a login is refused.
    void setAuthRequired(bool required) { m_authRequired = required; }

    bool start();
    void stop() { m_process.stop(); }
    quint16 port() const { return m_process.port(); }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString errorText() const { return m_process.errorText(); }

    QList<Message> messages() const;
    bool waitForMessages(int count, int timeoutMs = 15000) const;

private:
    QMap<QString, QString> m_users;
    bool m_authRequired = true;
    PeerProcess m_process;
};
