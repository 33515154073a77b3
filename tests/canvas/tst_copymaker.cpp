/*
 * Opens albums whose photos exist but whose cached copies do not, and checks what the copy maker
 * of a page sequence does until the last copy is made. The helpers write real picture files into a
 * temporary folder and build matching album records, which loadAlbum then receives. From there the
 * tests follow two counters, made and total, and the pending flags of pages and boxes. Counts are
 * worked out as pages times boxes plus one, the extra one being the clipart on the cover. Thread
 * count is set before the album is loaded wherever a test depends on the order of the jobs.
 */
#include "albumdata.h"
#include "canvastestutil.h"
#include "albumfile.h"
#include "container.h"
#include "containerdata.h"
#include "copymaker.h"
#include "page.h"
#include "pagedata.h"
#include "pagesequence.h"
#include "pelmoraresources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// Opening an album whose cached copies are missing: the copies are made on decoding threads
// while the album is in use.
namespace {

constexpr int PageWidth = 600;
constexpr int PageHeight = 400;
// An upper limit in milliseconds for the QTRY checks, which return as soon as their condition
// holds.
constexpr int Wait = 30000;

// Gives each box its own colour so that a sampled pixel tells which photo it came from. Page 2,
// box 1 has hue (134 + 23) % 360 = 157 and value 130. The value must stay within 255, so box
// numbers above 4 would not give a valid colour.
QColor boxColour(int page, int box)
{
    return QColor::fromHsv((page * 67 + box * 23) % 360, 200, 90 + 40 * box);
}

// A stored photo: one colour with a lighter band, so each box is told apart by its centre.
void writePhoto(const QString &path, const QColor &colour, int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    QPainter painter(&picture);
    // The band covers the top sixth, 80 rows of a 480 high photo. Colour checks therefore have to
    // sample lower down.
    painter.fillRect(QRect(0, 0, w, h / 6), colour.lighter(160));
    // Painting has to end before the picture is saved, as the painter still holds the image until
    // then.
    painter.end();
    // A failed save marks the test as failed but returns from this helper alone; the caller runs
    // on.
    QVERIFY(picture.save(path, nullptr, 92));
}

// Builds one box record. Lefts are 180 apart and the width is 150, so boxes 0, 1 and 2 at 120, 300
// and 480 leave gaps of 30 and never overlap.
ContainerData *photoBox(const QString &name, int box)
{
    auto *record = new ContainerData();
    record->left = 120 + 180 * box;
    record->top = 200;
    record->width = 150;
    // Together with the width this is the 150 x 110 size that a box's display picture is later
    // expected to have.
    record->height = 110;
    record->zIndex = box + 1;
    record->image = name;
    record->imageOriginalName = QStringLiteral("/photos/") + name;
    // every other box shows a part of its photo
    if (box % 2)
        record->paintZone = QRect(40, 30, 400, 300);
    return record;
}

// pages x boxes photos in "containers", one clipart box on the cover, no cached copy at all.
AlbumData *albumWithoutCopies(const QString &folder, int pages, int boxes, int photoWidth = 640,
                              int photoHeight = 480)
{
    QDir().mkpath(folder + QStringLiteral("/containers"));
    QDir().mkpath(folder + QStringLiteral("/cliparts"));
    auto *album = new AlbumData();
    album->pageWidth = PageWidth;
    album->pageHeight = PageHeight;
    album->albumFolder = folder;
    for (int p = 0; p < pages; ++p) {
        auto *page = new PageData();
        page->referenceNumber = p;
        page->backgroundColor = Qt::white;
        for (int b = 0; b < boxes; ++b) {
            // Page and box number make the name unique in the folder and are the same two numbers
            // that pick the colour, so p2_1.jpg holds boxColour(2, 1).
            const QString name = QStringLiteral("p%1_%2.jpg").arg(p).arg(b);
            writePhoto(folder + QStringLiteral("/containers/") + name, boxColour(p, b), photoWidth, photoHeight);
            page->appendContainer(photoBox(name, b));
        }
        album->pages.append(page);
    }
    auto *cover = new PageData();
    cover->referenceNumber = -1;
    cover->pageMode = 1;
    cover->backgroundColor = Qt::white;
    QImage clipart(200, 160, QImage::Format_ARGB32);
    clipart.fill(QColor(20, 160, 60, 200));
    clipart.save(folder + QStringLiteral("/cliparts/star.png"));
    // The record does not say that this is clipart; the picture merely lies in "cliparts" instead
    // of "containers". Tests expect opening the album to find that out and set the flag.
    cover->appendContainer(photoBox(QStringLiteral("star.png"), 0));
    album->specialPages.append(cover);
    return album;
}

// The page and its boxes as the screen shows them.
QImage shown(Gui::Page *page)
{
    return drawnPage(page, false);
}

// What a saved box record must keep of its picture and place.
struct BoxFields
{
    QString image;
    QString imageOriginalName;
    QRect paintZone;
    bool isClipart = false;
    double width = 0;
    double left = 0;
};

// Flattens the records in page order, then box order. Two lists can be compared index by index
// only if neither order has changed in between.
QList<BoxFields> boxRecords(const QList<PageData *> &pages)
{
    QList<BoxFields> records;
    for (const PageData *page : pages) {
        for (const ContainerData *box : page->containers)
            records.append({box->image, box->imageOriginalName, box->paintZone, box->isClipart, box->width, box->left});
    }
    return records;
}

void compareRecords(const QList<BoxFields> &got, const QList<BoxFields> &expected)
{
    // The sizes are compared first because a mismatch returns here, before at(i) could run past
    // the shorter list.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got.at(i).image, expected.at(i).image);
        QCOMPARE(got.at(i).imageOriginalName, expected.at(i).imageOriginalName);
        QCOMPARE(got.at(i).paintZone, expected.at(i).paintZone);
        QCOMPARE(got.at(i).isClipart, expected.at(i).isClipart);
        QCOMPARE(got.at(i).width, expected.at(i).width);
        QCOMPARE(got.at(i).left, expected.at(i).left);
    }
}

// Looks for a file of the same name in either copy folder, since photos and clipart keep their
// copies apart. It checks that the file exists, not what it contains. A list without boxes gives
// true.
bool allCopiesThere(const QString &folder, const QList<PageData *> &pages)
{
    for (const PageData *page : pages) {
        for (const ContainerData *box : page->containers) {
            if (!QFileInfo::exists(folder + QStringLiteral("/containers/snapshoot/") + box->image)
                && !QFileInfo::exists(folder + QStringLiteral("/cliparts/snapshoot/") + box->image))
                return false;
        }
    }
    return true;
}

// Brings both sides of a comparison to one pixel format, so that images differing merely in how
// they store their pixels can still compare equal.
QImage rgb(const QImage &picture)
{
    return picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TstCopyMaker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initPelmoraResources();
        // The signal spy stores signal arguments as variants, and the page pointers are read back
        // from them with value<Gui::Page *>().
        qRegisterMetaType<Gui::Page *>();
    }
    void coldOpenMakesThePageShownFirst();
    void albumSavedBeforeTheLastCopyLosesNothing();
    void pageShownBeforeItsCopiesLooksAsIfTheyWereThere();
    void pendingBoxAskedForItsPictureGetsIt_data();
    void pendingBoxAskedForItsPictureGetsIt();
    void runningCopyIsWaitedFor();
    void closingWhileCopiesAreMadeIsClean_data();
    void closingWhileCopiesAreMadeIsClean();
    void unreadableOriginalLeavesTheBoxAsBefore();
    void openingWithTheCopiesThereMakesNone();
};

// Progress counts every copy up to the total; the page shown right after opening comes first.
void TstCopyMaker::coldOpenMakesThePageShownFirst()
{
    QTemporaryDir folder;
    PageSequence sequence(PageWidth, PageHeight);
    Gui::CopyMaker *copies = sequence.copyMaker();
    // With a single thread the copies are made one after another, which makes the order of the
    // pageReady signals below predictable.
    copies->setThreadCount(1);
    QSignalSpy progress(copies, &Gui::CopyMaker::progress);
    QSignalSpy ready(copies, &Gui::CopyMaker::pageReady);
    sequence.loadAlbum(albumWithoutCopies(folder.path(), 4, 3), nullptr);
    // Page 2 is chosen because it is not the first in the album: if it is ready before page 0,
    // being shown must have moved it ahead.
    sequence.setCurrentIndex(2);
    sequence.showCurrentPage();
    // 4 pages of 3 photos make 12, and the cover's clipart makes 13.
    QCOMPARE(copies->total(), 13);
    // The event loop has not run since the album was opened, so no finished copy has been counted
    // yet.
    QCOMPARE(copies->made(), 0);
    QVERIFY(sequence.pages().at(2)->hasPendingCopies());

    QTRY_COMPARE_WITH_TIMEOUT(copies->made(), 13, Wait);
    // One signal for each of the 4 pages and one for the cover. The shown page comes first, then
    // page 0, and the cover last.
    QCOMPARE(ready.size(), 5);
    QCOMPARE(ready.at(0).at(0).value<Gui::Page *>(), sequence.pages().at(2));
    QCOMPARE(ready.at(1).at(0).value<Gui::Page *>(), sequence.pages().at(0));
    QCOMPARE(ready.at(4).at(0).value<Gui::Page *>(), sequence.specialPages().at(0));
    // made counts up by one to the total, which stays
    int last = -1;
    for (const QList<QVariant> &report : std::as_const(progress)) {
        const int made = report.at(0).toInt();
        // The first report may have any value, as last is still -1. After that a count may repeat
        // or grow by one: 0, 0, 1, 2 passes, while 0, 2 or 2, 1 fails.
        QVERIFY(made == last || made == last + 1 || last == -1);
        last = made;
    }
    // A report carries the number made first and the total second.
    QCOMPARE(progress.last().at(0).toInt(), 13);
    QCOMPARE(progress.last().at(1).toInt(), 13);
    for (const Gui::Page *page : sequence.pages())
        QVERIFY(!page->hasPendingCopies());
    QVERIFY(allCopiesThere(folder.path(), sequence.album()->pages));
    QVERIFY(sequence.specialPages().at(0)->containers().at(0)->isClipart());
}

// Saving while copies are still missing writes the records the album was opened with; the
// copies follow all the same.
void TstCopyMaker::albumSavedBeforeTheLastCopyLosesNothing()
{
    QTemporaryDir folder;
    AlbumData *album = albumWithoutCopies(folder.path(), 3, 3);
    // Taken before loadAlbum, so the expected values cannot be touched by anything the open album
    // does to its records.
    const QList<BoxFields> pages = boxRecords(album->pages);
    QList<BoxFields> covers = boxRecords(album->specialPages);
    // the clipart found in the cliparts folder is saved as one, as it always was
    covers[0].isClipart = true;
    PageSequence sequence(PageWidth, PageHeight);
    sequence.copyMaker()->setThreadCount(1);
    sequence.loadAlbum(album, nullptr);
    sequence.setCurrentIndex(0);
    sequence.showCurrentPage();
    QCOMPARE(sequence.copyMaker()->made(), 0);

    const QString file = folder.filePath(QStringLiteral("album.pmx"));
    QVERIFY(AlbumFile::write(file, sequence.syncToAlbum()));
    // Shows that the save really happened midway. With all 10 copies made by now, the comparison
    // below would say nothing about pending boxes.
    QVERIFY(sequence.copyMaker()->made() < sequence.copyMaker()->total());
    std::unique_ptr<AlbumData> reread(AlbumFile::read(file));
    QVERIFY(reread);
    compareRecords(boxRecords(reread->pages), pages);
    compareRecords(boxRecords(reread->specialPages), covers);

    QTRY_COMPARE_WITH_TIMEOUT(sequence.copyMaker()->made(), sequence.copyMaker()->total(), Wait);
    // The names to look for come from the file read back, so this also ties the saved records to
    // the copies on disk.
    QVERIFY(allCopiesThere(folder.path(), reread->pages));
    QVERIFY(allCopiesThere(folder.path(), reread->specialPages));
    // saved again once every copy is made: the same records
    const QString again = folder.filePath(QStringLiteral("again.pmx"));
    QVERIFY(AlbumFile::write(again, sequence.syncToAlbum()));
    std::unique_ptr<AlbumData> second(AlbumFile::read(again));
    compareRecords(boxRecords(second->pages), pages);
    compareRecords(boxRecords(second->specialPages), covers);
}

// The pending page shows empty boxes, then exactly what a page whose copies were made while
// opening (the way it was done before) shows.
void TstCopyMaker::pageShownBeforeItsCopiesLooksAsIfTheyWereThere()
{
    QTemporaryDir cold;
    QTemporaryDir reference;
    PageSequence sequence(PageWidth, PageHeight);
    sequence.loadAlbum(albumWithoutCopies(cold.path(), 3, 3), nullptr);
    sequence.setCurrentIndex(1);
    sequence.showCurrentPage();
    Gui::Page *page = sequence.pages().at(1);
    // Drawn before the event loop has run, while the boxes still wait for their copies.
    const QImage pending = shown(page);

    std::unique_ptr<AlbumData> album(albumWithoutCopies(reference.path(), 3, 3));
    // This page is loaded on its own, outside any sequence, and drawn straight after loading, so
    // its pictures must be there by then. It is declared after the album and therefore destroyed
    // before it.
    Gui::Page made(0, 0, PageWidth, PageHeight, nullptr);
    made.setBoxFolder(reference.path());
    made.loadPageData(album->pages.at(1), nullptr);
    const QImage expected = shown(&made);
    // Guards the comparison below: if both pictures were equal already, the later match would not
    // show that the copies arrived.
    QVERIFY(pending != expected);

    QTRY_VERIFY_WITH_TIMEOUT(!page->hasPendingCopies(), Wait);
    QCOMPARE(shown(page), expected);
    // shown again later (read from its copies now): the same boxes
    sequence.setCurrentIndex(0);
    sequence.showCurrentPage();
    // Waits for the whole album, so that going back to page 1 finds no copy still in the making.
    QTRY_COMPARE_WITH_TIMEOUT(sequence.copyMaker()->made(), sequence.copyMaker()->total(), Wait);
    sequence.setCurrentIndex(1);
    sequence.showCurrentPage();
    // Pixels are not compared this time, just the size and that each box has a picture.
    QCOMPARE(shown(page).size(), expected.size());
    for (Gui::Container *box : page->containers())
        QVERIFY(!box->displayPicture().isNull());
}

// Each row names one way of asking a box for its picture. The names are matched by the if chain in
// the test, and "clone" is its final else, so a new row needs its own branch there.
void TstCopyMaker::pendingBoxAskedForItsPictureGetsIt_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("printedPendingBoxIsNotBlank") << "drawContents";
    QTest::newRow("pendingDisplayPictureIsThePhoto") << "displayPicture";
    QTest::newRow("pendingSourcePictureIsThePhoto") << "sourcePicture";
    QTest::newRow("cloneOfPendingBoxHasThePhoto") << "clone";
}

// Whatever needs a pending box's picture now makes its copy at once, without the event loop.
void TstCopyMaker::pendingBoxAskedForItsPictureGetsIt()
{
    QFETCH(QString, use);
    QTemporaryDir folder;
    PageSequence sequence(PageWidth, PageHeight);
    sequence.loadAlbum(albumWithoutCopies(folder.path(), 3, 2), nullptr);
    // Box 1 has an odd number and so a paint zone, which means the part shown is tested along with
    // the photo. The page has not been shown, so nothing has hurried its copy.
    Gui::Container *box = sequence.pages().at(2)->containers().at(1);
    QVERIFY(box->isCopyPending());
    const QColor expected = boxColour(2, 1);

    QImage got;
    if (use == QLatin1String("drawContents")) {
        QImage canvas(box->rect().size().toSize(), QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        // Moves the painter's origin to the middle of the canvas before the box draws itself, so
        // the sample taken later from the canvas falls on the photo.
        painter.translate(canvas.width() / 2.0, canvas.height() / 2.0);
        box->drawContents(&painter, nullptr, nullptr, true, true, false, 0, QColor());
        painter.end();
        got = canvas;
    } else if (use == QLatin1String("displayPicture")) {
        got = box->displayPicture().toImage();
    } else if (use == QLatin1String("sourcePicture")) {
        got = box->sourcePicture().toImage();
    } else {
        std::unique_ptr<Gui::Container> copy(box->clone());
        got = copy->displayPicture().toImage();
    }
    QVERIFY(!box->isCopyPending());
    QVERIFY(!got.isNull());
    // Two thirds down lies well below the lighter band: row 73 of 110, where the band ends at
    // about row 18. The margin of 12 per channel allows for JPEG loss and scaling.
    const QColor centre = got.pixelColor(got.width() / 2, got.height() * 2 / 3);
    QVERIFY2(qAbs(centre.red() - expected.red()) < 12 && qAbs(centre.green() - expected.green()) < 12
                 && qAbs(centre.blue() - expected.blue()) < 12,
             qPrintable(centre.name() + QStringLiteral(" for ") + expected.name()));
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("containers/snapshoot/p2_1.jpg"))));
    // The event loop has not run, so this one copy was made on request, and it counts like one
    // made by a thread. The other 6 of 7 follow below.
    QCOMPARE(sequence.copyMaker()->made(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(sequence.copyMaker()->made(), sequence.copyMaker()->total(), Wait);
}

// A box whose copy is being made when its picture is needed gets that copy, made once.
void TstCopyMaker::runningCopyIsWaitedFor()
{
    QTemporaryDir folder;
    PageSequence sequence(PageWidth, PageHeight);
    sequence.copyMaker()->setThreadCount(1);
    // The large photos keep the single thread busy with the first one long enough for the picture
    // to be asked for meanwhile.
    sequence.loadAlbum(albumWithoutCopies(folder.path(), 2, 2, 2400, 1800), nullptr);
    sequence.setCurrentIndex(0);
    sequence.showCurrentPage();
    Gui::Container *first = sequence.pages().at(0)->containers().at(0);
    // the thread starts with the first box's job
    QCoreApplication::processEvents();
    const QImage picture = first->displayPicture().toImage();
    QVERIFY(!first->isCopyPending());
    QVERIFY(!picture.isNull());
    // The size of the box, not of the 2400 x 1800 photo.
    QCOMPARE(picture.size(), QSize(150, 110));
    QTRY_COMPARE_WITH_TIMEOUT(sequence.copyMaker()->made(), sequence.copyMaker()->total(), Wait);
    // 2 pages of 2 photos plus the clipart. Asking early for a picture has not added a second job
    // for the same box.
    QCOMPARE(sequence.copyMaker()->total(), 5);
}

void TstCopyMaker::closingWhileCopiesAreMadeIsClean_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("albumClosedMidwayWaitsForItsThreads") << "close";
    QTest::newRow("albumReplacedMidwayDropsItsCopies") << "replace";
    QTest::newRow("pageRemovedMidwayGetsNoCopy") << "removePage";
    QTest::newRow("boxDeletedMidwayGetsNoCopy") << "deleteBox";
}

// Whatever goes while copies are made gets none, and no result reaches it afterwards.
void TstCopyMaker::closingWhileCopiesAreMadeIsClean()
{
    QFETCH(QString, how);
    QTemporaryDir folder;
    QTemporaryDir other;
    // the scene outlives the sequence, whose pages stand in it
    QGraphicsScene scene;
    auto sequence = std::make_unique<PageSequence>(PageWidth, PageHeight);
    sequence->setScene(&scene);
    sequence->loadAlbum(albumWithoutCopies(folder.path(), 6, 3, 1600, 1200), nullptr);
    sequence->setCurrentIndex(0);
    sequence->showCurrentPage();
    // The guarded pointer turns null when the copy maker is destroyed, which is how the "close"
    // case sees that it went with its sequence.
    QPointer<Gui::CopyMaker> copies = sequence->copyMaker();
    // Waits for the first finished copy, so that each case below strikes while the 19 jobs are
    // under way.
    QTRY_VERIFY_WITH_TIMEOUT(copies->made() >= 1, Wait);
    const int total = copies->total();

    if (how == QLatin1String("close")) {
        sequence.reset();
        QVERIFY(!copies);
        // Runs the event loop a little longer, so that a result still on its way to a destroyed
        // page or box would show up here.
        QTest::qWait(50);
        return;
    }
    if (how == QLatin1String("replace")) {
        sequence->loadAlbum(albumWithoutCopies(other.path(), 2, 2), nullptr);
        // The total starts afresh with the new album, 2 x 2 + 1, and keeps nothing of the 19
        // before.
        QCOMPARE(copies->total(), 5);
    } else if (how == QLatin1String("removePage")) {
        Gui::Page *last = sequence->pages().last();
        // Counted before the removal, while the boxes can still be asked. Just the pending ones
        // leave the total: with all 3 still waiting it drops from 19 to 16, while copies already
        // made stay counted.
        const auto pending = std::count_if(last->containers().cbegin(), last->containers().cend(),
                                           [](const Gui::Container *box) { return box->isCopyPending(); });
        QVERIFY(sequence->removePage(last));
        QCOMPARE(copies->total(), total - int(pending));
    } else {
        Gui::Container *box = sequence->pages().last()->containers().last();
        // Has to be read before the delete, and decides whether the total drops by one or stays.
        const bool pending = box->isCopyPending();
        delete box;
        QCOMPARE(copies->total(), total - (pending ? 1 : 0));
        // Deleting a box directly must also take it out of its page's list, leaving 2 of 3.
        QCOMPARE(sequence->pages().last()->containers().size(), 2);
    }
    // The counters must still meet after jobs were dropped; a dropped job left in the total would
    // make this run into the timeout.
    QTRY_COMPARE_WITH_TIMEOUT(copies->made(), copies->total(), Wait);
    for (const Gui::Page *page : sequence->pages())
        QVERIFY(!page->hasPendingCopies());
    QTest::qWait(20);
}

// An original that cannot be read: the box ends as opening it without a copy always left it.
void TstCopyMaker::unreadableOriginalLeavesTheBoxAsBefore()
{
    QTemporaryDir folder;
    AlbumData *album = albumWithoutCopies(folder.path(), 2, 2);
    QFile broken(folder.filePath(QStringLiteral("containers/p1_0.jpg")));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a photo at all");
    broken.close();
    // Builds a second, equal album on the same files, as one is handed to the sequence and the
    // other serves the page loaded directly. This rewrites every photo, so the broken one has to
    // be spoilt again afterwards.
    std::unique_ptr<AlbumData> same(albumWithoutCopies(folder.path(), 2, 2));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a photo at all");
    broken.close();

    Gui::Page before(0, 0, PageWidth, PageHeight, nullptr);
    before.setBoxFolder(folder.path());
    // Loads the same broken box without a copy maker; its picture and clipart flag are the
    // reference for the box in the sequence.
    before.loadPageData(same->pages.at(1), nullptr);

    PageSequence sequence(PageWidth, PageHeight);
    sequence.loadAlbum(album, nullptr);
    Gui::Container *box = sequence.pages().at(1)->containers().at(0);
    // A job whose original cannot be read still has to count as made, otherwise made would never
    // reach the total.
    QTRY_COMPARE_WITH_TIMEOUT(sequence.copyMaker()->made(), sequence.copyMaker()->total(), Wait);
    QVERIFY(!box->isCopyPending());
    QCOMPARE(rgb(box->displayPicture().toImage()), rgb(before.containers().at(0)->displayPicture().toImage()));
    QCOMPARE(box->isClipart(), before.containers().at(0)->isClipart());
    // A failed copy must leave no file behind, since an existing file would pass for a finished
    // copy at the next opening.
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("containers/snapshoot/p1_0.jpg"))));
}

void TstCopyMaker::openingWithTheCopiesThereMakesNone()
{
    QTemporaryDir folder;
    {
        PageSequence first(PageWidth, PageHeight);
        first.loadAlbum(albumWithoutCopies(folder.path(), 2, 2), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(first.copyMaker()->made(), 5, Wait);
    }
    PageSequence sequence(PageWidth, PageHeight);
    // The photos are written again here while the copies stay. The total of 0 expected below means
    // that a copy counts by being there, even when its original was rewritten later.
    sequence.loadAlbum(albumWithoutCopies(folder.path(), 2, 2), nullptr);
    QCOMPARE(sequence.copyMaker()->total(), 0);
    for (const Gui::Page *page : sequence.pages())
        QVERIFY(!page->hasPendingCopies());
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TstCopyMaker)
#include "tst_copymaker.moc"
