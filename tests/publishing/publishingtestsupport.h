#pragma once

// Shared pieces of the publishing tests and benchmark: an open album in a temporary folder with
// a main window that records its message boxes, and readers of written PDF files (poppler's
// pdfinfo and pdftotext).

#include <fakemainwindow.h>
#include <pelmoraresources.h>

#include <albumdata.h>
#include <container.h>
#include <containerdata.h>
#include <page.h>
#include <pagesequence.h>
#include <textcontainer.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>

#include <memory>

namespace PublishingTest {

// An album of pageCount pages (w x h scene units) with one cover, opened in a fake main window
// whose programs' folder is empty.
struct Album
{
    QTemporaryDir dir;
    FakeMainWindow window;
    std::unique_ptr<PageSequence> sequence;

    Album(int pageCount, int w = 1200, int h = 900, const QString &name = QStringLiteral("Verano"))
    {
        initPelmoraResources();
        sequence = std::make_unique<PageSequence>(w, h);
        AlbumData *album = sequence->album();
        album->pageWidth = w;
        album->pageHeight = h;
        album->albumName = name;
        album->albumFolder = dir.path() + QStringLiteral("/albums/") + name;
        QDir().mkpath(album->albumFolder + QStringLiteral("/containers"));
        QDir().mkpath(album->albumFolder + QStringLiteral("/backgrounds"));
        QDir().mkpath(programs());
        sequence->addSpecialPage(1);
        cover()->setCoverSheets(0);
        if (pageCount > 0)
            sequence->addPages(pageCount);
        window.sequence = sequence.get();
        window.programs = programs();
    }

    QString programs() const { return dir.path() + QStringLiteral("/programs"); }
    QString albumFolder() const { return sequence->album()->albumFolder; }
    Gui::Page *cover() const { return sequence->specialPages().first(); }
    Gui::Page *page(int i) const { return sequence->pages().at(i); }

    // A picture in the album's "containers" folder.
    QString storePicture(const QString &name, const QImage &picture) const
    {
        const QString path = albumFolder() + QStringLiteral("/containers/") + name;
        if (!picture.save(path))
            qFatal("cannot write %s", qPrintable(path));
        return name;
    }

    // A picture box at centre (x, y), w x h, showing the stored picture name (empty: no picture).
    Gui::Container *addPictureBox(Gui::Page *page, double x, double y, double w, double h,
                                  const QString &name = QString(), const QImage &shown = QImage(), double z = 0)
    {
        auto *box = new Gui::Container();
        box->setRect(-w / 2, -h / 2, w, h);
        box->setPos(x, y);
        box->setZValue(z);
        box->record()->zIndex = z;
        if (!name.isEmpty()) {
            box->setImageFile(name);
            box->setDisplayPicture(QPixmap::fromImage(shown));
            box->setAspectRatio(w / h);
        }
        page->addContainer(box);
        return box;
    }

    // A text box; used marks a text accepted in the text dialog.
    Gui::TextContainer *addTextBox(Gui::Page *page, double x, double y, const QString &text, bool used)
    {
        auto *box = new Gui::TextContainer();
        box->setRect(-150, -40, 300, 80);
        box->setPos(x, y);
        box->record()->textstring = text;
        box->record()->isText = true;
        box->record()->used = used;
        box->record()->size = 12;
        box->record()->forecolor = Qt::black;
        page->addContainer(box);
        return box;
    }
};

inline QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int pdfPageCount(const QString &path)
{
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(runTool(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Every sheet's size in points.
inline QList<QSizeF> pdfSheetSizesPoints(const QString &path)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("100000"), path});
    const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                  QRegularExpression::MultilineOption);
    QList<QSizeF> sizes;
    auto it = size.globalMatch(info);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

// Every sheet's size in millimetres, rounded to the nearest tenth.
inline QList<QSizeF> pdfSheetSizesMm(const QString &path)
{
    QList<QSizeF> sizes;
    const auto mm = [](double pts) { return qRound(pts * 25.4 / 72.0 * 10) / 10.0; };
    for (const QSizeF &pts : pdfSheetSizesPoints(path))
        sizes << QSizeF(mm(pts.width()), mm(pts.height()));
    return sizes;
}

// The drawing of each sheet: its content stream inflated, in device pixels from the sheet's
// top-left corner (the writer scales the page to them first).
inline QList<QByteArray> pdfSheetContents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = file.readAll();
    QList<QByteArray> sheets;
    qsizetype at = 0;
    while ((at = pdf.indexOf("stream\n", at)) >= 0) {
        const qsizetype begin = at + 7;
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            break;
        const qsizetype open = pdf.lastIndexOf("<<", at);
        const QByteArray dictionary = pdf.mid(open, at - open);
        at = end + 9;
        if (!dictionary.contains("/FlateDecode") || dictionary.contains("/Subtype"))
            continue;
        // qUncompress wants the inflated size first; it grows a guess that is too small.
        const QByteArray content = qUncompress(QByteArray("\x00\x10\x00\x00", 4) + pdf.mid(begin, end - begin));
        static const QRegularExpression pageMatrix(QStringLiteral("^[^\\n]*\\n[-\\d. ]+ cm\\n"));
        if (pageMatrix.match(QString::fromLatin1(content.left(200))).hasMatch())
            sheets << content;
    }
    return sheets;
}

// The numbers that each match of pattern captures in a sheet's drawing.
inline QList<QList<double>> pdfOperands(const QByteArray &content, const QRegularExpression &pattern)
{
    QList<QList<double>> found;
    auto it = pattern.globalMatch(QString::fromLatin1(content));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QList<double> numbers;
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            numbers << m.captured(i).toDouble();
        found << numbers;
    }
    return found;
}

// In a sheet's drawing, a stroked straight line: "x1 y1 m x2 y2 l".
inline const QRegularExpression &pdfStrokedLine()
{
    static const QRegularExpression line(
        QStringLiteral("(-?[\\d.]+) (-?[\\d.]+) m\\s+(-?[\\d.]+) (-?[\\d.]+) l\\s"));
    return line;
}

// In a sheet's drawing, where a text starts: its baseline's left end, x and -y (the writer
// flips the text matrix).
inline const QRegularExpression &pdfTextStart()
{
    static const QRegularExpression text(
        QStringLiteral("BT\\s+/\\S+ [\\d.]+ Tf 1 0 0 -1 0 0 Tm\\s+(-?[\\d.]+) (-?[\\d.]+) Td"));
    return text;
}

// The text of each sheet.
inline QStringList pdfSheetTexts(const QString &path)
{
    QStringList sheets = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                               path, QStringLiteral("-")})
                             .split(QChar(0x0c));
    if (!sheets.isEmpty() && sheets.last().trimmed().isEmpty())
        sheets.removeLast();
    return sheets;
}

} // namespace PublishingTest
