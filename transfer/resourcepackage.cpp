#include "resourcepackage.h"

#include <QDomDocument>
#include <QIODevice>
#include <QResource>

#include <atomic>

#include "platform.h"

ResourcePackage::ResourcePackage(const QString &fileName)
    : m_file(Platform::programsDir() + QLatin1Char('/') + fileName)
{
    static std::atomic<int> counter{0};
    m_root = QStringLiteral("/dokari-package-%1").arg(++counter);
    m_registered = QResource::registerResource(m_file, m_root);
}

ResourcePackage::~ResourcePackage()
{
    if (m_registered)
        QResource::unregisterResource(m_file, m_root);
}

QString ResourcePackage::xmlPath() const
{
    return QLatin1Char(':') + m_root + QStringLiteral("/pelmora.xml");
}

ResourcePackage::TagResult ResourcePackage::readTagText(QIODevice *device, const QString &tag, QString *text)
{
    text->clear();
    QByteArray bytes;
    if (device->isOpen() || device->open(QIODevice::ReadOnly))
        bytes = device->readAll();
    device->close();
    QDomDocument document;
    if (bytes.isEmpty() || !document.setContent(bytes))
        return NotXml;
    const QDomNodeList found = document.elementsByTagName(tag);
    if (found.isEmpty())
        return NoElement;
    *text = found.at(0).toElement().text();
    return Found;
}
