#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Gui {

class MainWindowInterface;
class Page;

// The open album on paper: the e-mail file ("output/album.pdf", page pictures at 76 dpi), the
// print set for an order ("tmp/<name>_album.pdf" and "_cover.pdf" drawn at 254 dpi with crop
// marks and footers, "_thumb.pdf" small pictures at 76 dpi), and printing on a printer the user
// chooses. Everything comes from the window handed in: the open album, the programs' folder and
// its message box.
class PdfExport
{
public:
    // toPrint false writes the e-mail file and returns its path; toPrint true writes the print
    // set named after fileName (digits and "_" only) and returns the album, cover and thumbnail
    // paths in that order. Any failure (no album, a bad name, a folder or file that cannot be
    // written) returns an empty list.
    static QStringList exportToPDF(Gui::MainWindowInterface *window, bool toPrint,
                                   const QString &fileName = QString(), int idUsuario = 0, int idPedido = 0);

    // The album pages on a printer chosen in the print dialog; the cover is not printed.
    static void printAlbum(Gui::MainWindowInterface *window);

    // The footers of the print set's sheets.
    static QString albumFooter(const QString &albumName, int page, int pages, const QDateTime &when,
                               int idUsuario, int idPedido);
    static QString coverFooter(const QString &albumName, const QDateTime &when, int idUsuario, int idPedido);
    // A print-set name: not empty, digits and "_" only.
    static bool isValidFileName(const QString &fileName);
    // The print set's paths for fileName in folder: album, cover and thumbnails, in that order.
    static QStringList printSetPaths(const QString &folder, const QString &fileName);
};

} // namespace Gui
