#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>

#include "ftpcommand.h"
#include "ftpurlinfo.h"

class FtpWorker;
class QIODevice;
class QThread;

// An FTP client over libcurl with a command queue: every request returns an id at once, runs
// after the ones before it and ends with commandFinished(id, error). Ids are unique in the
// process. No signal is emitted inside the call that asked for a command; all of them come
// through the event loop, nested modal loops included. A failed command drops the commands
// still queued behind it; commands asked for by a handler of its commandFinished are kept.
// Order: a command's own state changes (HostLookup, Connecting, Connected; LoggedIn) and its
// listInfo entries come before its commandFinished; a connection that fails, or is lost
// during a command, falls to Unconnected after that commandFinished, so a reconnection asked
// for in either handler is never dropped with the failure; done(error) follows the last
// commandFinished of the queue. The transfers run on a thread of the client's own, so the event
// loop is never blocked; a device given to put or get is read or written on that thread while
// its command runs and must not be used elsewhere until the command has finished. Only files
// and buffers are taken; any other device fails its command. A device
// that is not open yet is opened (for reading by put, for writing by get) when its command
// starts; one that cannot be opened fails the command.
class FtpClient : public QObject
{
    Q_OBJECT

public:
    enum State { Unconnected = 0, HostLookup = 1, Connecting = 2, Connected = 3, LoggedIn = 4, Closing = 5 };
    Q_ENUM(State)
    enum Error { NoError = 0, UnknownError = 1, HostNotFound = 2, ConnectionRefused = 3, NotConnected = 4 };
    Q_ENUM(Error)
    enum Command { None, ConnectToHost, Login, Close, List, Cd, Get, Put };
    Q_ENUM(Command)
    enum TransferType { Binary, Ascii };
    // RequireTls: AUTH TLS on the control and data connections, with the server's
    // certificate and name checked; a server without TLS is refused.
    enum TlsMode { NoTls = 0, RequireTls = 1 };

    explicit FtpClient(QObject *parent = nullptr);
    ~FtpClient() override;

    int connectToHost(const QString &host, quint16 port = 21);
    // Without a user name the login is anonymous.
    int login(const QString &user = QString(), const QString &password = QString());
    int close();
    int cd(const QString &dir);
    int list(const QString &dir = QString());
    int put(QIODevice *device, const QString &file, TransferType type = Binary);
    int put(const QByteArray &data, const QString &file, TransferType type = Binary);
    // Without a device the data waits in the client for readAll().
    int get(const QString &file, QIODevice *device = nullptr, TransferType type = Binary);

    // Applies to the logins asked for afterwards.
    void setTlsMode(TlsMode mode);
    TlsMode tlsMode() const { return m_tlsMode; }
    // A PEM file of the certificate authorities to trust, they alone; empty means the system's.
    // Applies to the logins asked for afterwards.
    void setCaCertificatesFile(const QString &path);

    State state() const { return m_state; }
    // Of the latest command: NoError and "Unknown error" from its start until it fails.
    Error error() const { return m_error; }
    // Of the latest finished command, from its commandFinished on: the session was lost during
    // it (or its connection failed), so Unconnected follows; false for a command the server
    // refused on a session that stays.
    bool connectionLost() const { return m_lost; }
    QString errorString() const { return m_errorString; }
    int currentId() const { return m_current.id; }
    Command currentCommand() const;
    bool hasPendingCommands() const { return !m_pending.isEmpty(); }
    void clearPendingCommands() { m_pending.clear(); }

    qint64 bytesAvailable() const { return m_buffer.size(); }
    QByteArray readAll();

signals:
    void stateChanged(int state);
    void listInfo(const FtpUrlInfo &info);
    void commandStarted(int id);
    void commandFinished(int id, bool error);
    // After the last queued command has finished.
    void done(bool error);
    void dataTransferProgress(qint64 done, qint64 total);
    // Data of a get without a device has arrived.
    void readyRead();

private:
    int enqueue(FtpCommand command);
    void startNext();
    void onStarted(int id);
    void onState(int state);
    void onDone(int id, int error, const QString &errorText, const QByteArray &data, bool lost);

    bool isBusy() const { return m_current.id != 0; }

    static int nextId();

    QThread *m_thread = nullptr;
    FtpWorker *m_worker = nullptr;
    std::atomic<bool> m_abort{false};
    QList<FtpCommand> m_pending;
    // The command handed to the worker; id 0 when none is.
    FtpCommand m_current;
    State m_state = Unconnected;
    Error m_error = NoError;
    QString m_errorString;
    bool m_lost = false;
    QByteArray m_buffer;
    TlsMode m_tlsMode = NoTls;
    QString m_caFile;
};
