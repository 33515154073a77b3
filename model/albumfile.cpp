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

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// ---- writing ----

// XML 1.0 cannot carry C0 controls other than tab, line feed and carriage return, U+FFFE, U+FFFF
// or an unpaired surrogate; a text pasted into a box can hold such characters: they are left out.
bool xmlAllowed(char16_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
}

// The album's bytes, written straight into one buffer: numbers are formatted on the stack and
// texts escaped and encoded as they are copied, with no string per value. The bytes are those
// QXmlStreamWriter gives with auto-formatting and an indent of four (older albums were written
// by it, and the tests pin that form).
class AlbumBytes
{
public:
    explicit AlbumBytes(qsizetype expectedSize) { m_bytes.reserve(size_t(expectedSize)); }

    QByteArray take() const { return QByteArray(m_bytes.data(), qsizetype(m_bytes.size())); }

    void raw(const char *text) { m_bytes.append(text); }

    // A new line, the indent for depth and "<name"; the tag stays open for attributes.
    void start(const char *name, int depth)
    {
        newLine(depth);
        m_bytes.push_back('<');
        m_bytes.append(name);
    }
    void closeStart() { m_bytes.push_back('>'); }
    void closeEmpty() { m_bytes.append("/>"); }
    void end(const char *name, int depth)
    {
        newLine(depth);
        endTag(name);
    }

    // "<name>text</name>" on a line of its own.
    void textElement(const char *name, int depth, QStringView text)
    {
        start(name, depth);
        closeStart();
        escaped(text, false);
        endTag(name);
    }

    void attribute(const char *name, QStringView text)
    {
        attributeName(name);
        escaped(text, true);
        m_bytes.push_back('"');
    }
    void attribute(const char *name, const char *text)
    {
        attributeName(name);
        m_bytes.append(text);
        m_bytes.push_back('"');
    }
    void attribute(const char *name, bool flag) { attribute(name, flag ? "true" : "false"); }
    void integer(const char *name, int value)
    {
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        attributeName(name);
        m_bytes.append(buffer, result.ptr - buffer);
        m_bytes.push_back('"');
    }
    // Six significant digits, as QString::number(value, 'g', 6) gives them.
    void number(const char *name, double value)
    {
        attributeName(name);
        appendNumber(value);
        m_bytes.push_back('"');
    }
    // "#rrggbb" in lower case; an invalid colour is written black.
    void colour(const char *name, const QColor &c)
    {
        static const char digits[] = "0123456789abcdef";
        const QRgb rgb = c.isValid() ? c.rgb() : qRgb(0, 0, 0);
        const int parts[3] = {qRed(rgb), qGreen(rgb), qBlue(rgb)};
        char text[8] = {'#'};
        for (int i = 0; i < 3; ++i) {
            text[1 + 2 * i] = digits[parts[i] >> 4];
            text[2 + 2 * i] = digits[parts[i] & 0xf];
        }
        attribute(name, text);
    }

private:
    void newLine(int depth)
    {
        m_bytes.push_back('\n');
        for (int i = 0; i < depth; ++i)
            m_bytes.append("    ", 4);
    }
    void endTag(const char *name)
    {
        m_bytes.append("</", 2);
        m_bytes.append(name);
        m_bytes.push_back('>');
    }
    void attributeName(const char *name)
    {
        m_bytes.push_back(' ');
        m_bytes.append(name);
        m_bytes.append("=\"", 2);
    }

    void appendNumber(double value)
    {
        char buffer[64];
        // Qt writes -0 as 0, and rounds an exact tie away from zero where std::to_chars rounds
        // it to even: a value whose shortest form has seven digits ending in 5 may be such a
        // tie, so Qt itself formats it. Non-finite values never occur in a record; Qt's words.
        if (value == 0) {
            m_bytes.push_back('0');
            return;
        }
        if (std::isfinite(value)) {
            const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
            int digits = 0;
            char last = 0;
            for (const char *p = buffer; p < shortest.ptr && *p != 'e'; ++p) {
                if (*p >= '0' && *p <= '9') {
                    ++digits;
                    last = *p;
                }
            }
            if (digits != 7 || last != '5') {
                const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
                m_bytes.append(buffer, result.ptr - buffer);
                return;
            }
        }
        m_bytes.append(QString::number(value, 'g', 6).toStdString());
    }

    // As QXmlStreamWriter escapes: markup characters and the double quote always; tab, line
    // feed and carriage return only inside attribute values. Characters XML cannot carry are
    // left out; the rest is UTF-8.
    void escaped(QStringView text, bool inAttribute)
    {
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            if (c < 0x80) {
                switch (c) {
                case '<': m_bytes.append("&lt;", 4); break;
                case '>': m_bytes.append("&gt;", 4); break;
                case '&': m_bytes.append("&amp;", 5); break;
                case '"': m_bytes.append("&quot;", 6); break;
                case '\t': whitespace("&#9;", '\t', inAttribute); break;
                case '\n': whitespace("&#10;", '\n', inAttribute); break;
                case '\r': whitespace("&#13;", '\r', inAttribute); break;
                default:
                    if (c >= 0x20)
                        m_bytes.push_back(char(c));
                    break;
                }
                continue;
            }
            char32_t code = c;
            if (QChar::isHighSurrogate(c)) {
                if (i + 1 >= n || !QChar::isLowSurrogate(text[i + 1].unicode()))
                    continue;
                code = QChar::surrogateToUcs4(c, text[++i].unicode());
            } else if (!xmlAllowed(c)) {
                continue;
            }
            appendUtf8(code);
        }
    }

    void whitespace(const char *reference, char c, bool inAttribute)
    {
        if (inAttribute)
            m_bytes.append(reference);
        else
            m_bytes.push_back(c);
    }

    void appendUtf8(char32_t code)
    {
        if (code < 0x800) {
            m_bytes.push_back(char(0xC0 | (code >> 6)));
        } else if (code < 0x10000) {
            m_bytes.push_back(char(0xE0 | (code >> 12)));
            m_bytes.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        } else {
            m_bytes.push_back(char(0xF0 | (code >> 18)));
            m_bytes.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            m_bytes.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        }
        m_bytes.push_back(char(0x80 | (code & 0x3F)));
    }

    // std::string appends a character inline, where QByteArray goes through insert().
    std::string m_bytes;
};

void writeText(AlbumBytes &xml, const ContainerData *box, bool specialPage)
{
    xml.start("text", 3);
    xml.attribute("textstring", box->textstring);
    xml.attribute("bold", box->bold);
    xml.attribute("underline", box->underline);
    xml.attribute("italic", box->italic);
    xml.attribute("fixedwidth", box->fixedwidth);
    xml.attribute("overline", box->overline);
    // Covers have always carried the colour before the flag; readers of either order exist.
    if (specialPage) {
        xml.colour("forecolor", box->forecolor);
        xml.attribute("used", box->used);
    } else {
        xml.attribute("used", box->used);
        xml.colour("forecolor", box->forecolor);
    }
    if (box->backgroundcolor.isValid())
        xml.colour("backgroundcolor", box->backgroundcolor);
    xml.number("size", box->size);
    xml.attribute("font", box->font.family());
    xml.closeEmpty();
}

void writeContainer(AlbumBytes &xml, const ContainerData *box, bool specialPage)
{
    xml.start("container", 2);
    xml.number("rotation", box->rotation);
    xml.number("internalRotation", box->internalRotation);
    xml.number("top", box->top);
    xml.number("left", box->left);
    xml.number("width", box->width);
    xml.number("height", box->height);
    xml.number("zIndex", box->zIndex);
    xml.closeStart();

    xml.start("cropZone", 3);
    xml.number("left", box->cropZone.x());
    xml.number("top", box->cropZone.y());
    xml.number("width", box->cropZone.width());
    xml.number("height", box->cropZone.height());
    xml.closeEmpty();

    // Written for covers too, so a cover keeps its chosen photo part and its clipart flag.
    xml.start("paintZone", 3);
    xml.integer("left", box->paintZone.x());
    xml.integer("top", box->paintZone.y());
    xml.integer("width", box->paintZone.width());
    xml.integer("height", box->paintZone.height());
    xml.closeEmpty();

    if (!box->image.isEmpty()) {
        xml.textElement("image", 3, box->image);
        xml.textElement("imageOriginalName", 3, box->imageOriginalName);
    }
    if (box->isClipart) {
        xml.start("clipart", 3);
        xml.closeEmpty();
    }
    if (box->isText)
        writeText(xml, box, specialPage);
    if (!box->border.isEmpty())
        xml.textElement("border", 3, box->border);
    xml.end("container", 2);
}

void writePage(AlbumBytes &xml, const PageData *page, bool specialPage)
{
    const char *element = specialPage ? "specialPage" : "page";
    xml.start(element, 1);
    if (!page->backgroundImageFileName.isEmpty()) {
        xml.attribute("backgroundImageFileName", page->backgroundImageFileName);
        xml.number("backgroundMode", page->backgroundMode);
    }
    xml.colour("backgroundColor", page->backgroundColor);
    xml.number("backgroundScaleFactor", page->backgroundScaleFactor);
    xml.number("minZIndex", page->minZIndex);
    xml.number("maxZIndex", page->maxZIndex);
    xml.number("referenceNumber", page->referenceNumber);
    xml.number("pageMode", page->pageMode);
    if (page->containers.isEmpty()) {
        xml.closeEmpty();
        return;
    }
    xml.closeStart();
    for (const ContainerData *box : page->containers)
        writeContainer(xml, box, specialPage);
    xml.end(element, 1);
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
    // About 400 bytes a box and 300 a page: one allocation for most albums.
    qsizetype boxes = 0;
    for (const PageData *page : album->pages)
        boxes += page->containers.size();
    for (const PageData *page : album->specialPages)
        boxes += page->containers.size();
    AlbumBytes xml(4096 + 300 * (album->pages.size() + album->specialPages.size()) + 450 * boxes);

    xml.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    xml.start("album", 0);
    xml.attribute("albumName", album->albumName);
    xml.integer("pageWidth", album->pageWidth);
    xml.integer("pageHeight", album->pageHeight);
    xml.integer("coverWidth", album->coverWidth);
    xml.integer("coverHeight", album->coverHeight);
    xml.integer("maxPageReference", album->maxPageReference);
    xml.integer("minPages", album->minPages);
    xml.integer("maxPages", album->maxPages);
    xml.integer("dimensionWidth", album->dimensionWidth);
    xml.integer("dimensionHeight", album->dimensionHeight);
    xml.attribute("coverDesign", album->coverDesign ? "1" : "0");
    xml.closeStart();

    for (const PageData *page : album->pages)
        writePage(xml, page, false);
    for (const PageData *page : album->specialPages)
        writePage(xml, page, true);

    if (!album->templatePages.isEmpty()) {
        xml.start("templatepageslist", 1);
        xml.closeStart();
        for (const TemplatePageData *tp : album->templatePages) {
            xml.start("templatepage", 2);
            xml.integer("layoutid", tp->layoutid);
            if (tp->backgroundcolor.isValid())
                xml.colour("backgroundcolor", tp->backgroundcolor);
            if (!tp->backgroundfileName.isEmpty()) {
                xml.attribute("backgroundfileName", tp->backgroundfileName);
                xml.number("backgroundMode", tp->backgroundMode);
            }
            xml.closeEmpty();
        }
        xml.end("templatepageslist", 1);
    }

    xml.start("backgrounds", 1);
    if (album->backgrounds.isEmpty()) {
        xml.closeEmpty();
    } else {
        xml.closeStart();
        for (const QString &name : album->backgrounds) {
            copyBackground(album, name);
            xml.start("background", 2);
            xml.attribute("backgroundFile", name);
            xml.closeEmpty();
        }
        xml.end("backgrounds", 1);
    }

    xml.end("album", 0);
    xml.raw("\n");
    return xml.take();
}

// ---- reading ----

// Each attribute with a value, by its qualified name, as a view into the reader's token: numbers
// are read from it without a string per value. An empty value counts as absent.
template <typename Take>
void eachAttribute(const QXmlStreamAttributes &attrs, Take take)
{
    for (const QXmlStreamAttribute &attribute : attrs) {
        const QStringView value = attribute.value();
        if (!value.isEmpty())
            take(attribute.qualifiedName(), value);
    }
}

// The number's text copied into buffer when it is a plain ASCII number (digits, sign, point and
// exponent) short enough; the common case is then parsed with std::from_chars, and anything else
// (spaces, a "+", words, overflow...) by Qt, which stays the reference for what a text means.
bool plainNumber(QStringView text, char (&buffer)[64], const char **end)
{
    const qsizetype n = text.size();
    if (n == 0 || n >= qsizetype(sizeof buffer))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return false;
        buffer[i] = char(c);
    }
    *end = buffer + n;
    return true;
}

template <typename Number>
bool fastNumber(QStringView text, Number *value)
{
    char buffer[64];
    const char *end = nullptr;
    if (!plainNumber(text, buffer, &end))
        return false;
    const auto result = std::from_chars(buffer, end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

int toInt(QStringView text)
{
    int value = 0;
    if (fastNumber(text, &value))
        return value;
    return text.toInt(); // 0 when not a number
}

double toDouble(QStringView text)
{
    double v = 0.0;
    if (!fastNumber(text, &v))
        v = text.toDouble();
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

// As Qt reads a float: the double, then narrowed; out of float's range Qt decides.
float toFloat(QStringView text)
{
    double d = 0.0;
    float v = 0.0f;
    const bool inRange = fastNumber(text, &d)
        && (d == 0.0 || (std::fabs(d) >= std::numeric_limits<float>::min() && std::fabs(d) <= std::numeric_limits<float>::max()));
    if (inRange)
        v = float(d);
    else
        v = text.toFloat();
    return std::isfinite(v) ? v : 0.0f;
}

// 0 to 2; anything else keeps the default.
void readBackgroundMode(QStringView text, int *mode)
{
    const int value = toInt(text);
    if (value >= 0 && value <= 2)
        *mode = value;
}

void readAlbumAttributes(const QXmlStreamAttributes &attrs, AlbumData *album)
{
    eachAttribute(attrs, [album](QStringView name, QStringView v) {
        if (name == u"albumName")
            album->albumName = v.toString();
        else if (name == u"pageWidth")
            album->pageWidth = toInt(v);
        else if (name == u"pageHeight")
            album->pageHeight = toInt(v);
        else if (name == u"coverWidth")
            album->coverWidth = toInt(v);
        else if (name == u"coverHeight")
            album->coverHeight = toInt(v);
        else if (name == u"maxPageReference")
            album->maxPageReference = toInt(v);
        else if (name == u"minPages")
            album->minPages = toInt(v);
        else if (name == u"maxPages")
            album->maxPages = toInt(v);
        else if (name == u"dimensionWidth")
            album->dimensionWidth = toInt(v);
        else if (name == u"dimensionHeight")
            album->dimensionHeight = toInt(v);
        else if (name == u"coverDesign")
            album->coverDesign = toInt(v) != 0;
    });
}

void readPageAttributes(const QXmlStreamAttributes &attrs, PageData *page, bool specialPage)
{
    // A cover written without the attribute is still a cover; an ordinary page is never one.
    page->pageMode = specialPage ? 1 : 0;
    eachAttribute(attrs, [page, specialPage](QStringView name, QStringView v) {
        if (name == u"backgroundImageFileName")
            page->backgroundImageFileName = v.toString();
        else if (name == u"backgroundColor")
            page->backgroundColor = QColor::fromString(v);
        else if (name == u"backgroundScaleFactor")
            page->backgroundScaleFactor = toDouble(v);
        else if (name == u"maxZIndex")
            page->maxZIndex = toDouble(v);
        else if (name == u"minZIndex")
            page->minZIndex = toDouble(v);
        else if (name == u"backgroundMode")
            readBackgroundMode(v, &page->backgroundMode);
        else if (name == u"referenceNumber")
            page->referenceNumber = truncateToInt(toDouble(v));
        else if (name == u"pageMode" && specialPage)
            page->pageMode = toInt(v) == 1 ? 1 : 0;
    });
}

void readContainerAttributes(const QXmlStreamAttributes &attrs, ContainerData *box)
{
    box->internalRotation = 0.0;
    eachAttribute(attrs, [box](QStringView name, QStringView v) {
        if (name == u"rotation")
            box->rotation = toDouble(v);
        else if (name == u"top")
            box->top = toDouble(v);
        else if (name == u"left")
            box->left = toDouble(v);
        else if (name == u"width")
            box->width = toDouble(v);
        else if (name == u"height")
            box->height = toDouble(v);
        else if (name == u"zIndex")
            box->zIndex = toDouble(v);
        else if (name == u"internalRotation")
            box->internalRotation = toDouble(v);
    });
}

// Left, top, width and height of a zone; missing and bad ones are 0.
template <typename Number>
std::array<Number, 4> readZone(const QXmlStreamAttributes &attrs, Number (*convert)(QStringView))
{
    std::array<Number, 4> sides{};
    eachAttribute(attrs, [&sides, convert](QStringView name, QStringView v) {
        if (name == u"left")
            sides[0] = convert(v);
        else if (name == u"top")
            sides[1] = convert(v);
        else if (name == u"width")
            sides[2] = convert(v);
        else if (name == u"height")
            sides[3] = convert(v);
    });
    return sides;
}

// QRect keeps its right and bottom edges as ints: a zone whose edges lie beyond int's range
// cannot be one, and is read as none (the box then chooses its part itself).
QRect intRect(int left, int top, int width, int height)
{
    auto fits = [](qint64 v) { return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(); };
    if (!fits(qint64(left) + width - 1) || !fits(qint64(top) + height - 1))
        return QRect(0, 0, 0, 0);
    return QRect(left, top, width, height);
}

void readText(const QXmlStreamAttributes &attrs, ContainerData *box)
{
    box->textstring.clear();
    box->bold = box->underline = box->italic = box->fixedwidth = box->overline = box->used = false;
    box->forecolor = QColor();
    box->backgroundcolor = QColor();
    box->size = 0;
    QString family;
    eachAttribute(attrs, [box, &family](QStringView name, QStringView v) {
        const bool on = v == u"true";
        if (name == u"textstring")
            box->textstring = v.toString();
        else if (name == u"bold")
            box->bold = on;
        else if (name == u"underline")
            box->underline = on;
        else if (name == u"italic")
            box->italic = on;
        else if (name == u"fixedwidth")
            box->fixedwidth = on;
        else if (name == u"overline")
            box->overline = on;
        else if (name == u"used")
            box->used = on;
        else if (name == u"forecolor")
            box->forecolor = QColor::fromString(v);
        else if (name == u"backgroundcolor")
            box->backgroundcolor = QColor::fromString(v);
        else if (name == u"size")
            box->size = v.toInt();
        else if (name == u"font")
            family = v.toString();
    });
    QFont font(family);
    font.setPointSize(box->size > 0 ? box->size : 12);
    font.setWeight(QFont::Normal);
    font.setItalic(box->italic);
    box->font = font;
    box->isText = true;
}

void readTemplatePage(const QXmlStreamAttributes &attrs, TemplatePageData *tp)
{
    eachAttribute(attrs, [tp](QStringView name, QStringView v) {
        if (name == u"layoutid")
            tp->layoutid = toInt(v);
        else if (name == u"backgroundcolor")
            tp->backgroundcolor = QColor::fromString(v);
        else if (name == u"backgroundMode")
            readBackgroundMode(v, &tp->backgroundMode);
        else if (name == u"backgroundfileName")
            tp->backgroundfileName = v.toString();
    });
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

    // Only a regular file: opening a named pipe or a device would block for good.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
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
            if (box) {
                characters.clear();
                // the parts of a box come most often
                if (name == u"cropZone") {
                    const auto z = readZone(xml.attributes(), toFloat);
                    box->cropZone = QRectF(z[0], z[1], z[2], z[3]);
                    break;
                }
                if (name == u"paintZone") {
                    const auto z = readZone(xml.attributes(), toInt);
                    box->paintZone = intRect(z[0], z[1], z[2], z[3]);
                    break;
                }
                if (name == u"image" || name == u"imageOriginalName" || name == u"border")
                    break;
            }
            if (name == u"album") {
                if (!album) {
                    album = new AlbumData;
                    albumDepth = depth;
                    readAlbumAttributes(xml.attributes(), album);
                }
            } else if (!album) {
                // nothing before the album counts
            } else if (name == u"page" || name == u"specialPage") {
                if (!page) {
                    page = new PageData;
                    pageIsSpecial = name == u"specialPage";
                    pageDepth = depth;
                    readPageAttributes(xml.attributes(), page, pageIsSpecial);
                    if (pageIsSpecial)
                        album->specialPages.append(page);
                }
            } else if (name == u"container") {
                if (page && !box) {
                    box = new ContainerData;
                    boxDepth = depth;
                    characters.clear();
                    readContainerAttributes(xml.attributes(), box);
                }
            } else if (name == u"templatepage") {
                auto *tp = new TemplatePageData;
                readTemplatePage(xml.attributes(), tp);
                album->templatePages.append(tp);
            } else if (name == u"background") {
                album->backgrounds.append(xml.attributes().value(QLatin1String("backgroundFile")).toString());
            } else if (!box) {
                // the remaining elements belong inside a box
            } else if (name == u"text") {
                readText(xml.attributes(), box);
            } else if (name == u"clipart") {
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
            } else if (box && name == u"image") {
                box->image = characters;
            } else if (box && name == u"imageOriginalName") {
                box->imageOriginalName = characters;
            } else if (box && name == u"border") {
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
