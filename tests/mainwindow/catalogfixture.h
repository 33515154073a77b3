#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>

#include "testfiles.h"

// A programs' folder written by a test: config.cfg, "products/<type>/<style>" and
// "templates/<template>", each with the files the wizard and the help window read.
namespace CatalogFixture {

using TestFiles::readFile;
using TestFiles::writeFile;

inline bool writePicture(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image.save(path);
}

// config.cfg with the given entries inside its root element.
inline QByteArray config(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n <testMode mode=\"18008\"/>\n" + entries + "</config>\n";
}

inline QByteArray infoProduct(const QStringList &templates, int minPages, int maxPages, int step,
                              const QString &description = QStringLiteral("Un estilo"))
{
    QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<producto>\n");
    for (const QString &t : templates)
        xml += " <template>" + t.toUtf8() + "</template>\n";
    xml += " <descripcion>" + description.toUtf8() + "</descripcion>\n";
    xml += " <product minPages=\"" + QByteArray::number(minPages) + "\" maxPages=\"" + QByteArray::number(maxPages)
           + "\" incremento=\"" + QByteArray::number(step) + "\"/>\n</producto>\n";
    return xml;
}

// A style of the type "albums" whose template has the style's name in lower case and the
// preview "<template>.png"; installed puts the preview into the template's folder too.
inline void addStyle(const QString &programs, const QString &style, bool installed, int minPages = 20,
                     int maxPages = 60, int step = 10)
{
    const QString t = style.toLower();
    writeFile(programs + "/products/albums/" + style + "/info.product", infoProduct({t}, minPages, maxPages, step));
    writePicture(programs + "/products/albums/" + style + "/" + t + ".png");
    QDir().mkpath(programs + "/templates/" + t);
    if (installed)
        writePicture(programs + "/templates/" + t + "/" + t + ".png");
}

// The config.cfg entries naming the previews of those templates.
inline QByteArray previewEntries(const QStringList &templates)
{
    QByteArray xml;
    for (const QString &t : templates)
        xml += " <template nameID=\"" + t.toUtf8() + "\" PreviewImage=\"" + t.toUtf8() + ".png\"/>\n";
    return xml;
}

} // namespace CatalogFixture
