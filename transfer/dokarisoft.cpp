#include "dokarisoft.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QIODevice>

#include "dialogstate.h"
#include "dokarioutput.h"
#include "downloadfile.h"
#include "httpclient.h"
#include "platform.h"
#include "resourcepackage.h"

using DokariOutput::say;

namespace {

// The designer and Dokari.
constexpr int ProductCount = 2;

// The name carries no version, so a later download of the same product replaces an archive still
// lying there.
QString archivePath(const QString &product)
{
    return Platform::programsDir() + QLatin1Char('/') + product + QStringLiteral(".new");
}

} // namespace

DokariSoft::DokariSoft(const QString &host, int port, QObject *parent)
    : QObject(parent),
      m_http(new HttpClient(this)),
      m_host(host),
      m_port(port)
{
    m_http->setHost(host, static_cast<quint16>(port));
    connect(m_http, &HttpClient::readyRead, this, &DokariSoft::readyRead);
    connect(m_http, &HttpClient::requestFinished, this, &DokariSoft::versionFinished);
    connect(m_http, &HttpClient::dataReadProgress, this, &DokariSoft::valueChanged);
}

// Defined here because the header only forward-declares DialogState, and unique_ptr needs the
// complete type to delete it.
DokariSoft::~DokariSoft() = default;

void DokariSoft::setDialog(std::unique_ptr<DialogState> dialog)
{
    m_dialog = std::move(dialog);
}

void DokariSoft::checkVersion(const QString &product, const QString &localVersion)
{
    // Both lists grow and shrink together, so processNext takes a matching pair; during a download
    // the product simply waits here.
    m_products.append(product);
    m_localVersions.append(localVersion);
    if (m_idle)
        processNext();
}

void DokariSoft::processNext()
{
    if (!m_products.isEmpty()) {
        ++m_taken;
        m_product = m_products.takeFirst();
        m_localVersion = m_localVersions.takeFirst();
        m_idle = false;
        m_serverVersion.clear();
        {
            // The inner block releases the package as soon as the version is read, before a
            // download starts or finishRun replaces the local file.
            const ResourcePackage package(ResourcePackage::serverPath());
            if (package.isRegistered()) {
                QFile xml(package.xmlPath());
                m_serverVersion = readTagText(&xml, m_product);
            } else {
                say(QStringLiteral("No se pudo cargar el resource del servidor.\n"));
            }
        }
        if (!m_serverVersion.isEmpty() && !Platform::isPlainPathComponent(m_serverVersion)) {
            // It names the archive on the server: nothing but a plain name is asked for.
            say(QStringLiteral("Version no valida en el resource del servidor: ") + m_serverVersion
                + QLatin1Char('\n'));
            // From here it counts as no version: the product is skipped without setting m_compared
            // or m_failed.
            m_serverVersion.clear();
        }
        if (m_serverVersion.isEmpty()) {
            m_idle = true;
        } else if (m_serverVersion == m_localVersion) {
            m_compared = true;
            say(QStringLiteral("No se necesita actualizar.\n"));
            m_idle = true;
        } else {
            m_compared = true;
            // Never reset, so finishRun leaves the process running after a download, even a failed
            // one.
            m_downloading = true;
            downloadVersion(m_serverVersion);
        }
    }
    // Also reached with an empty queue, when versionArrived calls after the last download. The
    // count keeps the run open if the first product is done before the second is queued.
    if (m_idle && m_products.isEmpty() && m_taken >= ProductCount)
        finishRun();
}

void DokariSoft::finishRun()
{
    if (m_compared && !m_failed)
        replaceLocalResource();
    if (isDone())
        emit done();
}

bool DokariSoft::isDone() const
{
    return m_idle && m_products.isEmpty() && m_taken >= ProductCount && !m_downloading;
}

QString DokariSoft::readTagText(QIODevice *device, const QString &tag)
{
    QDomDocument document;
    if (!ResourcePackage::parseXml(device, &document)) {
        say(QStringLiteral("Error al crear el documento xml apartir del fichero.\n"));
        return {};
    }
    const QDomNodeList nodes = document.elementsByTagName(tag);
    if (nodes.isEmpty()) {
        say(QStringLiteral("No encontrado el nodo de la version del programa\n"));
        return {};
    }
    return nodes.at(0).toElement().text();
}

void DokariSoft::downloadVersion(const QString &version)
{
    const QString path = QStringLiteral("/update/versions/") + m_product + QLatin1Char('_') + version
        + QStringLiteral(".zip");
    m_progress = true;
    m_versionRequest = m_http->get(DownloadFile::requestAddress(path));
    emit startDownload(path, QStringLiteral("Se esta descargando una nueva versión de Pelmora."));
}

void DokariSoft::readyRead(const HttpResponseHeader &response)
{
    if (m_http->currentId() != m_versionRequest)
        return;
    m_versionRequest = 0;
    const QByteArray body = m_http->readAll();
    if (!DownloadFile::isSuccess(response.statusCode())) {
        versionArrived(false, DownloadFile::failureText(*m_http, false));
        return;
    }
    if (!isZipArchive(body)) {
        versionArrived(false, QStringLiteral("no es un archivo zip"));
        return;
    }
    QString why;
    versionArrived(DownloadFile::store(Platform::programsDir(), archivePath(m_product), body, &why), why);
}

void DokariSoft::versionFinished(int id, bool error)
{
    // Success is left to readyRead; only a transport error that came before the reply was handled
    // counts here.
    if (id != m_versionRequest || !error)
        return;
    m_versionRequest = 0;
    versionArrived(false, m_http->errorString());
}

void DokariSoft::versionArrived(bool stored, const QString &why)
{
    m_progress = false;
    if (stored) {
        emit finishDownload(
            QStringLiteral("Se ha finalizado de descargar la nueva versión. Reinicie para que tenga efecto."));
    } else {
        // Nothing is stored and the local package keeps the old version, so the next run tries again.
        m_failed = true;
        say(QStringLiteral("No se pudo descargar la nueva version de ") + m_product + QStringLiteral(" (") + why
            + QStringLiteral(")\n"));
        emit finishDownload(QStringLiteral("No se ha podido descargar la nueva versión de Pelmora."));
    }
    // Must precede processNext, which otherwise would not reach finishRun once the queue is empty.
    m_idle = true;
    processNext();
}

bool DokariSoft::isZipArchive(const QByteArray &data)
{
    static const QByteArray local("PK\x03\x04", 4);
    static const QByteArray end("PK\x05\x06", 4);
    // The end record is 22 bytes and a comment of up to 65535 bytes.
    constexpr int EndRecord = 22;
    if (data.size() < EndRecord || !(data.startsWith(local) || data.startsWith(end)))
        return false;
    // The last place where a whole end record still fits. For 100000 bytes this is 99978, and the
    // signature may start no earlier than 99978 - 65535 = 34443. An archive cut off before its end
    // record is refused.
    const qsizetype from = data.size() - EndRecord;
    const qsizetype found = data.lastIndexOf(end, from);
    return found >= 0 && found >= from - 65535;
}

bool DokariSoft::replaceLocalResource()
{
    const QString local = ResourcePackage::localPath();
    if (QFile::exists(local) && !(QFile::permissions(local) & QFileDevice::WriteOwner)) {
        say(QStringLiteral("No se pudo reemplazar el resource local.\n"));
        return false;
    }
    QFile server(ResourcePackage::serverPath());
    if (!server.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("No se pudo reemplazar el resource local.\n"));
        return false;
    }
    QString why;
    if (!DownloadFile::store(Platform::programsDir(), local, server.readAll(), &why)) {
        say(QStringLiteral("No se pudo reemplazar el resource local (") + why + QStringLiteral(").\n"));
        return false;
    }
    return true;
}

void DokariSoft::valueChanged(qint64 done, qint64 total)
{
    if (m_progress)
        emit changeValue(done, total);
}
