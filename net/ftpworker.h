#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>

#include "ftpcommand.h"
#include "ftpurlinfo.h"

class QSocketNotifier;
class QTcpSocket;
struct curl_slist;

// Runs the FTP client's commands on the client's own thread, one at a time, with one libcurl
// handle, so the logged-in control connection is kept between commands. Before the login a
// plain socket holds the connection that connectToHost opened; libcurl then logs in on a
// connection of its own and the first one is closed. Between commands the control
// connection is watched, so a server that ends an idle session is seen at once.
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
    // `error` is an FtpClient::Error value, 0 for none.
    void commandDone(int id, int error, const QString &errorText, const QByteArray &data);

private:
    struct Outcome
    {
        int error = 0;
        QString text;
    };
    struct Reply
    {
        int code = 0;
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
    void freeCurl(bool quickQuit);
    void lose();
    void watchIdle();
    void unwatch();
    void checkIdleSocket();
    bool curlConnectionAlive();

    // Sets the options every transfer shares; `url` is the whole ftp:// address.
    void prepare(const QString &url);
    int performNow();
    // The last whole reply of the server in this transfer; code 0 when there was none.
    Reply lastReply() const;
    QString failureText(int curlCode) const;
    QString resolvePath(const QString &path) const;
    QString urlFor(const QString &absolutePath, bool folder) const;

    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onWrite(char *data, size_t size, size_t count, void *self);
    static size_t onRead(char *data, size_t size, size_t count, void *self);
    static int onProgress(void *self, qint64 dlTotal, qint64 dlNow, qint64 ulTotal, qint64 ulNow);

    std::atomic<bool> *m_abort;
    void *m_curl = nullptr;
    curl_slist *m_resolve = nullptr;
    QTcpSocket *m_probe = nullptr;
    QSocketNotifier *m_watch = nullptr;

    QString m_host;
    quint16 m_port = 21;
    QString m_user;
    QString m_password;
    QString m_cwd = QStringLiteral("/");
    bool m_connected = false;
    bool m_loggedIn = false;
    bool m_mlsd = false;
    bool m_running = false;
    bool m_lostDuringCommand = false;
    int m_tlsMode = 0; // an FtpClient::TlsMode
    QString m_caFile;

    // Per transfer.
    QList<QByteArray> m_replies;
    char m_errorBuffer[256] = {};
    QIODevice *m_device = nullptr;
    QByteArray m_source;
    qint64 m_sourcePos = 0;
    QByteArray *m_sink = nullptr;
    QString m_deviceError;
    bool m_uploading = false;
    qint64 m_knownTotal = 0;
    qint64 m_lastDone = -1;
    QElapsedTimer m_progressClock;
};
