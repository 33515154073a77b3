#include "downloadfile.h"

#include <QUrl>

#include "filewriter.h"
#include "httpclient.h"

bool DownloadFile::store(const QString &folder, const QString &path, const QByteArray &body, QString *why)
{
    const FileWriter::Target target{path, folder};
    if (!FileWriter::mayWrite(target)) {
        *why = QStringLiteral("fuera de la carpeta de los programas");
        return false;
    }
    if (!FileWriter::writeBytes(body, target)) {
        *why = QStringLiteral("no se pudo escribir");
        return false;
    }
    return true;
}

QString DownloadFile::requestAddress(const QString &plainPath)
{
    // The client takes only the path of a whole address; the host here is never used.
    QUrl url(QStringLiteral("http://server"));
    url.setPath(plainPath, QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

QString DownloadFile::failureText(const HttpClient &client, bool error)
{
    if (error)
        return client.errorString();
    return QStringLiteral("HTTP %1 %2").arg(client.statusCode()).arg(client.reasonPhrase()).trimmed();
}
