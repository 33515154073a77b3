#include "dokarisoft.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

#include "dokaridown.h"
#include "dokariexit.h"
#include "dokaripdf.h"
#include "httpclient.h"
#include "platform.h"
#include "resourcepackage.h"

namespace {

const QString LocalPackage = QStringLiteral("pelmora.rcc");
const QString ServerPackage = QStringLiteral("pelmoraserv.rcc");
constexpr int Products = 2;

QString programFile(const QString &name)
{
    return Platform::programsDir() + QLatin1Char('/') + name;
}

// A version goes into the archive's address: one plain name, nothing that starts a query.
bool isUsableVersion(const QString &version)
{
    return Platform::isPlainPathComponent(version) && !version.contains(QLatin1Char('?'))
        && !version.contains(QLatin1Char('#')) && !version.contains(QLatin1Char('%'));
}

// A zip archive starts with a local file header, or is an empty archive's end record.
bool isZipArchive(const QByteArray &data)
{
    return data.startsWith("PK\x03\x04") || data.startsWith("PK\x05\x06");
}

} // namespace

QString readLocalResourceTag(const QString &tag)
{
    ResourcePackage package(LocalPackage);
    if (!package.isRegistered()) {
        DokariPdf::say(QStringLiteral("No se pudo cargar el resource local.\n"));
        return {};
    }
    QFile xml(package.xmlPath());
    QString text;
    switch (ResourcePackage::readTagText(&xml, tag, &text)) {
    case ResourcePackage::NotXml:
        DokariPdf::say(QStringLiteral("Error al crear el documento xml apartir del fichero.\n"));
        break;
    case ResourcePackage::NoElement:
        DokariPdf::say(QStringLiteral("No encontrado el nodo de la version del programa\n"));
        break;
    case ResourcePackage::Found:
        break;
    }
    return text;
}

DokariSoft::DokariSoft(const ServiceEndpoints &endpoints, QObject *parent)
    : QObject(parent), m_endpoints(endpoints)
{
    const ServiceEndpoints::Server server = endpoints.softwareServer();
    m_http = new HttpClient(server.host, server.port, this);
    connect(m_http, &HttpClient::requestFinished, this, &DokariSoft::requestFinished);
    connect(m_http, &HttpClient::dataReadProgress, this, &DokariSoft::valueChanged);

    m_dialog = std::make_unique<DialogState>();
    connect(this, &DokariSoft::changeValue, m_dialog.get(), qOverload<int, int>(&DialogState::refreshBar));
    connect(this, &DokariSoft::startDownload, m_dialog.get(), &DialogState::startDownload);
    connect(this, &DokariSoft::finishDownload, m_dialog.get(), &DialogState::finishDownload);
}

DokariSoft::~DokariSoft() = default;

void DokariSoft::checkVersion(const QString &product, const QString &localVersion)
{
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
            ResourcePackage package(ServerPackage);
            if (!package.isRegistered()) {
                DokariPdf::say(QStringLiteral("No se pudo cargar el resource del servidor.\n"));
            } else {
                QFile xml(package.xmlPath());
                const ResourcePackage::TagResult result = ResourcePackage::readTagText(&xml, m_product, &m_serverVersion);
                if (result == ResourcePackage::NotXml)
                    DokariPdf::say(QStringLiteral("Error al crear el documento xml apartir del fichero.\n"));
                else if (result == ResourcePackage::NoElement)
                    DokariPdf::say(QStringLiteral("No encontrado el nodo de la version del programa\n"));
            }
        }
        if (m_serverVersion.isEmpty()) {
            m_idle = true;
        } else if (m_serverVersion == m_localVersion) {
            DokariPdf::say(QStringLiteral("No se necesita actualizar.\n"));
            replaceLocalResource();
            m_idle = true;
        } else if (!isUsableVersion(m_serverVersion)) {
            DokariPdf::say(QStringLiteral("Version del servidor no valida.\n"));
            m_downloadFailed = true;
            m_idle = true;
        } else {
            m_downloading = true;
            // The local package takes the new version only once its archive is here.
            downloadVersion(m_serverVersion);
            return;
        }
        if (!m_products.isEmpty()) {
            processNext();
            return;
        }
    }
    if (m_taken >= Products && !m_downloading)
        DokariExit::endProcess(0);
}

void DokariSoft::downloadVersion(const QString &version)
{
    const QString url = m_endpoints.softwareDownloadUrl(m_product, version);
    m_requestId = m_http->get(url);
    emit startDownload(url, QStringLiteral("Se esta descargando una nueva versión de Pelmora."));
}

void DokariSoft::requestFinished(int id, bool error)
{
    if (id != m_requestId || m_requestId == 0)
        return;
    m_requestId = 0;
    QString why;
    const QByteArray body = m_http->readAll();
    if (error)
        why = m_http->errorString();
    else if (m_http->statusCode() < 200 || m_http->statusCode() > 299)
        why = QStringLiteral("HTTP %1").arg(m_http->statusCode());
    else if (!isZipArchive(body))
        why = QStringLiteral("no es un archivo zip");
    else if (DokariDown::storeWhole(programFile(m_product + QStringLiteral(".new")), body, &why))
        why.clear();
    if (!why.isEmpty()) {
        // Nothing is stored.
        DokariPdf::say(QStringLiteral("No se ha podido descargar la nueva versión: ") + why + QLatin1Char('\n'));
        m_downloadFailed = true;
        emit finishDownload(DialogState::Notice,
                            QStringLiteral("No se ha podido descargar la nueva versión de Pelmora."));
    } else {
        archiveArrived();
    }
    m_idle = true;
    processNext();
}

void DokariSoft::archiveArrived()
{
    replaceLocalResource();
    emit finishDownload(DialogState::Notice,
                        QStringLiteral("Se ha finalizado de descargar la nueva versión. Reinicie para que tenga "
                                       "efecto."));
}

bool DokariSoft::replaceLocalResource()
{
    // The server's package names the version whose archive did not come: the local one keeps
    // the old version, so a later run tries again.
    if (m_downloadFailed)
        return false;
    const QString local = programFile(LocalPackage);
    if (QFileInfo::exists(local) && !QFileInfo(local).isWritable())
        return false;
    QFile server(programFile(ServerPackage));
    if (!server.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = server.readAll();
    QString why;
    if (!DokariDown::storeWhole(local, data, &why)) {
        DokariPdf::say(QStringLiteral("No se pudo reemplazar el resource local: ") + why + QLatin1Char('\n'));
        return false;
    }
    return true;
}

void DokariSoft::valueChanged(qint64 done, qint64 total)
{
    // The bar counts in int: large downloads are shown in coarser steps.
    while (total > std::numeric_limits<int>::max() || done > std::numeric_limits<int>::max()) {
        total >>= 1;
        done >>= 1;
    }
    emit changeValue(static_cast<int>(done), static_cast<int>(total));
}
