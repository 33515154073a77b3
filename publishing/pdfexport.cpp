/*
 * Writes the open album as PDF files through one QPrinter, or paints it on a printer the user
 * picks. exportToPDF checks album, name and folder, then sends each file through a PdfFile, which
 * must be begun, drawn and ended before the next file can use the shared printer. Album and cover
 * are drawn by writeVectorFile, which first lists the pictures of each sheet so that a
 * PrintPictureStore can decode them ahead; the e-mail file and the thumbnails are page pictures
 * from ThumberModel. Page sizes count in thirds of a millimetre: 900 units are 300 mm on paper.
 */
#include "pdfexport.h"

#include "printpicturestore.h"

#include <albumdata.h>
#include <container.h>
#include <containerdata.h>
#include <dialogs.h>
#include <logline.h>
#include <mainwindowinterface.h>
#include <page.h>
#include <pagerenderer.h>
#include <pagesequence.h>
#include <thumbermodel.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyleOptionGraphicsItem>

#include <functional>

namespace Gui {

namespace {

const char *const WindowContext = "Gui::MainWindow";
constexpr int PrintDpi = 254;
constexpr int ScreenDpi = 76;
// At 254 dots per inch a millimetre is 10 device pixels.
constexpr int PrintPixelsPerMm = 10;
// The margin around a printed page, in device pixels at 254 dpi (10 mm).
constexpr int Margin = 100;

// Looks texts up in the main window's translation context, so its catalogue entries serve here
// too.
QString tr(const char *text)
{
    return QCoreApplication::translate(WindowContext, text);
}

// A null window fails silently, as there is nothing to show a message on; a window without an
// album gets the warning box with the caller's text.
bool haveAlbum(MainWindowInterface *window, const char *text)
{
    if (!window)
        return false;
    if (window->pageSequence() && window->pageSequence()->album())
        return true;
    window->messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok,
                       tr("No album loaded"), tr(text));
    return false;
}

// One PDF file of the call: the printer takes the paper, the resolution and the name, a painter
// draws the sheets. Every step reports whether it worked.
class PdfFile
{
public:
    // Keeps only a reference: the printer must outlive this object.
    explicit PdfFile(QPrinter &printer) : m_printer(printer) {}
    // Runs after an early return in the middle of a file. The painter must let go of the printer,
    // since a device takes one painter at a time.
    ~PdfFile()
    {
        if (m_painter.isActive())
            m_painter.end();
    }
    PdfFile(const PdfFile &) = delete;
    PdfFile &operator=(const PdfFile &) = delete;

    // Everything about the paper is set before the painter begins, because the resolution and page
    // size of a running print job can no longer be changed.
    bool begin(const QString &path, const QSizeF &paperMm, int dpi)
    {
        m_path = path;
        // An old file of the name must not pass for the new one.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return false;
        m_printer.setOutputFileName(path);
        m_printer.setResolution(dpi);
        // ExactMatch keeps Qt from swapping the paper for a standard size that is merely close to
        // it.
        if (!m_printer.setPageSize(QPageSize(paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch)))
            return false;
        // Portrait leaves width and height as given, so paper of 320 by 220 mm stays wider than
        // high; Landscape would turn it.
        m_printer.setPageOrientation(QPageLayout::Portrait);
        m_printer.setFullPage(true);
        return m_painter.begin(&m_printer);
    }
    QPainter &painter() { return m_painter; }
    // The sheet as the printer makes it: the paper rounded to whole points, so a pixel or two
    // off the millimetres asked for.
    QSize sheetSize() const { return QSize(m_printer.width(), m_printer.height()); }
    // Between two sheets.
    bool nextSheet() { return m_printer.newPage(); }
    // Ending the painter is what completes the PDF, so the file is looked at only afterwards; a
    // missing or empty one counts as a failure.
    bool end()
    {
        if (!m_painter.end())
            return false;
        const QFileInfo written(m_path);
        return written.exists() && written.size() > 0;
    }

private:
    QPrinter &m_printer;
    QPainter m_painter;
    QString m_path;
};

// Holds what the files of one call have in common; PdfFile::begin adds name, resolution and paper
// for each.
void configurePrinter(QPrinter &printer)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setDocName(QStringLiteral("Pelmora"));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The special pages, then the album pages, in list order.
QList<Page *> everyPage(const PageSequence *sequence)
{
    QList<Page *> pages = sequence->specialPages();
    pages += sequence->pages();
    return pages;
}

// Page pictures from the page renderer, one to a sheet, drawn into target.
bool writePictureFile(QPrinter &printer, const QString &path, const QSizeF &paperMm, const QList<Page *> &pages,
                      const QRect &target, double scale, bool decorations, const QImage &stamp)
{
    PdfFile file(printer);
    if (!file.begin(path, paperMm, ScreenDpi))
        return false;
    QPainter &painter = file.painter();
    for (int i = 0; i < pages.size(); ++i) {
        // A new sheet is asked for before each page but the first, so no blank sheet is left at
        // the end.
        if (i > 0 && !file.nextSheet())
            return false;
        const QPixmap picture = ThumberModel::renderPage(pages.at(i), scale, scale, decorations, true, false);
        // The target rectangle alone sets the size on paper; the render scale only decides how
        // much detail the picture brings along.
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
        // Puts the stamp in the lower right corner: with a target of 900 by 600 and a stamp of 100
        // by 40 it starts at (800, 560).
        if (!stamp.isNull())
            painter.drawImage(QPointF(target.width() - stamp.width(), target.height() - stamp.height()), stamp);
    }
    return file.end();
}

// Whether the print set leaves the box out: a picture box without picture, a text box without
// an accepted text.
bool leftOutOfPrint(const Container *box)
{
    if (box->isText())
        return !box->record()->used;
    return box->isEmpty();
}

// The marks stay within the margin but point 2 mm inside the page's edge, so a cut along them
// trims 2 mm off each side. On a sheet 3200 pixels wide the page runs from 100 to 3100 and the
// upright marks stand at 120 and 3080, leaving 2960 pixels, or 296 mm.
void drawCropMarks(QPainter &painter, int W, int H)
{
    const int edge = Margin;
    const int inside = Margin + 20;
    painter.drawLine(0, inside, edge, inside);
    painter.drawLine(inside, 0, inside, edge);
    painter.drawLine(W - edge, inside, W, inside);
    painter.drawLine(W - inside, 0, W - inside, edge);
    painter.drawLine(0, H - inside, edge, H - inside);
    painter.drawLine(inside, H - edge, inside, H);
    painter.drawLine(W - edge, H - inside, W, H - inside);
    painter.drawLine(W - inside, H - edge, W - inside, H);
}

// One sheet of the print set: the page drawn as vectors at print resolution inside a 10 mm
// margin, the crop marks and the footer. W and H are the sheet's size in device pixels.
void drawPrintSheet(QPainter &painter, Page *page, MainWindowInterface *window, int W, int H,
                    const QString &footer)
{
    const QStyleOptionGraphicsItem option;
    painter.save();
    painter.translate(Margin, Margin);
    page->paintPage(&painter, &option, nullptr, false, true, PrintPixelsPerMm, window);
    // Taken after the move by the margin, this is the page corner every box starts from.
    const QTransform pageTransform = painter.transform();
    // Box positions are in page units of a third of a millimetre: x = 300 becomes 1000 device
    // pixels, or 100 mm.
    const double k = PrintPixelsPerMm / 3.0;
    for (Container *box : PageRenderer::drawingOrder(page->containers())) {
        if (leftOutOfPrint(box))
            continue;
        painter.translate(box->pos().x() * k, box->pos().y() * k);
        // Combined with the move just made, so the box's own transform applies around its own
        // origin and not the page corner.
        painter.setTransform(box->transform(), true);
        box->drawContents(&painter, &option, nullptr, true, true, true, PrintPixelsPerMm, QColor());
        // Without this reset the moves and turns of the boxes would add up from one to the next.
        painter.setTransform(pageTransform);
    }
    // Crop marks and footer are placed from the sheet's corner, so the margin offset has to go
    // first.
    painter.restore();

    QPen pen(Qt::black);
    // A cosmetic pen stays one device pixel wide whatever the painter's scale.
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    drawCropMarks(painter, W, H);

    QFont font(QStringLiteral("Verdana"), 12);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    painter.setFont(font);
    // The text starts just right of the crop mark at x = 120, with its baseline 2 mm above the
    // sheet's lower edge.
    painter.drawText(QPointF(140, H - 20), footer);
}

// What a sheet of the print set draws at full resolution, in drawing order.
QList<PrintPicture> sheetPictures(Page *page, MainWindowInterface *window)
{
    // Has to follow drawPrintSheet: same order, same boxes left out, same pixels per millimetre.
    // The store decodes ahead and lets go by this list, so a change to what is drawn there needs
    // the same change here.
    QList<PrintPicture> pictures;
    const auto add = [&pictures](const PrintPicture &picture) {
        if (!picture.isNull())
            pictures.append(picture);
    };
    add(page->printBackground(PrintPixelsPerMm, window));
    for (const Container *box : PageRenderer::drawingOrder(page->containers())) {
        if (leftOutOfPrint(box) || box->isText())
            continue;
        add(box->printPicture(PrintPixelsPerMm));
        add(box->printBorder(PrintPixelsPerMm));
    }
    return pictures;
}

// The vector sheets of the print set, one per page. The pictures are decoded ahead on other
// threads; each sheet's pictures go before the next sheet.
bool writeVectorFile(QPrinter &printer, const QString &path, const QSizeF &paperMm, const QList<Page *> &pages,
                     MainWindowInterface *window, const std::function<QString(int)> &footer)
{
    // Sheet i of the plan is page i; a page without pictures still adds its empty list, which
    // keeps the two in step.
    QList<QList<PrintPicture>> plan;
    for (Page *page : pages)
        plan.append(sheetPictures(page, window));
    PrintPictureStore store(plan);
    // Declared after the store and so destroyed before it: the pictures' source is reset while the
    // store still exists.
    const PrintPictureSourceGuard installed(&store);
    PdfFile file(printer);
    if (!file.begin(path, paperMm, PrintDpi))
        return false;
    // Known only once begin has set paper and resolution; the crop marks need the real size to sit
    // at the sheet's edges.
    const QSize sheet = file.sheetSize();
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0 && !file.nextSheet())
            return false;
        // The drawing takes its pictures from the store, so it must stay between startSheet and
        // endSheet.
        store.startSheet(i);
        drawPrintSheet(file.painter(), pages.at(i), window, sheet.width(), sheet.height(), footer(i));
        store.endSheet(i);
    }
    return file.end();
}

bool writeAlbumFile(QPrinter &printer, const QString &path, PageSequence *sequence, MainWindowInterface *window,
                    int idUsuario, int idPedido)
{
    const AlbumData *album = sequence->album();
    // Whole millimetres of the page plus 10 mm of margin on each side: 900 gives 320, and 1000
    // gives 353, the fraction dropped.
    const int w = album->pageWidth / 3 + 20;
    const int h = album->pageHeight / 3 + 20;
    const QList<Page *> &pages = sequence->pages();
    const int n = int(pages.size());
    // The captures by reference hold because the footer function is called only while
    // writeVectorFile runs.
    return writeVectorFile(printer, path, QSizeF(w, h), pages, window, [&](int i) {
        return PdfExport::albumFooter(album->albumName, i + 1, n, QDateTime::currentDateTime(), idUsuario, idPedido);
    });
}

// The cover widened for the album's page count while it is drawn, then put back as the canvas
// had it, boxes included, so that a later save keeps the album as it was.
class WidenedCover
{
public:
    // The rectangle and the box positions are recorded before setCoverSheets changes the cover.
    WidenedCover(Page *cover, int albumPages) : m_cover(cover), m_rect(cover->rect())
    {
        for (Container *box : cover->containers())
            m_places.append(qMakePair(box, box->pos()));
        cover->setCoverSheets(albumPages);
    }
    ~WidenedCover()
    {
        if (m_cover->rect() != m_rect) {
            // Goes back through the cover's own sheet logic first; the rectangle is set directly
            // only if that does not give the recorded one.
            m_cover->setCoverSheets(0);
            if (m_cover->rect() != m_rect)
                m_cover->setRect(m_rect);
        }
        // Positions come last, so that nothing done to the rectangle can shift a box afterwards. A
        // box no longer on the cover is skipped, its pointer compared but not followed.
        for (const auto &place : std::as_const(m_places)) {
            if (m_cover->containers().contains(place.first))
                place.first->setPos(place.second);
        }
    }
    WidenedCover(const WidenedCover &) = delete;
    WidenedCover &operator=(const WidenedCover &) = delete;

private:
    Page *m_cover;
    QRectF m_rect;
    QList<QPair<Container *, QPointF>> m_places;
};

bool writeCoverFile(QPrinter &printer, const QString &path, PageSequence *sequence, MainWindowInterface *window,
                    int idUsuario, int idPedido)
{
    const QList<Page *> &specials = sequence->specialPages();
    if (specials.isEmpty())
        return false;
    // Must come before the rectangle is read, since the paper is sized for the widened cover, and
    // must live until the file is written.
    const WidenedCover widened(specials.first(), sequence->pageCount());
    const QRectF cover = specials.first()->rect();
    // The first special page sets the paper for all of them. A cover 1830 units wide needs 610 +
    // 20 = 630 mm.
    const QSizeF paper(cover.width() / 3 + 20, cover.height() / 3 + 20);
    return writeVectorFile(printer, path, paper, specials, window, [&](int) {
        return PdfExport::coverFooter(sequence->album()->albumName, QDateTime::currentDateTime(), idUsuario, idPedido);
    });
}

// Paths without a file do no harm: QFile::remove just returns false for them.
void removeAll(const QStringList &paths)
{
    for (const QString &path : paths)
        QFile::remove(path);
}

} // namespace

// Joined piece by piece rather than with arg(), so an album name containing "%1" is printed as it
// stands. Page 3 of 40 for user 12 and order 345 reads "Página 3 de 40", then the date, "Usuario:
// 12" and "Pedido: 345".
QString PdfExport::albumFooter(const QString &albumName, int page, int pages, const QDateTime &when,
                               int idUsuario, int idPedido)
{
    return QStringLiteral("Álbum \"") + albumName + QStringLiteral("\" | Página ") + QString::number(page)
           + QStringLiteral(" de ") + QString::number(pages) + QStringLiteral(" | Fecha: ")
           + when.toString(Qt::TextDate) + QStringLiteral(" | Usuario: ") + QString::number(idUsuario)
           + QStringLiteral(" | Pedido: ") + QString::number(idPedido);
}

QString PdfExport::coverFooter(const QString &albumName, const QDateTime &when, int idUsuario, int idPedido)
{
    return QStringLiteral("Álbum \"") + albumName + QStringLiteral("\" | Portada | Fecha: ")
           + when.toString(Qt::TextDate) + QStringLiteral(" | Usuario: ") + QString::number(idUsuario)
           + QStringLiteral(" | Pedido: ") + QString::number(idPedido);
}

// The name becomes part of a path, and this rule keeps separators and dots out of it.
// "00012_00000345" passes, "../12" does not; digits of other scripts fail as well, since only '0'
// to '9' are compared.
bool PdfExport::isValidFileName(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    for (const QChar c : fileName) {
        if (!(c == QLatin1Char('_') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    }
    return true;
}

// exportToPDF picks the files by their index here, so the order is fixed.
QStringList PdfExport::printSetPaths(const QString &folder, const QString &fileName)
{
    const QString base = folder + QLatin1Char('/') + fileName;
    return {base + QStringLiteral("_album.pdf"), base + QStringLiteral("_cover.pdf"),
            base + QStringLiteral("_thumb.pdf")};
}

QStringList PdfExport::exportToPDF(MainWindowInterface *window, bool toPrint, const QString &fileName,
                                   int idUsuario, int idPedido)
{
    logLine(QStringLiteral(" Exportamos a PDF"));
    if (!haveAlbum(window, "Please, load an album before exporting."))
        return {};
    PageSequence *sequence = window->pageSequence();
    const AlbumData *album = sequence->album();
    if (toPrint && !isValidFileName(fileName)) {
        logLine(QStringLiteral(" Nombre de fichero incorrecto para la exportación"));
        return {};
    }
    const QString programs = window->programsFolder();
    if (programs.isEmpty())
        return {};
    const QString folder = programs + (toPrint ? QStringLiteral("/tmp") : QStringLiteral("/output"));
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        logLine(QStringLiteral(" No se puede crear la carpeta ") + folder);
        return {};
    }

    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer);
    const int w = album->pageWidth;
    const int h = album->pageHeight;
    const QList<Page *> pages = everyPage(sequence);

    if (!toPrint) {
        const QString path = folder + QStringLiteral("/album.pdf");
        const QImage stamp(QStringLiteral(":/images/stickie_logo.png"));
        // The paper is w / 3 mm and the target w pixels, which at 76 dpi cover nearly the same
        // width, so the picture fills the sheet.
        if (!writePictureFile(printer, path, QSizeF(w / 3, h / 3), pages, QRect(0, 0, w, h), 1.0, false, stamp)) {
            logLine(QStringLiteral(" No se pudo escribir ") + path);
            // A file broken off halfway must not be taken for a finished one.
            removeAll({path});
            return {};
        }
        return {path};
    }

    const QStringList paths = printSetPaths(folder, fileName);
    // The three files share the printer and are written one after another; the first failure skips
    // the rest.
    bool ok = writeAlbumFile(printer, paths.at(0), sequence, window, idUsuario, idPedido);
    ok = ok && writeCoverFile(printer, paths.at(1), sequence, window, idUsuario, idPedido);
    // A tenth of the page in both measures: 900 units give paper of 30 mm, about 90 pixels at 76
    // dpi, and a target of 90.
    ok = ok
         && writePictureFile(printer, paths.at(2), QSizeF(w / 30, h / 30), pages, QRect(0, 0, w / 10, h / 10), 0.4,
                             true, QImage());
    if (!ok) {
        logLine(QStringLiteral(" No se pudo escribir el juego de impresión ") + folder + QLatin1Char('/')
                + fileName);
        // Files already finished go too, so that an incomplete set is not kept.
        removeAll(paths);
        return {};
    }
    return paths;
}

void PdfExport::printAlbum(MainWindowInterface *window)
{
    if (!haveAlbum(window, "Please, load an album before printing."))
        return;
    // The page pictures are drawn pixel for pixel, so the printer works at screen resolution; at
    // 1200 dpi a picture 900 pixels wide would shrink to 19 mm.
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer);
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return;
    const QList<Page *> &pages = window->pageSequence()->pages();
    QPainter painter;
    if (!painter.begin(&printer)) {
        logLine(QStringLiteral(" No se pudo imprimir"));
        return;
    }
    // The smaller of the two counts keeps at(i) within the list.
    const int count = qMin(window->pageSequence()->pageCount(), int(pages.size()));
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            printer.newPage();
        painter.drawPixmap(0, 0, ThumberModel::renderPage(pages.at(i), 1.0, 1.0, false, false, false));
    }
    painter.end();
}

} // namespace Gui
