#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>

#include "ftpcommand.h"
#include "ftpcurlhandle.h"
#include "ftpurlinfo.h"

class QSocketNotifier;
class QTcpSocket;

// Runs the FTP client's commands on the client's own thread, one at a time, and keeps the
// session's states. connectToHost opens a plain socket (the probe) that holds the connection
// until the login; the login closes it (QUIT, then the server's close, so a server that allows
// one connection per address takes the next) and libcurl logs in on a connection of its own,
// kept between commands. Between commands that connection is watched, so a server that ends
// an idle session is seen at once. The libcurl handle itself lives in FtpCurlHandle.
class FtpWorker : public QObject
{
    Q_OBJECT

public:
    explicit FtpWorker(std::atomic<bool> *abortFlag);
    ~FtpWorker() override;

public slots:
    void run(const FtpCommand &command);
    // Ends the session and leaves the thread's event loop.
    void shutdown();

signals:
    void commandStarted(int id);
    void stateReported(int state);
    void entryListed(const FtpUrlInfo &info);
    void progressReported(qint64 done, qint64 total);
    // `error` is an FtpClient::Error value, 0 for none; `lost`: the session was lost during the
    // command (or its connection failed), so Unconnected follows.
    void commandDone(int id, int error, const QString &errorText, const QByteArray &data, bool lost);

private:
    struct Outcome
    {
        int error = 0;
        QString text;
    };

    Outcome connectToHost(const FtpCommand &command);
    Outcome login(const FtpCommand &command);
    Outcome changeDir(const FtpCommand &command);
    Outcome list(const FtpCommand &command);
    Outcome put(const FtpCommand &command);
    Outcome get(const FtpCommand &command, QByteArray *data);

    void teardown();
    void dropProbe(bool sayQuit);
    void lose();
    void watchIdle();
    void unwatch();
    void checkIdleSocket();
    enum class Waiting { Nothing, Data, Closed };
    // What waits on a control connection, without taking it.
    static Waiting peekControl(qintptr socket);
    bool controlClosed() const;

    QString resolvePath(const QString &path) const;
    QString urlFor(const QString &absolutePath, bool folder) const;

    std::atomic<bool> *m_abort;
    FtpCurlHandle m_curl;
    QTcpSocket *m_probe = nullptr;
    QSocketNotifier *m_watch = nullptr;

    QString m_host;
    quint16 m_port = 21;
    QString m_cwd = QStringLiteral("/");
    bool m_connected = false;
    bool m_loggedIn = false;
    bool m_mlsd = false;
    bool m_running = false;
    bool m_lostDuringCommand = false;
};
