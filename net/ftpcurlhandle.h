#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

class QIODevice;
struct curl_slist;

// One libcurl easy handle for FTP and what its transfers need: the shared options, the
// server's replies, the data's source or sink, and progress. It keeps its control connection
// between transfers. It knows nothing of commands or states; the worker drives it.
class FtpCurlHandle
{
public:
    struct Reply
    {
        int code = 0;
        QString text;
    };

    // The code of a line that ends an FTP reply ("550 text" or a bare "550"), else 0; the lines
    // before it in a reply of several lines read "550-text".
    static int finalReplyCode(const QByteArray &line);

    explicit FtpCurlHandle(std::atomic<bool> *abortFlag);
    ~FtpCurlHandle();
    FtpCurlHandle(const FtpCurlHandle &) = delete;
    FtpCurlHandle &operator=(const FtpCurlHandle &) = delete;

    bool open();
    // Says QUIT on a live connection; `quickQuit` waits only briefly for the answer.
    void close(bool quickQuit);
    bool isOpen() const { return m_curl != nullptr; }

    // libcurl's connections to host:port go to `address` (the one connectToHost reached).
    void pinAddress(const QString &host, quint16 port, const QString &address);
    void unpinAddress();
    // The account and TLS setting of every transfer from now on.
    void setAccount(const QString &user, const QString &password, int tlsMode, const QString &caFile);
    void forgetPassword();

    // Resets the handle to the shared options for `url`, the whole ftp:// address.
    void prepare(const QString &url);
    void setNoBody();
    void setQuote(curl_slist *commands);
    void setCustomRequest(const char *verb);
    void setAscii(bool ascii);
    // An upload of `total` bytes (-1: unknown).
    void setUpload(qint64 total);
    // Where a transfer's data comes from or goes to; reset by prepare().
    void setSource(const QByteArray &data);
    void setDevice(QIODevice *device);
    void setSink(QByteArray *sink);
    // The total progress reports use when the transfer's own is unknown; 0 for none.
    void setKnownTotal(qint64 total) { m_knownTotal = total; }
    void setProgressHandler(std::function<void(qint64, qint64)> handler) { m_progress = std::move(handler); }

    // A CURLcode.
    int perform();

    // The last whole reply of the server in this transfer; code 0 when there was none.
    Reply lastReply() const;
    const QList<QByteArray> &replies() const { return m_replies; }
    // Why a transfer ended with `curlCode`: the server's words when it refused, else libcurl's.
    QString failureText(int curlCode) const;
    // A failure of the caller's device in this transfer, empty when there was none.
    QString deviceError() const { return m_deviceError; }
    void setDeviceError(const QString &text) { m_deviceError = text; }
    qint64 bytesUploaded() const;
    qint64 bytesDownloaded() const;
    // The size the server announced; -1 when unknown.
    qint64 contentLength() const;
    // The folder the login entered, empty when unknown.
    QString entryPath() const;
    // The control connection's socket, -1 when there is none.
    qintptr activeSocket() const;

private:
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onWrite(char *data, size_t size, size_t count, void *self);
    static size_t onRead(char *data, size_t size, size_t count, void *self);
    static int onProgress(void *self, qint64 dlTotal, qint64 dlNow, qint64 ulTotal, qint64 ulNow);

    std::atomic<bool> *m_abort;
    void *m_curl = nullptr;
    curl_slist *m_resolve = nullptr;
    QString m_user;
    QString m_password;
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
    std::function<void(qint64, qint64)> m_progress;
};
