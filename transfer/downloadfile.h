#pragma once

#include <QByteArray>
#include <QString>

class HttpClient;

// A downloaded file reaches its name through FileWriter, inside the folder it belongs to, so a
// link planted on the way never carries it elsewhere; a failure leaves the old file as it was.
class DownloadFile
{
public:
    // Writes `body` whole as the file at `path`, which must lie inside `folder`. False with the
    // reason in `why`.
    static bool store(const QString &folder, const QString &path, const QByteArray &body, QString *why);

    // A plain path ("/update/a b?.png") as the address the HTTP client sends to the host it is
    // set to, so that a "?" or "#" in a name stays part of the path.
    static QString requestAddress(const QString &plainPath);
    static bool isSuccess(int statusCode) { return statusCode >= 200 && statusCode < 300; }
    // Why a finished request brought no file: the transport's failure or the reply's status.
    static QString failureText(const HttpClient &client, bool error);
};
