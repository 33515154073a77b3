/*
 * Renders small pages to pixmaps and checks sizes and single pixels, to hold the drawing rules of
 * the preview look and the output look in place. Most tests describe a page as a list of Box
 * values, which makePage turns into a record and loads into a Page, and then draw it with
 * ThumberModel::renderPage. In the seven argument form, the fourth argument picks the preview look
 * (true) or the output look (false) and the sixth leaves out empty boxes. Many checks rest on the
 * grey fills of empty boxes: each box drawn moves the sequence on, so a grey value also tells a
 * box's place in the drawing order.
 */
#include <pagerenderer.h>
#include <thumbermodel.h>

#include "testsupport.h"

#include <container.h>
#include <containerdata.h>
#include <page.h>
#include <pagedata.h>

#include <QtTest>
#include <QTemporaryDir>

using Gui::Page;
using Gui::PageRenderer;
using Gui::ThumberModel;

namespace {

// A box as the tests describe it, by its corner and size; makePage converts it to the record's
// form.
struct Box
{
    QRectF rect; // page coordinates
    int z;
    bool text = false;
};

// A page of w x h built from a record, as the layout previews build theirs.
std::unique_ptr<Page> makePage(qreal w, qreal h, const QList<Box> &boxes,
                               const QColor &background = Qt::white)
{
    // The page is built without a parent, so the returned pointer is its only owner.
    auto page = std::make_unique<Page>(0, 0, w, h, nullptr);
    PageData record;
    record.backgroundColor = background;
    for (const Box &b : boxes) {
        auto *data = new ContainerData;
        // The record's left and top hold the middle of the box, not its corner: a rect at 10,10 of
        // 100x100 is stored as 60,60.
        data->left = b.rect.center().x();
        data->top = b.rect.center().y();
        data->width = b.rect.width();
        data->height = b.rect.height();
        data->zIndex = b.z;
        data->isText = b.text;
        // A picture box with this image name counts as empty; a text box gets no image at all.
        data->image = b.text ? QString() : QStringLiteral(":no-image.png");
        data->textstring = b.text ? QStringLiteral("Texto") : QString();
        record.appendContainer(data);
    }
    page->loadPageData(&record, nullptr);
    // Sets a fully transparent colour again on the loaded page, so that it is in force whatever
    // loading made of it.
    if (background.alpha() == 0)
        page->setBackgroundColor(background);
    return page;
}

// Reads the red channel alone, which is enough for greys, as their three channels are equal. White
// gives 255. Page coordinates match pixels only in a picture drawn at scale 1.0.
int greyAt(const QPixmap &picture, const QPointF &at)
{
    return picture.toImage().pixelColor(at.toPoint()).red();
}

} // namespace

// Qt Test calls initTestCase once, before the first test, and then the other slots in the order
// declared here.
class TestPageRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { BrowsersTest::initResources(); }
    void releasedPageDrawsTheSameAndStaysReleased();

    void size_data();
    void size();
    void greySequence();
    void emptyBoxesGetGreysInZOrder();
    void equalZKeepsListOrder();
    void previewHideEmptyLeavesOutEmptyBoxes();
    void outputLookShowsEmptyBoxPicture();
    void reservedChangesNothing();
    void sixArgumentFormMatches();
    void outputHideEmptyLeavesOutUnusedText();
    void pictureIsClearedFirst();
    void pictureBoxAdvancesGreyUnused();
    void previewHideEmptyKeepsUnusedText();
    void outputLookBlackWhereNoBackground();
    void outputHideEmptyPaintsMaskOnBarePage();
};

void TestPageRenderer::size_data()
{
    QTest::addColumn<qreal>("w");
    QTest::addColumn<qreal>("h");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("expected");
    // Fractions are cut, not rounded: 57.8 x 80.5 gives 57 x 80.
    QTest::newRow("page at 0.1") << 578.0 << 805.0 << 0.1 << QSize(57, 80);
    QTest::newRow("cover at 0.1") << 1320.0 << 930.0 << 0.1 << QSize(132, 93);
    QTest::newRow("cover at 0.4") << 1320.0 << 930.0 << 0.4 << QSize(528, 372);
    QTest::newRow("page at 1") << 578.0 << 805.0 << 1.0 << QSize(578, 805);
    // 578 * 0.001 is below one pixel and is cut to 0, so no picture can be made. The empty QSize
    // stands for an expected null pixmap.
    QTest::newRow("side under a pixel") << 578.0 << 805.0 << 0.001 << QSize();
    QTest::newRow("empty page") << 0.0 << 805.0 << 1.0 << QSize();
}

void TestPageRenderer::size()
{
    QFETCH(qreal, w);
    QFETCH(qreal, h);
    QFETCH(double, scale);
    QFETCH(QSize, expected);
    auto page = makePage(w, h, {{QRectF(10, 10, 100, 100), 1}});
    // Both looks must give the same size; hideEmpty is switched along with the look and must not
    // matter either.
    for (bool preview : {true, false}) {
        const QPixmap picture = ThumberModel::renderPage(page.get(), scale, scale, preview, true, preview, false);
        QCOMPARE(picture.isNull(), expected.isEmpty());
        if (!expected.isEmpty())
            QCOMPARE(picture.size(), expected);
    }
}

// Each fill follows from the one before it, starting at 1. The usual step is 25, but 51 goes to
// 101 and 46 to 96, a step of 50. After 201 comes 21 and after 196 comes 16, so each round starts
// 5 lower than the last. Sixteen steps are enough to pass both of these turns.
void TestPageRenderer::greySequence()
{
    QList<int> reds;
    QColor fill(1, 1, 1);
    for (int i = 0; i < 16; ++i) {
        fill = PageRenderer::nextEmptyFill(fill);
        QCOMPARE(fill.green(), fill.red());
        QCOMPARE(fill.blue(), fill.red());
        reds << fill.red();
    }
    QCOMPARE(reds, (QList<int>{26, 51, 101, 126, 151, 176, 201, 21, 46, 96, 121, 146, 171, 196, 16, 41}));
}

void TestPageRenderer::emptyBoxesGetGreysInZOrder()
{
    // Listed at z 3, 1, 2: drawn 1, 2, 3.
    const QRectF a(10, 10, 100, 100), b(200, 10, 100, 100), c(400, 10, 100, 100);
    auto page = makePage(578, 805, {{a, 3}, {b, 1}, {c, 2}});
    const QPixmap picture = ThumberModel::renderPage(page.get(), 1.0, 1.0, true, true, false, false);
    // The box with the lowest z is drawn first and takes the first grey, though it is second in
    // the list.
    QCOMPARE(greyAt(picture, b.center()), 26);
    QCOMPARE(greyAt(picture, c.center()), 51);
    QCOMPARE(greyAt(picture, a.center()), 101);
    // The order is worked out for drawing only; containers() still gives the boxes as they were
    // listed.
    QCOMPARE(PageRenderer::drawingOrder(page->containers()),
             (QList<Gui::Container *>{page->containers().at(1), page->containers().at(2),
                                      page->containers().at(0)}));
}

// Boxes of equal z must keep their list order, so the sort has to be stable. The two overlap from
// 110 to 210 in both directions, and 160,160 lies inside that part.
void TestPageRenderer::equalZKeepsListOrder()
{
    const QRectF first(10, 10, 200, 200), second(110, 110, 200, 200);
    auto page = makePage(578, 805, {{first, 5}, {second, 5}});
    const QPixmap picture = ThumberModel::renderPage(page.get(), 1.0, 1.0, true, true, false, false);
    QCOMPARE(greyAt(picture, QPointF(160, 160)), 51); // the later box lies on top
    QCOMPARE(greyAt(picture, QPointF(50, 50)), 26);
}

void TestPageRenderer::previewHideEmptyLeavesOutEmptyBoxes()
{
    const QRectF text(10, 10, 100, 100), empty(200, 10, 100, 100), last(400, 10, 100, 100);
    auto page = makePage(578, 805, {{text, 1, true}, {empty, 2}, {last, 3}});
    const QPixmap shown = ThumberModel::renderPage(page.get(), 1.0, 1.0, true, true, false, false);
    // The empty box gets the second grey, 51, because the text box before it has used up 26
    // without showing it as a fill.
    QCOMPARE(greyAt(shown, empty.center()), 51);
    QCOMPARE(greyAt(shown, last.center()), 101);
    const QPixmap hidden = ThumberModel::renderPage(page.get(), 1.0, 1.0, true, true, true, false);
    QCOMPARE(hidden.toImage().pixelColor(empty.center().toPoint()), QColor(Qt::white));
    QCOMPARE(hidden.toImage().pixelColor(last.center().toPoint()), QColor(Qt::white));
}

void TestPageRenderer::outputLookShowsEmptyBoxPicture()
{
    const QRectF box(100, 100, 200, 200);
    auto page = makePage(578, 805, {{box, 1}});
    const QPixmap shown = ThumberModel::renderPage(page.get(), 1.0, 1.0, false, false, false, false);
    // Taken 5 pixels inside the corner, at 105,105. Neither the first preview grey (26) nor the
    // bare page (255) may be found there.
    const int grey = greyAt(shown, QPointF(box.left() + 5, box.top() + 5));
    QVERIFY2(grey != 26 && grey != 255, qPrintable(QString::number(grey))); // the empty-box look
    // Left out with hideEmpty; the page (and the mask over it) is still drawn.
    const QPixmap hidden = ThumberModel::renderPage(page.get(), 1.0, 1.0, false, false, true, false);
    QCOMPARE(hidden.toImage().pixelColor(QPoint(box.left() + 5, box.top() + 5)), QColor(Qt::white));
}

// The fifth argument is accepted but must have no effect, in either look, on an empty picture box
// or on a text box.
void TestPageRenderer::reservedChangesNothing()
{
    auto page = makePage(578, 805, {{QRectF(10, 10, 100, 100), 1}, {QRectF(50, 300, 100, 100), 2, true}});
    for (bool preview : {true, false}) {
        const QImage a = ThumberModel::renderPage(page.get(), 0.5, 0.5, preview, true, false, false).toImage();
        const QImage b = ThumberModel::renderPage(page.get(), 0.5, 0.5, preview, false, false, false).toImage();
        QCOMPARE(a, b);
    }
}

// The short form and the long one differ in what the fifth argument means: in the short form it is
// skipEmpty, which has to arrive as the sixth argument of the long form, not as the fifth.
void TestPageRenderer::sixArgumentFormMatches()
{
    // renderPage(page, sx, sy, decorations, skipEmpty, fullResolution), defaults giving a strip thumbnail.
    auto page = makePage(578, 805, {{QRectF(10, 10, 200, 200), 1}, {QRectF(300, 300, 200, 200), 2}});
    QCOMPARE(ThumberModel::renderPage(page.get(), 0.1, 0.1).toImage(),
             ThumberModel::renderPage(page.get(), 0.1, 0.1, true, true, false, false).toImage());
    QCOMPARE(ThumberModel::renderPage(page.get(), 1.0, 1.0, false, true, false).toImage(),
             ThumberModel::renderPage(page.get(), 1.0, 1.0, false, false, true, false).toImage());
    // The fifth argument of the long form is false here and true in the first comparison; as it
    // has no effect, either value will do.
    QCOMPARE(ThumberModel::renderPage(page.get(), 0.4, 0.4, true, true, false).toImage(),
             ThumberModel::renderPage(page.get(), 0.4, 0.4, true, false, true, false).toImage());
}

// In the output look, hideEmpty also drops a text box whose record is not marked as used. The same
// page is drawn before and after the mark is set, so the renderer has to read it at each drawing.
void TestPageRenderer::outputHideEmptyLeavesOutUnusedText()
{
    auto page = makePage(578, 805, {{QRectF(100, 100, 300, 200), 1, true}});
    // The reference is drawn with hideEmpty too, so that it carries the same mask. The temporary
    // page lives until the end of the full expression, which is long enough for the picture to be
    // taken.
    const QImage bare = ThumberModel::renderPage(makePage(578, 805, {}).get(), 1.0, 1.0, false, false,
                                                 true, false).toImage();
    QVERIFY(!page->containers().first()->record()->used);
    QCOMPARE(ThumberModel::renderPage(page.get(), 1.0, 1.0, false, false, true, false).toImage(), bare);
    QVERIFY(ThumberModel::renderPage(page.get(), 1.0, 1.0, false, false, false, false).toImage() != bare);
    page->containers().first()->record()->used = true;
    QVERIFY(ThumberModel::renderPage(page.get(), 1.0, 1.0, false, false, true, false).toImage() != bare);
}

void TestPageRenderer::pictureIsClearedFirst()
{
    // A see-through page background leaves the picture as the renderer prepared it.
    auto page = makePage(578, 805, {}, QColor(0, 0, 0, 0));
    // A new QPixmap has undefined contents, which may happen to look right once; drawing several
    // times makes leftovers from an earlier picture more likely to show.
    for (int i = 0; i < 3; ++i) {
        const QImage picture = ThumberModel::renderPage(page.get(), 0.5, 0.5, true, true, false, false).toImage();
        QCOMPARE(picture.pixelColor(10, 10), QColor(Qt::white));
        // At half scale the picture is 289x402, so this point lies close to the corner opposite
        // the first one.
        QCOMPARE(picture.pixelColor(280, 400), QColor(Qt::white));
    }
}

void TestPageRenderer::pictureBoxAdvancesGreyUnused()
{
    // Drawn order: empty, picture, empty. The picture keeps its own look but takes the 51.
    const QRectF first(10, 10, 100, 100), photo(200, 10, 100, 100), last(400, 10, 100, 100);
    auto page = makePage(578, 805, {{first, 1}, {photo, 2}, {last, 3}});
    Gui::Container *box = page->containers().at(1);
    QPixmap red(50, 50);
    red.fill(Qt::red);
    // The box was built with the image name of an empty one, so it needs another name as well as a
    // picture. The pixmap is handed over directly, and no such file has to exist.
    box->setImageFile(QStringLiteral("photo.png"));
    box->setDisplayPicture(red);
    const QImage picture =
        ThumberModel::renderPage(page.get(), 1.0, 1.0, true, true, false, false).toImage();
    QCOMPARE(picture.pixelColor(first.center().toPoint()).red(), 26);
    QCOMPARE(picture.pixelColor(photo.center().toPoint()), QColor(Qt::red));
    // The third fill of the sequence, not the second.
    QCOMPARE(picture.pixelColor(last.center().toPoint()).red(), 101);
}

void TestPageRenderer::previewHideEmptyKeepsUnusedText()
{
    // The preview look leaves out empty picture boxes only; a text box shows, used or not.
    auto page = makePage(578, 805, {{QRectF(100, 100, 300, 200), 1, true}});
    QVERIFY(!page->containers().first()->record()->used);
    // Drawn with the same arguments as the page under test, so a difference can come only from the
    // text box.
    const QImage bare =
        ThumberModel::renderPage(makePage(578, 805, {}).get(), 1.0, 1.0, true, true, true, false).toImage();
    QVERIFY(ThumberModel::renderPage(page.get(), 1.0, 1.0, true, true, true, false).toImage() != bare);
}

void TestPageRenderer::outputLookBlackWhereNoBackground()
{
    // A see-through background: the output look's black underlay shows there.
    auto page = makePage(578, 805, {}, QColor(0, 0, 0, 0));
    // Black must show with and without hideEmpty, while the preview look gives white for the same
    // page.
    for (bool hideEmpty : {false, true}) {
        const QImage picture =
            ThumberModel::renderPage(page.get(), 0.5, 0.5, false, false, hideEmpty, false).toImage();
        QCOMPARE(picture.pixelColor(10, 10), QColor(Qt::black));
        QCOMPARE(picture.pixelColor(280, 400), QColor(Qt::black));
    }
}

void TestPageRenderer::outputHideEmptyPaintsMaskOnBarePage()
{
    // No boxes at all: with hideEmpty the mask (the fold line) still lies over the page.
    auto page = makePage(578, 805, {});
    // Without a mask the two pictures below could not differ.
    QVERIFY(page->pageMask());
    const QImage plain =
        ThumberModel::renderPage(page.get(), 1.0, 1.0, false, false, false, false).toImage();
    const QImage masked =
        ThumberModel::renderPage(page.get(), 1.0, 1.0, false, false, true, false).toImage();
    QCOMPARE(plain.pixelColor(10, 400), QColor(Qt::white));
    QVERIFY(masked != plain);
    QCOMPARE(masked.pixelColor(10, 400), QColor(Qt::white)); // only the middle changes
}

// A page that is not shown (its pictures released) renders for the strip, the slide show or a
// print as when shown, and lets its pictures go again afterwards.
void TestPageRenderer::releasedPageDrawsTheSameAndStaysReleased()
{
    QTemporaryDir album;
    QVERIFY(QDir().mkpath(album.filePath(QStringLiteral("containers/snapshoot"))));
    QImage photo(160, 120, QImage::Format_RGB32);
    // A gradient instead of one flat colour, so that a shifted or differently scaled picture would
    // show up in the comparison.
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixelColor(x, y, QColor(x % 256, (2 * y) % 256, (x + y) % 256));
    }
    QVERIFY(photo.save(album.filePath(QStringLiteral("containers/snapshoot/photo.png"))));
    Page page(0, 0, 600, 400, nullptr);
    // The record names just photo.png; the page gets the folder it belongs to from here.
    page.setBoxFolder(album.path());
    PageData record;
    auto *data = new ContainerData;
    // The middle of the box again: at 200,150 with 160x120 it covers 120 to 280 across and 90 to
    // 210 down.
    data->left = 200;
    data->top = 150;
    data->width = 160;
    data->height = 120;
    data->zIndex = 1;
    data->image = QStringLiteral("photo.png");
    record.appendContainer(data);
    page.loadPageData(&record, nullptr);
    Gui::Container *box = page.containers().at(0);

    // The reference, drawn while the pictures are still loaded.
    const QImage shown = PageRenderer::render(&page, 0.5, 0.5, true, false, false, false).toImage();
    page.releasePictures();
    QVERIFY(box->picturesReleased());
    const QImage drawn = PageRenderer::render(&page, 0.5, 0.5, true, false, false, false).toImage();
    QCOMPARE(drawn, shown);
    // Drawing needs the pictures again, but must leave box and page released as it found them;
    // otherwise rendering a whole album would keep the pictures of every page in memory.
    QVERIFY(box->picturesReleased());
    QVERIFY(page.picturesReleased());
}

QTEST_MAIN(TestPageRenderer)
#include "tst_pagerenderer.moc"
