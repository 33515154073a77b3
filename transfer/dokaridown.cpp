#include "dokaridown.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "dokaripdf.h"
#include "httpclient.h"
#include "platform.h"

bool DokariDown::storeWhole(const QString &path, const QByteArray &data, QString *why)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush() || !file.commit()) {
        *why = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

DokariDown::DokariDown(const ServiceEndpoints::Server &server, QObject *parent) : QObject(parent)
{
    m_http = new HttpClient(server.host, server.port, this);
    connect(m_http, &HttpClient::requestFinished, this, &DokariDown::requestFinished);
}

void DokariDown::download(const QString &folder, const QString &name)
{
    m_folders.append(folder);
    m_names.append(name);
    if (m_idle)
        startNext();
}

void DokariDown::startNext()
{
    if (m_names.isEmpty())
        return;
    m_folder = m_folders.takeFirst();
    m_name = m_names.takeFirst();
    m_idle = false;
    m_requestId = m_http->get(QStringLiteral("/update/") + m_folder + m_name);
}

void DokariDown::requestFinished(int id, bool error)
{
    if (id != m_requestId || m_requestId == 0)
        return;
    m_requestId = 0;
    const QByteArray body = m_http->readAll();
    const QString root = Platform::programsDir();
    const QString target = root + QLatin1Char('/') + m_folder + m_name;
    QString why;
    if (error)
        why = m_http->errorString();
    else if (m_http->statusCode() < 200 || m_http->statusCode() > 299)
        why = QStringLiteral("HTTP %1").arg(m_http->statusCode());
    else if (!Platform::isPlainPathComponent(m_name) || !Platform::isInsideFolder(root, target))
        why = QStringLiteral("fuera de la carpeta de los programas");
    else if (!QDir().mkpath(QFileInfo(target).path()))
        why = QStringLiteral("no se pudo crear la carpeta");
    if (why.isEmpty() && storeWhole(target, body, &why))
        DokariPdf::say(QStringLiteral("Descargado el archivo:  ") + m_folder + m_name + QLatin1Char('\n'));
    else
        DokariPdf::say(QStringLiteral("No se pudo descargar el archivo ") + m_folder + m_name + QStringLiteral(": ")
                       + why + QLatin1Char('\n'));
    m_idle = true;
    startNext();
}
