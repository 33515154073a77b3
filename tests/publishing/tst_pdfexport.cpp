/*
 * Exports and prints small albums, then reads the PDFs back to check sheet sizes, page counts,
 * texts, lines and stored images. A test fills an Album, calls exportToPDF or printAlbum on its
 * window and looks at the returned paths, the folders under programs() and the messages the window
 * collected. Three scene units make a millimetre, and the album and cover files are measured at
 * 254 dpi, which is ten pixels to the millimetre; most expected numbers follow from these two
 * rules. Print dialogs are answered by an exec hook instead of a user.
 */
#include "publishingtestsupport.h"

#include <dialogs.h>
#include <pdfexport.h>

#include <QPrintDialog>
#include <QPrinter>
#include <QtTest>

#include <algorithm>

using PublishingTest::Album;

namespace {

// Paper is rounded to whole points of about 0.35 mm, so exact millimetres cannot be expected. Half
// a millimetre absorbs that and still tells a 460 mm cover from a 461 mm one.
bool sameSize(const QSizeF &a, const QSizeF &b)
{
    return qAbs(a.width() - b.width()) < 0.5 && qAbs(a.height() - b.height()) < 0.5;
}

// Every sheet of the file has the size.
bool allSheets(const QString &path, const QSizeF &mm, int count)
{
    const QList<QSizeF> sizes = PublishingTest::pdfSheetSizesMm(path);
    // Checked first, because a file without sheets would pass the loop below without one
    // comparison.
    if (sizes.size() != count) {
        qWarning() << path << "has" << sizes.size() << "sheets, expected" << count;
        return false;
    }
    for (const QSizeF &size : sizes) {
        if (!sameSize(size, mm)) {
            qWarning() << path << "sheet" << size << "expected" << mm;
            return false;
        }
    }
    return true;
}

// The sizes of the images the file stores, one entry per stored image.
QList<QSize> storedImages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character, so binary streams in the file cannot upset the
    // decoding. The pattern needs Subtype, Width and Height to follow each other in this order.
    // Sizes come back in file order, and the callers compare them by position.
    const QString text = QString::fromLatin1(file.readAll());
    const QRegularExpression image(QStringLiteral("/Subtype\\s*/Image\\s*/Width\\s+(\\d+)\\s*/Height\\s+(\\d+)"));
    QList<QSize> sizes;
    auto it = image.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        sizes << QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return sizes;
}

// Detail the encoder cannot make trivially small.
QImage noisePicture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // A linear congruential step from a fixed start, so the picture is the same in each
            // run. The unsigned product wraps at 2^32, which is well defined. The shift drops the
            // low bits, the least random ones of such a generator, and leaves 24 bits of colour.
            noise = noise * 1664525u + 1013904223u;
            picture.setPixel(x, y, noise >> 8);
        }
    }
    return picture;
}

QImage colouredPicture(int w, int h, const QColor &colour)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

} // namespace

// The tests that need an album build their own as a local object, so they do not depend on each
// other's order. The dialog hook is set through static calls and outlives a test unless it is
// reset.
class tst_PdfExport : public QObject
{
    Q_OBJECT

private slots:
    // The hooks installed below capture locals of their test by reference and must not be called
    // once it has returned. QtTest runs init and cleanup around each test function and each data
    // row, also when a check has failed.
    void init() { Gui::Dialogs::resetHooks(); }
    void cleanup() { Gui::Dialogs::resetHooks(); }

    void withoutAlbumWarnsAndWritesNothing_data();
    void withoutAlbumWarnsAndWritesNothing();
    void emailFileIgnoresNameAndNumbers();
    void printSetSheets_data();
    void printSetSheets();
    void sheetsAreMeasuredFromTheDevice_data();
    void sheetsAreMeasuredFromTheDevice();
    void footersCountThePages();
    void footerTexts();
    void coverIsPutBackAfterTheCoverFile();
    void leavesOutEmptyBoxesAndUnusedTexts();
    void sharedBackgroundIsStoredOnce();
    void picturesAreStoredAtTheirPrintedSize();
    void refusesBadFileNames_data();
    void refusesBadFileNames();
    void folderBlockedByAFileFails_data();
    void folderBlockedByAFileFails();
    void unwritableFileFailsTheWholeSet();
    void printsAlbumPagesWithoutCover();
    void cancelledPrintDialogPrintsNothing();
};

// The operation is 0 for the mail file, 1 for the print set and 2 for the printer. The first two
// share exportToPDF and its message; printing has a wording of its own.
void tst_PdfExport::withoutAlbumWarnsAndWritesNothing_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("text");
    QTest::newRow("e-mail") << 0 << QStringLiteral("Please, load an album before exporting.");
    QTest::newRow("print set") << 1 << QStringLiteral("Please, load an album before exporting.");
    QTest::newRow("printing") << 2 << QStringLiteral("Please, load an album before printing.");
}

void tst_PdfExport::withoutAlbumWarnsAndWritesNothing()
{
    QFETCH(int, operation);
    QFETCH(QString, text);
    Album album(2);
    // A window without a sequence counts as having no album; the Album object still supplies the
    // folders to inspect.
    album.window.sequence = nullptr;
    int dialogs = 0;
    // Counts the dialogs: the missing album has to be noticed before a print dialog opens.
    Gui::Dialogs::setExecHook([&](QDialog *) { ++dialogs; return int(QDialog::Accepted); });
    if (operation == 2)
        Gui::PdfExport::printAlbum(&album.window);
    else
        QVERIFY(Gui::PdfExport::exportToPDF(&album.window, operation == 1, QStringLiteral("1_2"), 1, 2).isEmpty());
    QCOMPARE(album.window.messages.size(), 1);
    QCOMPARE(album.window.messages.first().first, QStringLiteral("No album loaded"));
    QCOMPARE(album.window.messages.first().second, text);
    QCOMPARE(dialogs, 0);
    // Not even an empty tmp or output folder may be created.
    QVERIFY(QDir(album.programs()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The false argument selects the mail file, which is output/album.pdf whatever name and numbers
// are passed. 24 pages give 25 sheets, the same one-sheet surplus as in the thumb file of the
// print set.
void tst_PdfExport::emailFileIgnoresNameAndNumbers()
{
    Album album(24, 1202, 900);
    const QString name = album.storePicture(QStringLiteral("a.png"), colouredPicture(400, 300, Qt::red));
    album.addPictureBox(album.page(0), 600, 450, 400, 300, name, colouredPicture(400, 300, Qt::red));
    QVERIFY(!QFileInfo::exists(album.programs() + QStringLiteral("/output")));

    const QStringList paths = Gui::PdfExport::exportToPDF(&album.window, false, QStringLiteral("99_1"), 5, 6);
    QCOMPARE(paths, QStringList{album.programs() + QStringLiteral("/output/album.pdf")});
    QCOMPARE(PublishingTest::pdfPageCount(paths.first()), 25);
    // 1202 div 3 = 400: the remainder is dropped
    QVERIFY(allSheets(paths.first(), QSizeF(400, 300), 25));
    QVERIFY(!QFileInfo::exists(album.programs() + QStringLiteral("/tmp")));
    QVERIFY(album.window.messages.isEmpty());
}

// An album sheet is the page in whole millimetres plus 20: 1200 / 3 + 20 = 420 and 900 / 3 + 20 =
// 320. The cover is 460 mm wide for up to ten pages and gains 1 mm for each further page, so 24
// pages give 460 + 14 = 474. A thumb sheet is a tenth of the page, 400 x 300 mm becoming 40 x 30.
void tst_PdfExport::printSetSheets_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QSizeF>("albumSheet");
    QTest::addColumn<QSizeF>("coverSheet");
    QTest::addColumn<QSizeF>("thumbSheet");
    QTest::newRow("24 pages") << 24 << 1200 << 900 << QSizeF(420, 320) << QSizeF(474, 330) << QSizeF(40, 30);
    QTest::newRow("remainder dropped") << 3 << 1202 << 900 << QSizeF(420, 320) << QSizeF(460, 330) << QSizeF(40, 30);
    QTest::newRow("10 pages") << 10 << 1200 << 900 << QSizeF(420, 320) << QSizeF(460, 330) << QSizeF(40, 30);
    QTest::newRow("11 pages") << 11 << 1200 << 900 << QSizeF(420, 320) << QSizeF(461, 330) << QSizeF(40, 30);
    QTest::newRow("12 pages") << 12 << 1200 << 900 << QSizeF(420, 320) << QSizeF(462, 330) << QSizeF(40, 30);
}

// The order of the returned paths, album, cover, thumb, is part of what is checked; other tests
// here pick files from the list by index.
void tst_PdfExport::printSetSheets()
{
    QFETCH(int, pages);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QSizeF, albumSheet);
    QFETCH(QSizeF, coverSheet);
    QFETCH(QSizeF, thumbSheet);
    Album album(pages, w, h);
    const QString name = album.storePicture(QStringLiteral("b.png"), colouredPicture(800, 600, Qt::blue));
    album.addPictureBox(album.page(0), 300, 300, 400, 300, name, colouredPicture(80, 60, Qt::blue));
    album.addPictureBox(album.cover(), 1000, 400, 400, 300, name, colouredPicture(80, 60, Qt::blue));

    const QStringList paths = Gui::PdfExport::exportToPDF(&album.window, true, QStringLiteral("00007_00000012"), 7, 12);
    const QString tmp = album.programs() + QStringLiteral("/tmp/00007_00000012");
    QCOMPARE(paths, QStringList({tmp + QStringLiteral("_album.pdf"), tmp + QStringLiteral("_cover.pdf"),
                                 tmp + QStringLiteral("_thumb.pdf")}));
    QVERIFY(allSheets(paths.at(0), albumSheet, pages));
    QVERIFY(allSheets(paths.at(1), coverSheet, 1));
    QVERIFY(allSheets(paths.at(2), thumbSheet, pages + 1));
    QVERIFY(!QFileInfo::exists(album.programs() + QStringLiteral("/output")));
}

// Worked through for the album width: 420 mm are 1190.55 points, rounded to 1191, and 1191 * 254 /
// 72 = 4201.6, so the sheet is 4202 pixels wide instead of 4200. Rounding can also shrink a sheet:
// 330 mm become 935 points and 3298 pixels, not 3300.
void tst_PdfExport::sheetsAreMeasuredFromTheDevice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("device");
    // The printer makes whole points of the paper: the sheets come out a pixel or two off the
    // millimetres asked for.
    QTest::newRow("album sheet 420 x 320 mm") << "_album.pdf" << 254 << QSize(4202, 3200);
    QTest::newRow("cover sheet 474 x 330 mm") << "_cover.pdf" << 254 << QSize(4741, 3298);
    QTest::newRow("mail sheet 400 x 300 mm") << "album.pdf" << 76 << QSize(1197, 897);
}

void tst_PdfExport::sheetsAreMeasuredFromTheDevice()
{
    QFETCH(QString, file);
    QFETCH(int, dpi);
    QFETCH(QSize, device);
    Album album(24);
    // The comparison is with the whole string, so "_album.pdf" of the print set does not count as
    // mail.
    const bool mail = file == QLatin1String("album.pdf");
    const QStringList paths = mail ? Gui::PdfExport::exportToPDF(&album.window, false)
                                   : Gui::PdfExport::exportToPDF(&album.window, true, QStringLiteral("1_2"), 1, 2);
    const auto named = std::find_if(paths.begin(), paths.end(), [&](const QString &p) { return p.endsWith(file); });
    QVERIFY(named != paths.end());
    const QString path = *named;
    const QList<QSizeF> sheets = PublishingTest::pdfSheetSizesPoints(path);
    QVERIFY(!sheets.isEmpty());
    // Converts points back to pixels at the row's resolution; 72 points make an inch.
    for (const QSizeF &points : sheets)
        QCOMPARE(QSize(qRound(points.width() * dpi / 72), qRound(points.height() * dpi / 72)), device);
    if (mail)
        return;

    // The crop marks and the footer sit where they belong on the sheet that came out.
    const double W = device.width();
    const double H = device.height();
    // Two marks per corner, 100 pixels (10 mm) long and 120 pixels (12 mm) in from the edges.
    // Those on the right and at the bottom are counted back from the real width and height: on a
    // 4202 pixel sheet the right-hand upright marks stand at 4082.
    const QList<QLineF> marks = {
        {0, 120, 100, 120},           {120, 0, 120, 100},           {W - 100, 120, W, 120},
        {W - 120, 0, W - 120, 100},   {0, H - 120, 100, H - 120},   {120, H - 100, 120, H},
        {W - 100, H - 120, W, H - 120}, {W - 120, H - 100, W - 120, H},
    };
    // One pixel of play on each axis. A mark placed for the nominal 4200 pixels would be 2 off on
    // the 4202 pixel sheet and is refused.
    const auto near = [](const QPointF &a, const QPointF &b) {
        return qAbs(a.x() - b.x()) <= 1 && qAbs(a.y() - b.y()) <= 1;
    };
    const QList<QByteArray> contents = PublishingTest::pdfSheetContents(path);
    QCOMPARE(contents.size(), sheets.size());
    for (const QByteArray &content : contents) {
        QList<QLineF> lines;
        for (const QList<double> &n : PublishingTest::pdfOperands(content, PublishingTest::pdfStrokedLine()))
            lines << QLineF(n.at(0), n.at(1), n.at(2), n.at(3));
        for (const QLineF &mark : marks) {
            // Start is compared with start and end with end, so a mark drawn in the opposite
            // direction would not be found.
            const bool drawn = std::any_of(lines.begin(), lines.end(), [&](const QLineF &line) {
                return near(line.p1(), mark.p1()) && near(line.p2(), mark.p2());
            });
            QVERIFY2(drawn, qPrintable(QStringLiteral("no mark from (%1, %2) to (%3, %4) on a %5 x %6 sheet")
                                           .arg(mark.x1()).arg(mark.y1()).arg(mark.x2()).arg(mark.y2()).arg(W).arg(H)));
        }
        // Covers the marks and whatever other lines were stroked: none may run over the right or
        // bottom edge, as marks placed for a larger nominal sheet would.
        for (const QLineF &line : lines) {
            for (const QPointF &end : {line.p1(), line.p2()})
                QVERIFY2(end.x() <= W && end.y() <= H, qPrintable(QStringLiteral("a line ends at (%1, %2)")
                                                                      .arg(end.x()).arg(end.y())));
        }
        // 14 mm from the left edge, 2 mm above the bottom edge.
        QList<QPointF> texts;
        // The y operand has the opposite sign to the pixel rows counted downwards, so it is
        // negated. This album has no text boxes, which leaves the footer as the single text of a
        // sheet; 14 mm and 2 mm are 140 and 20 pixels.
        for (const QList<double> &n : PublishingTest::pdfOperands(content, PublishingTest::pdfTextStart()))
            texts << QPointF(n.at(0), -n.at(1));
        QCOMPARE(texts.size(), 1);
        QVERIFY2(near(texts.first(), QPointF(140, H - 20)),
                 qPrintable(QStringLiteral("the footer starts at (%1, %2)")
                                .arg(texts.first().x())
                                .arg(texts.first().y())));
    }
}

// The export takes no date argument, so the text after "Fecha: " is not compared; the parts before
// and after it are. Page numbers start at 1, hence i + 1 for the sheet at index i. simplified()
// evens out the white space of the extracted text.
void tst_PdfExport::footersCountThePages()
{
    Album album(24);
    QVERIFY(!Gui::PdfExport::exportToPDF(&album.window, true, QStringLiteral("12345_87654321"), 77, 88).isEmpty());
    const QString tmp = album.programs() + QStringLiteral("/tmp/12345_87654321");
    const QStringList sheets = PublishingTest::pdfSheetTexts(tmp + QStringLiteral("_album.pdf"));
    QCOMPARE(sheets.size(), 24);
    for (int i = 0; i < sheets.size(); ++i) {
        const QString sheet = QString(sheets.at(i)).simplified();
        QVERIFY2(sheet.contains(QStringLiteral("Álbum \"Verano\" | Página %1 de 24 | Fecha: ").arg(i + 1)),
                 qPrintable(sheet));
        QVERIFY2(sheet.endsWith(QStringLiteral(" | Usuario: 77 | Pedido: 88")), qPrintable(sheet));
    }
    const QStringList cover = PublishingTest::pdfSheetTexts(tmp + QStringLiteral("_cover.pdf"));
    QCOMPARE(cover.size(), 1);
    QVERIFY2(cover.first().simplified().contains(QStringLiteral("Álbum \"Verano\" | Portada | Fecha: ")),
             qPrintable(cover.first()));
    QVERIFY(cover.first().simplified().endsWith(QStringLiteral(" | Usuario: 77 | Pedido: 88")));
}

// The time is passed in here, so the complete footer can be compared, date included. Zero is
// printed as a number like any other and not left out.
void tst_PdfExport::footerTexts()
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    QCOMPARE(Gui::PdfExport::albumFooter(QStringLiteral("Mi álbum"), 3, 40, when, 12, 3456),
             QStringLiteral("Álbum \"Mi álbum\" | Página 3 de 40 | Fecha: ") + when.toString(Qt::TextDate)
                 + QStringLiteral(" | Usuario: 12 | Pedido: 3456"));
    QCOMPARE(Gui::PdfExport::coverFooter(QStringLiteral("X"), when, 0, 0),
             QStringLiteral("Álbum \"X\" | Portada | Fecha: ") + when.toString(Qt::TextDate)
                 + QStringLiteral(" | Usuario: 0 | Pedido: 0"));
}

// For 24 pages the cover file is 474 mm wide, though the canvas gives 1320 / 3 + 20 = 460. The
// extra 14 mm exist only while the file is drawn. The second run would show a canvas or a box left
// in its widened place, since the widening would then start from the wrong width.
void tst_PdfExport::coverIsPutBackAfterTheCoverFile()
{
    Album album(24);
    Gui::Container *box = album.addPictureBox(album.cover(), 1000, 400, 200, 150);
    for (int run = 0; run < 2; ++run) {
        const QStringList paths = Gui::PdfExport::exportToPDF(&album.window, true, QStringLiteral("1_2"), 1, 2);
        QCOMPARE(paths.size(), 3);
        // widened while drawn...
        QVERIFY(allSheets(paths.at(1), QSizeF(474, 330), 1));
        // ...and the canvas as it was afterwards
        QCOMPARE(album.cover()->rect(), QRectF(0, 0, 1320, 930));
        QCOMPARE(box->pos(), QPointF(1000, 400));
    }
}

// The last argument of addTextBox decides whether the text may appear in the PDF. The page also
// carries its footer, so the checks search for the words instead of comparing the whole text. The
// picture box has no picture and must not stop the export.
void tst_PdfExport::leavesOutEmptyBoxesAndUnusedTexts()
{
    Album album(1);
    album.addTextBox(album.page(0), 300, 200, QStringLiteral("Mostrado"), true);
    album.addTextBox(album.page(0), 300, 500, QStringLiteral("Oculto"), false);
    album.addTextBox(album.cover(), 900, 300, QStringLiteral("Titular"), true);
    album.addPictureBox(album.page(0), 800, 400, 300, 200);
    const QStringList paths = Gui::PdfExport::exportToPDF(&album.window, true, QStringLiteral("3_4"), 3, 4);
    QCOMPARE(paths.size(), 3);
    const QString page = PublishingTest::pdfSheetTexts(paths.at(0)).join(QLatin1Char('\n'));
    QVERIFY2(page.contains(QStringLiteral("Mostrado")), qPrintable(page));
    QVERIFY(!page.contains(QStringLiteral("Oculto")));
    QVERIFY(PublishingTest::pdfSheetTexts(paths.at(1)).join(QLatin1Char('\n')).contains(QStringLiteral("Titular")));
}

// Three pages use the same file, yet the list must have exactly one entry; a copy per page would
// give three. The entry keeps the file's own 300 x 200 pixels although the page prints larger, 600
// / 3 = 200 mm or 2000 pixels wide.
void tst_PdfExport::sharedBackgroundIsStoredOnce()
{
    Album album(3, 600, 450);
    QVERIFY(noisePicture(300, 200).save(album.albumFolder() + QStringLiteral("/backgrounds/fondo.jpg")));
    for (int i = 0; i < 3; ++i) {
        album.page(i)->setBackgroundName(QStringLiteral("fondo.jpg"));
        album.page(i)->setBackgroundMode(0);
    }
    const QStringList paths = Gui::PdfExport::exportToPDF(&album.window, true, QStringLiteral("1_1"), 1, 1);
    QCOMPARE(paths.size(), 3);
    QCOMPARE(storedImages(paths.first()), QList<QSize>{QSize(300, 200)});
}

// The printed size follows from the box: 60 / 3 = 20 mm and 45 / 3 = 15 mm, at ten pixels per
// millimetre 200 x 150. Larger sources are reduced to it and smaller ones stay as they are. The
// three boxes come back in drawing order: the whole photo, the zoned one, the small one.
void tst_PdfExport::picturesAreStoredAtTheirPrintedSize()
{
    Album album(2, 600, 450);
    // 60 x 45 scene units print 200 x 150 pixels at 254 dpi; the photo is ten times that
    const QString big = album.storePicture(QStringLiteral("big.jpg"), noisePicture(2000, 1500));
    album.addPictureBox(album.page(0), 100, 100, 60, 45, big, colouredPicture(60, 45, Qt::red));
    // a paint zone prints its part only: 400 x 300 of the photo into 200 x 150
    Gui::Container *zoned = album.addPictureBox(album.page(1), 100, 100, 60, 45, big, colouredPicture(60, 45, Qt::red));
    // The zone is set on the box's record before the export. The same photo is then stored a
    // second time, because this box shows another part of it.
    zoned->record()->paintZone = QRect(100, 100, 400, 300);
    // a photo smaller than its box is not enlarged
    const QString small = album.storePicture(QStringLiteral("small.png"), noisePicture(40, 30));
    album.addPictureBox(album.page(1), 300, 300, 60, 45, small, colouredPicture(60, 45, Qt::red));
    const QStringList paths = Gui::PdfExport::exportToPDF(&album.window, true, QStringLiteral("2_2"), 2, 2);
    QCOMPARE(paths.size(), 3);
    QCOMPARE(storedImages(paths.first()), QList<QSize>({QSize(200, 150), QSize(200, 150), QSize(40, 30)}));
}

// The accepted names elsewhere in these tests are digits, an underscore and digits. The rows break
// that form in different ways; "../12_3" and "12/3" would also lead to another folder.
void tst_PdfExport::refusesBadFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("parent folder") << QStringLiteral("../12_3");
    QTest::newRow("letters") << QStringLiteral("12a_3");
    QTest::newRow("separator") << QStringLiteral("12/3");
    QTest::newRow("blank") << QStringLiteral("12 3");
}

void tst_PdfExport::refusesBadFileNames()
{
    QFETCH(QString, name);
    Album album(2);
    QVERIFY(Gui::PdfExport::exportToPDF(&album.window, true, name, 1, 2).isEmpty());
    // Neither the program folder nor the album's temporary folder may hold a result, so a file
    // that ended up beside tmp is found as well.
    QDir programs(album.programs());
    QVERIFY(programs.entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QVERIFY(QDir(album.dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
}

void tst_PdfExport::folderBlockedByAFileFails_data()
{
    QTest::addColumn<bool>("toPrint");
    QTest::newRow("tmp") << true;
    QTest::newRow("output") << false;
}

// A plain file takes the name of the folder the export needs. The export has to give up with an
// empty list, and the file must still be there, empty, afterwards.
void tst_PdfExport::folderBlockedByAFileFails()
{
    QFETCH(bool, toPrint);
    Album album(2);
    QFile blocker(album.programs() + (toPrint ? QStringLiteral("/tmp") : QStringLiteral("/output")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(Gui::PdfExport::exportToPDF(&album.window, toPrint, QStringLiteral("1_2"), 1, 2).isEmpty());
    QVERIFY(QFileInfo(blocker.fileName()).isFile());
    QCOMPARE(QFileInfo(blocker.fileName()).size(), 0);
}

// The set is all or nothing: when the cover cannot be written, neither the album nor the thumb
// file may remain. The blocking folder has something inside, so it cannot be removed like a file
// or an empty folder.
void tst_PdfExport::unwritableFileFailsTheWholeSet()
{
    Album album(2);
    // a folder where the cover file should go
    QVERIFY(QDir().mkpath(album.programs() + QStringLiteral("/tmp/5_6_cover.pdf/inside")));
    QVERIFY(Gui::PdfExport::exportToPDF(&album.window, true, QStringLiteral("5_6"), 5, 6).isEmpty());
    QVERIFY(!QFileInfo::exists(album.programs() + QStringLiteral("/tmp/5_6_album.pdf")));
    QVERIFY(!QFileInfo::exists(album.programs() + QStringLiteral("/tmp/5_6_thumb.pdf")));
}

// Three pages must give three sheets, without the additional one that the mail file has.
void tst_PdfExport::printsAlbumPagesWithoutCover()
{
    Album album(3, 600, 450);
    album.addPictureBox(album.page(1), 300, 200, 200, 150);
    const QString out = album.dir.path() + QStringLiteral("/printed.pdf");
    // Starts as false, so the check below also fails when no print dialog was shown at all.
    bool askedWithoutParent = false;
    Gui::Dialogs::setExecHook([&](QDialog *dialog) {
        auto *print = qobject_cast<QPrintDialog *>(dialog);
        if (!print)
            return int(QDialog::Rejected);
        askedWithoutParent = !dialog->parentWidget();
        // Sends the job to a PDF whose pages can be counted, so no real printer is needed.
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(out);
        return int(QDialog::Accepted);
    });
    Gui::PdfExport::printAlbum(&album.window);
    QVERIFY(askedWithoutParent);
    QCOMPARE(PublishingTest::pdfPageCount(out), 3);
    QVERIFY(album.window.messages.isEmpty());
}

// The hook sets up the printer exactly as in the accepted run and then rejects the dialog. The
// output would therefore appear at this path if the answer were ignored, which gives the missing
// file its meaning.
void tst_PdfExport::cancelledPrintDialogPrintsNothing()
{
    Album album(3, 600, 450);
    const QString out = album.dir.path() + QStringLiteral("/printed.pdf");
    Gui::Dialogs::setExecHook([&](QDialog *dialog) {
        auto *print = qobject_cast<QPrintDialog *>(dialog);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(out);
        return int(QDialog::Rejected);
    });
    Gui::PdfExport::printAlbum(&album.window);
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_MAIN(tst_PdfExport)
#include "tst_pdfexport.moc"
