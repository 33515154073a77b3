#include "dokaridir.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include "dokaridown.h"
#include "dokaripdf.h"
#include "httpclient.h"
#include "platform.h"
#include "resourcepackage.h"

namespace {

QString nameOf(const QDomNode &node)
{
    const QDomElement element = node.toElement();
    return element.hasAttribute(QStringLiteral("name")) ? element.attribute(QStringLiteral("name"))
                                                        : QStringLiteral("null");
}

} // namespace

DokariDir::DokariDir(const ServiceEndpoints::Server &server, QObject *parent) : QObject(parent)
{
    m_http = new HttpClient(server.host, server.port, this);
    connect(m_http, &HttpClient::requestFinished, this, &DokariDir::requestFinished);
    m_down = new DokariDown(server, this);
}

void DokariDir::mirror(const QString &folder)
{
    m_folder = folder;
    m_listName = serverFileListName();
    requestFileList();
}

QString DokariDir::serverFileListName()
{
    ResourcePackage package(QStringLiteral("pelmoraserv.rcc"));
    if (!package.isRegistered()) {
        DokariPdf::say(QStringLiteral("No se pudo cargar el resource.\n"));
        return {};
    }
    QFile xml(package.xmlPath());
    QString name;
    switch (ResourcePackage::readTagText(&xml, QStringLiteral("filelistaderess"), &name)) {
    case ResourcePackage::NotXml:
        DokariPdf::say(QStringLiteral("Error al crear el documento xml apartir del fichero pelmora.xml.\n"));
        return {};
    case ResourcePackage::NoElement:
        DokariPdf::say(QStringLiteral("No hay nodos con ese nombre\n"));
        return {};
    case ResourcePackage::Found:
        break;
    }
    return name;
}

void DokariDir::requestFileList()
{
    if (!Platform::isPlainPathComponent(m_listName)) {
        DokariPdf::say(QStringLiteral("Nombre de la lista de ficheros no valido.\n"));
        return;
    }
    m_listRequest = m_http->get(QStringLiteral("/update/") + m_listName);
}

void DokariDir::requestFinished(int id, bool error)
{
    if (id != m_listRequest || m_listRequest == 0)
        return;
    m_listRequest = 0;
    const QByteArray body = m_http->readAll();
    if (error || m_http->statusCode() < 200 || m_http->statusCode() > 299) {
        DokariPdf::say(QStringLiteral("No se pudo descargar la lista de ficheros.\n"));
        return;
    }
    const QString path = Platform::programsDir() + QLatin1Char('/') + m_listName;
    QString why;
    if (!DokariDown::storeWhole(path, body, &why)) {
        DokariPdf::say(QStringLiteral("No se pudo guardar la lista de ficheros: ") + why + QLatin1Char('\n'));
        return;
    }
    QFile stored(path);
    const QDomNode top = findNode(&stored, m_folder);
    if (top.isNull())
        return;
    // The list's first level is the mirrored folder, nothing else.
    if (nameOf(top) != m_folder) {
        DokariPdf::say(QStringLiteral("La lista no corresponde a la carpeta ") + m_folder + QLatin1Char('\n'));
        return;
    }
    m_stack.clear();
    walk(top);
}

QDomNode DokariDir::findNode(QIODevice *file, const QString &tag)
{
    QDomDocument document;
    if (!file->open(QIODevice::ReadOnly) || !document.setContent(file)) {
        file->close();
        DokariPdf::say(QStringLiteral("Error al crear el documento xml apartir del fichero filelist.xml.\n"));
        return {};
    }
    file->close();
    const QDomNodeList found = document.elementsByTagName(tag);
    if (found.isEmpty()) {
        DokariPdf::say(QStringLiteral("No hay nodos con ese nombre\n"));
        return {};
    }
    return found.at(0);
}

QString DokariDir::stackPath(int levels) const
{
    return m_stack.mid(0, levels).join(QLatin1Char('/')) + QLatin1Char('/');
}

void DokariDir::walk(const QDomNode &node)
{
    const QString name = nameOf(node);
    if (!Platform::isPlainPathComponent(name)) {
        DokariPdf::say(QStringLiteral("Nombre no valido en la lista, se omite: ") + name + QLatin1Char('\n'));
        return;
    }
    m_stack.append(name);
    DokariPdf::say(m_stack.join(QLatin1Char('/')) + QLatin1Char('\n'));
    if (!node.firstChildElement().isNull()) {
        for (QDomElement child = node.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (makeCurrentPath())
                walk(child);
        }
    } else if (node.toElement().tagName() == QLatin1String("file")) {
        checkFile(node);
    } else {
        makeCurrentPath(); // an empty folder is made too
    }
    m_stack.removeLast();
}

bool DokariDir::makeCurrentPath()
{
    const QString root = Platform::programsDir();
    const QString path = root + QLatin1Char('/') + m_stack.join(QLatin1Char('/'));
    const QString mirrored = root + QLatin1Char('/') + m_folder;
    // A link in place of a level could lead elsewhere: the made folder must resolve inside.
    if (!QDir().mkpath(path) || !Platform::isInsideFolder(root, mirrored)
        || (QFileInfo(path).canonicalFilePath() != QFileInfo(mirrored).canonicalFilePath()
            && !Platform::isInsideFolder(mirrored, path))) {
        DokariPdf::say(QStringLiteral("No se pudo crear la carpeta ") + m_stack.join(QLatin1Char('/')) + QLatin1Char('\n'));
        return false;
    }
    return true;
}

void DokariDir::checkFile(const QDomNode &node)
{
    const QString name = m_stack.last();
    const QString folder = stackPath(m_stack.size() - 1);
    bool ok = false;
    const qint64 weight = node.toElement().attribute(QStringLiteral("weight")).toLongLong(&ok);
    const QFileInfo local(Platform::programsDir() + QLatin1Char('/') + folder + name);
    if (local.exists() && local.size() == (ok ? weight : 0))
        return;
    m_down->download(folder, name);
}

void DokariDir::mirrorProductCategory(const QDomNode &category)
{
    const QString categoryName = category.toElement().tagName();
    if (!Platform::isPlainPathComponent(categoryName))
        return;
    for (QDomElement product = category.firstChildElement(); !product.isNull(); product = product.nextSiblingElement()) {
        QString productName;
        for (QDomElement child = product.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.tagName() == QLatin1String("nombre")) {
                productName = child.text();
                continue;
            }
            if (child.tagName() == QLatin1String("descripcion"))
                continue;
            if (!Platform::isPlainPathComponent(productName)) {
                DokariPdf::say(QStringLiteral("Nombre de producto no valido, se omite: ") + productName + QLatin1Char('\n'));
                continue;
            }
            const QString folder = QStringLiteral("products/") + categoryName + QLatin1Char('/') + productName
                + QLatin1Char('/');
            const QString absolute = Platform::programsDir() + QLatin1Char('/') + folder;
            if (!QDir().mkpath(absolute)
                || !Platform::isInsideFolder(Platform::programsDir() + QStringLiteral("/products"), absolute))
                continue;
            for (QDomElement file = child.firstChildElement(); !file.isNull(); file = file.nextSiblingElement()) {
                const QString name = nameOf(file);
                if (Platform::isPlainPathComponent(name))
                    m_down->download(folder, name);
                else
                    DokariPdf::say(QStringLiteral("Nombre no valido en la lista, se omite: ") + name + QLatin1Char('\n'));
            }
        }
    }
}
