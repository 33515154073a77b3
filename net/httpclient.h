#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include "httpresponseheader.h"

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// HTTP requests with ids, one at a time in the order asked for, over QNetworkAccessManager.
// requestFinished(id, error) reports only transport failures as errors: a reply of any status
// (404, 500, ...) is a finished request without error, its status and body at hand. Callers
// that store a download check for a 2xx status themselves. Redirects are not followed and no
// proxy is used. setHost is a request of its own and finishes like the others. No signal is
// emitted inside the call that asked for a request. A target device that is not open yet is
// opened for writing when its request starts; one that cannot be fails the request.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    enum Error {
        NoError,
        UnknownError,
        HostNotFound,
        ConnectionRefused,
        UnexpectedClose,
        Timeout,
        Aborted,
        DeviceError,
    };
    Q_ENUM(Error)

    explicit HttpClient(QObject *parent = nullptr);
    HttpClient(const QString &host, quint16 port = 80, QObject *parent = nullptr);
    ~HttpClient() override;

    int setHost(const QString &host, quint16 port = 80);
    // `path` is a path on the host set ("/a/b?c=d"), or a whole "http://" address, of which
    // the path and query go to the host set (when none is set, to the address's own host).
    // A plain path is not percent-encoded: its characters ("#", "%", blanks) are encoded by the
    // client; only its first "?" starts a query.
    // With a device the body is written into it, else it waits for readAll().
    int get(const QString &path, QIODevice *to = nullptr);
    // A closed device is opened for reading by the client; one that cannot be read is sent
    // as an empty body, as QHttp did.
    int post(const QString &path, QIODevice *data, QIODevice *to = nullptr);
    int post(const QString &path, const QByteArray &data, QIODevice *to = nullptr);
    // Headers sent with the requests asked for afterwards (e.g. "Content-Type").
    void setRequestHeader(const QByteArray &name, const QByteArray &value);
    // A transfer that sees no data for this long fails; 0 turns the guard off.
    void setTransferTimeout(int msecs);
    // Ends the running request (reported with error Aborted) and drops the queued ones.
    void abort();

    int currentId() const { return m_current ? m_current->id : 0; }
    bool hasPendingRequests() const { return !m_pending.isEmpty(); }
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    // Of the latest finished request: the reply's status (0 when none came), its reason
    // phrase and headers.
    int statusCode() const { return m_response.statusCode(); }
    QString reasonPhrase() const { return m_response.reasonPhrase(); }
    QByteArray responseHeader(const QByteArray &name) const { return m_response.rawValue(name); }
    // The same as one record; not valid when no reply came.
    HttpResponseHeader lastResponse() const { return m_response; }

    Error error() const { return m_error; }
    // "Unknown error" while the latest request has not failed.
    QString errorString() const { return m_errorString; }

    qint64 bytesAvailable() const { return m_body.size(); }
    QByteArray readAll();

signals:
    void requestStarted(int id);
    // The whole reply has arrived (any status); comes before requestFinished.
    void responseReady(int id, int statusCode);
    // The whole reply to a request without a target device has arrived and waits for
    // readAll(); once per reply, after responseReady and before requestFinished.
    void readyRead(const HttpResponseHeader &response);
    void requestFinished(int id, bool error);
    // After the last queued request has finished.
    void done(bool error);
    void dataReadProgress(qint64 done, qint64 total);
    void dataSendProgress(qint64 done, qint64 total);

private:
    struct Request
    {
        enum Kind { SetHost, Get, Post };
        int id = 0;
        Kind kind = Get;
        QString host;
        quint16 port = 80;
        QString path;
        QPointer<QIODevice> source;
        bool hasSourceDevice = false;
        QByteArray sourceBytes;
        QPointer<QIODevice> target;
        bool hasTarget = false;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    int enqueue(Request *request);
    void scheduleNext();
    void startNext();
    void finishCurrent(Error error, const QString &text);
    void onReadyRead();
    void onReplyFinished();
    QNetworkRequest buildRequest(const Request &request) const;

    static int nextId();

    QNetworkAccessManager *m_manager = nullptr;
    QList<Request *> m_pending;
    Request *m_current = nullptr;
    QNetworkReply *m_reply = nullptr;
    bool m_scheduled = false;
    bool m_hostSet = false;
    QString m_host;
    quint16 m_port = 80;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    int m_transferTimeout = 120000;

    HttpResponseHeader m_response;
    Error m_error = NoError;
    QString m_errorString;
    QByteArray m_body;
    bool m_targetFailed = false;
    QString m_targetError;
};
