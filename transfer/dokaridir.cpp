/*
 * Mirrors server folders by comparing a file list with the local files and queueing what differs.
 * mirror() asks for the list; when it arrives, readyRead() has it checked, stored and walked, with
 * m_pathStack holding the level names from the mirrored folder down to the current node, and
 * missing or differently sized files go to the DokariDown child. mirrorProductCategory() needs no
 * list request and queues files straight from a catalogue element. The job is done when no list
 * request is open and the downloader is done.
 */
#include "dokaridir.h"

#include <QBuffer>
#include <QDir>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>

#include "dokaridown.h"
#include "dokarioutput.h"
#include "downloadfile.h"
#include "httpclient.h"
#include "platform.h"
#include "resourcepackage.h"

using DokariOutput::say;

namespace {

void passOver(const QString &what)
{
    say(QStringLiteral("Nombre no valido en la lista, se omite: ") + what + QLatin1Char('\n'));
}

} // namespace

DokariDir::DokariDir(const QString &host, int port, QObject *parent)
    : QObject(parent),
      m_http(new HttpClient(this)),
      m_base(Platform::programsDir())
{
    connect(m_http, &HttpClient::readyRead, this, &DokariDir::readyRead);
    connect(m_http, &HttpClient::requestFinished, this, &DokariDir::listFinished);
    m_http->setHost(host, static_cast<quint16>(port));
    m_down = new DokariDown(host, port, this);
    // The downloader can run dry while the list is still awaited, so its signal goes through
    // emitIfDone() and is not passed on directly.
    connect(m_down, &DokariDown::done, this, &DokariDir::emitIfDone);
}

bool DokariDir::isDone() const
{
    return m_listRequest == 0 && m_down->isDone();
}

void DokariDir::emitIfDone()
{
    if (isDone())
        emit done();
}

QString DokariDir::levelName(const QDomNode &node)
{
    const QDomElement element = node.toElement();
    // A level without a "name" attribute is called "null", which is then treated like any other
    // name.
    return element.hasAttribute(QStringLiteral("name")) ? element.attribute(QStringLiteral("name"))
                                                         : QStringLiteral("null");
}

void DokariDir::mirror(const QString &folder)
{
    m_folder = folder;
    m_fileListName = serverFileListName();
    // No request is open then and no done signal is emitted here; the caller has to ask isDone().
    if (m_fileListName.isEmpty())
        return;
    requestFileList();
}

QString DokariDir::serverFileListName()
{
    const ResourcePackage package(ResourcePackage::serverPath());
    if (!package.isRegistered()) {
        say(QStringLiteral("No se pudo cargar el resource.\n"));
        return {};
    }
    QDomDocument document;
    if (!package.readDocument(&document)) {
        say(QStringLiteral("Error al crear el documento xml apartir del fichero pelmora.xml.\n"));
        return {};
    }
    bool found = false;
    const QString name = ResourcePackage::firstTagText(document, QStringLiteral("filelistaderess"), &found);
    if (!found) {
        say(QStringLiteral("No hay nodos con ese nombre\n"));
        return {};
    }
    // The name becomes part of a request path and of a local path in the programs' folder, so it
    // must be a single plain component.
    if (!Platform::isPlainPathComponent(name)) {
        passOver(name);
        return {};
    }
    return name;
}

void DokariDir::requestFileList()
{
    m_listRequest = m_http->get(DokariDown::serverPath(QString(), m_fileListName));
}

void DokariDir::listFinished(int id, bool error)
{
    // Only a failure matters here: for a list that arrived, readyRead() has already set
    // m_listRequest to 0, so its id no longer matches.
    if (id != m_listRequest || !error)
        return;
    m_listRequest = 0;
    say(QStringLiteral("No se pudo descargar la lista ") + m_fileListName + QStringLiteral(" (")
        + m_http->errorString() + QStringLiteral(")\n"));
    emitIfDone();
}

void DokariDir::readyRead(const HttpResponseHeader &response)
{
    if (m_http->currentId() != m_listRequest)
        return;
    m_listRequest = 0;
    mirrorList(response);
    // The walk may have queued nothing.
    emitIfDone();
}

void DokariDir::mirrorList(const HttpResponseHeader &response)
{
    QByteArray body = m_http->readAll();
    // An error page is not a list: the old list stays and nothing is mirrored.
    if (!DownloadFile::isSuccess(response.statusCode())) {
        say(QStringLiteral("No se pudo descargar la lista ") + m_fileListName + QStringLiteral(" (")
            + DownloadFile::failureText(*m_http, false) + QStringLiteral(")\n"));
        return;
    }
    // Read before it replaces the old list: one that does not parse keeps the old one.
    QBuffer reply(&body);
    // findNode() also fills m_list. A null m_list means the reply did not parse; a null root with
    // a filled m_list means the folder is not in the list, which is then stored although nothing
    // is mirrored.
    const QDomNode root = findNode(&reply, m_folder);
    if (m_list.isNull())
        return; // no list: the old one stays
    QString why;
    if (!DownloadFile::store(m_base, m_base + QLatin1Char('/') + m_fileListName, body, &why)) {
        say(QStringLiteral("No se pudo guardar la lista ") + m_fileListName + QStringLiteral(" (") + why
            + QStringLiteral(")\n"));
        return;
    }
    if (root.isNull())
        return;
    // The list's first level is the folder this run mirrors, or nothing is written.
    if (levelName(root) != m_folder) {
        // With m_folder "cliparts", a cliparts element named "layouts" ends here; walk() would
        // otherwise build its paths under layouts.
        passOver(levelName(root));
        return;
    }
    m_pathStack.clear();
    walk(root);
}

QDomNode DokariDir::findNode(QIODevice *file, const QString &tag)
{
    m_list.clear();
    if (!ResourcePackage::parseXml(file, &m_list)) {
        m_list.clear(); // null: no list was read
        say(QStringLiteral("Error al crear el documento xml apartir del fichero filelist.xml.\n"));
        return {};
    }
    const QDomNodeList nodes = m_list.elementsByTagName(tag);
    if (nodes.isEmpty()) {
        say(QStringLiteral("No hay nodos con ese nombre\n"));
        return {};
    }
    return nodes.at(0);
}

// Each call adds its name to m_pathStack and removes it at the end; the refusal returns before the
// append, so the stack stays balanced. A node with children is a folder whatever its tag, and a
// childless "file" is checked as a file.
void DokariDir::walk(const QDomNode &node)
{
    const QString name = levelName(node);
    if (!Platform::isPlainPathComponent(name)) {
        passOver(m_pathStack.join(QLatin1Char('/')) + QLatin1Char('/') + name);
        return;
    }
    m_pathStack.append(name);
    say(m_pathStack.join(QLatin1Char('/')) + QLatin1Char('\n'));
    QDomElement child = node.firstChildElement();
    if (!child.isNull()) {
        for (; !child.isNull(); child = child.nextSiblingElement()) {
            // The folder must exist before its files are fetched; mkpath() succeeds on an existing
            // one, so the call can be repeated for each child.
            makeCurrentPath();
            walk(child);
        }
    } else if (node.toElement().tagName() == QLatin1String("file")) {
        checkFile(node);
    } else {
        // An empty folder is still made.
        makeCurrentPath();
    }
    m_pathStack.removeLast();
}

QString DokariDir::currentPath() const
{
    // Links resolved, the mirrored folder lies in the programs' folder and every level below
    // it inside the mirrored folder, so a link cannot carry the files into another folder.
    const QString mirrored = m_base + QLatin1Char('/') + m_folder;
    const QString path = m_base + QLatin1Char('/') + m_pathStack.join(QLatin1Char('/'));
    // A stack of one is the mirrored folder itself, which the first test covers. An empty result
    // tells both callers to leave the entry out.
    if (!Platform::isInsideFolder(m_base, mirrored) || (m_pathStack.size() > 1 && !Platform::isInsideFolder(mirrored, path)))
        return {};
    return path;
}

void DokariDir::makeCurrentPath()
{
    const QString path = currentPath();
    if (path.isEmpty() || !QDir().mkpath(path))
        say(QStringLiteral("No se pudo crear la carpeta ") + m_pathStack.join(QLatin1Char('/')) + QLatin1Char('\n'));
}

void DokariDir::checkFile(const QDomNode &node)
{
    const QString path = currentPath();
    if (path.isEmpty()) {
        passOver(m_pathStack.join(QLatin1Char('/')));
        return;
    }
    bool given = false;
    const qint64 weight = node.toElement().attribute(QStringLiteral("weight")).toLongLong(&given);
    const QFileInfo local(path);
    // Size decides: with weight 2048 a local file of 2048 bytes is kept, one of 2047 is fetched
    // again with 2048 as the expected size.
    if (local.isFile() && local.size() == (given ? weight : 0))
        return;
    // For the stack cliparts, animals, cat.png the folder is "./cliparts/animals/" and the name
    // "cat.png".
    const QStringList folderLevels = m_pathStack.mid(0, m_pathStack.size() - 1);
    // What arrives must have the size the list gives, where it gives one.
    m_down->download(QStringLiteral("./") + folderLevels.join(QLatin1Char('/')) + QLatin1Char('/'), m_pathStack.last(),
                     given ? weight : -1);
}

// The category's tag name is the folder name, and in each product "nombre" gives the next level;
// its other children, apart from "descripcion", are lists of files. Local sizes are not compared
// here, so a file is queued even if it already exists.
void DokariDir::mirrorProductCategory(const QDomNode &category)
{
    const QString categoryName = category.toElement().tagName();
    if (!Platform::isPlainPathComponent(categoryName)) {
        passOver(categoryName);
        return;
    }
    for (QDomElement product = category.firstChildElement(); !product.isNull();
         product = product.nextSiblingElement()) {
        // Declared inside the loop, so a name cannot carry over to the next product.
        QString productName;
        for (QDomElement child = product.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.tagName() == QLatin1String("nombre")) {
                productName = child.text();
                continue;
            }
            if (child.tagName() == QLatin1String("descripcion"))
                continue;
            // A list before "nombre", or a name that is no plain folder name, has no folder.
            if (!Platform::isPlainPathComponent(productName)) {
                passOver(categoryName + QLatin1Char('/') + productName);
                continue;
            }
            const QString folder =
                QStringLiteral("./products/") + categoryName + QLatin1Char('/') + productName + QLatin1Char('/');
            // mid(1) drops the dot: "./products/mugs/basic/" becomes "/products/mugs/basic/"
            // behind m_base.
            const QString localFolder = m_base + folder.mid(1);
            if (!Platform::isInsideFolder(m_base + QStringLiteral("/products"), localFolder)
                || !QDir().mkpath(localFolder)) {
                say(QStringLiteral("No se pudo crear la carpeta ") + folder.mid(2) + QLatin1Char('\n'));
                continue;
            }
            // The file name is not checked here, since download() itself passes over one that is
            // no plain file name.
            for (QDomElement file = child.firstChildElement(); !file.isNull(); file = file.nextSiblingElement())
                m_down->download(folder, levelName(file));
        }
    }
}
