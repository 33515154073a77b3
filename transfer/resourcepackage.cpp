#include "resourcepackage.h"

#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QResource>
#include <QTemporaryDir>

#include <atomic>

#include "filewriter.h"
#include "platform.h"

QString ResourcePackage::localPath()
{
    return Platform::programsDir() + QStringLiteral("/pelmora.rcc");
}

QString ResourcePackage::serverPath()
{
    return Platform::programsDir() + QStringLiteral("/pelmoraserv.rcc");
}

ResourcePackage::ResourcePackage(const QString &path)
    : m_path(path)
{
    static std::atomic<int> counter{0};
    // The counter gives each object its own root, such as "/dokari-package-1" and then
    // "/dokari-package-2", even for the same file.
    m_root = QStringLiteral("/dokari-package-%1").arg(++counter);
    m_registered = QResource::registerResource(m_path, m_root);
}

ResourcePackage::~ResourcePackage()
{
    // Qt needs the same file and root as at registration.
    if (m_registered)
        QResource::unregisterResource(m_path, m_root);
}

bool ResourcePackage::opens(const QByteArray &data)
{
    // Registered from a file, the package's offsets are checked against its size; from memory
    // they would not be.
    const QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("package.rcc"));
    if (!scratch.isValid() || !FileWriter::writeBytes(data, {path, scratch.path()}))
        return false;
    return ResourcePackage(path).isRegistered();
}

QString ResourcePackage::xmlPath() const
{
    return m_registered ? QLatin1Char(':') + m_root + QStringLiteral("/pelmora.xml") : QString();
}

bool ResourcePackage::readDocument(QDomDocument *document) const
{
    if (!m_registered)
        return false;
    QFile file(xmlPath());
    return parseXml(&file, document);
}

bool ResourcePackage::parseXml(QIODevice *device, QDomDocument *document)
{
    const bool parsed = (device->isOpen() || device->open(QIODevice::ReadOnly))
        && static_cast<bool>(document->setContent(device->readAll()));
    // Closed after a failure too, so callers need no cleanup.
    device->close();
    return parsed;
}

QString ResourcePackage::firstTagText(const QDomDocument &document, const QString &tag, bool *found)
{
    const QDomNodeList nodes = document.elementsByTagName(tag);
    if (found)
        *found = !nodes.isEmpty();
    return nodes.isEmpty() ? QString() : nodes.at(0).toElement().text();
}
