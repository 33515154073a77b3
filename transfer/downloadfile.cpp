#include "downloadfile.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QUrl>

#include "filewriter.h"
#include "httpclient.h"
#include "resourcepackage.h"

QString DownloadFile::refusal(const QString &name, const QByteArray &body, qint64 expectedSize)
{
    // A maintenance page, an empty reply or one cut short comes with status 200 as well.
    if (body.isEmpty())
        return QStringLiteral("respuesta vacia");
    if (expectedSize >= 0 && body.size() != expectedSize)
        return QStringLiteral("%1 bytes, la lista dice %2").arg(body.size()).arg(expectedSize);
    const QString suffix = QFileInfo(name).suffix().toLower();
    if ((suffix == QLatin1String("xml") || suffix == QLatin1String("product")) && !QDomDocument().setContent(body))
        return QStringLiteral("no es un documento XML");
    if (suffix == QLatin1String("rcc") && !ResourcePackage::opens(body))
        return QStringLiteral("no es un paquete de recursos");
    return {};
}

bool DownloadFile::store(const QString &folder, const QString &path, const QByteArray &body, QString *why,
                         qint64 expectedSize)
{
    *why = refusal(path, body, expectedSize);
    if (!why->isEmpty())
        return false;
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
