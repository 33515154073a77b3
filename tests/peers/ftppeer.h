#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "peerprocess.h"

// An FTP server on 127.0.0.1 for a test: the users and their folders come from the test, the
// files are the folders' real files.
class FtpPeer
{
public:
    void addUser(const QString &name, const QString &password, const QString &home,
                 const QString &permissions = QStringLiteral("elradfmwMT"));
    void setAnonymousHome(const QString &home) { m_anonymousHome = home; }
    // The server closes a control connection idle for this long.
    void setIdleTimeout(double seconds) { m_idleTimeout = seconds; }
    // False: FEAT names no MLST and MLSD is refused, so clients fall back to LIST.
    void setMlsdOffered(bool offered) { m_mlsd = offered; }
    // How long a refused login waits before its reply (0 by default).
    void setLoginFailureDelay(double seconds) { m_authDelay = seconds; }
    // At most this many control connections from one client address at once, as many
    // production servers allow; one more is answered "421 Too many connections". 0: no limit.
    void setConnectionsPerAddress(int limit) { m_connectionsPerAddress = limit; }
    // Crafted replies for LIST and MLSD of a folder (an FTP path such as "/" or "/a b"),
    // whatever the disk holds; lines without their CRLF. An empty list leaves that command
    // to the disk. `encoding` is a Python codec name for the bytes sent.
    void setListing(const QString &ftpPath, const QStringList &listLines, const QStringList &mlsdLines,
                    const QString &encoding = QStringLiteral("utf-8"));
    // What goes wrong on the way, for clients that must survive it.
    struct Fault
    {
        enum Action {
            // The control connection (and any data connection) closes at once; no reply.
            Drop,
            // The command is not run: "550 Refused by the test peer." ("530 Login refused by
            // the test peer." for PASS).
            Refuse,
            // A transfer (LIST, MLSD, NLST, RETR, STOR) moves part of its data (the first half of
            // a listing's lines or of a file's bytes), then its data connection closes with "426
            // Transfer aborted by the test peer."; the control connection stays. An upload keeps
            // on disk what its first read brings, takes the rest in without keeping it, and
            // answers 426 once the client has sent it all.
            Abort,
            // A transfer moves part of its data, then the data and control connections close
            // without a reply.
            DropMidway,
        };
        QString verb;
        Action action = Drop;
        // The first matching command acted on, counted from 1 over every connection of the run.
        int first = 1;
        // How many matching commands in a row from there; 0: every later one too.
        int times = 1;
        // Only commands on this FTP path (the argument resolved against the working folder, such
        // as "/update/templates"); empty: any.
        QString path;
    };
    void addFault(const Fault &fault) { m_faults.append(fault); }

    // Explicit FTPS: AUTH TLS, then TLS required on the control and data connections. The
    // certificate is made at start for these names (IP addresses or host names) and signed by
    // a CA of the peer's own, whose PEM file caFile() names once started.
    void setTls(const QStringList &names = {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")});
    QString caFile() const { return m_process.workPath(QStringLiteral("ca.pem")); }
    // A CA of the same name as caFile()'s with another key: it signed nothing the peer serves.
    QString otherCaFile() const { return m_process.workPath(QStringLiteral("other-ca.pem")); }
    // Every command received so far, in order, as "tls VERB" or "plain VERB" by whether the
    // control connection was under TLS when it came.
    QStringList commandsReceived() const;

    bool start();
    void stop() { m_process.stop(); }
    quint16 port() const { return m_process.port(); }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString errorText() const { return m_process.errorText(); }

    // Sets a local file's modification time, which the server reports in its listings.
    static bool setModificationTime(const QString &localPath, const QDateTime &time);

private:
    struct User
    {
        QString name;
        QString password;
        QString home;
        QString permissions;
    };
    struct Listing
    {
        QString path;
        QStringList list;
        QStringList mlsd;
        QString encoding;
    };

    QList<User> m_users;
    QList<Listing> m_listings;
    QList<Fault> m_faults;
    QString m_anonymousHome;
    QStringList m_tlsNames;
    double m_idleTimeout = -1;
    double m_authDelay = 0;
    int m_connectionsPerAddress = 0;
    bool m_mlsd = true;
    PeerProcess m_process;
};
