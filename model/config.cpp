#include "config.h"

#include "testmodemarker.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace {

// The value of the attribute of the first element of that name that carries a non-empty one;
// empty when there is none before the end or the first XML error.
QString firstNonEmpty(const QString &path, QLatin1String element, QLatin1String attribute)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != element)
            continue;
        const QString value = xml.attributes().value(attribute).toString();
        if (!value.isEmpty())
            return value;
    }
    return QString();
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
    if (!doc.setContent(content))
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

    return replaceBytes(path, doc.toByteArray(1));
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
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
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
