#include "dokaridown.h"

#include "dokarioutput.h"
#include "downloadfile.h"
#include "httpclient.h"
#include "platform.h"

namespace {

// Empty, or "./a/b/": every level one plain name.
bool isQueuedFolder(const QString &folder)
{
    if (folder.isEmpty())
        return true;
    // The shortest valid folder is "./a/", four characters.
    if (!folder.startsWith(QLatin1String("./")) || !folder.endsWith(QLatin1Char('/')) || folder.size() < 4)
        return false;
    // "./a/b/" is cut to "a/b" and split into "a" and "b".
    const QStringList levels = folder.mid(2, folder.size() - 3).split(QLatin1Char('/'));
    for (const QString &level : levels) {
        if (!Platform::isPlainPathComponent(level))
            return false;
    }
    return true;
}

} // namespace

DokariDown::DokariDown(const QString &host, int port, QObject *parent)
    : QObject(parent),
      m_http(new HttpClient(this)),
      m_base(Platform::programsDir())
{
    m_http->setHost(host, static_cast<quint16>(port));
    connect(m_http, &HttpClient::requestFinished, this, &DokariDown::requestFinished);
}

QString DokariDown::serverPath(const QString &folder, const QString &name)
{
    return DownloadFile::requestAddress(QStringLiteral("/update/") + folder.mid(2) + name);
}

// Empty when the resolved path would leave the programs' folder; callers treat that as a refusal.
QString DokariDown::localPath(const QString &folder, const QString &name) const
{
    const QString path = m_base + QLatin1Char('/') + folder.mid(2) + name;
    return Platform::isInsideFolder(m_base, path) ? path : QString();
}

void DokariDown::download(const QString &folder, const QString &name, qint64 size)
{
    if (!isQueuedFolder(folder) || !Platform::isPlainPathComponent(name) || localPath(folder, name).isEmpty()) {
        DokariOutput::say(QStringLiteral("Nombre de archivo no valido, no se descarga: ") + folder + name
                          + QLatin1Char('\n'));
        return;
    }
    m_folders.append(folder);
    m_names.append(name);
    m_sizes.append(size);
    if (m_idle)
        startNext();
}

void DokariDown::startNext()
{
    while (!m_folders.isEmpty()) {
        m_folder = m_folders.takeFirst();
        m_name = m_names.takeFirst();
        m_size = m_sizes.takeFirst();
        const QString path = localPath(m_folder, m_name);
        if (path.isEmpty()) {
            // The folder has changed since it was queued (a link now leads out).
            DokariOutput::say(QStringLiteral("Nombre de archivo no valido, no se descarga: ") + m_folder + m_name
                              + QLatin1Char('\n'));
            continue;
        }
        m_idle = false;
        m_requestId = m_http->get(serverPath(m_folder, m_name));
        return;
    }
    m_idle = true;
    emit done();
}

void DokariDown::requestFinished(int id, bool error)
{
    if (id != m_requestId)
        return;
    m_requestId = 0;
    const QByteArray body = m_http->readAll();
    QString why;
    bool stored = false;
    if (error || !DownloadFile::isSuccess(m_http->statusCode()))
        why = DownloadFile::failureText(*m_http, error);
    else
        stored = DownloadFile::store(m_base, localPath(m_folder, m_name), body, &why, m_size);
    if (stored)
        DokariOutput::say(QStringLiteral("Descargado el archivo:  ") + m_folder.mid(2) + m_name + QLatin1Char('\n'));
    else
        DokariOutput::say(QStringLiteral("No se pudo descargar el archivo: ") + m_folder.mid(2) + m_name
                          + QStringLiteral(" (") + why + QStringLiteral(")\n"));
    m_idle = true;
    startNext();
}
