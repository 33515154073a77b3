#include "config.h"

#include "filewriter.h"
#include "testmodemarker.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// The value of the attribute of the first element of that name that carries a non-empty one;
// empty when there is none before the end or the first XML error. Namespaces are processed,
// so an undeclared prefix is an error here and in the writer alike.
QString firstNonEmpty(QXmlStreamReader &xml, QLatin1String element, QLatin1String attribute)
{
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != element)
            continue;
        const QString value = xml.attributes().value(attribute).toString();
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

QString firstNonEmpty(const QString &path, QLatin1String element, QLatin1String attribute)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader xml(&file);
    return firstNonEmpty(xml, element, attribute);
}

QString testModeOf(const QByteArray &content)
{
    QXmlStreamReader xml(content);
    return firstNonEmpty(xml, QLatin1String("testMode"), QLatin1String("mode"));
}

} // namespace

namespace Config {

int readProviderId(const QString &path)
{
    return firstNonEmpty(path, QLatin1String("providers"), QLatin1String("provider")).toInt();
}

bool readTestMode(const QString &path)
{
    return firstNonEmpty(path, QLatin1String("testMode"), QLatin1String("mode")) == TestModeMarker::Test;
}

bool writeTestMode(const QString &path, bool on)
{
    QByteArray content;
    if (!readBytes(path, &content))
        return false;

    QDomDocument doc(QStringLiteral("config.cfg"));
    // Parsed the way the reader parses, with namespaces: what it cannot read is not rewritten.
    if (!doc.setContent(content, true))
        return false;

    // The element that the reader takes is the one to change: the first with a non-empty
    // marker, else the first of all.
    const QDomNodeList list = doc.elementsByTagName(QStringLiteral("testMode"));
    if (list.isEmpty())
        return false;
    QDomElement target = list.item(0).toElement();
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.item(i).toElement();
        if (!e.attribute(QStringLiteral("mode")).isEmpty()) {
            target = e;
            break;
        }
    }
    target.setAttribute(QStringLiteral("mode"), on ? QString(TestModeMarker::Test) : QString(TestModeMarker::Production));

    const QString marker = on ? QString(TestModeMarker::Test) : QString(TestModeMarker::Production);
    const QByteArray bytes = doc.toByteArray(1);
    // Only a file its reader takes the same way is written.
    if (testModeOf(bytes) != marker)
        return false;
    return replaceBytes(path, bytes);
}

bool readBytes(const QString &path, QByteArray *bytes)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    *bytes = in.readAll();
    return in.error() == QFileDevice::NoError;
}

bool replaceBytes(const QString &path, const QByteArray &bytes)
{
    return FileWriter::writeBytes(bytes, {path, QString(), false});
}

bool strikeElement(const QString &path, const QByteArray &content, const QByteArray &element)
{
    const qsizetype at = element.isEmpty() ? -1 : content.indexOf(element);
    if (at < 0)
        return false;
    QByteArray rest = content;
    rest.remove(at, element.size());
    return replaceBytes(path, rest);
}

} // namespace Config
