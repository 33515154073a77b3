#include "albumfile.h"

#include "filewriter.h"

#include "albumdata.h"
#include "containerdata.h"
#include "pagedata.h"
#include "pathnames.h"
#include "templatepagedata.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace {

// ---- writing ----

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

QString colour(const QColor &c)
{
    return c.isValid() ? c.name(QColor::HexRgb) : QStringLiteral("#000000");
}

// XML 1.0 cannot carry C0 controls other than tab, line feed and carriage return, U+FFFE, U+FFFF
// or an unpaired surrogate; the writer would drop the value or, for a surrogate, break the rest of
// the document. A text pasted into a box can hold such characters: they are left out.
QString xmlSafe(const QString &text)
{
    // One UTF-16 unit outside a surrogate pair; pairs are taken whole below.
    auto allowed = [](char16_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
    };
    QString safe;
    bool changed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (changed)
                safe += QStringView(text).mid(i, 2);
            ++i;
            continue;
        }
        if (allowed(c.unicode())) {
            if (changed)
                safe += c;
            continue;
        }
        if (!changed) {
            safe = text.left(i);
            changed = true;
        }
    }
    return changed ? safe : text;
}

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

void writeText(QXmlStreamWriter &xml, const ContainerData *box, bool specialPage)
{
    xml.writeEmptyElement(QStringLiteral("text"));
    xml.writeAttribute(QStringLiteral("textstring"), xmlSafe(box->textstring));
    xml.writeAttribute(QStringLiteral("bold"), boolText(box->bold));
    xml.writeAttribute(QStringLiteral("underline"), boolText(box->underline));
    xml.writeAttribute(QStringLiteral("italic"), boolText(box->italic));
    xml.writeAttribute(QStringLiteral("fixedwidth"), boolText(box->fixedwidth));
    xml.writeAttribute(QStringLiteral("overline"), boolText(box->overline));
    // Covers have always carried the colour before the flag; readers of either order exist.
    if (specialPage) {
        xml.writeAttribute(QStringLiteral("forecolor"), colour(box->forecolor));
        xml.writeAttribute(QStringLiteral("used"), boolText(box->used));
    } else {
        xml.writeAttribute(QStringLiteral("used"), boolText(box->used));
        xml.writeAttribute(QStringLiteral("forecolor"), colour(box->forecolor));
    }
    if (box->backgroundcolor.isValid())
        xml.writeAttribute(QStringLiteral("backgroundcolor"), colour(box->backgroundcolor));
    xml.writeAttribute(QStringLiteral("size"), number(box->size));
    xml.writeAttribute(QStringLiteral("font"), xmlSafe(box->font.family()));
}

void writeContainer(QXmlStreamWriter &xml, const ContainerData *box, bool specialPage)
{
    xml.writeStartElement(QStringLiteral("container"));
    xml.writeAttribute(QStringLiteral("rotation"), number(box->rotation));
    xml.writeAttribute(QStringLiteral("internalRotation"), number(box->internalRotation));
    xml.writeAttribute(QStringLiteral("top"), number(box->top));
    xml.writeAttribute(QStringLiteral("left"), number(box->left));
    xml.writeAttribute(QStringLiteral("width"), number(box->width));
    xml.writeAttribute(QStringLiteral("height"), number(box->height));
    xml.writeAttribute(QStringLiteral("zIndex"), number(box->zIndex));

    xml.writeEmptyElement(QStringLiteral("cropZone"));
    xml.writeAttribute(QStringLiteral("left"), number(box->cropZone.x()));
    xml.writeAttribute(QStringLiteral("top"), number(box->cropZone.y()));
    xml.writeAttribute(QStringLiteral("width"), number(box->cropZone.width()));
    xml.writeAttribute(QStringLiteral("height"), number(box->cropZone.height()));

    // Written for covers too, so a cover keeps its chosen photo part and its clipart flag.
    xml.writeEmptyElement(QStringLiteral("paintZone"));
    xml.writeAttribute(QStringLiteral("left"), QString::number(box->paintZone.x()));
    xml.writeAttribute(QStringLiteral("top"), QString::number(box->paintZone.y()));
    xml.writeAttribute(QStringLiteral("width"), QString::number(box->paintZone.width()));
    xml.writeAttribute(QStringLiteral("height"), QString::number(box->paintZone.height()));

    if (!box->image.isEmpty()) {
        xml.writeTextElement(QStringLiteral("image"), xmlSafe(box->image));
        xml.writeTextElement(QStringLiteral("imageOriginalName"), xmlSafe(box->imageOriginalName));
    }
    if (box->isClipart)
        xml.writeEmptyElement(QStringLiteral("clipart"));
    if (box->isText)
        writeText(xml, box, specialPage);
    if (!box->border.isEmpty())
        xml.writeTextElement(QStringLiteral("border"), xmlSafe(box->border));
    xml.writeEndElement();
}

void writePage(QXmlStreamWriter &xml, const PageData *page, bool specialPage)
{
    xml.writeStartElement(specialPage ? QStringLiteral("specialPage") : QStringLiteral("page"));
    if (!page->backgroundImageFileName.isEmpty()) {
        xml.writeAttribute(QStringLiteral("backgroundImageFileName"), xmlSafe(page->backgroundImageFileName));
        xml.writeAttribute(QStringLiteral("backgroundMode"), number(page->backgroundMode));
    }
    xml.writeAttribute(QStringLiteral("backgroundColor"), colour(page->backgroundColor));
    xml.writeAttribute(QStringLiteral("backgroundScaleFactor"), number(page->backgroundScaleFactor));
    xml.writeAttribute(QStringLiteral("minZIndex"), number(page->minZIndex));
    xml.writeAttribute(QStringLiteral("maxZIndex"), number(page->maxZIndex));
    xml.writeAttribute(QStringLiteral("referenceNumber"), number(page->referenceNumber));
    xml.writeAttribute(QStringLiteral("pageMode"), number(page->pageMode));
    for (const ContainerData *box : page->containers)
        writeContainer(xml, box, specialPage);
    xml.writeEndElement();
}

void copyBackground(const AlbumData *album, const QString &name)
{
    if (album->sourceFolder.isEmpty() || album->albumFolder.isEmpty())
        return;
    if (!Platform::isPlainPathComponent(name)) {
        qWarning("Album background skipped, not a plain file name: %s", qUtf8Printable(name));
        return;
    }
    // A link in the style folder could hand over any file of the machine.
    const QString source = Platform::childPath(album->sourceFolder, name);
    if (source.isEmpty()) {
        qWarning("Album background skipped, it lies outside its folder: %s", qUtf8Printable(name));
        return;
    }
    const QString target = album->albumFolder + QLatin1Char('/') + name;
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() || targetInfo.isSymLink())
        return;
    // A failed copy leaves the album without that picture; the album file itself is still good.
    FileWriter::copyFile(source, {target, album->albumFolder, false});
}

QByteArray serialise(const AlbumData *album)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();

    xml.writeStartElement(QStringLiteral("album"));
    xml.writeAttribute(QStringLiteral("albumName"), xmlSafe(album->albumName));
    xml.writeAttribute(QStringLiteral("pageWidth"), QString::number(album->pageWidth));
    xml.writeAttribute(QStringLiteral("pageHeight"), QString::number(album->pageHeight));
    xml.writeAttribute(QStringLiteral("coverWidth"), QString::number(album->coverWidth));
    xml.writeAttribute(QStringLiteral("coverHeight"), QString::number(album->coverHeight));
    xml.writeAttribute(QStringLiteral("maxPageReference"), QString::number(album->maxPageReference));
    xml.writeAttribute(QStringLiteral("minPages"), QString::number(album->minPages));
    xml.writeAttribute(QStringLiteral("maxPages"), QString::number(album->maxPages));
    xml.writeAttribute(QStringLiteral("dimensionWidth"), QString::number(album->dimensionWidth));
    xml.writeAttribute(QStringLiteral("dimensionHeight"), QString::number(album->dimensionHeight));
    xml.writeAttribute(QStringLiteral("coverDesign"), album->coverDesign ? QStringLiteral("1") : QStringLiteral("0"));

    for (const PageData *page : album->pages)
        writePage(xml, page, false);
    for (const PageData *page : album->specialPages)
        writePage(xml, page, true);

    if (!album->templatePages.isEmpty()) {
        xml.writeStartElement(QStringLiteral("templatepageslist"));
        for (const TemplatePageData *tp : album->templatePages) {
            xml.writeEmptyElement(QStringLiteral("templatepage"));
            xml.writeAttribute(QStringLiteral("layoutid"), QString::number(tp->layoutid));
            if (tp->backgroundcolor.isValid())
                xml.writeAttribute(QStringLiteral("backgroundcolor"), colour(tp->backgroundcolor));
            if (!tp->backgroundfileName.isEmpty()) {
                xml.writeAttribute(QStringLiteral("backgroundfileName"), xmlSafe(tp->backgroundfileName));
                xml.writeAttribute(QStringLiteral("backgroundMode"), number(tp->backgroundMode));
            }
        }
        xml.writeEndElement();
    }

    xml.writeStartElement(QStringLiteral("backgrounds"));
    for (const QString &name : album->backgrounds) {
        copyBackground(album, name);
        xml.writeEmptyElement(QStringLiteral("background"));
        xml.writeAttribute(QStringLiteral("backgroundFile"), xmlSafe(name));
    }
    xml.writeEndElement();

    xml.writeEndElement();
    xml.writeEndDocument();
    // A document the writer could not make whole must not replace the old album.
    if (xml.hasError())
        return QByteArray();
    return bytes;
}

// ---- reading ----

bool present(const QXmlStreamAttributes &attrs, const char *name, QString *value)
{
    *value = attrs.value(QLatin1String(name)).toString();
    return !value->isEmpty();
}

int toInt(const QString &text)
{
    return text.toInt(); // 0 when not a number
}

double toDouble(const QString &text)
{
    const double v = text.toDouble();
    return std::isfinite(v) ? v : 0.0;
}

// Truncation towards zero, with values outside int's range clamped instead of undefined.
int truncateToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

float toFloat(const QString &text)
{
    const float v = text.toFloat();
    return std::isfinite(v) ? v : 0.0f;
}

void readAlbumAttributes(const QXmlStreamAttributes &a, AlbumData *album)
{
    QString v;
    if (present(a, "albumName", &v))
        album->albumName = v;
    if (present(a, "pageWidth", &v))
        album->pageWidth = toInt(v);
    if (present(a, "pageHeight", &v))
        album->pageHeight = toInt(v);
    if (present(a, "coverWidth", &v))
        album->coverWidth = toInt(v);
    if (present(a, "coverHeight", &v))
        album->coverHeight = toInt(v);
    if (present(a, "maxPageReference", &v))
        album->maxPageReference = toInt(v);
    if (present(a, "minPages", &v))
        album->minPages = toInt(v);
    if (present(a, "maxPages", &v))
        album->maxPages = toInt(v);
    if (present(a, "dimensionWidth", &v))
        album->dimensionWidth = toInt(v);
    if (present(a, "dimensionHeight", &v))
        album->dimensionHeight = toInt(v);
    if (present(a, "coverDesign", &v))
        album->coverDesign = toInt(v) != 0;
}

void readPageAttributes(const QXmlStreamAttributes &a, PageData *page, bool specialPage)
{
    QString v;
    if (present(a, "backgroundImageFileName", &v))
        page->backgroundImageFileName = v;
    if (present(a, "backgroundColor", &v))
        page->backgroundColor = QColor::fromString(v);
    if (present(a, "backgroundScaleFactor", &v))
        page->backgroundScaleFactor = toDouble(v);
    if (present(a, "maxZIndex", &v))
        page->maxZIndex = toDouble(v);
    if (present(a, "minZIndex", &v))
        page->minZIndex = toDouble(v);
    if (present(a, "backgroundMode", &v)) {
        const int mode = toInt(v);
        if (mode >= 0 && mode <= 2)
            page->backgroundMode = mode;
    }
    if (present(a, "referenceNumber", &v))
        page->referenceNumber = truncateToInt(toDouble(v));
    if (specialPage) {
        // A cover written without the attribute is still a cover.
        page->pageMode = 1;
        if (present(a, "pageMode", &v))
            page->pageMode = toInt(v) == 1 ? 1 : 0;
    } else {
        page->pageMode = 0;
    }
}

void readContainerAttributes(const QXmlStreamAttributes &a, ContainerData *box)
{
    QString v;
    if (present(a, "rotation", &v))
        box->rotation = toDouble(v);
    if (present(a, "top", &v))
        box->top = toDouble(v);
    if (present(a, "left", &v))
        box->left = toDouble(v);
    if (present(a, "width", &v))
        box->width = toDouble(v);
    if (present(a, "height", &v))
        box->height = toDouble(v);
    if (present(a, "zIndex", &v))
        box->zIndex = toDouble(v);
    box->internalRotation = present(a, "internalRotation", &v) ? toDouble(v) : 0.0;
}

void readText(const QXmlStreamAttributes &a, ContainerData *box)
{
    auto flag = [&a](const char *name) { return a.value(QLatin1String(name)) == QLatin1String("true"); };
    box->textstring = a.value(QLatin1String("textstring")).toString();
    box->bold = flag("bold");
    box->underline = flag("underline");
    box->italic = flag("italic");
    box->fixedwidth = flag("fixedwidth");
    box->overline = flag("overline");
    box->used = flag("used");
    box->forecolor = QColor::fromString(a.value(QLatin1String("forecolor")));
    box->backgroundcolor = QColor::fromString(a.value(QLatin1String("backgroundcolor")));
    box->size = a.value(QLatin1String("size")).toInt();
    QFont font(a.value(QLatin1String("font")).toString());
    font.setPointSize(box->size > 0 ? box->size : 12);
    font.setWeight(QFont::Normal);
    font.setItalic(box->italic);
    box->font = font;
    box->isText = true;
}

void readTemplatePage(const QXmlStreamAttributes &a, TemplatePageData *tp)
{
    QString v;
    if (present(a, "layoutid", &v))
        tp->layoutid = toInt(v);
    if (present(a, "backgroundcolor", &v))
        tp->backgroundcolor = QColor::fromString(v);
    if (present(a, "backgroundMode", &v)) {
        const int mode = toInt(v);
        if (mode >= 0 && mode <= 2)
            tp->backgroundMode = mode;
    }
    if (present(a, "backgroundfileName", &v))
        tp->backgroundfileName = v;
}

} // namespace

namespace AlbumFile {

bool write(const QString &path, const AlbumData *album)
{
    if (!album)
        return false;

    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString parent = path.left(slash);
        if (!QFileInfo::exists(parent))
            QDir().mkdir(parent);
        // One level only: a deeper missing folder is a wrong path, not one to make.
        if (!QFileInfo(parent).isDir())
            return false;
    }

    const QByteArray bytes = serialise(album);
    if (bytes.isEmpty())
        return false;
    return FileWriter::writeBytes(bytes, {path, QString(), false});
}

AlbumData *read(const QString &path, bool *truncated)
{
    if (truncated)
        *truncated = false;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;

    QXmlStreamReader xml(&file);
    AlbumData *album = nullptr;
    PageData *page = nullptr;       // the open page or special page
    bool pageIsSpecial = false;
    qint64 pageDepth = 0;
    ContainerData *box = nullptr;   // the open box
    qint64 boxDepth = 0;
    QString characters;
    qint64 depth = 0;
    qint64 albumDepth = 0;
    bool albumClosed = false;

    // Elements out of place (a box part outside a box, a page inside a page, a second album...)
    // are skipped; the depth of each open record tells its own end tag from a stray one.
    while (!albumClosed && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = xml.name();
            const QXmlStreamAttributes attrs = xml.attributes();
            if (box)
                characters.clear();
            if (name == QLatin1String("album")) {
                if (!album) {
                    album = new AlbumData;
                    albumDepth = depth;
                    readAlbumAttributes(attrs, album);
                }
            } else if (!album) {
                // nothing before the album counts
            } else if (name == QLatin1String("page") || name == QLatin1String("specialPage")) {
                if (!page) {
                    page = new PageData;
                    pageIsSpecial = name == QLatin1String("specialPage");
                    pageDepth = depth;
                    readPageAttributes(attrs, page, pageIsSpecial);
                    if (pageIsSpecial)
                        album->specialPages.append(page);
                }
            } else if (name == QLatin1String("container")) {
                if (page && !box) {
                    box = new ContainerData;
                    boxDepth = depth;
                    characters.clear();
                    readContainerAttributes(attrs, box);
                }
            } else if (name == QLatin1String("templatepage")) {
                auto *tp = new TemplatePageData;
                readTemplatePage(attrs, tp);
                album->templatePages.append(tp);
            } else if (name == QLatin1String("background")) {
                album->backgrounds.append(attrs.value(QLatin1String("backgroundFile")).toString());
            } else if (!box) {
                // the remaining elements belong inside a box
            } else if (name == QLatin1String("cropZone")) {
                box->cropZone = QRectF(toFloat(attrs.value(QLatin1String("left")).toString()),
                                       toFloat(attrs.value(QLatin1String("top")).toString()),
                                       toFloat(attrs.value(QLatin1String("width")).toString()),
                                       toFloat(attrs.value(QLatin1String("height")).toString()));
            } else if (name == QLatin1String("paintZone")) {
                box->paintZone = QRect(attrs.value(QLatin1String("left")).toInt(),
                                       attrs.value(QLatin1String("top")).toInt(),
                                       attrs.value(QLatin1String("width")).toInt(),
                                       attrs.value(QLatin1String("height")).toInt());
            } else if (name == QLatin1String("text")) {
                readText(attrs, box);
            } else if (name == QLatin1String("clipart")) {
                box->isClipart = true;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (box)
                characters += xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = xml.name();
            if (box && depth == boxDepth) {
                page->appendContainer(box);
                box = nullptr;
                characters.clear();
            } else if (box && name == QLatin1String("image")) {
                box->image = characters;
            } else if (box && name == QLatin1String("imageOriginalName")) {
                box->imageOriginalName = characters;
            } else if (box && name == QLatin1String("border")) {
                box->border = characters;
            } else if (page && !box && depth == pageDepth) {
                if (!pageIsSpecial)
                    album->pages.append(page);
                page = nullptr;
            } else if (album && depth == albumDepth) {
                albumClosed = true;
            }
            --depth;
            break;
        }
        default:
            break;
        }
    }

    // A record still open at a break is discarded; a special page already belongs to the album.
    delete box;
    if (page && !pageIsSpecial)
        delete page;

    if (truncated && album && !albumClosed && xml.hasError())
        *truncated = true;
    return album;
}

} // namespace AlbumFile
