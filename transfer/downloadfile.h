#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

class HttpClient;

// A downloaded file reaches its name only when it arrived whole with a 2xx reply: the body goes
// into a temporary file beside it, which then replaces the old file in one rename. Anything
// else leaves the old file as it was.
class DownloadFile
{
public:
    explicit DownloadFile(const QString &path);

    // Opens the temporary file; false (with the reason in errorString()) when it cannot be made.
    bool open();
    QIODevice *device() { return &m_file; }

    // After the request has finished: keeps the body when the request ended without error and
    // with a 2xx reply, else throws it away. False with the reason in errorString().
    bool finish(const HttpClient &client, bool error);
    QString errorString() const { return m_error; }

    // A plain path ("/update/a b?.png") as the address the HTTP client sends to the host it is
    // set to, so that a "?" or "#" in a name stays part of the path.
    static QString requestAddress(const QString &plainPath);
    static bool isSuccess(int statusCode) { return statusCode >= 200 && statusCode < 300; }
    // Why a finished request brought no file: the transport's failure or the reply's status.
    static QString failureText(const HttpClient &client, bool error);
    // Writes `data` whole under `path` the same way; false with the reason in `why`.
    static bool writeWhole(const QString &path, const QByteArray &data, QString *why);

private:
    QSaveFile m_file;
    QString m_error;
};
