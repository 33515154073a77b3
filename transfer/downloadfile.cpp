#include "downloadfile.h"

#include <QUrl>

#include "httpclient.h"

DownloadFile::DownloadFile(const QString &path)
    : m_file(path)
{
}

bool DownloadFile::open()
{
    if (m_file.open(QIODevice::WriteOnly))
        return true;
    m_error = m_file.errorString();
    return false;
}

bool DownloadFile::finish(const HttpClient &client, bool error)
{
    if (error || !isSuccess(client.statusCode())) {
        m_error = failureText(client, error);
        m_file.cancelWriting();
        m_file.commit();
        return false;
    }
    // The client has flushed already; a full disk shows at the latest here.
    if (!m_file.flush() || !m_file.commit()) {
        m_error = m_file.errorString();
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

bool DownloadFile::writeWhole(const QString &path, const QByteArray &data, QString *why)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush() || !file.commit()) {
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}
