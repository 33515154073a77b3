/*
 * Drives a page sequence through its whole life: adding pages and covers, loading an album record,
 * moving, removing and showing pages, writing the record back and handing it to another sequence.
 * Helper functions build the records, either plain ones with gaps in their reference numbers or
 * ones with picture files in a temporary folder. The gaps matter because a page's stored index and
 * its position in the list then differ, and the tests pin down which of the two each call uses.
 * The last tests follow the boxes' pictures as they are released on hidden pages and read again
 * from disk.
 */
#include "albumdata.h"
#include "canvastestutil.h"
#include "albumfile.h"
#include "container.h"
#include "containerdata.h"
#include "fakemainwindow.h"
#include "page.h"
#include "pagedata.h"
#include "pagesequence.h"
#include "pelmoraresources.h"

#include <QFile>
#include <QDir>
#include <QGraphicsScene>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The record is allocated here and goes into an album's page list. Its z range, -1 to 2, is wider
// than the z of 1 that boxRecord gives, so a test can tell a range read from the record from one
// worked out from the boxes.
PageData *pageRecord(int reference, const QColor &colour, int mode = 0)
{
    auto *record = new PageData();
    record->referenceNumber = reference;
    record->backgroundColor = colour;
    record->pageMode = mode;
    record->maxZIndex = 2;
    record->minZIndex = -1;
    return record;
}

ContainerData *boxRecord(double left, double top)
{
    auto *box = new ContainerData();
    box->left = left;
    box->top = top;
    box->width = 120;
    box->height = 90;
    box->zIndex = 1;
    return box;
}

// An album as read back from a file: page reference numbers as given, one cover.
AlbumData *reopenedAlbum(const QList<int> &references, const QString &folder = QString())
{
    auto *album = new AlbumData();
    album->pageWidth = 1320;
    album->pageHeight = 930;
    // Higher than any reference the tests pass in, so a maximum recounted from the pages while
    // loading would not match.
    album->maxPageReference = 17;
    album->albumFolder = folder;
    for (int i = 0; i < references.size(); ++i) {
        // The red part marks the page's original place, 10 * i, so a page can be recognised after
        // moves: the third page is QColor(20, 20, 30).
        PageData *page = pageRecord(references.at(i), QColor(10 * i, 20, 30));
        page->appendContainer(boxRecord(100 + i, 200));
        album->pages.append(page);
    }
    // The cover has mode 1 and reference -1, and it sits in a list of its own, apart from the
    // numbered pages.
    album->specialPages.append(pageRecord(-1, QColor(Qt::blue), 1));
    return album;
}

// Lists the pages by what they show, which checks that contents moved along with the page items.
QList<QColor> colours(const QList<Gui::Page *> &pages)
{
    QList<QColor> result;
    for (Gui::Page *page : pages)
        result << page->backgroundColor();
    return result;
}

// An album of three pages of two boxes each, whose pictures are in their cached copies (a
// different gradient each, one of them straightened).
AlbumData *albumWithCachedCopies(const QString &folder)
{
    // Creates both folder levels in one call; saving a picture does not create missing folders.
    QDir().mkpath(folder + QStringLiteral("/containers/snapshoot"));
    auto *album = new AlbumData();
    album->pageWidth = 600;
    album->pageHeight = 400;
    album->albumFolder = folder;
    for (int i = 0; i < 3; ++i) {
        PageData *page = pageRecord(i, QColor(Qt::white));
        for (int j = 0; j < 2; ++j) {
            const QString name = QStringLiteral("p%1_%2.png").arg(i).arg(j);
            QImage picture(160, 120, QImage::Format_RGB32);
            for (int y = 0; y < picture.height(); ++y) {
                // The shifts of 40 per page and 60 per box make each picture different: the top
                // left pixel of p2_1.png is (80, 60, 0). The remainder keeps every channel within
                // 0 to 255.
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixelColor(x, y, QColor((x + 40 * i) % 256, (y + 60 * j) % 256, (x * y) % 256));
            }
            picture.save(folder + QStringLiteral("/containers/snapshoot/") + name);
            // The boxes are 250 apart and 120 wide, so they do not overlap and both can be seen in
            // a drawing of the page.
            ContainerData *box = boxRecord(150 + 250 * j, 200);
            box->image = name;
            // Nothing is written under this path, nor directly in the containers folder, so the
            // copy in snapshoot is the one file a box can get its picture from.
            box->imageOriginalName = QStringLiteral("/photos/") + name;
            // Only the second box of the second page is turned, so one page also covers the
            // straightened case.
            box->internalRotation = (i == 1 && j == 1) ? 7.0 : 0.0;
            page->appendContainer(box);
        }
        album->pages.append(page);
    }
    return album;
}

// The page and its boxes as the renderer draws them.
QImage drawn(Gui::Page *page)
{
    return drawnPage(page, true);
}

// True when no box has released its pictures, which includes a page without boxes. A false result
// means that at least one box has released them, not that all have.
bool holdsPictures(Gui::Page *page)
{
    for (Gui::Container *box : page->containers()) {
        if (box->picturesReleased())
            return false;
    }
    return true;
}

} // namespace

// Each slot builds its own sequence, so no state passes from one test to the next. Slots that add
// a scene or a folder declare it before the sequence, which makes it outlive the sequence.
class TstPageSequence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPelmoraResources(); }
    void startsEmpty();
    void addsPages_data();
    void addsPages();
    void addsCovers();
    void loadsAnAlbum();
    void loadingItsOwnRecordAgainKeepsIt();
    void loadingSkipsUnknownSpecialPages();
    void movesByListPosition();
    void refusesMovesOfPagesNotListed();
    void removesPages();
    void showsTheCurrentPage_data();
    void showsTheCurrentPage();
    void syncTwiceWritesTheSameFile();
    void appendsCopies();
    void passesItsRecordOn();
    void pagesNotShownReleaseTheirPictures();
    void pagesShownAgainLookTheSame();
    void changedPicturesAreKept();
    void unreadableCopyOfAHiddenPageIsMadeAgain();
};

void TstPageSequence::startsEmpty()
{
    // The record keeps whole units and cuts the fraction off: 1320.7 becomes 1320, where rounding
    // would give 1321.
    PageSequence sequence(1320.7, 930.2);
    QCOMPARE(sequence.album()->pageWidth, 1320);
    QCOMPARE(sequence.album()->pageHeight, 930);
    QCOMPARE(sequence.album()->maxPageReference, 0);
    QCOMPARE(sequence.pageCount(), 0);
    // The current index is 0 even with no page to point at, so it does not prove that such a page
    // exists.
    QCOMPARE(sequence.currentIndex(), 0);
    QCOMPARE(sequence.viewMode(), 1);
    QCOMPARE(sequence.pagesPerInsertion, 1);
    QVERIFY(sequence.filePath().isEmpty());
    QVERIFY(sequence.pages().isEmpty());
    QVERIFY(sequence.specialPages().isEmpty());
}

void TstPageSequence::addsPages_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("added");
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("one") << 1 << 1;
    // A request below one counts as one, so a call to addPages adds at least one page.
    QTest::newRow("none still adds one") << 0 << 1;
    QTest::newRow("negative adds one") << -4 << 1;
}

void TstPageSequence::addsPages()
{
    QFETCH(int, asked);
    QFETCH(int, added);
    // A scene deletes the items still in it when it goes, so it must not be destroyed before the
    // sequence that refers to them.
    QGraphicsScene scene;
    PageSequence sequence(1320, 930);
    sequence.setScene(&scene);
    sequence.addPages(asked);
    QCOMPARE(sequence.pageCount(), added);
    QCOMPARE(sequence.album()->maxPageReference, added);
    QCOMPARE(int(sequence.pages().size()), added);
    for (int i = 0; i < added; ++i) {
        Gui::Page *page = sequence.pages().at(i);
        // The number counts from 1 and the index from 0. New pages stay hidden until something
        // shows them.
        QCOMPARE(page->number(), i + 1);
        QCOMPARE(page->index(), i);
        QCOMPARE(page->zValue(), 0.0);
        QVERIFY(!page->isVisible());
        QCOMPARE(page->owner(), &sequence);
        QCOMPARE(page->scene(), &scene);
        QCOMPARE(page->rect(), QRectF(0, 0, 1320, 930));
        QCOMPARE(sequence.pageAt(i), page);
    }
    // a second call goes on counting
    sequence.addPages(2);
    // After the row that adds three, two more pages bring the last one to number 5 and index 4:
    // counting goes on from the pages already there.
    QCOMPARE(sequence.pages().last()->number(), added + 2);
    QCOMPARE(sequence.pages().last()->index(), added + 1);
    QCOMPARE(sequence.album()->maxPageReference, added + 2);
    // An index that no page has gives null, not the nearest page.
    QCOMPARE(sequence.pageAt(99), nullptr);
}

void TstPageSequence::addsCovers()
{
    QGraphicsScene scene;
    PageSequence sequence(1320, 930);
    sequence.setScene(&scene);
    // A kind of 2 is refused without adding a page; kind 1 is the cover.
    sequence.addSpecialPage(2);
    QVERIFY(sequence.specialPages().isEmpty());
    sequence.addSpecialPage(1);
    Gui::Page *first = sequence.specialPages().first();
    first->show();
    sequence.addSpecialPage(1);
    QCOMPARE(sequence.specialPages().size(), 2);
    // Adding a cover hides the one shown before it.
    QVERIFY(!first->isVisible());
    Gui::Page *second = sequence.specialPages().last();
    QCOMPARE(second->kind(), 1);
    // Covers share index and number -1 and lie at z 1, above the z 0 of ordinary pages. They do
    // not count as pages.
    QCOMPARE(second->index(), -1);
    QCOMPARE(second->number(), -1);
    QCOMPARE(second->zValue(), 1.0);
    QCOMPARE(sequence.pageCount(), 0);
    // Both covers have index -1, and the lookup returns the earlier one.
    QCOMPARE(sequence.specialPageAt(-1), first);
}

void TstPageSequence::loadsAnAlbum()
{
    QTemporaryDir dir;
    QGraphicsScene scene;
    PageSequence sequence(1320, 930);
    sequence.setScene(&scene);
    sequence.addPages(2); // replaced by the loaded album
    // Loading leaves this value as it is, yet the first page is the one left visible: the current
    // index takes effect through showCurrentPage.
    sequence.setCurrentIndex(-1);

    AlbumData *album = reopenedAlbum({0, 5, 9, 12}, dir.path());
    sequence.loadAlbum(album, nullptr);
    QCOMPARE(sequence.album(), album);
    QCOMPARE(sequence.album()->maxPageReference, 17);
    QCOMPARE(sequence.pageCount(), 4);
    QCOMPARE(sequence.currentIndex(), -1);
    const QList<int> expected = {0, 5, 9, 12};
    for (int i = 0; i < 4; ++i) {
        Gui::Page *page = sequence.pages().at(i);
        // The index keeps the stored reference while the number is counted afresh: the page with
        // reference 5 is number 2.
        QCOMPARE(page->index(), expected.at(i));
        QCOMPARE(page->number(), i + 1);
        QCOMPARE(page->boxFolder(), dir.path());
        QCOMPARE(page->containers().size(), 1);
        // The range comes from the page record; the only box on the page has z 1.
        QCOMPARE(page->highestZ(), 2);
        QCOMPARE(page->lowestZ(), -1);
        QCOMPARE(page->isVisible(), i == 0);
        // pageAt looks for the stored index, not the list position, so pageAt(5) finds the second
        // page.
        QCOMPARE(sequence.pageAt(expected.at(i)), page);
    }
    QCOMPARE(sequence.specialPages().size(), 1);
    Gui::Page *cover = sequence.specialPages().first();
    QCOMPARE(cover->kind(), 1);
    QCOMPARE(cover->index(), -1);
    QCOMPARE(cover->backgroundColor(), QColor(Qt::blue));
    QCOMPARE(sequence.specialPageAt(-1), cover);
    QCOMPARE(scene.items().contains(cover), true);
}

void TstPageSequence::loadingItsOwnRecordAgainKeepsIt()
{
    PageSequence sequence(1320, 930);
    AlbumData *album = reopenedAlbum({0, 1, 2});
    sequence.loadAlbum(album, nullptr);
    // Brings the record up to date with the pages before the same record is loaded again.
    sequence.syncToAlbum();
    // the same record once more: rebuilt from itself, not freed
    sequence.loadAlbum(sequence.album(), nullptr);
    QCOMPARE(sequence.album(), album);
    QCOMPARE(album->pages.size(), 3);
    QCOMPARE(sequence.pageCount(), 3);
    QCOMPARE(sequence.pages().at(2)->index(), 2);
    QCOMPARE(sequence.pages().at(2)->containers().size(), 1);
    // A null album is ignored: the record and the pages stay.
    sequence.loadAlbum(nullptr, nullptr);
    QCOMPARE(sequence.album(), album);
    QCOMPARE(sequence.pageCount(), 3);
}

void TstPageSequence::loadingSkipsUnknownSpecialPages()
{
    PageSequence sequence(1320, 930);
    AlbumData *album = reopenedAlbum({});
    // The record of unknown mode 4 is put first, so loading has to pass over it and go on to the
    // blue cover behind it.
    album->specialPages.prepend(pageRecord(-3, QColor(Qt::red), 4));
    sequence.loadAlbum(album, nullptr);
    QCOMPARE(sequence.pageCount(), 0);
    QCOMPARE(sequence.specialPages().size(), 1);
    QCOMPARE(sequence.specialPages().first()->backgroundColor(), QColor(Qt::blue));
}

void TstPageSequence::movesByListPosition()
{
    PageSequence sequence(1320, 930);
    sequence.loadAlbum(reopenedAlbum({0, 5, 9}), nullptr);
    Gui::Page *a = sequence.pages().at(0);
    Gui::Page *b = sequence.pages().at(1);
    Gui::Page *c = sequence.pages().at(2);

    // The first page cannot go further left nor the last further right, and a refused move changes
    // neither order nor indexes.
    QVERIFY(!sequence.movePageLeft(a));
    QVERIFY(!sequence.movePageRight(c));
    QCOMPARE(sequence.pages(), (QList<Gui::Page *>{a, b, c}));
    // the stored numbers stay until a move renumbers
    QCOMPARE(b->index(), 5);

    // index 5 is no list position: the page moves from where it stands
    QVERIFY(sequence.movePageRight(b));
    QCOMPARE(sequence.pages(), (QList<Gui::Page *>{a, c, b}));
    // A successful move renumbers the whole list, so the stored references 0, 5, 9 become 0, 1, 2.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(sequence.pages().at(i)->index(), i);
        QCOMPARE(sequence.pages().at(i)->number(), i + 1);
    }
    QVERIFY(!sequence.movePageRight(b));
    QVERIFY(sequence.movePageLeft(c));
    QCOMPARE(sequence.pages(), (QList<Gui::Page *>{c, a, b}));
    // From a, b, c, moving b right gives a, c, b, and moving c left then gives c, a, b, so the red
    // parts read 20, 0, 10.
    QCOMPARE(colours(sequence.pages()), (QList<QColor>{QColor(20, 20, 30), QColor(0, 20, 30), QColor(10, 20, 30)}));

    // a fresh load: the last page (index 9) moves left
    sequence.loadAlbum(reopenedAlbum({0, 5, 9}), nullptr);
    // The pages are fetched anew because loading replaces the items; a, b and c belong to the
    // earlier load.
    Gui::Page *before = sequence.pages().at(1);
    Gui::Page *last = sequence.pages().at(2);
    QVERIFY(sequence.movePageLeft(last));
    QCOMPARE(sequence.pages().at(1), last);
    QCOMPARE(last->index(), 1);
    QCOMPARE(last->number(), 2);
    QCOMPARE(sequence.pages().at(2), before);
    QCOMPARE(before->index(), 2);
    QCOMPARE(before->number(), 3);
}

void TstPageSequence::refusesMovesOfPagesNotListed()
{
    PageSequence sequence(1320, 930);
    sequence.loadAlbum(reopenedAlbum({0, 5, 9}), nullptr);
    const QList<Gui::Page *> before = sequence.pages();
    Gui::Page *cover = sequence.specialPages().first();
    QVERIFY(!sequence.movePageLeft(cover));
    QVERIFY(!sequence.movePageRight(cover));
    Gui::Page stranger(0, 0, 1320, 930);
    // Index 1 is a valid list position, so a check by number alone would accept this page; it must
    // be refused because it is not in the list.
    stranger.setIndex(1);
    QVERIFY(!sequence.movePageLeft(&stranger));
    QVERIFY(!sequence.movePageRight(&stranger));
    QVERIFY(!sequence.movePageLeft(nullptr));
    QVERIFY(!sequence.movePageRight(nullptr));
    QCOMPARE(sequence.pages(), before);
    // A refused move must not renumber either: the second page keeps its stored 5.
    QCOMPARE(before.at(1)->index(), 5);
}

void TstPageSequence::removesPages()
{
    PageSequence sequence(1320, 930);
    sequence.loadAlbum(reopenedAlbum({0, 5, 9}), nullptr);
    Gui::Page *middle = sequence.pages().at(1);
    Gui::Page *last = sequence.pages().at(2);
    QVERIFY(sequence.removePage(middle));
    QCOMPARE(sequence.pageCount(), 2);
    QCOMPARE(sequence.pages().at(1), last);
    // Removing renumbers the pages that follow: the last one goes from index 9 to 1 and from
    // number 3 to 2.
    QCOMPARE(last->index(), 1);
    QCOMPARE(last->number(), 2);
    // The cover is not in the page list, so removePage refuses it and the count stays.
    QVERIFY(!sequence.removePage(sequence.specialPages().first()));
    QCOMPARE(sequence.pageCount(), 2);
}

void TstPageSequence::showsTheCurrentPage_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("shownPage");  // list position, -1 for none
    QTest::addColumn<bool>("coverShown");
    QTest::newRow("cover") << -1 << -1 << true;
    QTest::newRow("first page") << 0 << 0 << false;
    // The third page has stored index 9 but is shown for a current index of 2, unlike pageAt,
    // which goes by the stored index.
    QTest::newRow("by position, not stored index") << 2 << 2 << false;
    // Three pages fill positions 0 to 2, so 3 shows nothing at all, the cover included.
    QTest::newRow("beyond the list") << 3 << -1 << false;
    QTest::newRow("no such special page") << -2 << -1 << false;
}

void TstPageSequence::showsTheCurrentPage()
{
    QFETCH(int, current);
    QFETCH(int, shownPage);
    QFETCH(bool, coverShown);
    QGraphicsScene scene;
    PageSequence sequence(1320, 930);
    sequence.setScene(&scene);
    sequence.loadAlbum(reopenedAlbum({0, 5, 9}), nullptr);
    // Moved off the origin on purpose: showCurrentPage puts the pages back at (0, 0), hidden ones
    // too.
    sequence.pages().at(1)->setPos(40, 40);
    sequence.setCurrentIndex(current);
    sequence.showCurrentPage();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(sequence.pages().at(i)->isVisible(), i == shownPage);
        QCOMPARE(sequence.pages().at(i)->pos(), QPointF(0, 0));
    }
    QCOMPARE(sequence.specialPages().first()->isVisible(), coverShown);
    QCOMPARE(sequence.viewMode(), 1);
    // The scene reaches 20 units beyond the page at the left and top and 30 at the right and
    // bottom: -20 + 1370 is 1350, against a width of 1320. This holds for the rows that show no
    // page as well.
    QCOMPARE(scene.sceneRect(), QRectF(-20, -20, 1370, 980));
}

void TstPageSequence::syncTwiceWritesTheSameFile()
{
    QTemporaryDir dir;
    PageSequence sequence(1320, 930);
    sequence.loadAlbum(reopenedAlbum({0, 5, 9}), nullptr);
    // Changes made on a page item reach the record when syncToAlbum runs, which the checks below
    // confirm.
    sequence.pages().at(1)->setBackgroundName(QStringLiteral("bg.jpg"));
    sequence.pages().at(1)->setBackgroundMode(2);

    AlbumData *first = sequence.syncToAlbum();
    QCOMPARE(first, sequence.album());
    QCOMPARE(first->pages.size(), 3);
    QCOMPARE(first->specialPages.size(), 1);
    // Writing back keeps the stored reference 5 instead of the list position 1.
    QCOMPARE(first->pages.at(1)->referenceNumber, 5);
    QCOMPARE(first->pages.at(1)->backgroundImageFileName, QStringLiteral("bg.jpg"));
    QCOMPARE(first->pages.at(1)->containers.size(), 1);
    const QString one = dir.filePath(QStringLiteral("one.pmx"));
    const QString two = dir.filePath(QStringLiteral("two.pmx"));
    // Written before the second sync, because the sequence fills its own record and does not
    // return a separate copy.
    QVERIFY(AlbumFile::write(one, first));

    AlbumData *second = sequence.syncToAlbum();
    // The sizes stay at 3 and 1: the second sync replaces the page records and does not append to
    // them.
    QCOMPARE(second->pages.size(), 3);
    QCOMPARE(second->specialPages.size(), 1);
    QVERIFY(AlbumFile::write(two, second));

    QFile a(one);
    QFile b(two);
    QVERIFY(a.open(QIODevice::ReadOnly));
    QVERIFY(b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    // Makes sure there is real content to compare, as two empty files would be equal too.
    QVERIFY(bytes.contains("referenceNumber=\"9\""));
    QCOMPARE(b.readAll(), bytes);
}

// A template's record moves to the album's sequence: each sequence then deletes only its own.
void TstPageSequence::passesItsRecordOn()
{
    // On the heap so that it can be deleted in the middle of the test, while the record it gave
    // away is still in use.
    auto *templateSequence = new PageSequence(900, 600);
    AlbumData *record = reopenedAlbum({1, 2});
    templateSequence->loadAlbum(record, nullptr);
    AlbumData *taken = templateSequence->takeAlbum();
    QCOMPARE(taken, record);
    // After giving its record away the sequence holds a new, empty one of the same page size, so
    // album() is not null.
    QVERIFY(templateSequence->album() && templateSequence->album() != record);
    QCOMPARE(templateSequence->album()->pageWidth, record->pageWidth);
    QCOMPARE(templateSequence->album()->pageHeight, record->pageHeight);
    QVERIFY(templateSequence->album()->pages.isEmpty());
    QCOMPARE(templateSequence->pageCount(), 2); // the items stay, as sources of copies

    PageSequence albumSequence(900, 600);
    albumSequence.setAlbum(taken);
    QCOMPARE(albumSequence.album(), record);
    // setAlbum takes the record over without building pages from it: there are none yet, though
    // the record lists two.
    QCOMPARE(albumSequence.pageCount(), 0);
    // 2 is the stored reference, so this copies the second page. It has to be done before the
    // template and its pages are deleted.
    albumSequence.appendCopyOf(templateSequence->pageAt(2));
    delete templateSequence; // must leave the record alone
    // Reads the record after the first sequence is gone; had that one freed it, this would touch
    // freed memory.
    QCOMPARE(albumSequence.album()->pages.size(), 2);
    // Neither null nor the record already held may make the sequence free or replace its album.
    albumSequence.setAlbum(nullptr);
    albumSequence.setAlbum(record);
    QCOMPARE(albumSequence.album(), record);
    // Syncing writes the pages the sequence really has, so the two old records give way to the one
    // copied page.
    QCOMPARE(albumSequence.syncToAlbum()->pages.size(), 1);
}

void TstPageSequence::appendsCopies()
{
    PageSequence sequence(1320, 930);
    Gui::Page source(0, 0, 1320, 930);
    auto *box = new Gui::Container();
    source.addContainer(box);
    box->setPos(300, 200);
    box->setZValue(4);
    // The range is set by hand, and its low end of -2 matches no box, so the copy must take it
    // from the page itself.
    source.setHighestZ(4);
    source.setLowestZ(-2);
    source.setBackgroundColor(QColor(Qt::green));
    source.setBackgroundName(QStringLiteral("bg.jpg"));
    sequence.appendCopyOf(&source);
    QCOMPARE(sequence.pageCount(), 1);
    Gui::Page *copy = sequence.pages().first();
    QCOMPARE(copy->containers().size(), 1);
    // The copy has a box of its own at the same place, which points back to the new page and not
    // to the source.
    QVERIFY(copy->containers().first() != box);
    QCOMPARE(copy->containers().first()->pos(), QPointF(300, 200));
    QCOMPARE(copy->containers().first()->page(), copy);
    QCOMPARE(copy->highestZ(), 4);
    QCOMPARE(copy->lowestZ(), -2);
    QCOMPARE(copy->backgroundColor(), QColor(Qt::green));
    // The colour is copied but the name of the background picture is not.
    QVERIFY(copy->backgroundName().isEmpty());
    QVERIFY(!copy->isVisible());
}

// Only the page shown holds its boxes' decoded pictures; the others keep their records and read
// their cached copies again when shown.
void TstPageSequence::pagesNotShownReleaseTheirPictures()
{
    // The folder is deleted with this object, and hidden pages read their files later, so it has
    // to outlive the sequence.
    QTemporaryDir folder;
    PageSequence sequence(600, 400);
    sequence.loadAlbum(albumWithCachedCopies(folder.path()), nullptr);
    const QList<Gui::Page *> &pages = sequence.pages();
    // Loading shows the first page, so that one starts with its pictures and the other two
    // without.
    QVERIFY(holdsPictures(pages.at(0)));
    QVERIFY(!holdsPictures(pages.at(1)));
    QVERIFY(!holdsPictures(pages.at(2)));

    sequence.setCurrentIndex(1);
    sequence.showCurrentPage();
    QVERIFY(!holdsPictures(pages.at(0)));
    QVERIFY(holdsPictures(pages.at(1)));
    QVERIFY(!holdsPictures(pages.at(2)));
    QVERIFY(pages.at(1)->isVisible());

    // the records stay whole: the page written back names the same pictures
    std::unique_ptr<PageData> record(pages.at(0)->toPageData());
    // This page is hidden by now, so its record is written while the pictures are released.
    QCOMPARE(record->containers.size(), 2);
    QCOMPARE(record->containers.at(1)->image, QStringLiteral("p0_1.png"));
    QCOMPARE(record->containers.at(1)->imageOriginalName, QStringLiteral("/photos/p0_1.png"));

    // a released picture asked for is read again
    Gui::Container *box = pages.at(2)->containers().at(0);
    // Both sides are brought to one format first, as a pixmap may hand its image back in another.
    // The page itself is still hidden.
    QCOMPARE(box->sourcePicture().toImage().convertToFormat(QImage::Format_RGB32),
             QImage(folder.filePath(QStringLiteral("containers/snapshoot/p2_0.png"))).convertToFormat(QImage::Format_RGB32));
    // After being asked for, the picture is held again.
    QVERIFY(!box->picturesReleased());
}

void TstPageSequence::pagesShownAgainLookTheSame()
{
    QTemporaryDir folder;
    PageSequence sequence(600, 400);
    sequence.loadAlbum(albumWithCachedCopies(folder.path()), nullptr);
    const QList<Gui::Page *> &pages = sequence.pages();
    QList<QImage> first;
    // Drawn in the order 1, 2, 0, so first.at(0) belongs to page 1 and first.at(2) to page 0. The
    // loops below keep this order for n to match.
    for (int i : {1, 2, 0}) {
        sequence.setCurrentIndex(i);
        sequence.showCurrentPage();
        first.append(drawn(pages.at(i)));
    }
    // Two rounds, so every page is released and read again more than once and a drift that builds
    // up would show.
    for (int round = 0; round < 2; ++round) {
        int n = 0;
        for (int i : {1, 2, 0}) {
            sequence.setCurrentIndex(i);
            sequence.showCurrentPage();
            QCOMPARE(drawn(pages.at(i)), first.at(n++));
        }
    }
    // a page drawn while not shown (a strip, a print) draws the same
    sequence.setCurrentIndex(0);
    sequence.showCurrentPage();
    QCOMPARE(drawn(pages.at(1)), first.at(0));
}

// A picture the box got after opening (the photo editor's, a new placement) exists nowhere else:
// it stays while another page is shown.
void TstPageSequence::changedPicturesAreKept()
{
    QTemporaryDir folder;
    PageSequence sequence(600, 400);
    sequence.loadAlbum(albumWithCachedCopies(folder.path()), nullptr);
    Gui::Container *box = sequence.pages().at(0)->containers().at(0);
    QPixmap edited(80, 60);
    edited.fill(Qt::magenta);
    // Set after loading and with another size than the 160 x 120 copy on disk, so reading the copy
    // again could not bring it back.
    box->setDisplayPicture(edited);
    sequence.setCurrentIndex(1);
    sequence.showCurrentPage();
    QVERIFY(!box->picturesReleased());
    QCOMPARE(box->displayPicture().toImage(), edited.toImage());
}

// A hidden page reads its copies only when shown; a copy found unreadable then is made again
// from the stored picture, as opening the album would have done.
void TstPageSequence::unreadableCopyOfAHiddenPageIsMadeAgain()
{
    QTemporaryDir folder;
    AlbumData *album = albumWithCachedCopies(folder.path());
    QFile copy(folder.filePath(QStringLiteral("containers/snapshoot/p2_0.png")));
    // The file stays in place but no longer decodes, which is a different case from a missing
    // copy.
    QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write("not a picture");
    // Closing writes the bytes out before the album is loaded.
    copy.close();
    // The stored picture is one plain colour that the gradients do not resemble, so the centre
    // pixel tells which file the box was filled from.
    QImage stored(320, 240, QImage::Format_RGB32);
    stored.fill(Qt::darkGreen);
    QVERIFY(stored.save(folder.filePath(QStringLiteral("containers/p2_0.png"))));

    PageSequence sequence(600, 400);
    sequence.loadAlbum(album, nullptr);
    sequence.setCurrentIndex(2);
    sequence.showCurrentPage();
    Gui::Container *box = sequence.pages().at(2)->containers().at(0);
    const QImage shown = box->displayPicture().toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::darkGreen));
    // The repaired copy is also saved under its old name, where it can be read again.
    QVERIFY(!QImage(copy.fileName()).isNull());
}

// Pixmaps need the application object that this macro creates before the first slot runs.
QTEST_MAIN(TstPageSequence)
#include "tst_pagesequence.moc"
