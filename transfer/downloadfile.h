#pragma once

#include <QByteArray>
#include <QString>

class HttpClient;

// A downloaded file reaches its name only when it is what was asked for, and through FileWriter
// inside the folder it belongs to, so a link planted on the way never carries it elsewhere. A
// body that is refused, or a write that fails, leaves the old file as it was.
class DownloadFile
{
public:
    // Writes `body` whole as the file at `path`, which must lie inside `folder`, when it is what
    // was asked for: not empty, of `expectedSize` bytes when that is not -1, a document that
    // parses for an XML file (".xml", ".product") and a package that opens for a resource
    // package (".rcc"). False with the reason in `why`.
    static bool store(const QString &folder, const QString &path, const QByteArray &body, QString *why,
                      qint64 expectedSize = -1);

    // A plain path ("/update/a b?.png") as the address the HTTP client sends to the host it is
    // set to, so that a "?" or "#" in a name stays part of the path.
    static QString requestAddress(const QString &plainPath);
    static bool isSuccess(int statusCode) { return statusCode >= 200 && statusCode < 300; }
    // Why a finished request brought no file: the transport's failure or the reply's status.
    static QString failureText(const HttpClient &client, bool error);

private:
    // Why `body` is not what was asked for; empty when it is.
    static QString refusal(const QString &name, const QByteArray &body, qint64 expectedSize);
};
