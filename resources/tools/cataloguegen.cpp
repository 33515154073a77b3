// Draws the pictures of the sample catalogue: the preview of every style, and the backgrounds,
// borders and cliparts its template and layouts name. The text files (info.product,
// template.pmd, the layouts, config.cfg) are the project's own in data/; this tool reads them to
// know which pictures to draw and writes only below the output folder. Drawing is deterministic:
// colours come from the names, nothing from the clock or a random source.
//
// cataloguegen <catalogue folder> <config.cfg> <output folder>

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QSize>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdio>

namespace {

// FNV-1a: the same colours on every run and every machine.
quint32 nameHash(const QString &name)
{
    quint32 h = 2166136261u;
    for (const char c : name.toUtf8()) {
        // Plain char may be signed, and a byte such as 0xC3 would then widen to 0xFFFFFFC3 and
        // change the upper bits too. The cast keeps the hash equal on platforms that differ in
        // this.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

QColor baseColour(const QString &name)
{
    // Only the hue depends on the name; saturation and value are fixed, so the colours are equally
    // strong. The name "a" hashes to 3826002220, and the remainder by 360 gives hue 340.
    return QColor::fromHsv(static_cast<int>(nameHash(name) % 360), 110, 200);
}

// Names come out of XML files and are joined to the output folder, so a name has to be a single
// path component: ../x.png is refused for its slash and C:x.png for its colon. main skips refused
// names without counting them as failures.
bool plainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QLatin1Char(':'));
}

bool save(const QImage &image, const QString &path)
{
    // QImage::save does not create folders. A failure here needs no check of its own, because the
    // save below then fails and reports the path.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path)) {
        std::fprintf(stderr, "cataloguegen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

void label(QPainter &p, const QRect &area, const QString &text, int pixelSize, const QColor &colour)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(area, Qt::AlignCenter, text);
}

// A soft diagonal gradient with a few circles, one look per picture name.
QImage background(const QString &style, const QString &name, QSize size)
{
    // Both sides must be above zero, since width and height are divisors below; the callers pass a
    // fixed size or the checked page size. The pixels start undefined, and the gradient covers
    // them all.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = baseColour(style + name);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, base.lighter(150));
    g.setColorAt(1, base);
    p.fillRect(image.rect(), g);
    // The circles follow the name alone while the colour also follows the style, so one file name
    // gives the same circle pattern in two templates of equal page size.
    const quint32 h = nameHash(name);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        // At height 930 the radius runs from 116 to 116 + 6 * 930 / 40 = 255.
        const int r = size.height() / 8 + static_cast<int>((h >> (i * 3)) % 7) * size.height() / 40;
        const int x = static_cast<int>((h >> i) % static_cast<quint32>(size.width()));
        const int y = static_cast<int>((h >> (i + 7)) % static_cast<quint32>(size.height()));
        p.setBrush(QColor(255, 255, 255, 40 + i * 8));
        p.drawEllipse(QPoint(x, y), r, r);
    }
    return image;
}

// A frame with a transparent centre.
QImage border(const QString &style)
{
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(4, 4, 292, 292), 18, 18);
    QPainterPath hole;
    hole.addRect(QRectF(30, 30, 240, 240));
    // The hole is cut out of the path and not painted over, which keeps the centre transparent.
    // The outer edge lies at 4 and the hole starts at 30, so the band is 26 pixels wide.
    p.fillPath(frame.subtracted(hole), baseColour(style).darker(130));
    p.setPen(QPen(QColor(0xA0, 0xCC, 0x3A), 3));
    p.drawRect(QRectF(30, 30, 240, 240));
    return image;
}

// A star on a transparent ground.
QImage clipart(const QString &style)
{
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 40.0 : 95.0;
        // Steps of 36 degrees starting straight up, as y grows downwards: point 0 is at (100, 5)
        // and point 5, an inner one, at (100, 140). Even points use radius 95 and odd ones 40,
        // which gives five tips.
        const double a = 3.14159265358979 * (i / 5.0 - 0.5);
        const QPointF pt(100 + r * std::cos(a), 100 + r * std::sin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.fillPath(star, baseColour(style).lighter(110));
    p.setPen(QPen(QColor(0x32, 0x32, 0x32), 4));
    p.drawPath(star);
    return image;
}

QImage preview(const QString &style, const QString &caption)
{
    // The style sets just the colour here; with the name fixed, all previews share one circle
    // pattern.
    QImage image(background(style, QStringLiteral("preview"), QSize(538, 368)));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x32, 0x32, 0x32, 170));
    p.drawRect(QRect(0, 280, 538, 88));
    label(p, QRect(0, 280, 538, 88), caption, 40, Qt::white);
    // label() has left a white pen on the painter, so the two boxes get a white outline, which the
    // dark band above does not have.
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(QRect(60, 50, 190, 200));
    p.drawRect(QRect(288, 50, 190, 200));
    return image;
}

// Gathers the names from a template and all its layouts. The sets drop repeats, so a background
// used on many pages is drawn once.
struct Names
{
    QSize pageSize{1320, 930};
    QSet<QString> backgrounds, borders, cliparts;
};

// The pictures one album-format file names.
void collect(const QString &path, Names &names)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    // These two describe the container being read. The decision waits for its end tag, so the
    // clipart mark and the image text may come in either order.
    bool clipartBox = false;
    QString image;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("album")) {
                const QSize s(a.value(QLatin1String("pageWidth")).toInt(), a.value(QLatin1String("pageHeight")).toInt());
                // toInt() gives 0 for a missing or malformed number, which this test rejects.
                // Layout files end in .pmp, so their size cannot replace the template's.
                if (s.width() > 0 && s.height() > 0 && path.endsWith(QLatin1String(".pmd")))
                    names.pageSize = s;
            } else if (xml.name() == QLatin1String("background")) {
                names.backgrounds.insert(a.value(QLatin1String("backgroundFile")).toString());
            } else if (xml.name() == QLatin1String("page") || xml.name() == QLatin1String("specialPage")) {
                const QString bg = a.value(QLatin1String("backgroundImageFileName")).toString();
                if (!bg.isEmpty())
                    names.backgrounds.insert(bg);
            } else if (xml.name() == QLatin1String("container")) {
                clipartBox = false;
                // Without the reset, a container with no image of its own would take over the text
                // of the one before.
                image.clear();
            } else if (xml.name() == QLatin1String("clipart")) {
                clipartBox = true;
            } else if (xml.name() == QLatin1String("border")) {
                // Moves the reader on to the closing tag; a child element inside would raise an
                // error, which ends the loop.
                names.borders.insert(xml.readElementText());
            } else if (xml.name() == QLatin1String("image")) {
                image = xml.readElementText();
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("container")) {
            if (clipartBox && !image.isEmpty())
                names.cliparts.insert(image);
        }
    }
    if (xml.hasError())
        std::fprintf(stderr, "cataloguegen: %s: %s\n", qPrintable(path), qPrintable(xml.errorString()));
}

// The texts of every element of that name.
QStringList elementTexts(const QString &path, QLatin1String element)
{
    QStringList texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == element)
            texts << xml.readElementText().trimmed();
    return texts;
}

} // namespace

// Works in two passes: first the pictures that the template files name, then the previews listed
// in the config file. Returns 2 for a wrong argument count and 1 when the config file cannot be
// read or a picture could not be written.
int main(int argc, char **argv)
{
    // Drawing text needs the application object. It also takes Qt's own options, such as
    // -platform, out of argc, so they do not upset the count below.
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: cataloguegen <catalogue folder> <config.cfg> <output folder>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString config = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    // Combined with &=, which runs the save on its right in any case, so one failed picture does
    // not keep the others from being drawn.
    bool ok = true;

    // Backgrounds, borders and cliparts of each installed template.
    const QStringList templates = QDir(source + QStringLiteral("/templates")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &t : templates) {
        const QString folder = source + QStringLiteral("/templates/") + t;
        Names names;
        collect(folder + QStringLiteral("/template.pmd"), names);
        QDirIterator it(folder + QStringLiteral("/layouts"), {QStringLiteral("*.pmp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            collect(it.next(), names);
        const QString target = out + QStringLiteral("/templates/") + t;
        for (const QString &name : names.backgrounds)
            if (plainName(name))
                ok &= save(background(t, name, names.pageSize), target + QStringLiteral("/backgrounds/") + name);
        // border() and clipart() take just the template's name, so two border files of one
        // template get the same picture.
        for (const QString &name : names.borders)
            if (plainName(name))
                ok &= save(border(t), target + QStringLiteral("/borders/") + name);
        for (const QString &name : names.cliparts)
            if (plainName(name))
                ok &= save(clipart(t), target + QStringLiteral("/cliparts/") + name);
    }

    // Previews: in the template's folder when it is installed, and beside every style that
    // names the template.
    QFile cfg(config);
    if (!cfg.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cataloguegen: cannot read %s\n", qPrintable(config));
        return 1;
    }
    QXmlStreamReader xml(&cfg);
    QList<QPair<QString, QString>> previews;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("template"))
            previews.append({xml.attributes().value(QLatin1String("nameID")).toString(),
                             xml.attributes().value(QLatin1String("PreviewImage")).toString()});
    for (const auto &[nameId, picture] : previews) {
        if (!plainName(nameId) || !plainName(picture))
            continue;
        if (templates.contains(nameId))
            ok &= save(preview(nameId, nameId), out + QStringLiteral("/templates/") + nameId + QLatin1Char('/') + picture);
        const QString products = source + QStringLiteral("/products");
        for (const QString &type : QDir(products).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            for (const QString &style : QDir(products + QLatin1Char('/') + type).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
                const QString info = products + QLatin1Char('/') + type + QLatin1Char('/') + style + QStringLiteral("/info.product");
                // A style's preview has the template's colour and the style's folder name as its
                // caption. A style that names two templates is handled once for each of them.
                if (elementTexts(info, QLatin1String("template")).contains(nameId))
                    ok &= save(preview(nameId, style),
                               out + QStringLiteral("/products/") + type + QLatin1Char('/') + style + QLatin1Char('/') + picture);
            }
    }
    return ok ? 0 : 1;
}
