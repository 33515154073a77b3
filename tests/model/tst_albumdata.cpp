/*
 * Pins the starting values and the ownership rules of the album records. The constructors are
 * checked for their defaults, their truncated sizes and their page counts, and appendEmptyPages
 * for leaving existing pages alone. Copying is ruled out at compile time, because an album deletes
 * the records in its lists. The last test fills each owned list and deletes the album, which shows
 * a wrong deletion when run under sanitizers.
 */
#include "albumdata.h"
#include "containerdata.h"
#include "pagedata.h"
#include "productsettings.h"
#include "templatepagedata.h"

#include <QtTest>

#include <type_traits>

// A member-wise copy would share the owned records and delete them twice.
static_assert(!std::is_copy_constructible_v<AlbumData> && !std::is_copy_assignable_v<AlbumData>);
// A page owns its boxes in the same way.
static_assert(!std::is_copy_constructible_v<PageData> && !std::is_copy_assignable_v<PageData>);
static_assert(!std::is_copy_constructible_v<ContainerData> && !std::is_copy_assignable_v<ContainerData>);
static_assert(!std::is_copy_constructible_v<TemplatePageData>);

// The two tests with a _data partner run once for each of its rows; the others run once.
class TstAlbumData : public QObject
{
    Q_OBJECT

private slots:
    void defaultAlbum();
    void sizedAlbum_data();
    void sizedAlbum();
    void appendEmptyPages_data();
    void appendEmptyPages();
    void blankRecords();
    void destructionDeletesEveryRecordOnce();
};

void TstAlbumData::defaultAlbum()
{
    // Without arguments the cover takes the same 578 by 805 as the pages, and no page is created.
    const AlbumData album;
    QCOMPARE(album.pageWidth, 578);
    QCOMPARE(album.pageHeight, 805);
    QCOMPARE(album.coverWidth, 578);
    QCOMPARE(album.coverHeight, 805);
    QCOMPARE(album.maxPages, 0);
    QCOMPARE(album.minPages, 0);
    QCOMPARE(album.maxPageReference, 0);
    QCOMPARE(album.dimensionWidth, 0);
    QCOMPARE(album.dimensionHeight, 0);
    QVERIFY(!album.coverDesign);
    QVERIFY(album.pages.isEmpty());
    QVERIFY(album.specialPages.isEmpty());
    QVERIFY(album.templatePages.isEmpty());
    QVERIFY(album.backgrounds.isEmpty());
    QVERIFY(album.albumFolder.isEmpty() && album.albumName.isEmpty() && album.sourceFolder.isEmpty());
}

void TstAlbumData::sizedAlbum_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("intWidth");
    QTest::addColumn<int>("intHeight");

    // Sizes are cut to whole numbers, not rounded: 578.9 becomes 578 and 805.9 becomes 805.
    QTest::newRow("three pages, sizes truncated") << 3 << 578.9 << 805.9 << 3 << 578 << 805;
    QTest::newRow("no pages") << 0 << 100.0 << 200.0 << 0 << 100 << 200;
    // A negative count counts as none, so the constructor can be given a computed number without a
    // check.
    QTest::newRow("negative count") << -2 << 10.5 << 20.5 << 0 << 10 << 20;
    // Truncation goes towards zero: -3.7 becomes -3, where rounding down would give -4, and -0.2
    // becomes 0.
    QTest::newRow("negative sizes truncate towards zero") << 1 << -3.7 << -0.2 << 1 << -3 << 0;
}

void TstAlbumData::sizedAlbum()
{
    QFETCH(int, count);
    QFETCH(double, width);
    QFETCH(double, height);
    const AlbumData album(count, width, height);
    // QTEST compares with the named column of the current row. The same two size columns serve
    // page and cover, since both start equal.
    QTEST(int(album.pages.size()), "pages");
    QTEST(album.pageWidth, "intWidth");
    QTEST(album.coverWidth, "intWidth");
    QTEST(album.pageHeight, "intHeight");
    QTEST(album.coverHeight, "intHeight");
    QCOMPARE(album.maxPages, 0);
    for (const PageData *page : album.pages) {
        QVERIFY(page);
        QVERIFY(page->containers.isEmpty());
    }
}

void TstAlbumData::appendEmptyPages_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("added");
    QTest::newRow("four") << 4 << 4;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("minus two") << -2 << 0;
}

void TstAlbumData::appendEmptyPages()
{
    QFETCH(int, count);
    AlbumData album(1, 10, 10);
    PageData *first = album.pages.first();
    album.appendEmptyPages(count);
    // The constructor made one page already, so it is taken off before the comparison.
    QTEST(int(album.pages.size()) - 1, "added");
    // The page that was there keeps its address and its place, so pointers held by callers stay
    // good.
    QCOMPARE(album.pages.first(), first);
    // A set drops duplicates, so equal sizes mean that no page is in the list twice, which would
    // lead to a double deletion.
    QCOMPARE(QSet<PageData *>(album.pages.begin(), album.pages.end()).size(), album.pages.size());
}

void TstAlbumData::blankRecords()
{
    const ContainerData box;
    QVERIFY(box.paintZone.isNull());
    QCOMPARE(box.paintZone, QRect(0, 0, 0, 0));
    QCOMPARE(box.cropZone, QRectF(0, 0, 0, 0));
    QCOMPARE(box.rotation, 0.0);
    QCOMPARE(box.internalRotation, 0.0);
    QCOMPARE(box.zIndex, 0.0);
    QCOMPARE(box.top + box.left + box.width + box.height, 0.0);
    QVERIFY(!box.isText && !box.isClipart && !box.used);
    QVERIFY(!box.bold && !box.italic && !box.underline && !box.overline && !box.fixedwidth);
    // An unset colour is invalid, which is not the same as black; the writer tests rely on this
    // difference.
    QVERIFY(!box.forecolor.isValid());
    QVERIFY(!box.backgroundcolor.isValid());
    QCOMPARE(box.size, 0);
    QVERIFY(box.image.isEmpty() && box.border.isEmpty() && box.imageOriginalName.isEmpty() && box.textstring.isEmpty());

    const PageData page;
    // The neutral factor is 1, not 0 like the other numbers.
    QCOMPARE(page.backgroundScaleFactor, 1.0);
    QVERIFY(!page.backgroundColor.isValid());
    QVERIFY(page.backgroundImageFileName.isEmpty());
    QVERIFY(page.containers.isEmpty());
    QCOMPARE(page.backgroundMode, 0);
    QCOMPARE(page.pageMode, 0);
    QCOMPARE(page.referenceNumber, 0);
    QCOMPARE(page.minZIndex, 0.0);
    QCOMPARE(page.maxZIndex, 0.0);

    const TemplatePageData tp;
    // Starts at -1 because 0 is a usable layout number.
    QCOMPARE(tp.layoutid, -1);
    QVERIFY(!tp.backgroundcolor.isValid());
    QVERIFY(tp.backgroundfileName.isEmpty());
    QCOMPARE(tp.backgroundMode, 0);

    const ProductSettings product;
    // The one setting here that does not start at 0.
    QCOMPARE(product.pagesPerInsertion, 1);
    QCOMPARE(product.basePrice, 0.0);
    QCOMPARE(product.minPages + product.maxPages + product.incremento, 0);
}

// Under the sanitizers a double delete or a leaked record of any list fails this test.
void TstAlbumData::destructionDeletesEveryRecordOnce()
{
    // Created on the heap so that the deletion is an explicit last step inside the test.
    auto *album = new AlbumData(2, 578, 805);
    for (PageData *page : album->pages) {
        page->appendContainer(new ContainerData);
        page->appendContainer(new ContainerData);
    }
    auto *cover = new PageData;
    // Special pages, template pages and boxes are all filled, so the destructor has something to
    // delete at each level.
    cover->pageMode = 1;
    cover->appendContainer(new ContainerData);
    album->specialPages.append(cover);
    album->templatePages.append(new TemplatePageData);
    album->templatePages.append(new TemplatePageData);
    QCOMPARE(album->pages.at(1)->containers.size(), 2);
    delete album;
}

QTEST_MAIN(TstAlbumData)
#include "tst_albumdata.moc"
