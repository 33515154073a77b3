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

// The whole file as a document, parsed the way the readers parse (with namespaces), so that
// what they cannot read is never rewritten; false when it cannot be read or does not parse.
bool readDocument(const QString &path, QDomDocument *doc)
{
    QByteArray content;
    return Config::readBytes(path, &content) && doc->setContent(content, true);
}

// Replaces the file with the document, indented by one blank, or leaves it whole.
bool saveDocument(const QString &path, const QDomDocument &doc)
{
    return FileWriter::writeBytes(doc.toByteArray(1), {path, QString(), false});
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
    QDomDocument doc(QStringLiteral("config.cfg"));
    if (!readDocument(path, &doc))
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
    // Only a file its reader takes the same way is written.
    if (testModeOf(doc.toByteArray(1)) != marker)
        return false;
    return saveDocument(path, doc);
}

int readAutoCheckOption(const QString &path)
{
    return firstNonEmpty(path, QLatin1String("options"), QLatin1String("autoCheck4updates")).toInt();
}

bool readSendFeedbackOption(const QString &path)
{
    return firstNonEmpty(path, QLatin1String("options"), QLatin1String("sendFeedback")).toInt() != 0;
}

bool writeStartupOptions(const QString &path, bool autoCheck, bool sendFeedback)
{
    QDomDocument doc(QStringLiteral("config.cfg"));
    if (!readDocument(path, &doc))
        return false;
    QDomElement options = doc.elementsByTagName(QStringLiteral("options")).item(0).toElement();
    if (options.isNull())
        return false;
    options.setAttribute(QStringLiteral("autoCheck4updates"), autoCheck ? QStringLiteral("1") : QStringLiteral("0"));
    options.setAttribute(QStringLiteral("sendFeedback"), sendFeedback ? QStringLiteral("1") : QStringLiteral("0"));
    return saveDocument(path, doc);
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
